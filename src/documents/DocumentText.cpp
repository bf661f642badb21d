/*
 * Turns the bytes of a PDF, or of a zip that holds an OpenDocument or Office Open XML file, into
 * plain UTF-8 text. ReadDocumentText tells the kind from the first bytes and looks in the text
 * cache. It then reads the whole file under the size bound and extracts through a helper process,
 * or through ExtractWithin on a detached thread when no helper program exists. The PDF extractor
 * works page by page through poppler. The zip extractor picks a flavour from the entry names and
 * streams each wanted XML part through PartText, and one inflated-bytes budget is shared by all
 * the parts. Each extractor checks the cancel flag between steps, so an abandoned thread ends on
 * its own.
 */
#include "DocumentText.h"

#include "ExtractWorker.h"
#include "TextCache.h"

#include <QCoreApplication>
#include <QXmlStreamReader>

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-page.h>
#include <zip.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Lasting is false only for results a later attempt may not repeat (stopped, too slow, changed
// while read), and ReadDocumentText leaves those out of the cache.
TExtracted Fail(const char* reason, bool lasting = true)
{
    TExtracted r;
    r.Status = TExtracted::Failed;
    r.Reason = QString::fromLatin1(reason);
    r.Lasting = lasting;
    return r;
}

// ---- PDF

void Quiet(const std::string&, void*)
{
}

// Pages are appended in order, each followed by a newline; MaxXmlBytes also serves here as the
// bound on the gathered text.
class TPdfExtractor : public TTextExtractor
{
public:
    TExtracted Extract(const char* data, std::size_t len, const TExtractLimits& limits,
                       const std::atomic<bool>& cancel) const override
    {
        static std::once_flag once;
        // Poppler's error handler is global to the process, so it is silenced exactly once, even
        // with several extractions starting at the same time.
        std::call_once(once, [] { poppler::set_debug_error_function(Quiet, nullptr); });
        // load_from_raw_data takes an int length, so a buffer past INT32_MAX bytes is refused
        // rather than passed on.
        if (len > std::size_t(INT32_MAX)) return Fail("too large");
        std::unique_ptr<poppler::document> doc(poppler::document::load_from_raw_data(data, int(len)));
        if (!doc) return Fail("damaged");
        // A locked document needs a password, so it fails lastingly and is recorded as giving no
        // text.
        if (doc->is_locked()) return Fail("encrypted");
        TExtracted r;
        const int pages = doc->pages();
        for (int i = 0; i < pages; ++i) {
            // The flag is checked before each page; the failure is not lasting, so nothing is
            // cached for it.
            if (cancel) return Fail("stopped", false);
            std::unique_ptr<poppler::page> page(doc->create_page(i));
            // A page poppler cannot create is skipped, and the other pages still give their text.
            if (!page) continue;
            const poppler::byte_array utf8 = page->text().to_utf8();
            r.Text.append(utf8.data(), utf8.size());
            r.Text.push_back('\n');
            // The check comes after appending, so one page may pass the bound before the whole
            // result turns Failed; no cut-down text is returned.
            if (qint64(r.Text.size()) > limits.MaxXmlBytes) return Fail("too much text");
        }
        r.Status = TExtracted::HasText;
        return r;
    }
};

// ---- zip containers

// Which parts of a container hold its text, and how their XML turns into text.
enum class TFlavour
{
    OpenDocument,
    WordProcessing,
    Spreadsheet,
    Presentation
};

// Entries are collected in archive order, and the wanted parts are read in that same order.
struct TPart
{
    zip_uint64_t Index;
    std::string Name;
};

bool StartsWith(const std::string& s, const char* p)
{
    return s.compare(0, std::strlen(p), p) == 0;
}

bool EndsWith(const std::string& s, const char* p)
{
    const std::size_t n = std::strlen(p);
    return s.size() >= n && s.compare(s.size() - n, n, p) == 0;
}

