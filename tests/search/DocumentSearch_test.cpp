/*
 * Tests how the file search handles documents: text taken out of office files and PDFs, matching
 * of contents and names with accents and case folded, and recovery when the text extraction helper
 * hangs or crashes. Each test builds a temporary tree with TTree and runs a synchronous TFileGrep
 * over it. It then compares the found names, which FoundNames takes from the second field of each
 * found string. Utf16 writes test files in either UTF-16 byte order, so the folding rules are
 * checked across encodings too.
 */
#include "DocFixtures.h"
#include "ExtractWorker.h"
#include "FileGrep.h"
#include "search_fixture.h"

#include <gtest/gtest.h>

#include <QDir>

using namespace DocFixtures;

namespace {

// Found strings default to folder;name; with ';' as the delimiter, so section 1 is the bare file
// name.
QStringList FoundNames(TFileGrep& g)
{
    QStringList names;
    for (const QString& f : g.FoundList())
        names << f.section(QLatin1Char(';'), 1, 1);
    return names;
}

// Writes the byte order mark (FF FE for little endian, FE FF for big endian), then each UTF-16
// code unit, low byte first or high byte first to match.
QByteArray Utf16(const QString& s, bool le)
{
    QByteArray out = le ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    for (QChar c : s) {
        const char lo = char(c.unicode() & 0xFF), hi = char(c.unicode() >> 8);
        out += le ? lo : hi;
        out += le ? hi : lo;
    }
    return out;
}

} // namespace

TEST(DocumentSearch, ContentOfDocumentsAndFoldedText)
{
    TTree t;
    t.File(QStringLiteral("a-utf8.txt"), u"Un bel été."_qs.toUtf8());
    t.File(QStringLiteral("b-1252.txt"), "Un bel \xE9t\xE9.");
    t.File(QStringLiteral("c-utf16le.txt"), Utf16(u"UN BEL ÉTÉ"_qs, true));
    // Written with combining accents after the plain letters, so a match here needs the decomposed
    // and precomposed forms to fold alike.
    t.File(QStringLiteral("d-utf16be.txt"), Utf16(u"un bel e\u0301te\u0301"_qs, false));
    t.File(QStringLiteral("e-plain.txt"), "un bel ete");
    t.File(QStringLiteral("f.docx"), Docx(u"Un bel été"_qs));
    t.File(QStringLiteral("g.odt"), Odt(u"Un bel été"_qs));
    t.File(QStringLiteral("h.xlsx"), Xlsx(u"UN BEL ÉTÉ"_qs));
    t.File(QStringLiteral("i.pdf"), Pdf(u"Un bel \u00e9t\u00e9"_qs));
    t.File(QStringLiteral("j.pdf.txt"), Pdf(u"Un bel ete"_qs)); // told by its bytes, not its name
    t.File(QStringLiteral("k-zip.zip"), Zip({{"notes.txt", "un bel ete"}}, true)); // not a document
    // Cut to its first 60 bytes, so it cannot be read as a document; no expected list contains it,
    // not even with both flags off.
    t.File(QStringLiteral("l-broken.docx"), Docx(u"un bel ete"_qs).left(60));
    t.File(QStringLiteral("m-other.txt"), "un bel hiver");
    // Created with no content; no row expects it.
    t.File(QStringLiteral("n-empty.docx"));
    struct Case
    {
        const char* Content;
        bool Documents, Accents;
        QStringList Names;
    };
    // With documents on and accents off, h.xlsx is missing because its text is upper case and the
    // search is case sensitive; with accents folded, case is folded as well and it matches.
    const Case cases[] = {
        // Both off: the bytes, as always (the zips are stored and the PDF streams plain, so their bytes
        // hold the texts).
        {"bel ete", false, false, {"e-plain.txt", "j.pdf.txt", "k-zip.zip"}},
        {"bel \xC3\xA9t\xC3\xA9", false, false, {"a-utf8.txt", "g.odt"}},
        // Documents: their text, and any other file as bytes; a broken one is not found.
        {"bel \xC3\xA9t\xC3\xA9", true, false, {"a-utf8.txt", "f.docx", "g.odt", "i.pdf"}},
        {"bel ete", true, false, {"e-plain.txt", "j.pdf.txt", "k-zip.zip"}},
        // Accents and case ignored, every encoding of plain files.
        {"BEL ETE", false, true,
         {"a-utf8.txt", "b-1252.txt", "c-utf16le.txt", "d-utf16be.txt", "e-plain.txt", "g.odt", "i.pdf",
          "j.pdf.txt", "k-zip.zip"}},
        {"bel \xC3\xA9t\xC3\xA9", true, true,
         {"a-utf8.txt", "b-1252.txt", "c-utf16le.txt", "d-utf16be.txt", "e-plain.txt", "f.docx", "g.odt",
          "h.xlsx", "i.pdf", "j.pdf.txt", "k-zip.zip"}},
        {"hiver", true, true, {"m-other.txt"}},
    };
    // The whole table runs with folder read-ahead at 64 and then turned off, because the results
    // must not depend on it; 64 is set back afterwards.
    for (int readAhead : {64, 0}) {
        TFileGrep::SetReadAheadFolders(readAhead);
        // Twice: the second search takes the texts of documents from the cache.
        for (int round = 0; round < 2; ++round)
            for (const Case& c : cases) {
                // A new component for each case, so no setting or found list carries over from the
                // case before.
                TFileGrep g;
                g.SetThreadedSearch(false);
                g.SetDirs(t.Root());
                g.SetFileMasks(QStringLiteral("*"));
                g.SetContent(QString::fromUtf8(c.Content));
                // Case sensitivity stays on, so only the accent-folding flag can make the
                // upper-case files match.
                g.SetCaseSensitiveContent(true);
                g.SetSearchDocuments(c.Documents);
                g.SetIgnoreAccents(c.Accents);
                g.Start();
                EXPECT_EQ(FoundNames(g), c.Names)
                    << c.Content << " documents " << c.Documents << " accents " << c.Accents << " read-ahead "
                    << readAhead << " round " << round;
            }
    }
    TFileGrep::SetReadAheadFolders(64);
    // The texts are cached in the user's cache folder, private.
    const QDir cache(qEnvironmentVariable("XDG_CACHE_HOME") + u"/vosk-find/text"_qs);
    EXPECT_FALSE(cache.entryList(QDir::Files).isEmpty());
}

