// The regional text form of the program's tables: dates in the short date pattern, dates with a time
// as the "c" date text (short date, then the long time unless at midnight), ";" between the values.
#pragma once

#include "DateText.h"
#include "MemData.h"

#include <QDate>
#include <QDateTime>
#include <QStringView>

// The text form built on the given settings (copied: later changes of the settings do not reach it).
TMemDataTextFormat RegionalTextFormat(const TFormatSettings& fs = FormatSettings());

// A day written in the short date pattern of `fs`: three numbers in the pattern's order of day, month
// and year, separated by the date separator (or "/", "." or "-"); a year of one or two digits falls
// in the hundred years around now (within 50 years back). Invalid QDate when the text is no such day.
QDate ParseShortDate(QStringView text, const TFormatSettings& fs = FormatSettings());
// A day with an optional time of day "h:n[:s[.z]]" (time separator or ":"), with an optional
// morning/afternoon marker. Invalid when the text is no such date.
QDateTime ParseDateTimeText(QStringView text, const TFormatSettings& fs = FormatSettings());
