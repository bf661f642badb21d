/*
 * Writes a local date-time as text from a pattern of the token language, and builds the locale
 * settings those tokens draw on. FromLocale reads a QLocale's date and time formats, turns them
 * into the token language with QtPatternToDateText, and fills the day lists Sunday first and the
 * month lists January first. CurrentSettings holds one program-wide copy, made from the system
 * locale on first use, which SetFormatSettings overwrites. FormatDateTime gives one date-time and
 * its settings to a TDateTextWriter, whose Append walks the pattern token by token and recurses
 * through Expand for tokens that stand for whole patterns.
 */
#include "DateText.h"

#include <QLocale>

namespace {

// Append stops taking tokens once the text reaches this length, but one token can still push past
// it, so Result cuts the text again.
constexpr int MaxDateTextLength = 256;
// How many patterns deep an expansion (c, ddddd, dddddd, t, tt) may refer.
constexpr int MaxExpansionDepth = 2;

// Pad(7, 2) gives "07"; a number with more digits than `width` is kept whole, since rightJustified
// does not truncate here.
QString Pad(int value, int width)
{
    return QString::number(value).rightJustified(width, QLatin1Char('0'));
}

// An index out of range, as with the empty name lists of default settings, gives an empty name.
QString NameAt(const QStringList& names, int index)
{
    return index >= 0 && index < names.size() ? names.at(index) : QString();
}

bool StartsWithNoCase(const QString& s, qsizetype at, const char* what)
{
    const QLatin1String w(what);
    // False when fewer characters than `what` remain from `at`.
    return s.size() - at >= w.size() && QStringView(s).mid(at, w.size()).compare(w, Qt::CaseInsensitive) == 0;
}

// True when the pattern holds am/pm, a/p or ampm outside quotes: hours then use a 12-hour clock.
bool Uses12HourClock(const QString& p)
{
    for (qsizetype i = 0; i < p.size(); ++i) {
        const QChar c = p.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A quote with no closing partner turns the rest into literal text, so no marker after
            // it counts.
            const qsizetype close = p.indexOf(c, i + 1);
            if (close < 0) return false;
            i = close;
        } else if (c == QLatin1Char('a') || c == QLatin1Char('A')) {
            if (StartsWithNoCase(p, i, "am/pm") || StartsWithNoCase(p, i, "a/p") ||
                StartsWithNoCase(p, i, "ampm"))
                return true;
        }
    }
    return false;
}

// Keeps the date and time apart, a reference to the settings (which must outlive the writer) and
// the growing text; nested expansions all write into that same text.
class TDateTextWriter
{
public:
    TDateTextWriter(const QDateTime& dt, const TFormatSettings& fs)
        : FDate(dt.date()), FTime(dt.time()), FFs(fs)
    {
    }
    void Append(const QString& pattern, int depth);
    QString Result() const { return FOut.left(MaxDateTextLength); }

private:
    void Expand(const QString& pattern, int depth)
    {
        // With MaxExpansionDepth 2, Append at depth 0 expands at depth 1, which expands at depth
        // 2; a depth-2 expansion token writes nothing, which ends settings that refer to
        // themselves (a ShortDateFormat holding ddddd).
        if (depth < MaxExpansionDepth) Append(pattern, depth + 1);
    }
    // dayOfWeek gives 1 for Monday up to 7 for Sunday; modulo 7 turns Sunday into 0 and leaves
    // Monday at 1.
    int WeekIndex() const { return FDate.dayOfWeek() % 7; } // Sunday first

    QDate FDate;
    QTime FTime;
    const TFormatSettings& FFs;
    QString FOut;
};

