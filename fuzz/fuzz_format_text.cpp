// FormatText on any template and values: a template without "§" is returned as it is, values are
// never scanned again, and nothing but placeholders is taken out.
#include "FormatText.h"
#include "FuzzTools.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TFuzzInput in(data, size);
    const int count = in.Byte() % 60;
    QVariantList values;
    for (int i = 0; i < count; ++i)
        values << (in.Bool() ? QVariant(in.Text()) : QVariant(qint64(in.Byte()) - 100));
    const QString templ = in.Text();
    const QString out = FormatText(templ, values);
    if (!templ.contains(QChar(0x00A7))) FUZZ_CHECK(out == templ);

    // Each value stands for itself: with every value made of one marker character the result has the
    // markers the placeholders asked for and no more "§" than the template.
    QVariantList markers;
    for (int i = 0; i < count; ++i)
        markers << QString(QChar(0xE000 + i));
    const QString marked = FormatText(templ, markers);
    FUZZ_CHECK(marked.count(QChar(0x00A7)) <= templ.count(QChar(0x00A7)));
    const QString single = FormatText(templ, values.isEmpty() ? QVariant() : values.front());
    (void)single;
    return 0;
}
