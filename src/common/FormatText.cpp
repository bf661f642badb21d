#include "FormatText.h"

namespace {
// Highest placeholder number removed when it has no value.
constexpr int MaxPlaceholder = 50;

QString ValueText(const QVariant& value)
{
    if (!value.isValid() || value.isNull()) return QString();
    return value.toString();
}
} // namespace

// One pass from the left: "§" followed by its number is replaced by the value of that number, or
// removed when there is none (numbers 0 to 50). Substituted values are never scanned again, so a value
// that itself holds "§1" (a file name, say) is shown as it is, and "§10" is never mistaken for "§1"
// followed by "0".
QString FormatText(const QString& templ, const QVariantList& values)
{
    const QChar mark(0x00A7);
    if (!templ.contains(mark)) return templ;
    QString result;
    result.reserve(templ.size() + 32);
    const qsizetype n = templ.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = templ.at(i);
        if (c != mark) {
            result += c;
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        int number = 0;
        // At most two digits: placeholders run from 0 to 50.
        while (j < n && j - i <= 2 && templ.at(j).isDigit() && templ.at(j).unicode() < 128) {
            number = number * 10 + (templ.at(j).unicode() - '0');
            ++j;
        }
        if (j == i + 1) { // a lone "§" stays
            result += c;
            ++i;
            continue;
        }
        if (number < values.size())
            result += ValueText(values.at(number));
        else if (number > MaxPlaceholder)
            result += templ.mid(i, j - i);
        i = j;
    }
    return result;
}

QString FormatText(const QString& templ, const QVariant& value)
{
    return FormatText(templ, QVariantList{value});
}

QString ReplaceAll(const QString& text, const QString& find, const QString& replacement, bool caseSensitive)
{
    if (find.isEmpty()) return text;
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    QString result;
    qsizetype from = 0;
    while (true) {
        const qsizetype at = text.indexOf(find, from, cs);
        if (at < 0) break;
        result += QStringView(text).mid(from, at - from);
        result += replacement;
        from = at + find.size();
    }
    result += QStringView(text).mid(from);
    return result;
}
