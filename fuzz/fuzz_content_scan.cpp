// The content scanner against a plain search of the same bytes: in memory and through a file read in
// overlapping chunks, with letter case or without.
#include "ContentScan.h"
#include "FuzzTools.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TFuzzInput in(data, size);
    const bool caseSensitive = in.Bool();
    const size_t chunk = 4096 + size_t(in.Byte()) * 7;
    QByteArray text = in.Part();
    if (text.size() > 300) text.truncate(300);
    const QByteArray bytes = in.Rest();

    QByteArray t = text, b = bytes;
    if (!caseSensitive) {
        TContentScanner::FoldAscii(t.data(), size_t(t.size()));
        TContentScanner::FoldAscii(b.data(), size_t(b.size()));
    }
    const bool expected = !t.isEmpty() && std::search(b.begin(), b.end(), t.begin(), t.end()) != b.end();

    TContentScanner scanner(text, caseSensitive, chunk);
    FUZZ_CHECK(scanner.BufferContains(bytes.constData(), size_t(bytes.size())) == expected);
    const QString file = WriteFuzzFile(QStringLiteral("content.bin"), bytes);
    FUZZ_CHECK(scanner.FileContains(file) == expected);
    return 0;
}
