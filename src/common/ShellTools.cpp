/*
 * Starts files and programs, kills processes found by executable name, and waits while events keep
 * running. The launcher, busy-cursor and help-popup handlers live in file-scope function objects
 * set through the Set... calls. An unset handler is skipped, and an unset launcher falls back to
 * QProcess::startDetached. ShellOpen wraps each start between two WaitWithMessages pauses with the
 * busy cursor on. KillProcessByName matches names by reading /proc.
 */
#include "ShellTools.h"

#include "DesktopApps.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <sys/types.h>

namespace {
TShellLauncher g_Launcher;
std::function<void(bool)> g_BusyCursor;
std::function<void(int)> g_HelpPopup;

bool startDetached(const QString& program, const QStringList& args, const QString& workingDir)
{
    return QProcess::startDetached(program, args, workingDir);
}

QString processExeName(const QString& pid)
{
    // The exe link names the executable file. When that file was removed after the start, Linux
    // appends " (deleted)", which chop(10) takes off.
    QString target = QFile::symLinkTarget(QStringLiteral("/proc/") + pid + QStringLiteral("/exe"));
    if (target.endsWith(QLatin1String(" (deleted)"))) target.chop(10);
    if (!target.isEmpty()) return target.mid(target.lastIndexOf(QLatin1Char('/')) + 1);
    // comm is the fallback when the exe link cannot be read, as for other users' processes; the
    // kernel keeps at most 15 characters in it.
    QFile comm(QStringLiteral("/proc/") + pid + QStringLiteral("/comm"));
    if (!comm.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(comm.readAll()).trimmed();
}
} // namespace

void SetShellLauncher(TShellLauncher launcher)
{
    g_Launcher = std::move(launcher);
}

void SetShellBusyCursorHandler(std::function<void(bool)> handler)
{
    g_BusyCursor = std::move(handler);
}

bool ShellOpen(const QString& file, const QString& parameter, bool minimised, bool mustExist)
{
    Q_UNUSED(minimised)
    if (file.trimmed().isEmpty()) return false;
    const QFileInfo info(file);
    // With mustExist false, a missing file still goes to xdg-open under the name as given.
    if (mustExist && !info.exists()) return false;
    if (g_BusyCursor) g_BusyCursor(true);
    // Pumps events so that the busy cursor set just above is painted before the launch.
    WaitWithMessages(150);
    // A test launcher replaces both branches below, the xdg-open call included.
    const TShellLauncher launch = g_Launcher ? g_Launcher : TShellLauncher(startDetached);
    bool ok = false;
    // A program file is started directly, with parameter as its only argument, in its own folder.
    // Any other file goes to xdg-open, and parameter is not passed.
    if (IsProgramFile(info.absoluteFilePath())) {
        ok = launch(info.absoluteFilePath(), parameter.isEmpty() ? QStringList() : QStringList{parameter},
                    info.absolutePath());
    } else {
        ok = launch(QStringLiteral("xdg-open"), {info.exists() ? info.absoluteFilePath() : file}, {});
    }
    // The call therefore blocks about 1.15 s in all, whatever ok is, with the busy cursor shown
    // for that time.
    WaitWithMessages(1000);
    if (g_BusyCursor) g_BusyCursor(false);
    return ok;
}

void SetHelpPopupHandler(std::function<void(int)> handler)
{
    g_HelpPopup = std::move(handler);
}

void ShowHelpPopup(int context)
{
    if (g_HelpPopup) g_HelpPopup(context);
}

bool KillProcessByName(const QString& exeName)
{
    const QString wanted = exeName.trimmed();
    if (wanted.isEmpty()) return false;
    // The name of the other platform's executable ("VoskFind.exe") stands for the same program here.
    const QString bare =
        wanted.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive) ? wanted.chopped(4) : wanted;
    QList<qint64> pids;
    // Every numeric entry of /proc is a process id.
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (numeric && pid > 0) pids.append(pid);
    }
    // Sorted ascending, so last ends as the highest matching pid. With "app.exe", processes named
    // both "app.exe" and "app" match.
    std::sort(pids.begin(), pids.end());
    qint64 last = -1;
    for (qint64 pid : pids) {
        const QString name = processExeName(QString::number(pid));
        if (!name.isEmpty() &&
            (name.compare(wanted, Qt::CaseInsensitive) == 0 || name.compare(bare, Qt::CaseInsensitive) == 0))
            last = pid;
    }
    if (last <= 0) return false;
    // Only that one process gets SIGKILL, even when several match. kill fails without permission,
    // which gives false.
    return ::kill(pid_t(last), SIGKILL) == 0;
}

void WaitWithMessages(int ms)
{
    // A negative ms counts as zero; step is then 0, the loop is skipped and one event pass
    // remains.
    const int wait = std::max(ms, 0);
    const int step = std::min(50, wait);
    auto pump = [] {
        if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents);
    };
    // The wait rounds up to a whole number of steps: with ms 120, waited runs 0, 50, 100, so the
    // sleeps total 150 ms.
    for (int waited = 0; step > 0 && waited < wait; waited += step) {
        pump();
        QThread::msleep(step);
    }
    // A last pass handles the events that arrived during the final sleep.
    pump();
}
