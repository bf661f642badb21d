// Measures reloading a saved result list of existing files, offscreen, exactly as the window does it
// (LoadResultList: wait window, read, check of every file, grouping and first file focused), against the
// bare cost of the same stat calls made one after the other by a plain loop.
//
//   listload_window ROWS [FOLDERS]   creates ROWS empty files in FOLDERS folders under the temporary
//                                    folder, saves them as a list, then times the plain stat loop, the
//                                    check alone (best of 3 each) and one whole load
//
// Output: one "name value unit" line per figure.
#include "AppFolders.h"
#include "FileNames.h"
#include "IniFile.h"
#include "ListRun.h"
#include "MemData.h"
#include "ResultCheck.h"
#include "ResultList.h"
#include "ResultsGrid.h"
#include "ResultTable.h"
#include "WinTools.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void Print(const char* name, double value, const char* unit)
{
    std::printf("%-36s %12.1f %s\n", name, value, unit);
    std::fflush(stdout);
}

double Ms(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// The longest time the event loop went without running a 5 ms timer.
struct LoopGaps : QObject
{
    QTimer Timer;
    QElapsedTimer Since;
    qint64 LongestNs = 0;
    LoopGaps()
    {
        Timer.setInterval(5);
        QObject::connect(&Timer, &QTimer::timeout, this, [this] {
            LongestNs = std::max(LongestNs, Since.nsecsElapsed());
            Since.restart();
        });
    }
    void Start()
    {
        LongestNs = 0;
        Since.start();
        Timer.start();
    }
    void Stop() { Timer.stop(); }
};

} // namespace

int main(int argc, char** argv)
{
    // As the program does.
    KeepLargeBlocksSeparate();
    const std::unique_ptr<QApplication> app = MakeApplication(argc, argv);
    const int rows = argc > 1 ? std::max(1, atoi(argv[1])) : 200000;
    const int folders = argc > 2 ? std::max(1, atoi(argv[2])) : std::max(1, rows / 1000);
    QTemporaryDir work;
    if (!work.isValid()) return 1;
    QDir(work.path()).mkpath(QStringLiteral("app/Find"));
    BuildAppFolders(work.path() + QStringLiteral("/app/"));
    SetIniFileName(AppDir + QStringLiteral("Vosk.Ini"));

    // The files and their list.
    QElapsedTimer t;
    t.start();
    TResultTable saved;
    const QString tree = work.path() + QStringLiteral("/tree/");
    const int perFolder = (rows + folders - 1) / folders;
    std::vector<QByteArray> fullNames;
    fullNames.reserve(size_t(rows));
    for (int i = 0; i < rows; ++i) {
        const QString folder = tree + QStringLiteral("folder%1/").arg(i / perFolder, 5, 10, QLatin1Char('0'));
        if (i % perFolder == 0) QDir().mkpath(folder);
        const QString name = QStringLiteral("holiday photo %1.jpg").arg(i);
        fullNames.push_back(EncodeFileName(folder + name));
        const int fd = ::open(fullNames.back().constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd < 0) return 2;
        ::close(fd);
        saved.AppendFile(folder, name, 1.5, QDate(2024, 1, 1), QDate(2024, 2, 1));
    }
    const QString list = FindDir + QStringLiteral("bench.Txf");
    if (!SaveResultList(saved, list).Ok) return 3;
    Print("rows", rows, "files");
    Print("folders", folders, "folders");
    Print("create_files_and_list_ms", Ms(t), "ms");

    // The bare cost: one stat per file, one after the other, names ready.
    double plain = 1e300;
    for (int round = 0; round < 3; ++round) {
        t.restart();
        int found = 0;
        struct stat st
        {
        };
        for (const QByteArray& n : fullNames)
            if (::stat(n.constData(), &st) == 0 && !S_ISDIR(st.st_mode)) ++found;
        plain = std::min(plain, Ms(t));
        if (found != rows) return 4;
    }
    Print("plain_stat_loop_ms", plain, "ms");

    // The check alone, on the table as a load reads it.
    TResultTable table;
    t.restart();
    ReadResultList(table, list);
    Print("read_list_ms", Ms(t), "ms");
    if (table.RecordCount() != rows) return 5;
    double check = 1e300;
    for (int round = 0; round < 3; ++round) {
        t.restart();
        const QList<int> missing = MissingFileRows(table);
        check = std::min(check, Ms(t));
        if (!missing.isEmpty()) return 6;
    }
    Print("check_ms", check, "ms");
    Print("check_per_plain_stat_loop", check / plain, "x");
    double single = 1e300;
    for (int round = 0; round < 3; ++round) {
        t.restart();
        MissingFileRows(table, {}, 1);
        single = std::min(single, Ms(t));
    }
    Print("check_one_thread_ms", single, "ms");

    // One whole load as the window runs it (the wait window stays readable 1.5 s first).
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* memd = new TResultTable(&window);
    auto* grid = new TResultsGrid(memd, &window);
    auto* rech = new QPushButton(QStringLiteral("Rechercher"), &window);
    auto* sel = new QTimer(&window);
    layout->addWidget(grid);
    layout->addWidget(rech);
    window.resize(1000, 700);
    window.show();
    QApplication::processEvents();
    bool busy = false;
    TListHost host;
    host.Window = &window;
    host.Memd_F = memd;
    host.Dbg_F = grid;
    host.Nbt_Rech = rech;
    host.Tmr_Sel = sel;
    host.Busy = &busy;
    host.Ready = [] { return true; };
    host.RefreshListButtons = [] {};
    host.DropFocus = [] {};
    host.SelectedCount = [grid] { return grid->SelectedCount(); };
    host.SetFileCaption = [grid](const QString& c) { grid->SetFileCaption(c); };
    host.ShowFirstFile = [grid] {
        grid->ExpandAll();
        grid->FocusFirstFileRow();
    };
    host.SelectSearchFolder = [](const QString&) { return true; };
    host.FocusTree = [] {};
    TListRun run(host);
    LoopGaps gaps;
    gaps.Start();
    t.restart();
    const bool ok = run.LoadResultList(list, QStringLiteral("bench"));
    const double whole = Ms(t);
    gaps.Stop();
    if (!ok || memd->RecordCount() != rows) return 7;
    Print("load_result_list_ms", whole, "ms");
    Print("load_without_fixed_waits_ms", whole - 1500.0, "ms");
    Print("longest_event_loop_gap_ms", double(gaps.LongestNs) / 1e6, "ms");
    return 0;
}