// Reads one part through the XML reader as it is inflated, appending its text. False on damaged XML,
// a read error, the XML bound or a stop request.
bool PartText(zip_t* zip, const TPart& part, TFlavour flavour, qint64& budget, const std::atomic<bool>& cancel,
              std::string& out, const char*& reason)
{
    // The entry is inflated as it is read, so the XML is never held whole in memory.
    zip_file_t* f = zip_fopen_index(zip, part.Index, 0);
    if (!f) {
        reason = "unreadable part";
        return false;
    }
    QXmlStreamReader xml;
    std::vector<char> buf(64 * 1024);
    bool ended = false, ok = true;
    // Open spreadsheet cell whose value is an index into the shared strings (not text).
    bool sharedCell = false, inValue = false;
    // The counter rises on each t start and falls on its end, so nested t elements keep the text
    // on until the outermost one closes.
    int textDepth = 0; // inside an element whose characters are text
    QString chars;
    // Pending characters are converted to UTF-8 and appended to the output; flushing every 4096
    // characters keeps the buffer small.
    auto flush = [&] {
        if (!chars.isEmpty()) {
            out += chars.toStdString();
            chars.clear();
        }
    };
    // The outer loop feeds one chunk at a time; the inner loop takes tokens until the reader runs
    // out of input.
    while (ok && !ended) {
        if (cancel) {
            reason = "stopped";
            ok = false;
            break;
        }
        const zip_int64_t got = zip_fread(f, buf.data(), buf.size());
        if (got < 0) {
            reason = "damaged";
            ok = false;
            break;
        }
        // The budget is passed by reference and counts inflated bytes across every part of the
        // container. With 64 MiB allowed, two 40 MiB parts make the second one fail with "too much
        // XML".
        budget -= got;
        if (budget < 0) {
            reason = "too much XML";
            ok = false;
            break;
        }
        // At the end of the entry, no data is added, but the inner loop still runs once more. The
        // reader then reports either EndDocument or a premature end, which is "truncated".
        if (got == 0) ended = true;
        else xml.addData(QByteArray::fromRawData(buf.data(), qsizetype(got)));
        while (ok) {
            const QXmlStreamReader::TokenType t = xml.readNext();
            if (t == QXmlStreamReader::Invalid) {
                // A premature end while the entry still has bytes only means the reader needs the
                // next chunk.
                if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError && !ended) break;
                if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError && ended) {
                    reason = "truncated";
                } else {
                    reason = "damaged XML";
                }
                ok = false;
                break;
            }
            if (t == QXmlStreamReader::EndDocument) {
                ended = true;
                break;
            }
            const QStringView name = xml.name();
            if (t == QXmlStreamReader::StartElement) {
                if (flavour == TFlavour::OpenDocument) {
                    // text:s stands for c spaces: c="3" gives three spaces, while a missing,
                    // invalid or out-of-range count (1000 or more) gives one.
                    if (name == u"s") {
                        bool okCount = false;
                        const int n = xml.attributes().value(QLatin1String("urn:oasis:names:tc:opendocument:xmlns:text:1.0"), QLatin1String("c")).toInt(&okCount);
                        chars.append(QString(okCount && n > 0 && n < 1000 ? n : 1, QLatin1Char(' ')));
                    } else if (name == u"tab") {
                        chars.append(QLatin1Char('\t'));
                    } else if (name == u"line-break") {
                        chars.append(QLatin1Char('\n'));
                    }
                } else {
                    // Office text lies inside t elements; names are compared without their
                    // namespace prefix, so one test covers the word, sheet and slide vocabularies.
                    if (name == u"t") ++textDepth;
                    else if (name == u"tab") chars.append(QLatin1Char('\t'));
                    else if (name == u"br" || name == u"cr") chars.append(QLatin1Char('\n'));
                    else if (flavour == TFlavour::Spreadsheet && name == u"c")
                        sharedCell = xml.attributes().value(QLatin1String("t")) == QLatin1String("s");
                    else if (flavour == TFlavour::Spreadsheet && name == u"v") inValue = true;
                }
            } else if (t == QXmlStreamReader::EndElement) {
                if (flavour == TFlavour::OpenDocument) {
                    // Each paragraph or heading ends a line.
                    if (name == u"p" || name == u"h") chars.append(QLatin1Char('\n'));
                } else {
                    if (name == u"t" && textDepth > 0) --textDepth;
                    else if (name == u"p" || name == u"si") chars.append(QLatin1Char('\n'));
                    else if (name == u"v" && inValue) {
                        inValue = false;
                        chars.append(QLatin1Char('\n'));
                    }
                }
            } else if (t == QXmlStreamReader::Characters) {
                // OpenDocument text is the character data of its content; Office text that of its text
                // elements, and in sheets the values of cells that hold no shared-string index.
                if (flavour == TFlavour::OpenDocument || textDepth > 0 || (inValue && !sharedCell))
                    chars.append(xml.text());
            }
            if (chars.size() > 4096) flush();
        }
    }
    // The entry is closed on every path. A trailing newline separates this part from the next only
    // when it was read in full.
    zip_fclose(f);
    flush();
    if (ok) out.push_back('\n');
    return ok;
}

