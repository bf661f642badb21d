// The date-text formatter on any pattern, any settings (patterns that expand into each other included)
// and any date: it ends, and the text stays within its 256 characters.
#include "DateText.h"
#include "FuzzTools.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TFuzzInput in(data, size);
    TFormatSettings fs;
    if (in.Bool())
        fs = TFormatSettings::FromLocaleName(in.Bool() ? QStringLiteral("fr_FR") : QStringLiteral("en_US"));
    fs.ShortDateFormat = in.Text();
    fs.LongDateFormat = in.Text();
    fs.ShortTimeFormat = in.Text();
    fs.LongTimeFormat = in.Text();
    const QString sep = in.Text();
    fs.DateSeparator = sep.isEmpty() ? QLatin1Char('/') : sep.front();
    fs.TimeSeparator = sep.size() > 1 ? sep.at(1) : QLatin1Char(':');
    if (in.Bool()) fs.TimeAMString = in.Text();
    if (in.Bool()) fs.ShortMonthNames = in.Text().split(u',');
    qint64 ms = 0;
    for (int i = 0; i < 6; ++i)
        ms = ms << 8 | in.Byte();
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(ms - (qint64(1) << 46), Qt::UTC);
    const QString pattern = in.Text();
    const QString out = FormatDateTime(pattern, when, fs);
    FUZZ_CHECK(out.size() <= 256);
    QtPatternToDateText(pattern);
    return 0;
}
