/*
 * Table tests for FormatText, which fills §N placeholders from a value list, and for ReplaceAll.
 * They pin the edge cases: a placeholder up to §50 without a value is removed, while higher
 * numbers and a lone § are kept. Values are inserted once and never rescanned, and two-digit
 * numbers are read whole, so §10 is not §1 followed by 0.
 */
#include "FormatText.h"

#include <gtest/gtest.h>
#include <ostream>

// Readable failure messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {
// One named table row; the name is printed on failure to tell rows apart.
struct FormatCase
{
    const char* name;
    QString templ;
    QVariantList values;
    QString expected;
};

TEST(FormatText, ReplacesPlaceholdersFromAList)
{
    const QString sel = QStringLiteral("Confirmez la suppression des \" §0 \" fichiers sélectionnés");
    const FormatCase cases[] = {
        {"integer in decimal", sel, {12}, "Confirmez la suppression des \" 12 \" fichiers sélectionnés"},
        {"empty value removes the placeholder",
         sel,
         {QString()},
         "Confirmez la suppression des \"  \" fichiers sélectionnés"},
        {"two values, every occurrence", "§1 / §0 / §1", {"a", "b"}, "b / a / b"},
        {"placeholder without value removed", "x§0y§3z", {"A"}, "xAyz"},
        {"no placeholder", "plain text", {"A"}, "plain text"},
        {"lone mark kept", "100 § reste", {"A"}, "100 § reste"},
        {"up to 50 removed", "a§50b", {}, "ab"},
        {"above 50 kept", "a§51b", {}, "a§51b"},
        {"value holding a placeholder is not rescanned",
         "Fichier §0 : §1",
         {"x§1.txt", "ok"},
         "Fichier x§1.txt : ok"},
        {"two-digit placeholder", "§10-§1", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, "ten"}, "ten-1"},
        {"64-bit integer", "§0 octets", {qint64(5000000000LL)}, "5000000000 octets"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatText(c.templ, c.values), c.expected) << c.name;
}

// The single-value form fills §0 and removes the other placeholders; an empty string or a null
// QVariant inserts nothing.
TEST(FormatText, SingleValue)
{
    EXPECT_EQ(FormatText(QStringLiteral(" - Copie (§0)"), 2), QStringLiteral(" - Copie (2)"));
    EXPECT_EQ(FormatText(QStringLiteral("[§0]"), QString()), QStringLiteral("[]"));
    EXPECT_EQ(FormatText(QStringLiteral("[§0][§1]"), QStringLiteral("v")), QStringLiteral("[v][]"));
    EXPECT_EQ(FormatText(QStringLiteral("[§0]"), QVariant()), QStringLiteral("[]"));
}

// ReplaceAll replaces left to right without overlap, so "aa" matches twice in "aaaa". When cs is
// false, case folding also covers accented letters. An empty search text leaves the text
// unchanged.
TEST(ReplaceAll, Cases)
{
    struct Case
    {
        QString text, find, repl;
        bool cs;
        QString expected;
    };
    const Case cases[] = {
        {"Abc abc ABC", "abc", "x", false, "x x x"},
        {"Abc abc ABC", "abc", "x", true, "Abc x ABC"},
        {"aaa", "a", "aa", false, "aaaaaa"}, // the replacement is never scanned again
        {"aaaa", "aa", "b", true, "bb"},
        {"text", "", "x", false, "text"},
        {"", "a", "x", false, ""},
        {"Été été", "été", "E", false, "E E"},
        {"no match", "zz", "y", false, "no match"},
        {"end.", ".", "", false, "end"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplaceAll(c.text, c.find, c.repl, c.cs), c.expected) << c.text.toStdString();
}
} // namespace