void TDateTextWriter::Append(const QString& p, int depth)
{
    // Decided per pattern, so an expanded time pattern uses its own markers, not those of the
    // pattern that expands it.
    const bool twelve = Uses12HourClock(p);
    QChar lastToken;
    qsizetype i = 0;
    const qsizetype len = p.size();
    while (i < len && FOut.size() < MaxDateTextLength) {
        const QChar ch = p.at(i);
        if (!ch.isLetter() || ch.unicode() > 0x7F) {
            ++i;
            if (ch == QLatin1Char('/'))
                FOut += FFs.DateSeparator;
            else if (ch == QLatin1Char(':'))
                FOut += FFs.TimeSeparator;
            else if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
                // The quoted text runs to the next quote of the same kind, or to the end when
                // there is none; then i becomes len + 1 and the loop ends.
                qsizetype close = p.indexOf(ch, i);
                if (close < 0) close = len;
                FOut += QStringView(p).mid(i, close - i);
                i = close + 1;
            } else
                FOut += ch;
            continue;
        }
        QChar token = ch.toUpper();
        // A run of the same letter, either case, is one token.
        qsizetype count = 1;
        while (i + count < len && p.at(i + count).toUpper() == token)
            ++count;
        // In "hh:mm" the colon is not a letter and leaves lastToken at H, so mm writes minutes;
        // "mmm" after an hour is still a month name.
        if (token == QLatin1Char('M') && count <= 2 && lastToken == QLatin1Char('H'))
            token = QLatin1Char('N');
        // The markers leave lastToken alone, so in "h am/pm mm" the mm still writes minutes.
        if (token != QLatin1Char('A')) lastToken = token;
        switch (token.unicode()) {
        case 'D':
            if (count <= 2)
                FOut += Pad(FDate.day(), int(count));
            else if (count == 3)
                FOut += NameAt(FFs.ShortDayNames, WeekIndex());
            else if (count == 4)
                FOut += NameAt(FFs.LongDayNames, WeekIndex());
            else if (count == 5)
                Expand(FFs.ShortDateFormat, depth);
            else
                Expand(FFs.LongDateFormat, depth);
            break;
        case 'M':
            if (count <= 2)
                FOut += Pad(FDate.month(), int(count));
            else if (count == 3)
                FOut += NameAt(FFs.ShortMonthNames, FDate.month() - 1);
            else
                FOut += NameAt(FFs.LongMonthNames, FDate.month() - 1);
            break;
        case 'Y':
            // Keeps the two digits non-negative: year -5 gives -5 % 100 = -5, then (-5 + 100) %
            // 100 = 95.
            if (count <= 2)
                FOut += Pad(((FDate.year() % 100) + 100) % 100, 2);
            else
                FOut += Pad(FDate.year(), 4);
            break;
        case 'H': {
            int h = FTime.hour();
            if (twelve) {
                // Hour 0 shows as 12, 13 as 1, and 12 stays 12.
                h %= 12;
                if (h == 0) h = 12;
            }
            FOut += Pad(h, count >= 2 ? 2 : 1);
            break;
        }
        case 'N':
            FOut += Pad(FTime.minute(), count >= 2 ? 2 : 1);
            break;
        case 'S':
            FOut += Pad(FTime.second(), count >= 2 ? 2 : 1);
            break;
        case 'Z':
            // z writes at least one digit; zz and zzz both write three.
            FOut += Pad(FTime.msec(), count >= 2 ? 3 : 1);
            break;
        case 'T':
            Expand(count == 1 ? FFs.ShortTimeFormat : FFs.LongTimeFormat, depth);
            break;
        case 'C':
            Expand(FFs.ShortDateFormat, depth);
            // Only exactly 00:00:00.000 drops the time part.
            if (FTime != QTime(0, 0)) {
                FOut += QLatin1Char(' ');
                Expand(FFs.LongTimeFormat, depth);
            }
            break;
        case 'E':
            // ee pads to two digits; a longer year is written whole.
            FOut += count >= 2 ? Pad(FDate.year(), 2) : QString::number(FDate.year());
            break;
        case 'G':
            FOut += FDate.year() > 0 ? QStringLiteral("AD") : QStringLiteral("BC");
            break;
        case 'A': {
            const bool pm = FTime.hour() >= 12;
            // The marker forms are checked at i before the run length is used, since in "am/pm"
            // the run of a is 1; each branch moves i by the length it consumed. At 15:00 "am/pm"
            // writes "pm", the pattern's own letters in its own case, and "a/p" writes "p".
            if (StartsWithNoCase(p, i, "am/pm")) {
                FOut += QStringView(p).mid(pm ? i + 3 : i, 2);
                i += 5;
            } else if (StartsWithNoCase(p, i, "a/p")) {
                FOut += p.at(pm ? i + 2 : i);
                i += 3;
            } else if (StartsWithNoCase(p, i, "ampm")) {
                FOut += pm ? FFs.TimePMString : FFs.TimeAMString;
                i += 4;
            } else if (count >= 4) {
                FOut += NameAt(FFs.LongDayNames, WeekIndex());
                // "aaaaa" consumes four letters here; the fifth a then stands alone and is written
                // as it is.
                i += 4;
            } else if (count == 3) {
                FOut += NameAt(FFs.ShortDayNames, WeekIndex());
                i += 3;
            } else {
                FOut += ch;
                i += 1;
            }
            continue; // i already advanced
        }
        default:
            // Any other letter run is copied unchanged.
            FOut += QStringView(p).mid(i, count);
            break;
        }
        i += count;
    }
}