class TZipExtractor : public TTextExtractor
{
public:
    TExtracted Extract(const char* data, std::size_t len, const TExtractLimits& limits,
                       const std::atomic<bool>& cancel) const override
    {
        zip_error_t err;
        zip_error_init(&err);
        // freep 0: libzip does not free the caller's bytes, which outlive the archive because both
        // end with this call.
        zip_source_t* src = zip_source_buffer_create(data, len, 0, &err);
        if (!src) {
            zip_error_fini(&err);
            return Fail("damaged");
        }
        // With ZIP_CHECKCONS, an inconsistent archive fails to open and counts as damaged. On
        // failure the source stays the caller's to free.
        zip_t* zip = zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &err);
        zip_error_fini(&err);
        if (!zip) {
            zip_source_free(src);
            return Fail("damaged");
        }
        // The archive is discarded on every return after this point, including early ones.
        std::unique_ptr<zip_t, void (*)(zip_t*)> hold(zip, [](zip_t* z) { zip_discard(z); });
        const zip_int64_t count = zip_get_num_entries(zip, 0);
        bool odf = false, word = false, sheet = false, slides = false;
        std::vector<TPart> parts;
        // A single pass over the entries both notes the marker parts that name the flavour and
        // collects every entry.
        for (zip_int64_t i = 0; i < count; ++i) {
            const char* n = zip_get_name(zip, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
            if (!n) continue;
            const std::string name(n);
            if (name == "content.xml") odf = true;
            if (name == "word/document.xml") word = true;
            if (name == "xl/workbook.xml") sheet = true;
            if (name == "ppt/presentation.xml") slides = true;
            parts.push_back({zip_uint64_t(i), name});
        }
        TFlavour flavour;
        // OpenDocument needs both content.xml and a mimetype entry, then the Office markers are
        // tried in order. An archive with content.xml but no mimetype, and with word/document.xml,
        // is WordProcessing.
        if (odf && zip_name_locate(zip, "mimetype", 0) >= 0) flavour = TFlavour::OpenDocument;
        else if (word) flavour = TFlavour::WordProcessing;
        else if (sheet) flavour = TFlavour::Spreadsheet;
        else if (slides) flavour = TFlavour::Presentation;
        else {
            TExtracted r;
            // A zip holding none of the markers is not a document, so the caller goes on to test
            // its bytes.
            r.Status = TExtracted::NotDocument;
            return r;
        }
        auto wanted = [flavour](const std::string& n) {
            if (!EndsWith(n, ".xml")) return false;
            switch (flavour) {
            case TFlavour::OpenDocument:
                return n == "content.xml";
            case TFlavour::WordProcessing:
                // The '/' search starts after "word/", so headers and footers count only directly
                // in that folder: word/header1.xml is read.
                return n == "word/document.xml" || n == "word/footnotes.xml" || n == "word/endnotes.xml" ||
                       ((StartsWith(n, "word/header") || StartsWith(n, "word/footer")) &&
                        n.find('/', 5) == std::string::npos);
            case TFlavour::Spreadsheet:
                return n == "xl/sharedStrings.xml" ||
                       (StartsWith(n, "xl/worksheets/") && n.find('/', 14) == std::string::npos);
            case TFlavour::Presentation:
                return (StartsWith(n, "ppt/slides/") && n.find('/', 11) == std::string::npos) ||
                       (StartsWith(n, "ppt/notesSlides/") && n.find('/', 16) == std::string::npos);
            }
            return false;
        };
        TExtracted r;
        qint64 budget = limits.MaxXmlBytes;
        for (const TPart& p : parts) {
            if (!wanted(p.Name)) continue;
            const char* reason = nullptr;
            if (!PartText(zip, p, flavour, budget, cancel, r.Text, reason)) {
                // Only a stop is not lasting; damaged, truncated or oversized parts fail
                // lastingly.
                const bool stopped = reason && std::strcmp(reason, "stopped") == 0;
                return Fail(reason ? reason : "damaged", !stopped);
            }
        }
        r.Status = TExtracted::HasText;
        return r;
    }
};

// The caller and the detached thread share this job. Lock guards Finished and Result, and Data
// lives here, so the bytes stay valid after the caller gives up on a timeout.
struct TJob
{
    std::mutex Lock;
    std::condition_variable Done;
    bool Finished = false;
    std::atomic<bool> Cancel{false};
    std::string Data;
    TExtracted Result;
};

} // namespace

