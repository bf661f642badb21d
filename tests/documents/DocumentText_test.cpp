/*
 * Tests text extraction from document bytes and the on-disk text cache that sits in front of it.
 * ExtractBytes picks an extractor from the leading bytes and calls it directly. TFile writes bytes
 * to disk and keeps a read-only descriptor and its stat, which is what ReadDocumentText and
 * TFileStamp::Of take. The tests cover each document kind, damaged and encrypted input, the bound
 * on expanded XML and the time bound through ExtractWithin. They also cover cache entries: their
 * permissions, the checksum check, keying by file stamp, recorded failures and trimming by last
 * use.
 */
#include "DocFixtures.h"
#include "DocumentText.h"
#include "TextCache.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace DocFixtures;

namespace {

// Uses the same dispatch as a real read, by kind from the first bytes. When ExtractorFor gives no
// extractor for the detected kind, a NotDocument result is built here and nothing is run.
TExtracted ExtractBytes(const QByteArray& bytes, const TExtractLimits& limits = TExtractLimits())
{
    const TTextExtractor* ex = ExtractorFor(DocumentKindOf(bytes.constData(), size_t(bytes.size())));
    if (!ex) {
        TExtracted r;
        r.Status = TExtracted::NotDocument;
        return r;
    }
    // Nothing sets this flag, so no extraction is cancelled through this helper; only the limits
    // can stop it.
    std::atomic<bool> cancel{false};
    return ex->Extract(bytes.constData(), size_t(bytes.size()), limits, cancel);
}

// Writes the bytes, then reopens the file read-only; the destructor closes the descriptor.
struct TFile
{
    QString Path;
    int Fd = -1;
    struct stat St;
    TFile(const QString& path, const QByteArray& bytes) : Path(path)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        // The file is reopened after QFile has closed it, so St describes the complete written
        // content.
        Fd = open(QFile::encodeName(path).constData(), O_RDONLY);
        fstat(Fd, &St);
    }
    ~TFile() { close(Fd); }
};

} // namespace

TEST(DocumentText, EachKindGivesItsText)
{
    const QString text = u"Le rapport de l'été"_qs;
    struct
    {
        const char* Kind;
        QByteArray Bytes;
    } docs[] = {{"odt", Odt(text)}, {"docx", Docx(text)}, {"xlsx", Xlsx(text)}, {"pptx", Pptx(text)},
                {"pdf", Pdf(text)}};
    for (const auto& d : docs) {
        const TExtracted r = ExtractBytes(d.Bytes);
        ASSERT_EQ(r.Status, TExtracted::HasText) << d.Kind << " " << r.Reason.toStdString();
        EXPECT_NE(r.Text.find(text.toStdString()), std::string::npos) << d.Kind << ": " << r.Text;
    }
    // A sheet's numbers are text; the index of a shared string is not.
    const TExtracted sheet = ExtractBytes(Xlsx(u"x"_qs));
    EXPECT_NE(sheet.Text.find("4217"), std::string::npos);
    // 4217 holds no 0 digit, so any '0' in the text would come from the shared-string index being
    // emitted as a value.
    EXPECT_EQ(sheet.Text.find('0'), std::string::npos) << sheet.Text;
}

TEST(DocumentText, KindIsToldByTheFirstBytes)
{
    EXPECT_EQ(DocumentKindOf("%PDF-1.7", 8), TDocumentKind::Pdf);
    EXPECT_EQ(DocumentKindOf("PK\x03\x04zz", 6), TDocumentKind::Zip);
    // The four bare characters are not enough to count as a PDF, while "%PDF-1.7" is.
    EXPECT_EQ(DocumentKindOf("%PDF", 4), TDocumentKind::None);
    EXPECT_EQ(DocumentKindOf("hello", 5), TDocumentKind::None);
    // A zip that holds no document is tested as bytes.
    EXPECT_EQ(ExtractBytes(Zip({{"notes.txt", "rapport"}})).Status, TExtracted::NotDocument);
}

