// Text compared with case and accents ignored. Every character is turned into its folded form: its
// compatibility decomposition without the non-spacing marks, Unicode full case folding, and the Latin
// letters that have no decomposition spelled in ASCII ("é" and "e\u0301" give "e", "Ç" gives "c",
// "œ" gives "oe", "ß" gives "ss", full-width "Ａ" gives "a"). Two texts that differ only in case, accents
// or canonical form fold to the same bytes.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstddef>
#include <string>

namespace TextFold
{
// The folded UTF-8 form of a text (lone surrogates are dropped).
QByteArray Fold(QStringView text);
// The folded form of a text as text (for file names and masks).
QString FoldName(QStringView text);
// Appends the folded form of one code point.
void AppendFolded(char32_t cp, std::string& out);
// True when every byte is ASCII (below 0x80).
bool IsAscii(const char* data, std::size_t len);
// Lowers A to Z in place (the folded form of ASCII text).
void LowerAscii(char* data, std::size_t len);
} // namespace TextFold

// Turns the bytes of a plain file, given piece by piece, into its folded UTF-8 text. The encoding is told
// by the first bytes: a UTF-16 byte-order mark (little or big endian) gives UTF-16; otherwise the text is
// read as UTF-8 (a UTF-8 byte-order mark is skipped) and every byte that does not start a valid UTF-8
// sequence is read as Windows-1252. The result is the same however the bytes are cut into pieces.
class TFoldDecoder
{
public:
    enum TEncoding
    {
        eSniff, // told by the first bytes
        eUtf8,  // UTF-8, no sniffing (invalid bytes still read as Windows-1252)
    };
    explicit TFoldDecoder(TEncoding encoding = eSniff) : FState(encoding == eSniff ? sSniff : sUtf8) {}
    // Appends the folded text of the complete characters of `data`; an incomplete character at its end is
    // kept for the next piece.
    void Feed(const char* data, std::size_t len, std::string& out);
    // Ends the text: the bytes still kept are decoded as they are.
    void Finish(std::string& out);
    // True when a piece of ASCII bytes given now would come out as it is, only lowered: the text is read
    // as UTF-8 (or not told yet: ASCII first bytes tell UTF-8) and no character waits for its end.
    bool AsciiAsIs() const { return FKept == 0 && (FState == sSniff || FState == sUtf8); }
    // Records that a piece of ASCII bytes was taken, lowered, by the caller instead of Feed.
    void TookAscii()
    {
        if (FState == sSniff) FState = sUtf8;
    }

private:
    void Decode(const unsigned char* p, std::size_t len, bool last, std::string& out);
    enum TState : unsigned char
    {
        sSniff,
        sUtf8,
        sUtf16LE,
        sUtf16BE
    };
    TState FState;
    unsigned char FKeep[8];
    std::size_t FKept = 0;
};