// "dd.MM.yyyy" passes; "d MMM yyyy" fails on the run of three M, and any quote fails at once. All
// three of d, M and y must appear.
bool IsNumericQtDatePattern(const QString& qt)
{
    for (qsizetype i = 0; i < qt.size();) {
        const QChar c = qt.at(i);
        if (c == QLatin1Char('\'')) return false; // quoted words: not a plain numeric date
        qsizetype n = 1;
        while (i + n < qt.size() && qt.at(i + n) == c)
            ++n;
        if (c == QLatin1Char('d') || c == QLatin1Char('M')) {
            if (n > 2) return false;
        } else if (c == QLatin1Char('y')) {
        } else if (c.isLetter()) {
            return false;
        }
        i += n;
    }
    return qt.contains(QLatin1Char('d')) && qt.contains(QLatin1Char('M')) && qt.contains(QLatin1Char('y'));
}

QChar FirstSeparator(const QString& qtPattern, QChar fallback)
{
    // "dd.MM.yyyy" gives '.'; a pattern with only letters, digits, quotes and blanks gives
    // `fallback`.
    for (QChar c : qtPattern)
        if (!c.isLetterOrNumber() && c != QLatin1Char('\'') && !c.isSpace()) return c;
    return fallback;
}

TFormatSettings FromLocale(const QLocale& loc)
{
    TFormatSettings fs;
    const QString qtShort = loc.dateFormat(QLocale::ShortFormat);
    // The C locale and patterns with names or words fall back to "dd/mm/yyyy" with a '/'
    // separator.
    if (loc.language() != QLocale::C && IsNumericQtDatePattern(qtShort)) {
        fs.DateSeparator = FirstSeparator(qtShort, QLatin1Char('/'));
        QString p = qtShort;
        // Every separator becomes '/' so that the writer puts in DateSeparator: "dd.MM.yyyy"
        // becomes "dd/MM/yyyy", then "dd/mm/yyyy".
        p.replace(fs.DateSeparator, QLatin1Char('/'));
        fs.ShortDateFormat = QtPatternToDateText(p);
    } else {
        fs.DateSeparator = QLatin1Char('/');
        fs.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    }
    fs.LongDateFormat = QtPatternToDateText(loc.dateFormat(QLocale::LongFormat));
    const QString qtLongTime = loc.timeFormat(QLocale::LongFormat);
    // The separator comes from the long time format alone and is put back as ':' in both time
    // patterns, to be written as TimeSeparator.
    fs.TimeSeparator = FirstSeparator(qtLongTime, QLatin1Char(':'));
    QString st = loc.timeFormat(QLocale::ShortFormat), lt = qtLongTime;
    if (fs.TimeSeparator != QLatin1Char(':')) {
        st.replace(fs.TimeSeparator, QLatin1Char(':'));
        lt.replace(fs.TimeSeparator, QLatin1Char(':'));
    }
    fs.ShortTimeFormat = QtPatternToDateText(st);
    fs.LongTimeFormat = QtPatternToDateText(lt);
    for (int d = 0; d < 7; ++d) {
        const int qtDay = d == 0 ? 7 : d; // Qt: 1 = Monday ... 7 = Sunday
        fs.ShortDayNames << loc.dayName(qtDay, QLocale::ShortFormat);
        fs.LongDayNames << loc.dayName(qtDay, QLocale::LongFormat);
    }
    for (int m = 1; m <= 12; ++m) {
        fs.ShortMonthNames << loc.monthName(m, QLocale::ShortFormat);
        fs.LongMonthNames << loc.monthName(m, QLocale::LongFormat);
    }
    fs.TimeAMString = loc.amText();
    fs.TimePMString = loc.pmText();
    return fs;
}

