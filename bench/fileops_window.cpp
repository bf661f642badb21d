// Measures the file commands as the window runs them, offscreen: every file of a folder listed and
// selected, then copied, moved or deleted through the batch frame (progress window, events, row removal
// included), or one file copied by the single-file operation alone.
//
//   fileops_window copy SRC DEST      copy every file of SRC into DEST (the destination chooser answers DEST)
//   fileops_window move SRC DEST      move them
//   fileops_window delete SRC         send them to the trash
//   fileops_window copyfile FILE DEST the single-file copy alone (no window)
//
// Output: "name value" lines for bench_fileops.sh.
#include "AppFolders.h"
#include "FileOpe.h"
#include "FileOpsRun.h"
#include "ResultTable.h"
#include "WinTools.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace {
void Print(const char* name, double value)
{
    std::printf("%s %.1f\n", name, value);
    std::fflush(stdout);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: fileops_window copy|move|delete|copyfile SRC [DEST]\n");
        return 2;
    }
    const std::unique_ptr<QApplication> app = MakeApplication(argc, argv); // as the program does
    InstallKeyStateTracker();
    QTemporaryDir appDir;
    BuildAppFolders(appDir.path() + QStringLiteral("/"));
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const QString src = QString::fromLocal8Bit(argv[2]);
    const QString dest = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();

    if (mode == QLatin1String("copyfile")) {
        QElapsedTimer clock;
        clock.start();
        const TFileOpeResult r = CopyFileOpe(src, dest, true, true, false);
        Print("copy_ms", clock.nsecsElapsed() / 1e6);
        return r.Ok ? 0 : 1;
    }

    QWidget window;
    auto* grid = new QWidget(&window);
    auto* table = new TResultTable(&window);
    bool busy = false;
    QList<int> selected;
    const QString folder = src.endsWith(u'/') ? src : src + u'/';
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& name : names)
        selected << table->AppendFile(folder, name, 1.0, QDate::currentDate(), QDate::currentDate());

    TFileOpsHost host;
    host.Window = &window;
    host.Memd_F = table;
    host.Grid = grid;
    host.Ready = [] { return true; };
    host.Busy = [&] { return busy; };
    host.SetBusy = [&](bool b) { busy = b; };
    host.RefreshListButtons = [] {};
    host.SelectedCount = [&] { return int(selected.size()); };
    host.SelectedRows = [&] { return selected; };
    host.FocusedRow = [] { return 0; };
    host.RemoveRows = [&](const QList<int>& rows) {
        table->DeleteRows(rows);
        selected.clear();
    };
    host.ShowsSearchResult = [] { return true; };
    host.TreeFolder = [] { return QString(); };
    host.StoreDirState = [](const TDirState&) {};
    host.SelectFolder = [&](QWidget*, QString& f, const QString&, const QString&, int, bool) {
        f = dest.endsWith(u'/') ? dest : dest + u'/';
        return true;
    };
    TFileOpsRun run(host);
    // Counts how often the window got to handle its events during the batch.
    int ticks = 0;
    QTimer tick;
    tick.setInterval(0);
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    window.resize(600, 400);
    window.show();
    QApplication::processEvents();
    tick.start();

    QElapsedTimer clock;
    clock.start();
    if (mode == QLatin1String("copy"))
        run.Dxb_CopyClick();
    else if (mode == QLatin1String("move"))
        run.Dxb_MoveClick();
    else if (mode == QLatin1String("delete")) {
        // The question is answered "Oui" as soon as it shows.
        QTimer answer;
        answer.setInterval(10);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            if (auto* w = QApplication::activeModalWidget())
                for (auto* b : w->findChildren<QAbstractButton*>())
                    if (b->isVisible() && b->text().remove(u'&') == QLatin1String("Oui")) {
                        answer.stop();
                        b->click();
                        return;
                    }
        });
        answer.start();
        run.Dxb_DeleteClick();
    }
    const double ms = clock.nsecsElapsed() / 1e6;
    Print("files", names.size());
    Print("handler_ms", ms);
    Print("event_rounds", ticks);
    Print("done", run.LastResult().Count(ioDone));
    Print("failed", run.LastResult().Count(ioFailed));
    return run.LastResult().Count(ioDone) == names.size() ? 0 : 1;
}
