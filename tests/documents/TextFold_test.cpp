/*
 * Tests text folding: lower case, accents removed, ligatures and full-width forms turned into
 * plain letters, for texts and for file names. It also tests TFoldDecoder, which works out the
 * encoding from raw bytes and folds the text as it decodes. Decoded feeds the bytes in fixed-size
 * pieces and then calls Finish, so each result must be the same however the input is split.
 */
#include "TextFold.h"

#include <gtest/gtest.h>

#include <QString>

#include <string>

namespace {

std::string Folded(const QString& s)
{
    return TextFold::Fold(s).toStdString();
}

std::string Decoded(const QByteArray& bytes, size_t piece)
{
    TFoldDecoder d;
    std::string out;
    // The last piece is what remains: 10 bytes in pieces of 4 are fed as 4, 4 and 2.
    for (qsizetype at = 0; at < bytes.size(); at += qsizetype(piece))
        d.Feed(bytes.constData() + at, size_t(std::min<qsizetype>(qsizetype(piece), bytes.size() - at)), out);
    // Finish writes out whatever an unfinished sequence at the end still holds; the lone-lead-byte
    // case below depends on it.
    d.Finish(out);
    return out;
}

} // namespace

TEST(TextFold, FoldsCaseAccentsLigaturesAndWidths)
{
    struct
    {
        const char16_t* Text;
        const char* Folded;
    } cases[] = {
        {u"été", "ete"},
        {u"ÉTÉ", "ete"},
        {u"e\u0301te\u0301", "ete"}, // decomposed form
        {u"Ça", "ca"},
        {u"œuvre", "oeuvre"},
        {u"Œuvre", "oeuvre"},
        {u"Straße", "strasse"},
        {u"ＡＢＣ１２", "abc12"}, // full-width forms
        {u"Ærø", "aero"},
        {u"ﬁn", "fin"},        // ligature
        {u"ΣΟΦΊΑ", "σοφια"},   // Greek, tonos removed
        {u"plain ASCII 42!", "plain ascii 42!"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Folded(QString::fromUtf16(c.Text)), c.Folded) << QString::fromUtf16(c.Text).toStdString();
    // Different letters stay different.
    EXPECT_NE(Folded(u"été"_qs), Folded(u"ôté"_qs));
    // ß folds to "ss", as "Straße" shows, so it never matches a single s.
    EXPECT_NE(Folded(u"ß"_qs), Folded(u"s"_qs));
}

TEST(TextFold, NamesFoldLikeTexts)
{
    EXPECT_EQ(TextFold::FoldName(u"RÉSUMÉ.odt"_qs), u"resume.odt"_qs);
    // Wildcard characters pass through unchanged, so a mask still works after folding.
    EXPECT_EQ(TextFold::FoldName(u"*.*"_qs), u"*.*"_qs);
}

TEST(TFoldDecoder, TellsTheEncodingAndGivesTheSameTextWhateverThePieces)
{
    const QString text = u"Été à Paris: œuvre ＡＢ \U0001D400"_qs; // a letter outside the basic plane too
    const std::string expected = Folded(text);
    QByteArray le("\xFF\xFE"), be("\xFE\xFF");
    // Iterates UTF-16 code units, so the letter outside the basic plane is written as its two
    // surrogates.
    for (QChar c : text) {
        le += char(c.unicode() & 0xFF);
        le += char(c.unicode() >> 8);
        be += char(c.unicode() >> 8);
        be += char(c.unicode() & 0xFF);
    }
    // The inputs are UTF-8, UTF-8 with a byte-order mark, and UTF-16 little- and big-endian, each
    // with its byte-order mark. Pieces of 1, 3 and 5 bytes split multi-byte sequences and UTF-16
    // units.
    const QByteArray inputs[] = {text.toUtf8(), "\xEF\xBB\xBF" + text.toUtf8(), le, be};
    for (const QByteArray& in : inputs)
        for (size_t piece : {size_t(1), size_t(2), size_t(3), size_t(5), size_t(4096)})
            EXPECT_EQ(Decoded(in, piece), expected) << "piece " << piece << " of " << in.toHex().toStdString();
}

TEST(TFoldDecoder, ReadsBytesThatAreNotUtf8AsWindows1252)
{
    // "Été" and "œuvre" in Windows-1252, then a valid UTF-8 "é" in the same file.
    const QByteArray bytes("\xC9t\xE9 \x9Cuvre \xC3\xA9 \x80");
    // Bytes that cannot start valid UTF-8 are taken as Windows-1252, while the valid two-byte
    // sequence in the same input is still read as UTF-8.
    for (size_t piece : {size_t(1), size_t(2), size_t(64)})
        EXPECT_EQ(Decoded(bytes, piece), "ete oeuvre e \xE2\x82\xAC") << piece;
    // A lone lead byte at the very end is still a character.
    EXPECT_EQ(Decoded(QByteArray("ab\xC3"), 1), "aba"); // Ã
}
