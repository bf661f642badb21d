// Text and number helpers.
#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

// Splits `text` at `delimiter` into `list` (cleared first). Pieces are not trimmed; trailing
// delimiters are dropped unless `keepTrailingEmpty` is set.
void SplitText(const QString& text, QChar delimiter, QStringList& list, bool keepTrailingEmpty = false);
QStringList SplitText(const QString& text, QChar delimiter, bool keepTrailingEmpty = false);
QString JoinText(const QStringList& list, QChar delimiter);
QString RemoveChars(const QString& text, const QString& chars);
// `text` right-aligned to `width` with `fill` (a blank when fill is NUL); a longer text is cut.
QString PadLeft(const QString& text, QChar fill, int width);
QString ZeroPad(qint64 value, int width);
QString RepeatChar(QChar c, int count);
// `value` rounded to `decimals`, halves away from zero (in binary floating point).
double RoundDecimals(int decimals, double value);
// `value` with `decimals` decimals after "." and its thousands grouped by a blank: 1234.5 -> "1 234.50"
// (two decimals), the program's way of writing sizes.
QString GroupedNumber(double value, int decimals = 2);
// A number read from untidy text ("12a3" -> 123, "1.2.3" -> 123, "5-" -> 5); 0 when nothing is readable.
double ParseNumberLenient(const QString& text);
qint64 ParseIntLenient(const QString& text);
QChar UpCaseChar(QChar c);
