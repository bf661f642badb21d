/*
 * Tests for the file-name helpers. DecodeFileName and EncodeFileName must round-trip any byte
 * string, including invalid UTF-8. CompareEntryNames must order by upper-cased code units and then
 * by exact text. MatchesMask must match case-insensitively with "*" and "?" over whole characters.
 * Each test feeds literal inputs and compares against expected outputs, with no shared state
 * between tests.
 */
#include "FileNames.h"

#include "search_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(FileNames, DecodeThenEncodeGivesTheBytesBack)
{
    // Besides valid multi-byte names, these include stray, truncated and repeated byte sequences
    // and byte-order marks, none of which may be lost or altered on the way back.
    const QByteArray cases[] = {"plain.txt",
                                "semi;colon",
                                "new\nline",
                                "caf\xc3\xa9.txt",
                                "\xf0\x9f\x98\x80.png",
                                "bad\xff\xfe",
                                "\xc3",
                                "\xed\xa0\x80surr",
                                "\xe2\x82",
                                "mixed\xc3\xa9\x80z",
                                "\xc0\xaf slash",
                                "\xef\xbb\xbf"
                                "bom.txt",
                                "\xef\xbb\xbf\xef\xbb\xbf",
                                "bad\xff\xef\xbb\xbf.txt"};
    for (const QByteArray& raw : cases) {
        const QString text = DecodeFileName(raw);
        // The raw bytes are printed as hex on failure because many of them are not printable.
        EXPECT_EQ(EncodeFileName(text), raw) << raw.toHex().constData();
    }
    // Long texts, a stray byte in each place their units are looked at from.
    const QByteArray longCases[] = {"a-long-folder-name/and-a-long-file-name\xff.txt",
                                    "a-long-folder-name/\x80"
                                    "and-a-long-file-name.txt",
                                    "seventeen-bytes-\xfe", "eight-b\xfe",
                                    "\xc3\xa9t\xc3\xa9/\xe2\x82\xac-price-list-2026-\xf0\x9f\x98\x80"};
    // Stray bytes sit at the start, middle and end of longer names, including just past eight and
    // sixteen bytes.
    for (const QByteArray& raw : longCases)
        EXPECT_EQ(EncodeFileName(DecodeFileName(raw)), raw) << raw.toHex().constData();
    // Valid UTF-8 decodes exactly as QString::fromUtf8 would, so ordinary names gain no special
    // form.
    EXPECT_EQ(DecodeFileName(QByteArray("caf\xc3\xa9")), QString::fromUtf8("caf\xc3\xa9"));
    // The stray 0xff is kept as one code unit of its own rather than dropped, giving "a" plus one
    // unit, size 2.
    EXPECT_EQ(DecodeFileName(QByteArray("a\xff")).size(), 2);
}

TEST(FileNames, EntryOrderIsUpperCaseCodeUnitsThenExactText)
{
    // "AB" before "A_B" because 'B' (0x42) < '_' (0x5F) once upper-cased; "a_b" vs "AB" likewise.
    QStringList names = {QStringLiteral("a_b"), QStringLiteral("ab"), QStringLiteral("AB"),
                         QStringLiteral("Ab"),  QStringLiteral("b"),  QStringLiteral("A"),
                         QStringLiteral("a")};
    // std::sort needs a strict less-than, so a negative comparison result serves as one. Ties in
    // upper-case form are broken by exact text, so "A" (0x41) comes before "a" (0x61).
    std::sort(names.begin(), names.end(),
              [](const QString& x, const QString& y) { return CompareEntryNames(x, y) < 0; });
    EXPECT_EQ(names, QStringList({"A", "a", "AB", "Ab", "ab", "a_b", "b"}));
    EXPECT_EQ(CompareEntryNames(QStringLiteral("x"), QStringLiteral("x")), 0);
    // "é" upper-cases to "É", which is a prefix of "Éz", so the shorter name sorts first.
    EXPECT_LT(CompareEntryNames(QString::fromUtf8("\xc3\xa9"), QString::fromUtf8("\xc3\x89z")), 0); // é < Éz
}

TEST(FileNames, MaskMatchingRules)
{
    // One row gives a mask, a name and whether they should match.
    struct Case
    {
        const char* mask;
        const char* name;
        bool match;
    };
    const Case cases[] = {
        {"*.txt", "a.txt", true},
        {"*.txt", "A.TXT", true},
        {"*.TXT", "notes.txt", true},
        {"*.txt", "a.txt.bak", false},
        {"*.txt", ".txt", true},
        {"*", "anything", true},
        {"*", ".", true},
        {"*.*", "noext", true},
        {"*.*", "with.dot", true},
        {"*.*", ".hidden", true},
        {"readme.*", "README", true},
        {"readme.*", "readme.md", true},
        {"readme.*", "readme2", false},
        {"?.c", "a.c", true},
        {"?.c", "ab.c", false},
        {"?.c", ".c", false},
        {"a*b*c", "aXXbYYc", true},
        {"a*b*c", "aXXbYY", false},
        {"*report*.txt", "My_Report-12.TXT", true}, // the text after the last "*" ends the name
        {"*report*.txt", "report.txt.bak", false},
        {"*report*.txt", "notes.txt", false},
        {"*r*", "bar", true},
        {"a*b?", "aXbc", true}, // a "?" after the last "*"
        {"a*b?", "aXb", false},
        {"*.t*t", "a.tXt", true},
        {"*.t*t", "a.tXtx", false},
        {"a*", "A", true},
        {"*a", "banana", true},
        {"*.txt", "txt", false}, // shorter than the text after the star
        {"*ab", "b", false},
        {"readme", "README", true},
        {"readme", "readme.txt", false},
        {"readme", "readm", false},
        {" x.txt", "x.txt", false},
        {" x.txt", " x.txt", true},
        {"", "anything", false},
        {"\xc3\xa9t\xc3\xa9.*", "\xc3\x89T\xc3\x89.DOC", true}, // Unicode case ignored
        {"?.jpg", "\xf0\x9f\x98\x80.jpg", true},                // one character, two code units
        {"stra\xc3\x9f"
         "e",
         "STRASSE", false}, // one-to-one case mapping only
    };
    // The name comes first and the mask second. Both are decoded from UTF-8 so the non-ASCII rows
    // test Unicode case folding.
    for (const Case& c : cases)
        EXPECT_EQ(MatchesMask(QString::fromUtf8(c.name), QString::fromUtf8(c.mask)), c.match)
            << "mask '" << c.mask << "' name '" << c.name << "'";
    // "*" stands for whole characters: it never ends inside a surrogate pair.
    const QString pair = QString(QChar(0xD83D)) + QChar(0xDE00);
    // The name is a single surrogate pair. It would match only if "*" could stop after the high
    // unit and leave the low unit to the literal, so the expected answer is no match.
    EXPECT_FALSE(MatchesMask(pair, QString(QLatin1Char('*')) + QChar(0xDE00)));
    EXPECT_TRUE(MatchesMask(QStringLiteral("x") + pair, QStringLiteral("*") + pair));
}
