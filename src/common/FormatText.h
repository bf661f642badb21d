// Placeholder substitution for message texts: "§0", "§1" ... are replaced by the given values.
#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

// The template with "§i" replaced (ignoring case) by the text of values[i] for every i, then every
// placeholder "§0" ... "§50" still left removed. Integers are written in decimal.
QString FormatText(const QString& templ, const QVariantList& values);

// One value: every "§0" is replaced by its text when that text is not empty; the placeholders left are
// removed as above (so an empty value removes "§0").
QString FormatText(const QString& templ, const QVariant& value);

// Every occurrence of `find` in `text` replaced by `replacement`, scanning from the left; the replacement
// is never scanned again. Without caseSensitive, letters are compared in lower case. An empty `find`
// leaves the text unchanged.
QString ReplaceAll(const QString& text, const QString& find, const QString& replacement,
                   bool caseSensitive = false);
