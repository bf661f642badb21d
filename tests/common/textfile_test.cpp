#include "appdir_fixture.h"

#include "TextFile.h"

TEST(TextFileTest, DecodesUtf8OrWindows1252PerLine)
{
    const struct
    {
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"plain", "plain"},
        {"caf\xC3\xA9", "café"},
        {"caf\xE9", "café"},
        {"\x80 \x9C \x92", "€ œ ’"},
        {"\x81", QString(QChar(0x81))},
        {"", ""},
        {"\x9F\xA0", "Ÿ\u00A0"},
        {"\xC3", "Ã"}, // a cut UTF-8 sequence reads as Windows-1252
        // U+FEFF is a character of the line, at its start too, once or twice.
        {"\xEF\xBB\xBFx", QString(QChar(0xFEFF)) + "x"},
        {"\xEF\xBB\xBF\xEF\xBB\xBF", QString(2, QChar(0xFEFF))},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeTextLine(c.bytes), c.text) << c.bytes.toStdString();
}

using TextFileFilesTest = AppDirTest;

TEST_F(TextFileFilesTest, ReadsCrLfLfMixedEncodingsAndBom)
{
    const QString file =
        MakeFile(QStringLiteral("user/l.txt"), "\xEF\xBB\xBFone\r\ntwo\ncaf\xE9\r\n\r\nlast");
    QStringList lines;
    ASSERT_TRUE(ReadTextLines(file, lines));
    EXPECT_EQ(lines, (QStringList{"one", "two", "café", "", "last"}));
    EXPECT_FALSE(ReadTextLines(User + "missing.txt", lines));
    EXPECT_TRUE(lines.isEmpty());
}

TEST_F(TextFileFilesTest, WritesCrLfUtf8AndReplacesAtomically)
{
    const QString file = User + "w.txt";
    ASSERT_TRUE(WriteTextLines(file, {"é", "b"}));
    EXPECT_EQ(ReadAll(file), QByteArray("\xC3\xA9\r\nb\r\n"));
    ASSERT_TRUE(WriteTextLines(file, {}));
    EXPECT_EQ(ReadAll(file), QByteArray());
    EXPECT_FALSE(WriteTextLines(User + "no/such/folder/x.txt", {"a"}));
    EXPECT_FALSE(WriteTextLines(User, {"a"})); // a folder is not a file
    EXPECT_EQ(QDir(User).entryList(QDir::Files | QDir::Hidden), QStringList{"w.txt"});
}

TEST_F(TextFileFilesTest, LinesBeginningWithAByteOrderMarkReadBackWhole)
{
    // The reader takes one mark off the start of a file; a first line that begins with U+FEFF gets a
    // mark of its own in front, and lines further down keep theirs.
    const QString bom(QChar(0xFEFF));
    const QString file = User + "b.txt";
    for (const QStringList& lines :
         {QStringList{bom + "a", bom, bom + bom + "b"}, QStringList{"a", bom, bom + "c"}}) {
        ASSERT_TRUE(WriteTextLines(file, lines));
        QStringList back;
        ASSERT_TRUE(ReadTextLines(file, back));
        EXPECT_EQ(back, lines);
    }
    EXPECT_TRUE(ReadAll(file).startsWith("a\r\n\xEF\xBB\xBF\r\n"));
}
