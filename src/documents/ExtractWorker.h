// Documents are parsed in helper processes of ours (the program vosk-extract), so that a document that
// makes a parser loop forever or crash costs a helper, never the search. A helper is kept and reused
// from document to document; one that passes the time bound of a document is killed, one that ends or
// crashes is reaped, and the next document gets a new one.
//
// The exchange on the helper's standard input and output (one stream socket), integers little endian:
//   helper, when started:  "VXOK"
//   request:   "VXRQ" kind:u8 0:u8[3] timeoutMs:u32 maxXmlBytes:u64 length:u64, then `length` bytes
//   answer:    "VXRS" status:u8 lasting:u8 0:u8[2] reasonLength:u32 textLength:u64, reason, text
#pragma once

#include "DocumentText.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>

namespace ExtractProtocol
{
constexpr std::size_t kRequestHead = 28;
constexpr std::size_t kAnswerHead = 20;

void PutU32(char* at, std::uint32_t v);
void PutU64(char* at, std::uint64_t v);
std::uint32_t GetU32(const char* at);
std::uint64_t GetU64(const char* at);
} // namespace ExtractProtocol

namespace ExtractWorkers
{
// The helper program used from now on; empty goes back to looking it up beside the running program
// (a portable folder, the build), then in its prefix's lib/vosk-find/ and libexec/vosk-find/.
void SetProgram(const QString& path);
// The helper program in use (empty when none is found).
QString Program();

// Extracts the text of `data` (a document of `kind`) in a helper within limits.TimeoutMs. False, with
// `result` untouched, when there is no helper program; otherwise `result` is the helper's answer, or
// Failed and not lasting when the helper passed the bound, ended, or could not be started.
bool Extract(TDocumentKind kind, const std::string& data, const TExtractLimits& limits, TExtracted& result);

// Ends the helpers that wait for work and waits for them to end (helpers at work are left to their users).
void Shutdown();
} // namespace ExtractWorkers
