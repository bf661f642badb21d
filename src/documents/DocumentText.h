// The text inside documents: PDF, OpenDocument (odt, ods, odp ...) and Office Open XML (docx, xlsx,
// pptx). The kind of a file is told by its first bytes, never by its name. Each container has one
// extractor behind TTextExtractor; ReadDocumentText puts them together with the bounds, the time limit
// and the text cache.
#pragma once

#include <QString>

#include <atomic>
#include <cstddef>
#include <string>
#include <sys/stat.h>

enum class TDocumentKind
{
    None, // not a document: tested as the bytes it holds
    Pdf,
    Zip // a zip container, which may hold an OpenDocument or Office Open XML document
};

// The kind told by the first bytes of a file (at least 5 are needed to tell a PDF).
TDocumentKind DocumentKindOf(const char* head, std::size_t len);

struct TExtractLimits
{
    qint64 MaxXmlBytes = 64LL * 1024 * 1024; // expanded XML read from one container, all parts together
    qint64 MaxFileBytes = 512LL * 1024 * 1024; // a larger document is not read
    int TimeoutMs = 10000;                     // per document
};

struct TExtracted
{
    enum TStatus
    {
        HasText,     // Text holds the document's text (UTF-8; may be empty)
        NotDocument, // a zip that holds no known document: to be tested as bytes
        Failed       // encrypted, damaged, truncated, too large or too slow: Reason tells which
    };
    TStatus Status = Failed;
    std::string Text;
    QString Reason;
    bool Lasting = true; // false when another attempt may succeed (timed out, changed while read)
};

// One extractor per container. Extract works on the bytes of the whole file and stops early, Failed,
// when `cancel` becomes true. Implementations hold no state: one object serves every thread.
class TTextExtractor
{
public:
    virtual ~TTextExtractor() = default;
    virtual TExtracted Extract(const char* data, std::size_t len, const TExtractLimits& limits,
                               const std::atomic<bool>& cancel) const = 0;
};

// The extractor of a kind (null for None).
const TTextExtractor* ExtractorFor(TDocumentKind kind);

// Runs an extraction on a helper thread and waits at most limits.TimeoutMs for it; past that the helper is
// told to stop and left to end on its own, and the result is Failed (not lasting).
TExtracted ExtractWithin(const TTextExtractor& extractor, std::string data, const TExtractLimits& limits);

class TTextCache;

// The text of the open regular file `fd` whose facts are `st`: Text for a document, NotDocument for any
// other file, Failed for a document that gives no text. A document that changes while it is read is
// Failed. With a cache, a text (or a lasting failure) is taken from it when recorded for the same file
// facts, and recorded there otherwise.
TExtracted ReadDocumentText(int fd, const struct stat& st, const TExtractLimits& limits, TTextCache* cache);
