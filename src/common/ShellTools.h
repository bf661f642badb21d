// Shell and process helpers, and the wait that keeps the interface alive.
#pragma once

#include <functional>
#include <QString>
#include <QStringList>

// Opens `file` with the desktop's default application (xdg-open, started detached); an executable
// file is started itself, detached, in its own folder, with `parameter`. True when the start was
// accepted. `minimised` has no effect on this platform.
bool ShellOpen(const QString& file, const QString& parameter = {}, bool minimised = false,
               bool mustExist = true);
// Replaces how ShellOpen starts a program (tests); an empty function restores the real start.
using TShellLauncher =
    std::function<bool(const QString& program, const QStringList& args, const QString& workingDir)>;
void SetShellLauncher(TShellLauncher launcher);
// The hourglass shown while ShellOpen waits (installed by the window library).
void SetShellBusyCursorHandler(std::function<void(bool busy)> handler);

// Shows the help topic of `context` as a popup, through the handler the help window installs.
void ShowHelpPopup(int context);
void SetHelpPopupHandler(std::function<void(int context)> handler);

// Ends (SIGKILL) the last running process whose executable file name equals `exeName` ignoring case.
// True when a process was signalled.
bool KillProcessByName(const QString& exeName);

// Waits `ms` milliseconds while pending events keep running (steps of at most 50 ms).
void WaitWithMessages(int ms);