TEST(DocumentText, BadDocumentsGiveNoText)
{
    const QByteArray docx = Docx(u"rapport"_qs), pdf = Pdf(u"rapport"_qs);
    QByteArray damagedXml = Zip({{"word/document.xml", "<w:document><w:t>rapport</w:document>"}});
    QByteArray flipped = docx;
    // Every 7th byte from offset 40 up to 30 bytes before the end is XORed with 0x5A. The size
    // stays the same, and the leading zip signature is left intact, so the bytes are still taken
    // for a zip.
    for (qsizetype i = 40; i < flipped.size() - 30; i += 7)
        flipped[i] = char(flipped[i] ^ 0x5A);
    // An encrypted PDF: an /Encrypt dictionary in the trailer (RC4, empty user password unknown).
    QByteArray encrypted = pdf;
    // Only the trailer gains the dictionary; the rest of the PDF is left as the fixture built it.
    encrypted.replace("/Root 1 0 R", "/Root 1 0 R /Encrypt << /Filter /Standard /V 1 /R 2 /O <"
                                     "0000000000000000000000000000000000000000000000000000000000000000> /U <"
                                     "0000000000000000000000000000000000000000000000000000000000000000> "
                                     "/P -4 >> /ID [<00> <00>]");
    struct
    {
        const char* What;
        QByteArray Bytes;
    } cases[] = {
        {"truncated docx", docx.left(docx.size() / 2)},
        {"damaged docx", flipped},
        {"damaged XML", damagedXml},
        {"encrypted pdf", encrypted},
        {"truncated pdf", pdf.left(40)},
        {"header only", "%PDF-"},
        {"zip header only", QByteArray("PK\x03\x04", 4)},
    };
    for (const auto& c : cases) {
        const TExtracted r = ExtractBytes(c.Bytes);
        // A damaged document may still give some text, or even HasText; each case only has to fail
        // or leave "rapport" unrecovered.
        EXPECT_TRUE(r.Status == TExtracted::Failed || r.Text.find("rapport") == std::string::npos)
            << c.What << ": " << r.Text;
    }
}

TEST(DocumentText, ExpandedXmlIsBounded)
{
    // 8 MiB of text that deflates to a few kilobytes, against a bound of 1 MiB.
    const QByteArray body = "<w:document xmlns:w=\"w\"><w:body><w:p><w:t>" + QByteArray(8 << 20, 'a') +
                            "rapport</w:t></w:p></w:body></w:document>";
    const QByteArray bomb = Zip({{"word/document.xml", body}});
    // The archive must stay small so that the case tests the expanded size and not the input size.
    ASSERT_LT(bomb.size(), 100 * 1024);
    TExtractLimits limits;
    limits.MaxXmlBytes = 1 << 20;
    const TExtracted r = ExtractBytes(bomb, limits);
    EXPECT_EQ(r.Status, TExtracted::Failed);
    // Going over the size bound is a lasting failure, unlike the time-out case below.
    EXPECT_TRUE(r.Lasting);
    // The default MaxXmlBytes admits the 8 MiB body.
    EXPECT_EQ(ExtractBytes(bomb).Status, TExtracted::HasText); // within the default bound
}

TEST(DocumentText, ASlowExtractionIsCutOffAtTheTimeBound)
{
    // An extractor that only ends when told to stop.
    struct TStuck : TTextExtractor
    {
        // Ignores the bytes and limits and spins until cancel is set; without cancellation by
        // ExtractWithin it would never return.
        TExtracted Extract(const char*, size_t, const TExtractLimits&, const std::atomic<bool>& cancel) const override
        {
            while (!cancel)
                std::this_thread::yield();
            TExtracted r;
            r.Status = TExtracted::HasText;
            r.Text = "late";
            return r;
        }
    };
    static const TStuck stuck; // outlives the helper thread
    TExtractLimits limits;
    limits.TimeoutMs = 50;
    // With a 50 ms bound, ExtractWithin must report Failed and drop the "late" text the extractor
    // gives once it is cancelled.
    const TExtracted r = ExtractWithin(stuck, "x", limits);
    EXPECT_EQ(r.Status, TExtracted::Failed);
    // A time-out is not lasting, so a later search may try the document again.
    EXPECT_FALSE(r.Lasting);
    EXPECT_TRUE(r.Text.empty());
}

