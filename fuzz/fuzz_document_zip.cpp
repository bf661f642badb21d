// The zip extractor (OpenDocument and Office Open XML) on any bytes: it ends, gives text, "not a
// document" or a reason, and its text never exceeds the expanded XML it was allowed to read.
#include "DocumentText.h"
#include "FuzzTools.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TExtractLimits limits;
    limits.MaxXmlBytes = 256 * 1024;
    std::atomic<bool> cancel{false};
    const TTextExtractor* zip = ExtractorFor(TDocumentKind::Zip);
    const TExtracted r = zip->Extract(reinterpret_cast<const char*>(data), size, limits, cancel);
    FUZZ_CHECK(r.Status != TExtracted::Failed || !r.Reason.isEmpty());
    FUZZ_CHECK(r.Status == TExtracted::HasText || r.Text.empty());
    // Each character of text comes from at least one byte of XML, plus one line end per part.
    FUZZ_CHECK(qint64(r.Text.size()) <= 4 * limits.MaxXmlBytes);
    return 0;
}
