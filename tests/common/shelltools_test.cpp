/*
 * Tests for the shell helpers with the real launcher replaced. The fixture installs a recording
 * launcher in SetUp and clears it in TearDown, so every ShellOpen here is stored in Launches and
 * answered with Accept instead of starting anything. The tests check which program each kind of
 * target goes to, the busy-cursor and help-popup hooks, and the waiting helper. The kill test is
 * the exception: it starts real copies of sleep under their own name and ends them.
 */
#include "appdir_fixture.h"

#include "ShellTools.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

namespace {
// One recorded launch: the program, its arguments and the working folder passed to the launcher.
struct TLaunch
{
    QString Program;
    QStringList Args;
    QString WorkingDir;
};

class ShellToolsTest : public AppDirTest
{
protected:
    void SetUp() override
    {
        AppDirTest::SetUp();
        // The launch is recorded before the answer is given, so a launch that is refused still
        // shows up.
        SetShellLauncher([this](const QString& program, const QStringList& args, const QString& dir) {
            Launches.append({program, args, dir});
            return Accept;
        });
    }
    void TearDown() override
    {
        // Cleared so that nothing keeps calling a lambda that captures this fixture after it is
        // gone.
        SetShellLauncher({});
        AppDirTest::TearDown();
    }
    QList<TLaunch> Launches;
    // What the recording launcher returns; a test sets it to false to act out a refusal by the
    // desktop.
    bool Accept = true;
};
} // namespace

TEST_F(ShellToolsTest, OpensDocumentsWithTheDesktopAndStartsPrograms)
{
    const QString doc = MakeFile("user/report.pdf", "%PDF");
    const QString script = MakeFile("user/tool.sh", "#!/bin/sh\nexit 0\n");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString notProgram = MakeFile("user/data.bin", "plain data");
    QFile::setPermissions(notProgram, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // A document goes to xdg-open with only its path, and the second argument is dropped. An
    // executable script is started directly with its argument. A file with the executable bit but
    // plain data content still goes to xdg-open. The URL is opened without having to exist. The
    // missing file and the empty target launch nothing, which gives four launches in all.
    EXPECT_TRUE(ShellOpen(doc, "ignored"));
    EXPECT_TRUE(ShellOpen(script, "arg one"));
    EXPECT_TRUE(ShellOpen(notProgram));
    EXPECT_TRUE(ShellOpen("https://example.org/", {}, false, false)); // need not exist
    EXPECT_FALSE(ShellOpen(User + "missing.pdf"));                    // must exist
    EXPECT_FALSE(ShellOpen(QString(), {}, false, false));
    ASSERT_EQ(Launches.size(), 4);
    EXPECT_EQ(Launches[0].Program, QStringLiteral("xdg-open"));
    EXPECT_EQ(Launches[0].Args, QStringList{doc});
    EXPECT_EQ(Launches[1].Program, script);
    EXPECT_EQ(Launches[1].Args, QStringList{"arg one"});
    // The recorded folder has no trailing slash, so one is added before comparing with User.
    EXPECT_EQ(Launches[1].WorkingDir + "/", User);
    EXPECT_EQ(Launches[2].Program, QStringLiteral("xdg-open")); // executable bit alone is no program
    EXPECT_EQ(Launches[3].Args, QStringList{"https://example.org/"});

    Accept = false;
    EXPECT_FALSE(ShellOpen(doc)); // refused by the desktop
}

TEST_F(ShellToolsTest, BusyCursorAroundTheOpening)
{
    QStringList calls;
    SetShellBusyCursorHandler([&calls](bool busy) { calls << (busy ? "on" : "off"); });
    ShellOpen(MakeFile("user/a.txt"));
    SetShellBusyCursorHandler({});
    // Exactly one on before the opening and one off after it.
    EXPECT_EQ(calls, (QStringList{"on", "off"}));
}

TEST(ShellHelpTest, HelpPopupGoesToItsHandler)
{
    ShowHelpPopup(10); // no handler: nothing happens
    int shown = -1;
    SetHelpPopupHandler([&shown](int context) { shown = context; });
    ShowHelpPopup(120);
    SetHelpPopupHandler({});
    EXPECT_EQ(shown, 120);
}

TEST_F(ShellToolsTest, KillsTheLastProcessOfThatName)
{
    // A copy of sleep under a name no other process uses, so the kills can only hit these two
    // children.
    const QString exe = Root.path() + "/vosk-kill-probe";
    ASSERT_TRUE(QFile::copy("/bin/sleep", exe));
    QFile::setPermissions(exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcess first, second;
    first.start(exe, {"30"});
    second.start(exe, {"30"});
    ASSERT_TRUE(first.waitForStarted());
    ASSERT_TRUE(second.waitForStarted());
    // The test takes the higher process id as the last one started.
    const bool secondIsLast = second.processId() > first.processId();

    EXPECT_FALSE(KillProcessByName("vosk-no-such-program"));
    EXPECT_FALSE(KillProcessByName(QString()));
    EXPECT_TRUE(KillProcessByName("VOSK-KILL-PROBE.exe")); // ignoring case, the other platform's suffix
    QProcess& last = secondIsLast ? second : first;
    QProcess& other = secondIsLast ? first : second;
    ASSERT_TRUE(last.waitForFinished(5000));
    // A killed process ends with CrashExit, which tells the kill apart from sleep running out on
    // its own.
    EXPECT_EQ(last.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(other.state(), QProcess::Running) << "only the last one";
    EXPECT_TRUE(KillProcessByName("vosk-kill-probe"));
    ASSERT_TRUE(other.waitForFinished(5000));
    // With both copies gone, the name matches nothing and the call reports false.
    EXPECT_FALSE(KillProcessByName("vosk-kill-probe"));
}

TEST(WaitTest, WaitsInStepsAndReturns)
{
    QElapsedTimer timer;
    timer.start();
    WaitWithMessages(120);
    EXPECT_GE(timer.elapsed(), 120); // never shorter than asked
    // Zero and negative waits must simply return.
    WaitWithMessages(0);
    WaitWithMessages(-5);
}