TEST(TextCache, KeepsTextsCheckedAndPrivate)
{
    QTemporaryDir dir;
    TTextCache cache(dir.path() + u"/cache"_qs);
    const TFile doc(dir.path() + u"/a.docx"_qs, Docx(u"rapport annuel"_qs));

    TExtracted r = ReadDocumentText(doc.Fd, doc.St, TExtractLimits(), &cache);
    ASSERT_EQ(r.Status, TExtracted::HasText);
    // One document read yields exactly one entry file in the cache folder.
    const QStringList entries = QDir(cache.Folder()).entryList(QDir::Files);
    ASSERT_EQ(entries.size(), 1);
    const QString entry = cache.Folder() + entries[0];
    struct stat st;
    ASSERT_EQ(stat(QFile::encodeName(entry).constData(), &st), 0);
    // The entry is readable and writable by its owner only.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The second read comes from the cache: the entry is changed to a text the document does not hold
    // (with a matching checksum it would be taken; with a broken one it is dropped).
    std::string text;
    EXPECT_EQ(cache.Get(TFileStamp::Of(doc.St), text), TTextCache::HasText);
    EXPECT_EQ(text, r.Text);
    QFile f(entry);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    // Changes one byte in place, three from the end, without changing the entry's size or name.
    bytes[bytes.size() - 3] = 'X';
    f.seek(0);
    f.write(bytes);
    f.close();
    EXPECT_EQ(cache.Get(TFileStamp::Of(doc.St), text), TTextCache::Missing);
    EXPECT_FALSE(QFile::exists(entry));

    // Another file stamp (the document changed) does not take the old text.
    TFileStamp other = TFileStamp::Of(doc.St);
    other.MtimeNs += 1;
    // Reads again so that the cache holds text for the real stamp; the Missing below then comes
    // from the stamp mismatch, not from an empty cache.
    r = ReadDocumentText(doc.Fd, doc.St, TExtractLimits(), &cache);
    EXPECT_EQ(cache.Get(other, text), TTextCache::Missing);

    // A damaged document is recorded as giving no text.
    const TFile bad(dir.path() + u"/b.pdf"_qs, "%PDF-1.4 nothing");
    EXPECT_EQ(ReadDocumentText(bad.Fd, bad.St, TExtractLimits(), &cache).Status, TExtracted::Failed);
    // A failed extraction is cached as NoText, so the damaged file is not extracted again while
    // its stamp stays the same.
    EXPECT_EQ(cache.Get(TFileStamp::Of(bad.St), text), TTextCache::NoText);
}

TEST(TextCache, TrimDropsTheEntriesUsedLongestAgo)
{
    QTemporaryDir dir;
    // The texts are 900 bytes each: three total 2700, under the 3000 given here, and a fourth
    // brings the total to 3600, over it.
    TTextCache cache(dir.path() + u"/c"_qs, 3000);
    const std::string text(900, 'x');
    for (uint64_t i = 1; i <= 3; ++i) {
        // Only Ino is set; the other stamp fields keep their defaults, so the four stamps differ
        // by inode alone.
        TFileStamp s;
        s.Ino = i;
        cache.Put(s, true, text);
        // The sleeps keep each entry's last-use time distinct, so the order in which entries were
        // used is unambiguous.
        usleep(20000);
    }
    std::string got;
    TFileStamp first;
    first.Ino = 1;
    EXPECT_EQ(cache.Get(first, got), TTextCache::HasText); // now the latest used
    usleep(20000);
    TFileStamp fourth;
    fourth.Ino = 4;
    cache.Put(fourth, true, text);
    // Reading the first entry made the second the one used longest ago; dropping it brings the
    // total back to 2700.
    cache.Trim();
    TFileStamp second;
    second.Ino = 2;
    EXPECT_EQ(cache.Get(second, got), TTextCache::Missing);
    EXPECT_EQ(cache.Get(first, got), TTextCache::HasText);
    EXPECT_EQ(cache.Get(fourth, got), TTextCache::HasText);
}