TEST(DocumentSearch, NamesFollowTheFoldingRule)
{
    TTree t;
    // The names mix accented capitals, a plain lower-case spelling, and a sharp s against its
    // double-S spelling.
    for (const char16_t* n : {u"Été 2024.txt", u"ete-notes.txt", u"ÉTUDE.txt", u"straße.txt", u"STRASSE.md"})
        t.File(QString::fromUtf16(n));
    struct Case
    {
        QString Masks;
        bool Accents;
        QStringList Names;
    };
    // Masks ignore case even without folding, since '*strasse*' finds STRASSE.md; folding adds the
    // accented names and the sharp-s name.
    const Case cases[] = {
        {u"ete*"_qs, false, {"ete-notes.txt"}},
        {u"ete*"_qs, true, {"ete-notes.txt", "Été 2024.txt"}},
        {u"ÉTÉ*"_qs, true, {"ete-notes.txt", "Été 2024.txt"}},
        {u"*strasse*"_qs, true, {"STRASSE.md", "straße.txt"}},
        {u"*strasse*"_qs, false, {"STRASSE.md"}},
        {u"etude.TXT"_qs, true, {"ÉTUDE.txt"}},
    };
    for (const Case& c : cases) {
        TFileGrep g;
        g.SetThreadedSearch(false);
        g.SetDirs(t.Root());
        g.SetFileMasks(c.Masks);
        g.SetIgnoreAccents(c.Accents);
        g.Start();
        // Both lists are sorted, because these rows check which files are found, not the order of
        // the walk.
        QStringList got = FoundNames(g);
        got.sort();
        QStringList want = c.Names;
        want.sort();
        EXPECT_EQ(got, want) << c.Masks.toStdString() << " accents " << c.Accents;
    }
}

TEST(DocumentSearch, ADocumentThatHangsOrCrashesItsReaderIsNotFoundAndTheSearchGoesOn)
{
    // The tests' helper hangs or crashes on the documents that ask for it.
    ExtractWorkers::SetProgram(QStringLiteral(VOSK_EXTRACT_TEST));
    TTree t;
    const QByteArray pdf = Pdf(u"rapport annuel"_qs);
    t.File(QStringLiteral("a.pdf"), pdf);
    // Appending after the PDF keeps the text of a.pdf, so only the helper's hang keeps b-hang.pdf
    // out of the results.
    t.File(QStringLiteral("b-hang.pdf"), pdf + "%vosk-test-hang\n");
    t.File(QStringLiteral("c.docx"), Docx(u"rapport annuel"_qs));
    t.File(QStringLiteral("d-crash.pdf"), pdf + "%vosk-test-crash\n");
    t.File(QStringLiteral("e.odt"), Odt(u"rapport annuel"_qs));
    TExtractLimits limits;
    // The 1.5-second timeout bounds how long the hanging document can hold up the search in each
    // round.
    limits.TimeoutMs = 1500;
    // Twice: nothing was recorded for the two bad documents, which are read (and given up) again.
    for (int round = 0; round < 2; ++round) {
        TFileGrep g;
        g.SetDirs(t.Root());
        g.SetFileMasks(QStringLiteral("*"));
        g.SetContent(QStringLiteral("rapport"));
        g.SetSearchDocuments(true);
        g.SetDocumentLimits(limits);
        g.SetThreadedSearch(false);
        g.Start();
        QStringList got = FoundNames(g);
        got.sort();
        EXPECT_EQ(got, QStringList({"a.pdf", "c.docx", "e.odt"})) << "round " << round;
    }
    // The workers are shut down and the program override cleared before the test ends.
    ExtractWorkers::Shutdown();
    ExtractWorkers::SetProgram(QString());
}
