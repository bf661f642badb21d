// The PDF extractor on any bytes: it ends (the fuzzer's time limit catches a loop), gives text or a
// reason, and never more text than its bound.
#include "DocumentText.h"
#include "FuzzTools.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TExtractLimits limits;
    limits.MaxXmlBytes = 1 << 20;
    std::atomic<bool> cancel{false};
    const TTextExtractor* pdf = ExtractorFor(TDocumentKind::Pdf);
    const TExtracted r = pdf->Extract(reinterpret_cast<const char*>(data), size, limits, cancel);
    FUZZ_CHECK(r.Status == TExtracted::HasText || r.Status == TExtracted::Failed);
    FUZZ_CHECK(r.Status == TExtracted::HasText || !r.Reason.isEmpty());
    FUZZ_CHECK(qint64(r.Text.size()) <= limits.MaxXmlBytes + (1 << 20));
    return 0;
}
