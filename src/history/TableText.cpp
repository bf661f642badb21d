/*
 * Reads and writes dates in the regional short date pattern. DateOrder reduces a pattern to the
 * order of day, month and year, and ScanDate reads three numbers in that order. ParseShortDateIn
 * requires the whole text to be the date, while ParseDateTimeIn also takes a time of day with an
 * optional AM/PM marker. The public parsers reuse the order per thread while the pattern stays the
 * same, and RegionalTextFormat bundles the ";" delimiter with converters built on copied settings.
 */
#include "TableText.h"

namespace {

// Order of day (D), month (M) and year (Y) in a date pattern of the token language.
QString DateOrder(const QString& pattern)
{
    QString order;
    // The first of each letter decides its place, and the scan ends after three letters:
    // "dd/MM/yyyy" gives DMY and "yyyy-MM-dd" gives YMD. Quoted text is skipped, and an unclosed
    // quote ends the scan.
    for (qsizetype i = 0; i < pattern.size() && order.size() < 3; ++i) {
        const QChar c = pattern.at(i).toLower();
        if (c == u'\'' || c == u'"') {
            const qsizetype close = pattern.indexOf(pattern.at(i), i + 1);
            if (close < 0) break;
            i = close;
            continue;
        }
        QChar key;
        if (c == u'd')
            key = u'D';
        else if (c == u'm')
            key = u'M';
        else if (c == u'y')
            key = u'Y';
        if (!key.isNull() && !order.contains(key)) order += key;
    }
    // A pattern lacking one of the letters, such as "MM/yyyy", falls back to DMY.
    if (order.size() != 3) return QStringLiteral("DMY");
    return order;
}

bool IsDateSeparator(QChar c, const TFormatSettings& fs)
{
    // Any of these separators is read whatever the pattern itself uses.
    return c == fs.DateSeparator || c == u'/' || c == u'.' || c == u'-';
}

void SkipBlanks(QStringView s, qsizetype& i)
{
    // Only spaces are skipped, not tabs.
    while (i < s.size() && s[i] == u' ')
        ++i;
}

// Reads up to `maxDigits` decimal digits; -1 when there is none.
int ReadNumber(QStringView s, qsizetype& i, int maxDigits, int* digits = nullptr)
{
    int value = 0;
    int n = 0;
    // At most 4 digits are ever asked for, so value stays below 10000.
    while (i < s.size() && n < maxDigits && s[i] >= u'0' && s[i] <= u'9') {
        value = value * 10 + (s[i].unicode() - u'0');
        ++i;
        ++n;
    }
    if (digits) *digits = n;
    return n == 0 ? -1 : value;
}

// Parses the date at the start of `s`; `i` ends after it.
QDate ScanDate(QStringView s, qsizetype& i, const QString& order, const TFormatSettings& fs)
{
    int parts[3] = {0, 0, 0};
    int yearDigits = 4;
    for (int k = 0; k < 3; ++k) {
        SkipBlanks(s, i);
        if (k > 0) {
            if (i >= s.size() || !IsDateSeparator(s[i], fs)) return {};
            ++i;
            SkipBlanks(s, i);
        }
        int digits = 0;
        // A longer number stops after its allowed digits, and the separator test of the next part
        // then fails.
        parts[k] = ReadNumber(s, i, order[k] == u'Y' ? 4 : 2, &digits);
        if (parts[k] < 0) return {};
        if (order[k] == u'Y') yearDigits = digits;
    }
    int day = 0, month = 0, year = 0;
    for (int k = 0; k < 3; ++k) {
        if (order[k] == u'D')
            day = parts[k];
        else if (order[k] == u'M')
            month = parts[k];
        else
            year = parts[k];
    }
    // One or two year digits are placed within 50 years back and 49 years ahead. When the current
    // year ends in 25, "80" first becomes this century's 80, which is 55 years ahead, and so it
    // moves back a century.
    if (yearDigits <= 2) {
        const int now = QDate::currentDate().year();
        year += now - now % 100;
        if (year < now - 50)
            year += 100;
        else if (year > now + 49)
            year -= 100;
    }
    return QDate(year, month, day); // invalid when the day does not exist
}

QDate ParseShortDateIn(QStringView text, const QString& order, const TFormatSettings& fs)
{
    qsizetype i = 0;
    const QDate d = ScanDate(text, i, order, fs);
    if (!d.isValid()) return {};
    SkipBlanks(text, i);
    // Anything other than blanks after the date makes the text no date.
    return i == text.size() ? d : QDate();
}

QDateTime ParseDateTimeIn(QStringView text, const QString& order, const TFormatSettings& fs)
{
    qsizetype i = 0;
    const QDate d = ScanDate(text, i, order, fs);
    if (!d.isValid()) return {};
    SkipBlanks(text, i);
    if (i == text.size()) return d.startOfDay();

    auto isTimeSep = [&](qsizetype at) {
        return at < text.size() && (text[at] == fs.TimeSeparator || text[at] == u':');
    };
    int hour = ReadNumber(text, i, 2);
    if (hour < 0 || !isTimeSep(i)) return {};
    ++i;
    const int minute = ReadNumber(text, i, 2);
    if (minute < 0) return {};
    int second = 0, msec = 0;
    if (isTimeSep(i)) {
        ++i;
        second = ReadNumber(text, i, 2);
        if (second < 0) return {};
        if (i < text.size() && text[i] == u'.') {
            ++i;
            int digits = 0;
            msec = ReadNumber(text, i, 3, &digits);
            if (msec < 0) return {};
            // Scales the fraction to milliseconds: ".5" gives 500 and ".05" gives 50.
            for (; digits < 3; ++digits)
                msec *= 10;
        }
    }
    SkipBlanks(text, i);
    const QStringView marker = text.sliced(i).trimmed();
    if (!marker.isEmpty()) {
        const bool am = marker.compare(fs.TimeAMString, Qt::CaseInsensitive) == 0 ||
                        marker.compare(u"AM", Qt::CaseInsensitive) == 0;
        const bool pm = marker.compare(fs.TimePMString, Qt::CaseInsensitive) == 0 ||
                        marker.compare(u"PM", Qt::CaseInsensitive) == 0;
        // With a marker, the hour must be on the 12-hour clock.
        if ((!am && !pm) || hour < 1 || hour > 12) return {};
        // 12 AM is midnight, and a PM hour below 12 moves 12 ahead; a marker that matches both
        // strings counts as AM.
        if (am && hour == 12) hour = 0;
        if (pm && !am && hour < 12) hour += 12;
    }
    const QTime t(hour, minute, second, msec);
    // Rejects values that the readers above let through, such as minute 75.
    if (!t.isValid()) return {};
    return QDateTime(d, t);
}

// DateOrder of the pattern, worked out again only when the pattern changes: a search reads two dates
// for every file it finds.
const QString& CachedDateOrder(const QString& pattern)
{
    // Per thread, so threads parsing at once do not share the cache; lastOrder starts empty and
    // forces the first computation, and DateOrder never returns empty.
    thread_local QString lastPattern;
    thread_local QString lastOrder;
    if (lastOrder.isEmpty() || pattern != lastPattern) {
        lastOrder = DateOrder(pattern);
        lastPattern = pattern;
    }
    return lastOrder;
}

} // namespace

