// The accent- and case-blind content test against a plain reference: the bytes decoded and folded in one
// piece and searched with std::search, in memory and through a file read in small chunks. Valid UTF-8
// without a byte-order mark also folds exactly as the same text given as a string.
#include "ContentScan.h"
#include "FuzzTools.h"
#include "TextFold.h"

#include <algorithm>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TFuzzInput in(data, size);
    const size_t piece = 1 + size_t(in.Byte());
    QByteArray text = in.Part();
    if (text.size() > 100) text.truncate(100);
    const QByteArray bytes = in.Rest();

    std::string whole;
    TFoldDecoder one;
    one.Feed(bytes.constData(), size_t(bytes.size()), whole);
    one.Finish(whole);
    std::string pieces;
    TFoldDecoder cut;
    for (qsizetype at = 0; at < bytes.size(); at += qsizetype(piece))
        cut.Feed(bytes.constData() + at, std::min(piece, size_t(bytes.size() - at)), pieces);
    cut.Finish(pieces);
    FUZZ_CHECK(pieces == whole);

    const QString decoded = QString::fromUtf8(bytes);
    const bool bom = bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
    if (!bom && decoded.toUtf8() == bytes) FUZZ_CHECK(TextFold::Fold(decoded).toStdString() == whole);

    const std::string needle = TextFold::Fold(QString::fromUtf8(text)).toStdString();
    const bool expected =
        !text.isEmpty() && !needle.empty() && !bytes.isEmpty() &&
        std::search(whole.begin(), whole.end(), needle.begin(), needle.end()) != whole.end();
    TContentOptions options;
    options.IgnoreAccents = true;
    TContentScanner scanner(text, true, options, 4096);
    FUZZ_CHECK(scanner.BufferContains(bytes.constData(), size_t(bytes.size())) == expected);
    const QString file = WriteFuzzFile(QStringLiteral("folded.bin"), bytes);
    FUZZ_CHECK(scanner.FileContains(file) == expected);
    return 0;
}