TDocumentKind DocumentKindOf(const char* head, std::size_t len)
{
    // A PDF needs its five signature bytes, so a head shorter than five bytes can only be a zip or
    // nothing.
    if (len >= 5 && std::memcmp(head, "%PDF-", 5) == 0) return TDocumentKind::Pdf;
    if (len >= 4 && std::memcmp(head, "PK\x03\x04", 4) == 0) return TDocumentKind::Zip;
    return TDocumentKind::None;
}

const TTextExtractor* ExtractorFor(TDocumentKind kind)
{
    // Function-local statics are built once and hold no state, so every thread shares them and the
    // returned pointers stay valid for the program's life.
    static const TPdfExtractor pdf;
    static const TZipExtractor zip;
    switch (kind) {
    case TDocumentKind::Pdf:
        return &pdf;
    case TDocumentKind::Zip:
        return &zip;
    case TDocumentKind::None:
        break;
    }
    return nullptr;
}

TExtracted ExtractWithin(const TTextExtractor& extractor, std::string data, const TExtractLimits& limits)
{
    auto job = std::make_shared<TJob>();
    job->Data = std::move(data);
    // The thread holds its own copy of the shared pointer, so the job lives until both sides are
    // done with it; limits is copied for the same reason.
    std::thread([job, &extractor, limits] {
        TExtracted r = extractor.Extract(job->Data.data(), job->Data.size(), limits, job->Cancel);
        std::lock_guard<std::mutex> lock(job->Lock);
        job->Result = std::move(r);
        job->Finished = true;
        job->Done.notify_all();
    }).detach();
    std::unique_lock<std::mutex> lock(job->Lock);
    // The predicate covers spurious wakeups and a thread that finished before the wait began.
    if (!job->Done.wait_for(lock, std::chrono::milliseconds(limits.TimeoutMs), [&] { return job->Finished; })) {
        // The flag asks the extractor to stop at its next check; the thread runs on until then,
        // and its result is thrown away.
        job->Cancel = true;
        return Fail("too slow", false);
    }
    return std::move(job->Result);
}

TExtracted ReadDocumentText(int fd, const struct stat& st, const TExtractLimits& limits, TTextCache* cache)
{
    char head[8];
    ssize_t got;
    // The read is retried when a signal interrupts it; a short or failed read leaves the kind
    // None.
    do
        got = pread(fd, head, sizeof head, 0);
    while (got < 0 && errno == EINTR);
    const TDocumentKind kind = got > 0 ? DocumentKindOf(head, std::size_t(got)) : TDocumentKind::None;
    const TTextExtractor* extractor = ExtractorFor(kind);
    TExtracted r;
    if (!extractor) {
        r.Status = TExtracted::NotDocument;
        return r;
    }
    const TFileStamp stamp = TFileStamp::Of(st);
    // The cache is keyed by the stamp taken from st, and it is looked up before the file is read
    // at all.
    if (cache) {
        switch (cache->Get(stamp, r.Text)) {
        case TTextCache::HasText:
            r.Status = TExtracted::HasText;
            return r;
        case TTextCache::NoText:
            // A document recorded as giving no text fails again at once, without being parsed.
            return Fail("recorded without text");
        case TTextCache::Missing:
            break;
        }
    }
    // The size bound comes after the cache, so a large document whose text was recorded is still
    // served.
    if (st.st_size > limits.MaxFileBytes) return Fail("too large");
    std::string data(std::size_t(st.st_size), '\0');
    std::size_t have = 0;
    // pread may return fewer bytes than asked, so the loop keeps reading from the current offset
    // until the buffer is full or the file ends.
    while (have < data.size()) {
        const ssize_t n = pread(fd, data.data() + have, data.size() - have, off_t(have));
        if (n < 0 && errno == EINTR) continue;
        // Zero means end of file, so the file has shrunk since st was taken.
        if (n <= 0) break;
        have += std::size_t(n);
    }
    if (have != data.size()) return Fail("changed while read", false);
    // In a helper process when there is one (a parser that loops or crashes costs only the helper),
    // otherwise here, on a thread given up at the time bound.
    if (!ExtractWorkers::Extract(kind, data, limits, r)) r = ExtractWithin(*extractor, std::move(data), limits);
    // A document written meanwhile may have given a mix of two versions: no text, and nothing recorded.
    struct stat after;
    // Comparing the stamps again after extraction catches a file written while it was parsed.
    if (fstat(fd, &after) != 0 || !(TFileStamp::Of(after) == stamp)) return Fail("changed while read", false);
    // Only lasting results are recorded, and NotDocument never is, so its bytes are tested afresh
    // each time.
    if (cache && r.Lasting && r.Status != TExtracted::NotDocument)
        cache->Put(stamp, r.Status == TExtracted::HasText, r.Text);
    return r;
}