QDate ParseShortDate(QStringView text, const TFormatSettings& fs)
{
    return ParseShortDateIn(text, CachedDateOrder(fs.ShortDateFormat), fs);
}

QDateTime ParseDateTimeText(QStringView text, const TFormatSettings& fs)
{
    return ParseDateTimeIn(text, CachedDateOrder(fs.ShortDateFormat), fs);
}

TMemDataTextFormat RegionalTextFormat(const TFormatSettings& fs)
{
    TMemDataTextFormat f;
    f.Delimiter = u';';
    const TFormatSettings settings = fs;
    f.DateToText = [settings](const QDate& d) {
        return FormatDateTime(settings.ShortDateFormat, QDateTime(d, QTime(0, 0)), settings);
    };
    // The order is worked out once here for both date readers, instead of through the per-thread
    // cache.
    const QString order = DateOrder(settings.ShortDateFormat);
    f.TextToDate = [settings, order](QStringView t) {
        return ParseShortDateIn(t.trimmed(), order, settings);
    };
    f.DateTimeToText = [settings](const QDateTime& d) {
        return FormatDateTime(QStringLiteral("c"), d, settings);
    };
    f.TextToDateTime = [settings, order](QStringView t) {
        return ParseDateTimeIn(t.trimmed(), order, settings);
    };
    return f;
}