TFormatSettings& CurrentSettings()
{
    // Made once, on the first call; SetFormatSettings replaces this same object, so the reference
    // FormatSettings returns sees the change.
    static TFormatSettings current = TFormatSettings::FromSystem();
    return current;
}

} // namespace

// "dd/MM/yyyy HH:mm" gives "dd/mm/yyyy hh:nn": the separators are copied, MM becomes mm, HH
// becomes hh and mm becomes nn.
QString QtPatternToDateText(const QString& qt)
{
    QString out;
    for (qsizetype i = 0; i < qt.size();) {
        const QChar c = qt.at(i);
        if (c == QLatin1Char('\'')) {
            // Quoted text ('' is a single quote).
            qsizetype j = i + 1;
            QString lit;
            while (j < qt.size()) {
                if (qt.at(j) == QLatin1Char('\'')) {
                    if (j + 1 < qt.size() && qt.at(j + 1) == QLatin1Char('\'')) {
                        lit += QLatin1Char('\'');
                        j += 2;
                        continue;
                    }
                    break;
                }
                lit += qt.at(j++);
            }
            // A lone '' becomes a single quote inside double quotes; quoted text that holds a
            // double quote is wrapped in single quotes instead, and empty text writes nothing.
            if (i + 1 < qt.size() && qt.at(i + 1) == QLatin1Char('\'') && lit.isEmpty())
                out += QStringLiteral("\"'\"");
            else if (!lit.isEmpty())
                out += lit.contains(QLatin1Char('"')) ? QLatin1Char('\'') + lit + QLatin1Char('\'')
                                                      : QLatin1Char('"') + lit + QLatin1Char('"');
            // With no closing quote j is the size, so i moves past the end and the loop stops.
            i = j + 1;
            continue;
        }
        qsizetype n = 1;
        while (i + n < qt.size() && qt.at(i + n) == c)
            ++n;
        switch (c.unicode()) {
        case 'd':
            out += QString(int(n), QLatin1Char('d'));
            break;
        case 'M':
            out += QString(int(std::min<qsizetype>(n, 4)), QLatin1Char('m'));
            break;
        case 'y':
            // A run of three y becomes yyyy, a four-digit year.
            out += n <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
            break;
        case 'h':
        case 'H':
            // H and h give the same token: the writer chooses a 12-hour clock only when the
            // pattern holds an ampm marker.
            out += n >= 2 ? QStringLiteral("hh") : QStringLiteral("h");
            break;
        case 'm':
            out += n >= 2 ? QStringLiteral("nn") : QStringLiteral("n");
            break;
        case 's':
            out += n >= 2 ? QStringLiteral("ss") : QStringLiteral("s");
            break;
        case 'z':
            out += n >= 2 ? QStringLiteral("zzz") : QStringLiteral("z");
            break;
        case 'A':
        case 'a':
            // AP / ap / A / a: the morning or afternoon marker.
            out += QStringLiteral("ampm");
            // "AP" is one run of A followed by a P; the P is taken into n so it is not written
            // again as a quoted letter.
            if (i + n < qt.size() && (qt.at(i + n) == QLatin1Char('P') || qt.at(i + n) == QLatin1Char('p')))
                ++n;
            break;
        case 't':
            // The time zone has no token: drop it with the blank before it.
            if (out.endsWith(QLatin1Char(' '))) out.chop(1);
            break;
        default:
            if (c.isLetter())
                out += QLatin1Char('"') + QString(int(n), c) + QLatin1Char('"');
            else
                out += QString(int(n), c);
            break;
        }
        i += n;
    }
    return out;
}

TFormatSettings TFormatSettings::FromSystem()
{
    return FromLocale(QLocale::system());
}

TFormatSettings TFormatSettings::FromLocaleName(const QString& localeName)
{
    return FromLocale(QLocale(localeName));
}

const TFormatSettings& FormatSettings()
{
    return CurrentSettings();
}

void SetFormatSettings(const TFormatSettings& fs)
{
    CurrentSettings() = fs;
}

QString FormatDateTime(const QString& pattern, const QDateTime& local, const TFormatSettings& fs)
{
    TDateTextWriter w(local, fs);
    w.Append(pattern.isEmpty() ? QStringLiteral("c") : pattern, 0);
    return w.Result();
}
