/*
 * Small text and number helpers: splitting and joining on one character, padding, thousands
 * grouping, rounding and lenient number parsing. ParseNumberLenient repeatedly asks firstOffending
 * where the text stops being a plain decimal number. It removes that character until the rest
 * reads as a number. ParseIntLenient truncates that result and clamps it to the qint64 range. No
 * function keeps state.
 */
#include "TextTools.h"

#include <algorithm>
#include <cmath>
#include <limits>

void SplitText(const QString& text, QChar delimiter, QStringList& list, bool keepTrailingEmpty)
{
    list.clear();
    // Text of blanks only gives an empty list, even when the delimiter is itself a blank.
    if (text.trimmed().isEmpty()) return;
    QString t = text;
    // Without keepTrailingEmpty, "a,b,," becomes "a,b" and gives two pieces. Empty pieces inside
    // the text, as in "a,,b", are kept.
    if (!keepTrailingEmpty)
        while (t.endsWith(delimiter))
            t.chop(1);
    QString piece;
    for (QChar c : t) {
        if (c == delimiter) {
            list.append(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    // The final piece is added when it is non-empty, or when it is empty after a kept trailing
    // delimiter. "a,b," with keepTrailingEmpty gives "a", "b", "".
    if (!piece.isEmpty() || (keepTrailingEmpty && t.endsWith(delimiter))) list.append(piece);
}

QStringList SplitText(const QString& text, QChar delimiter, bool keepTrailingEmpty)
{
    QStringList list;
    SplitText(text, delimiter, list, keepTrailingEmpty);
    return list;
}

QString JoinText(const QStringList& list, QChar delimiter)
{
    return list.join(delimiter);
}

QString RemoveChars(const QString& text, const QString& chars)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (!chars.contains(c)) out += c;
    return out;
}

QString PadLeft(const QString& text, QChar fill, int width)
{
    if (width <= 0) return {};
    // The left part is kept: "12345" padded to width 3 gives "123".
    if (text.size() >= width) return text.left(width);
    return QString(width - text.size(), fill.isNull() ? QLatin1Char(' ') : fill) + text;
}

QString ZeroPad(qint64 value, int width)
{
    return PadLeft(QString::number(value), QLatin1Char('0'), width);
}

QString RepeatChar(QChar c, int count)
{
    return count > 0 ? QString(count, c) : QString();
}

QString GroupedNumber(double value, int decimals)
{
    // Negative decimals count as none.
    QString text = QString::number(value, 'f', std::max(decimals, 0));
    const bool negative = text.startsWith(u'-');
    qsizetype end = text.indexOf(u'.');
    if (end < 0) end = text.size();
    // A blank goes in every three digits, counting left from the point, never before the first
    // digit or the sign. -1234567.5 with 2 decimals gives "-1 234 567.50", and -123 stays "-123".
    for (qsizetype i = end - 3; i > (negative ? 1 : 0); i -= 3)
        text.insert(i, u' ');
    return text;
}

double RoundDecimals(int decimals, double value)
{
    // Zero, infinities and NaN come back unchanged, except that -0 becomes 0.
    if (!std::isfinite(value) || value == 0) return value == 0 ? 0 : value;
    double factor = 1;
    // Negative decimals leave factor at 1, which rounds to whole numbers.
    for (int i = 0; i < decimals; ++i)
        factor *= 10;
    // Rounding works on the magnitude, adding 0.5 before truncation: 2.5 gives 3 and -2.5 gives
    // -3.
    const double scaled = std::fabs(value) * factor + 0.5;
    // 9.2e18 lies below the largest qint64, so the cast below stays within range.
    if (!std::isfinite(scaled) || scaled >= 9.2e18) return value; // beyond the integer range: unchanged
    const double rounded = double(qint64(scaled)) / factor;
    return value < 0 ? -rounded : rounded;
}

namespace {
// Position of the first character that stops `t` from being a decimal number with "." as separator
// (t.size() when it ends too early), or -1 when the whole text reads.
int firstOffending(const QString& t)
{
    int i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) ++i;
    int digits = 0;
    while (i < t.size() && t[i] >= QLatin1Char('0') && t[i] <= QLatin1Char('9'))
        ++i, ++digits;
    if (i < t.size() && t[i] == QLatin1Char('.')) {
        ++i;
        while (i < t.size() && t[i] >= QLatin1Char('0') && t[i] <= QLatin1Char('9'))
            ++i, ++digits;
    }
    // The offending character is the first one after a sign, a run of digits and at most one point
    // followed by digits.
    if (i < t.size()) return i;
    // A text without any digit, such as "-." or ".", ends too early.
    return digits > 0 ? -1 : int(t.size());
}
} // namespace

double ParseNumberLenient(const QString& text)
{
    QString t = text.trimmed();
    if (t.isEmpty() || t == QLatin1String("-") || t == QLatin1String("+")) return 0;
    QString cleaned;
    for (QChar c : t)
        if (c != QLatin1Char('e') && c != QLatin1Char('E') && !c.isSpace()) cleaned += c;
    while (!cleaned.isEmpty()) {
        const int bad = firstOffending(cleaned);
        if (bad < 0) {
            bool ok = false;
            const double v = cleaned.toDouble(&ok);
            // A huge run of digits reads as infinity, and that gives 0 like a failed read.
            return ok && std::isfinite(v) ? v : 0;
        }
        // An offending position at the end means no digit remains, so nothing can be read.
        if (bad >= cleaned.size()) return 0;
        // remove() drops every copy of the offending character, not only the one found. "1.2.3"
        // loses both points and gives 123, and "-1-2" loses both signs and gives 12.
        cleaned.remove(cleaned[bad]);
    }
    return 0;
}

qint64 ParseIntLenient(const QString& text)
{
    const double v = std::trunc(ParseNumberLenient(text));
    // Values at or beyond about ±9.2e18 clamp to the qint64 extremes; all others cast directly.
    if (v >= 9.2e18) return std::numeric_limits<qint64>::max();
    if (v <= -9.2e18) return std::numeric_limits<qint64>::min();
    return qint64(v);
}

QChar UpCaseChar(QChar c)
{
    return c.toUpper();
}
