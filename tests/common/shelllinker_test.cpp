// Desktop launchers: their text, the file on the desktop, replacement through the trash, validity.
#include "appdir_fixture.h"

#include "ShellLinker.h"
#include "TestFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

// desktop-file-validate's verdict on `file`: empty when valid, its output otherwise.
QString ValidatorComplaint(const QString& file)
{
    // When the validator is not found on PATH, the result is a non-empty complaint, so the
    // validity check fails instead of passing unnoticed.
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (tool.isEmpty()) return QStringLiteral("desktop-file-validate is not installed");
    QProcess p;
    p.start(tool, {file});
    p.waitForFinished(10000);
    const QString out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
    // A zero exit code is not enough: output that mentions error also counts as a complaint. The
    // exit code is added to make the failure message complete.
    return p.exitCode() == 0 && !out.contains(QStringLiteral("error"))
               ? QString()
               : out + QStringLiteral(" (exit ") + QString::number(p.exitCode()) + u')';
}

QString Line(const QString& text, const QString& key)
{
    for (const QString& line : text.split(u'\n'))
        if (line.startsWith(key + u'=')) return line.mid(key.size() + 1);
    return QStringLiteral("<none>");
}

} // namespace

class ShellLinkerTest : public AppDirTest
{
};

TEST_F(ShellLinkerTest, ExecQuotesTheProgramAndEscapesWhatTheFormatReserves)
{
    const struct
    {
        const char* Target;
        const char* Exec;
    } cases[] = {
        {"/opt/Vosk Find/VoskFind", R"("/opt/Vosk Find/VoskFind")"},
        {"/opt/a\"b/VoskFind", R"("/opt/a\\"b/VoskFind")"},
        {"/opt/$HOME`x`/VoskFind", R"("/opt/\\$HOME\\`x\\`/VoskFind")"},
        {"/opt/100%/VoskFind", R"("/opt/100%%/VoskFind")"},
        {"/opt/back\\slash/VoskFind", R"("/opt/back\\\\slash/VoskFind")"},
    };
    // The target is wrapped in double quotes. A quote, $, backtick or backslash gets a backslash,
    // and that escape is then doubled in the written text, so one backslash in the path becomes
    // four. A % is written as %%.
    for (const auto& c : cases) {
        TShellLink link;
        link.Name = QStringLiteral("Vosk Find");
        link.Target = QString::fromUtf8(c.Target);
        EXPECT_EQ(Line(DesktopEntryText(link), QStringLiteral("Exec")), QString::fromUtf8(c.Exec))
            << c.Target;
    }
}

TEST_F(ShellLinkerTest, UserDesktopLauncherIsWrittenExecutableAndValid)
{
    const QString exe = MakeFile(QStringLiteral("app/Vosk Find 1/VoskFind"), "#!/bin/sh\n");
    const QString icon = MakeFile(QStringLiteral("app/Vosk Find 1/VoskFind.svg"), "<svg/>");
    // DesktopDir comes from the fixture; without it there is nowhere to write the launcher, so the
    // test stops here.
    ASSERT_FALSE(DesktopDir.isEmpty());
    ASSERT_TRUE(CreateDesktopShortcuts(QStringLiteral("Vosk Find"), exe,
                                       QStringLiteral("Vosk Find : outil de recherche de fichiers"), icon,
                                       true, false));
    // The launcher file is the given name plus .desktop inside DesktopDir.
    const QString file = UserDesktopShortcut(QStringLiteral("Vosk Find"));
    EXPECT_EQ(file, DesktopDir + QStringLiteral("Vosk Find.desktop"));
    ASSERT_TRUE(QFileInfo::exists(file));
    // The executable bit is checked apart from the content, since the launcher needs both.
    EXPECT_TRUE(QFileInfo(file).isExecutable());

    const QString text = QString::fromUtf8(ReadAll(file));
    EXPECT_TRUE(text.startsWith(QStringLiteral("[Desktop Entry]\n")));
    EXPECT_EQ(Line(text, QStringLiteral("Type")), QStringLiteral("Application"));
    EXPECT_EQ(Line(text, QStringLiteral("Name")), QStringLiteral("Vosk Find"));
    EXPECT_EQ(Line(text, QStringLiteral("Comment")),
              QStringLiteral("Vosk Find : outil de recherche de fichiers"));
    EXPECT_EQ(Line(text, QStringLiteral("Exec")), u'"' + exe + u'"');
    // Path is the program's own folder, with a trailing slash.
    EXPECT_EQ(Line(text, QStringLiteral("Path")), QFileInfo(exe).absolutePath() + u'/');
    EXPECT_EQ(Line(text, QStringLiteral("Icon")), icon);
    EXPECT_EQ(ValidatorComplaint(file), QString());
}

TEST_F(ShellLinkerTest, ExistingLauncherGoesToTheTrashBeforeTheNewOne)
{
    const QString exe = MakeFile(QStringLiteral("app/VoskFind"), "#!/bin/sh\n");
    const QString file = DesktopDir + QStringLiteral("Vosk Find.desktop");
    ASSERT_TRUE(WriteAll(file, "[Desktop Entry]\nType=Application\nName=old\nExec=old\n"));
    // Counted before the call, so exactly one new trash entry can be traced to the replaced
    // launcher.
    const QStringList before = TrashedNames();

    ASSERT_TRUE(
        CreateDesktopShortcuts(QStringLiteral("Vosk Find"), exe, QStringLiteral("d"), {}, true, false));
    // The old file's Name=old has been replaced by the new launcher's name.
    EXPECT_EQ(Line(QString::fromUtf8(ReadAll(file)), QStringLiteral("Name")), QStringLiteral("Vosk Find"));
    const QStringList after = TrashedNames();
    EXPECT_EQ(after.size(), before.size() + 1);
    EXPECT_TRUE(after.contains(QStringLiteral("Vosk Find.desktop")));
}

TEST_F(ShellLinkerTest, NoDesktopChosenOrUnwritableFolderWritesNothing)
{
    const QString exe = MakeFile(QStringLiteral("app/VoskFind"), "#!/bin/sh\n");
    QFile::remove(DesktopDir + QStringLiteral("Vosk Find.desktop")); // the desktop outlives each test
    // With both desktop choices false, nothing is written and the call reports failure.
    EXPECT_FALSE(CreateDesktopShortcuts(QStringLiteral("Vosk Find"), exe, {}, {}, false, false));
    EXPECT_FALSE(QFileInfo::exists(DesktopDir + QStringLiteral("Vosk Find.desktop")));
    // A target folder that does not exist also makes the call fail.
    EXPECT_FALSE(CreateShortcutFile(QStringLiteral("Vosk Find"), Root.path() + QStringLiteral("/missing/"),
                                    exe, {}, {}, {}));
}
