/*
 * Unit tests for the text helpers: splitting and joining on one character, removing characters,
 * padding and repeating, rounding to a number of decimals, formatting with grouped thousands, and
 * lenient number parsing. Each group is a table of inputs and expected results checked in a loop,
 * and the input is streamed into the failure message.
 */
#include "TextTools.h"

#include <gtest/gtest.h>

#include <limits>

TEST(TextToolsTest, SplitText)
{
    const struct
    {
        QString text;
        QChar delimiter;
        bool keep;
        QStringList pieces;
    } cases[] = {
        {"a;b;;", ';', false, {"a", "b"}},
        {"a;b;;", ';', true, {"a", "b", "", ""}},
        {"a;;b", ';', false, {"a", "", "b"}},
        {";a", ';', false, {"", "a"}},
        {" a ; b ", ';', false, {" a ", " b "}},
        {"   ", ';', true, {}},
        {"", ';', true, {}},
        {"abc", ';', false, {"abc"}},
        {"/data/x", '/', false, {"", "data", "x"}},
    };
    for (const auto& c : cases) {
        // The list starts non-empty to show that the output overload replaces its content rather
        // than appending to it.
        QStringList list{"stale"};
        SplitText(c.text, c.delimiter, list, c.keep);
        // Empty trailing pieces are dropped unless keep is set, but empty pieces at the start or
        // in the middle always stay. Blank or empty text gives no pieces, while spaces around a
        // real piece are kept.
        EXPECT_EQ(list, c.pieces) << c.text.toStdString() << " keep=" << c.keep;
        EXPECT_EQ(SplitText(c.text, c.delimiter, c.keep), c.pieces);
    }
    EXPECT_EQ(JoinText({"a", "", "b"}, ';'), QStringLiteral("a;;b"));
    EXPECT_EQ(JoinText({}, ';'), QString());
}

TEST(TextToolsTest, CharactersAndPadding)
{
    EXPECT_EQ(RemoveChars("a:b;c:", ":;"), QStringLiteral("abc"));
    EXPECT_EQ(RemoveChars("abc", ""), QStringLiteral("abc"));
    const struct
    {
        QString text;
        QChar fill;
        int width;
        QString out;
    } pads[] = {
        {"123456", '0', 5, "12345"}, {"42", '0', 5, "00042"}, {"42", QChar(0), 4, "  42"},
        {"abc", '*', 3, "abc"},      {"abc", '*', 0, ""},     {"", '-', 2, "--"},
    };
    // A longer text is cut to its first width characters, so 123456 at width 5 gives 12345. A null
    // fill pads with spaces, and width 0 gives an empty string.
    for (const auto& c : pads)
        EXPECT_EQ(PadLeft(c.text, c.fill, c.width), c.out) << c.text.toStdString();
    EXPECT_EQ(ZeroPad(42, 5), QStringLiteral("00042"));
    // ZeroPad cuts the same way: 123456 at width 3 keeps 123.
    EXPECT_EQ(ZeroPad(123456, 3), QStringLiteral("123"));
    EXPECT_EQ(RepeatChar('=', 3), QStringLiteral("==="));
    EXPECT_EQ(RepeatChar('=', -1), QString());
    EXPECT_EQ(UpCaseChar(QChar(0xE9)), QChar(0xC9));
    EXPECT_EQ(UpCaseChar('1'), QChar('1'));
}

TEST(TextToolsTest, RoundDecimals)
{
    const struct
    {
        int decimals;
        double value, out;
    } cases[] = {
        // Binary floating point: 2.345 is stored just above its decimal value (2.34500000000000019...),
        // 1.005 just below (1.00499999999999989...).
        {2, 2.125, 2.13},  {2, -2.125, -2.13},
        {2, 2.345, 2.35},  {2, 1.005, 1.0},
        {2, -1.005, -1.0}, {0, 2.5, 3},
        {-1, 2.5, 3},      {0, -2.5, -3},
        {2, 0.0, 0.0},     {8, 0.123456789, 0.12345679},
        {3, 1e300, 1e300}, // overflow: unchanged
    };
    // Halves round away from zero on the stored binary value, so 2.345 goes up to 2.35 while 1.005
    // goes down to 1.0. Negative decimals act like zero. A value as large as 1e300 comes back
    // unchanged, and so does infinity.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(RoundDecimals(c.decimals, c.value), c.out) << c.decimals << " " << c.value;
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(RoundDecimals(2, inf), inf);
}

TEST(TextToolsTest, GroupedNumber)
{
    const struct
    {
        double value;
        int decimals;
        const char* out;
    } cases[] = {
        {0, 2, "0.00"},
        {999.994, 2, "999.99"},
        {1234.5, 2, "1 234.50"},
        {1234567.891, 2, "1 234 567.89"},
        {-1234.5, 2, "-1 234.50"},
        {-123.5, 2, "-123.50"},
        {123456, 0, "123 456"},
        {1000, 1, "1 000.0"},
    };
    // Thousands are grouped with a space and a dot separates the decimals. 999.994 rounds to
    // 999.99, and the minus sign sits in front of the first group.
    for (const auto& c : cases)
        EXPECT_EQ(GroupedNumber(c.value, c.decimals), QString::fromLatin1(c.out)) << c.value;
}

TEST(TextToolsTest, ParseNumberLenient)
{
    const struct
    {
        const char* text;
        double value;
    } cases[] = {
        {"12a3", 123}, {"1.2.3", 123}, {"5-", 5},  {"-5", -5},  {"+7", 7},       {"-", 0},
        {"+", 0},      {"", 0},        {"  ", 0},  {"1e3", 13}, {"1 000", 1000}, {"3.25", 3.25},
        {".5", 0.5},   {"5.", 5},      {"abc", 0}, {"--5", 5},  {"1,5", 15},     {"Ko 12.5", 12.5},
    };
    // Characters other than digits, a sign and the first dot are skipped. So 1e3 reads as 13, 1,5
    // as 15, and 1.2.3 as 123 with the second dot ignored. A sign after the digits is ignored, so
    // 5- gives 5, and --5 also gives 5. Text with no digit gives 0.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ParseNumberLenient(QString::fromUtf8(c.text)), c.value) << c.text;
    // The integer parser drops the fraction toward zero.
    EXPECT_EQ(ParseIntLenient("12.9"), 12);
    EXPECT_EQ(ParseIntLenient("-12.9"), -12);
    EXPECT_EQ(ParseIntLenient("x"), 0);
    // 99999999999 is beyond the 32-bit range, so the result must be wider than int.
    EXPECT_EQ(ParseIntLenient("99999999999"), 99999999999LL);
}
