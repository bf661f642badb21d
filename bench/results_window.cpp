// Measures the results list and the window's search path, offscreen.
//
//   results_window fill ROWS [FOLDERS]     fills the result table, shows it in the grid, times every step
//                                          up to the first paint and reports the peak memory
//   results_window search FOLDER [MASKS]   runs a search exactly as the window does (wait window, rows,
//                                          grouping, first file focused) and times its parts, in a window
//                                          holding only what the search uses
//   results_window mainsearch FOLDER       the same in the program's main window, its criteria those of a
//                                          last session: every file, subfolders included
//   results_window makelist ROWS FILE      saves a result list of ROWS files, 10 a folder, as the window
//                                          saves it (long folder paths, one name in 7 not ASCII)
//   results_window read FILE [table]       reads the list into a result table (the reader alone), then
//                                          into the window's table with the grid following it (rows
//                                          grouped and shown), times both
//
// Output: one "name value" line per figure, for bench_results.sh.
#include "AppFolders.h"
#include "Dlg_Frm.h"
#include "FileGrep.h"
#include "FileNames.h"
#include "FolderReadAhead.h"
#include "IniFile.h"
#include "Language.h"
#include "MainFind_Frm.h"
#include "MemData.h"
#include "ResultList.h"
#include "ResultsGrid.h"
#include "ResultTable.h"
#include "SearchRequest.h"
#include "SearchRun.h"
#include "WinTools.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <sys/resource.h>

#include <cstdio>
#include <functional>

namespace {

double PeakMiB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

// A line of /proc/self/status in MiB ("VmRSS", "VmHWM").
double StatusMiB(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ')[0].toDouble() / 1024.0;
    return 0;
}

double RssMiB()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toDouble() * 4096.0 / (1024.0 * 1024.0) : 0;
}

void Print(const char* name, double value, const char* unit)
{
    std::printf("%-34s %12.1f %s\n", name, value, unit);
    std::fflush(stdout);
}

// Counts the paints of a widget.
struct PaintCounter : QObject
{
    int Paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) ++Paints;
        return false;
    }
};

// What a window manager does when a window closes: the window below it is activated again.
struct ActivationBack : QObject
{
    QWidget* Main;
    explicit ActivationBack(QWidget* main) : Main(main) {}
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Hide && o != Main && o->isWidgetType() &&
            static_cast<QWidget*>(o)->isWindow() && Main->isVisible())
            Main->activateWindow();
        return false;
    }
};

// Processes events until the grid's viewport has been painted once more.
double TimeToPaint(QWidget* viewport, PaintCounter& counter)
{
    QElapsedTimer t;
    t.start();
    const int before = counter.Paints;
    viewport->update();
    while (counter.Paints == before && t.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    return double(t.nsecsElapsed()) / 1e6;
}

// A result table shown in the grid, in a window of the usual size.
struct TGridWindow
{
    QWidget Window;
    TResultTable* Table = new TResultTable(&Window);
    TResultsGrid* Grid = new TResultsGrid(Table, &Window);
    TGridWindow()
    {
        auto* layout = new QVBoxLayout(&Window);
        layout->addWidget(Grid);
        Window.resize(1000, 700);
        Window.show();
    }
};

int Fill(int rows, int folders)
{
    const double rss0 = RssMiB();
    TGridWindow window;
    TResultTable* table = window.Table;
    TResultsGrid* grid = window.Grid;
    PaintCounter counter;
    grid->viewport()->installEventFilter(&counter);
    QApplication::processEvents();

    QElapsedTimer t;
    t.start();
    QElapsedTimer total;
    total.start();
    // The rows come in as a search delivers them: folder by folder, with the views detached.
    table->DisableControls();
    const int perFolder = std::max(1, rows / std::max(1, folders));
    for (int i = 0; i < rows; ++i) {
        const int f = i / perFolder;
        table->AppendFile(
            QStringLiteral("/home/user/Documents/archive/folder%1/").arg(f, 6, 10, QLatin1Char('0')),
            QStringLiteral("holiday photo %1.jpg").arg(i), double(i % 5000) / 3.0,
            QDate(2020, 1, 1).addDays(i % 1000), QDate(2021, 1, 1).addDays(i % 700));
    }
    Print("fill_table_ms", double(t.nsecsElapsed()) / 1e6, "ms");
    const double rssTable = RssMiB();

    t.restart();
    table->EnableControls();
    Print("group_rows_ms", double(t.nsecsElapsed()) / 1e6, "ms");
    t.restart();
    grid->ExpandAll();
    grid->FocusFirstFileRow();
    Print("expand_and_focus_ms", double(t.nsecsElapsed()) / 1e6, "ms");
    const double paint = TimeToPaint(grid->viewport(), counter);
    Print("first_paint_ms", paint, "ms");
    Print("fill_to_first_paint_ms", double(total.nsecsElapsed()) / 1e6, "ms");

    t.restart();
    grid->SortBy(TResultsModel::ColFile, Qt::DescendingOrder);
    TimeToPaint(grid->viewport(), counter);
    Print("sort_by_name_and_paint_ms", double(t.nsecsElapsed()) / 1e6, "ms");

    t.restart();
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
    TimeToPaint(grid->viewport(), counter);
    Print("scroll_to_end_and_paint_ms", double(t.nsecsElapsed()) / 1e6, "ms");
    t.restart();
    grid->SelectAllFiles();
    Print("select_all_ms", double(t.nsecsElapsed()) / 1e6, "ms");
    t.restart();
    const int selected = grid->SelectedCount();
    Print("count_selected_ms", double(t.nsecsElapsed()) / 1e6, "ms");
    if (selected != rows) std::fprintf(stderr, "selected %d of %d rows\n", selected, rows);
    t.restart();
    grid->DeselectAll();
    Print("deselect_all_ms", double(t.nsecsElapsed()) / 1e6, "ms");
    Print("rows", rows, "");
    Print("folders", grid->Model()->GroupCount(), "");
    Print("table_bytes_per_row", double(table->MemoryBytes()) / rows, "B");
    Print("rss_table_MiB", rssTable - rss0, "MiB");
    Print("rss_shown_MiB", RssMiB() - rss0, "MiB");
    Print("peak_rss_MiB", PeakMiB(), "MiB");
    return selected == rows ? 0 : 1;
}

// Whether two result tables hold the same rows, value by value.
bool SameRows(const TResultTable& a, const TResultTable& b)
{
    if (a.RecordCount() != b.RecordCount()) return false;
    for (int r = 0; r < a.RecordCount(); ++r)
        if (a.Path(r) != b.Path(r) || a.File(r) != b.File(r) || a.Size(r) != b.Size(r) ||
            a.Created(r) != b.Created(r) || a.Modified(r) != b.Modified(r))
            return false;
    return true;
}

// What a timed search needs of the window it runs in.
struct TSearchWindow
{
    QWidget* Window = nullptr;
    TSearchRun* Run = nullptr;
    TResultTable* Table = nullptr;
    TResultsGrid* Grid = nullptr;
    std::function<void()> Click; // the search button's handler
};

int MeasureSearch(const TSearchWindow& w);

int Search(const QString& folder, const QString& masks)
{
    QTemporaryDir app;
    QDir(app.path()).mkpath(QStringLiteral("Datas"));
    QDir(app.path()).mkpath(QStringLiteral("Find"));
    BuildAppFolders(app.path() + u'/');
    SetIniFileName(AppDir + QStringLiteral("Vosk.Ini"));
    InstallKeyStateTracker();

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* rech = new QPushButton(QStringLiteral("Rechercher"), &window);
    auto* exit = new QPushButton(QStringLiteral("Quitter"), &window);
    auto* count = new QLabel(&window);
    auto* dir = new QLabel(&window);
    auto* table = new TResultTable(&window);
    auto* grid = new TResultsGrid(table, &window);
    auto* sel = new QTimer(&window);
    for (QWidget* w : {static_cast<QWidget*>(dir), static_cast<QWidget*>(grid), static_cast<QWidget*>(rech),
                       static_cast<QWidget*>(count), static_cast<QWidget*>(exit)})
        layout->addWidget(w);
    bool busy = false;
    TSearchHost host;
    host.Window = &window;
    host.Memd_F = table;
    host.Dbg_F = grid;
    host.Nbt_Rech = rech;
    host.Nbt_Exit = exit;
    host.Lab_Cpt = count;
    host.Dxb_Dir = dir;
    host.Tmr_Sel = sel;
    host.Busy = [&] { return busy; };
    host.SetBusy = [&](bool b) { busy = b; };
    host.Criteria = [&] {
        TSearchCriteria c;
        c.Folder = folder;
        c.MaskText = masks;
        c.Recurse = true;
        return c;
    };
    TSearchRun run(host);
    window.resize(1000, 700);
    return MeasureSearch({&window, &run, table, grid, [&run] { run.Nbt_RechClick(); }});
}

int MainSearch(const QString& folder)
{
    QTemporaryDir dir;
    const QString app = dir.path() + QStringLiteral("/VoskFind/");
    for (const char* sub : {"Datas", "Help", "Find"})
        QDir().mkpath(app + QLatin1String(sub));
    // The criteria of a last session: every file (the window finds no empty one), subfolders included.
    QFile criteria(app + QStringLiteral("Find/Criteres.txt"));
    QFile ini(app + QStringLiteral("Vosk.Ini"));
    if (!criteria.open(QIODevice::WriteOnly) || !ini.open(QIODevice::WriteOnly)) return 1;
    criteria.write("*.*\r\n");
    ini.write("[FIND]\r\nCRITERE=*.*\r\nRECURSE=1\r\nPOIDS=0\r\n");
    criteria.close();
    ini.close();
    InterfaceLanguage = QStringLiteral("NTV");
    TFrm_MainFind window(nullptr, app);
    if (!window.Ready() || !window.SelectFolder(folder)) return 1;
    return MeasureSearch(
        {&window, window.Search, window.Memd_F, window.Dbg_F, [&window] { window.Nbt_RechClick(); }});
}

int MeasureSearch(const TSearchWindow& w)
{
    QWidget& window = *w.Window;
    TSearchRun& run = *w.Run;
    TResultTable* table = w.Table;
    TResultsGrid* grid = w.Grid;
    window.show();
    // The user starts a search in the active window. Offscreen there is no window manager to give the
    // activation back to the window when the wait window closes: do what one does, or the list cannot take
    // the focus and the focus helper spends its ~210 ms of retries.
    window.activateWindow();
    ActivationBack wm(&window);
    qApp->installEventFilter(&wm);
    PaintCounter counter;
    grid->viewport()->installEventFilter(&counter);
    QApplication::processEvents();

    // Time stamps of the walk inside the handler.
    QElapsedTimer clock;
    qint64 walkStart = -1, walkEnd = -1;
    const auto dirChange = run.Grep_1->OnDirChange;
    run.Grep_1->OnDirChange = [&](TFileGrep* s, const QString& d) {
        if (walkStart < 0) walkStart = clock.nsecsElapsed();
        dirChange(s, d);
    };
    // The memory at the end of the walk (the table holds every row) and after the rows were grouped.
    double walkRss = 0, walkPeak = 0, groupedRss = 0, groupedPeak = 0;
    const auto finished = run.Grep_1->OnFinished;
    run.Grep_1->OnFinished = [&](TFileGrep* s) {
        walkEnd = clock.nsecsElapsed();
        walkRss = StatusMiB("VmRSS");
        walkPeak = StatusMiB("VmHWM");
        finished(s);
    };
    QObject::connect(grid->Model(), &QAbstractItemModel::modelReset, &window, [&] {
        if (table->ControlsDisabled() || walkEnd < 0) return;
        groupedRss = StatusMiB("VmRSS");
        groupedPeak = StatusMiB("VmHWM");
    });
    // A check run (not timed against anything): every found string the window receives goes to the file
    // named by VOSK_BENCH_DUMP, one a line, to be compared with voskgrep's output of the same request; the
    // rows the window made must equal the rows read from those strings.
    QFile dump(qEnvironmentVariable("VOSK_BENCH_DUMP"));
    TResultTable fromStrings;
    if (!dump.fileName().isEmpty()) {
        if (!dump.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 1;
        fromStrings.DisableControls();
        const auto found = run.Grep_1->OnFound;
        run.Grep_1->OnFound = [&dump, &fromStrings, found](TFileGrep* s, const QString& f) {
            dump.write(EncodeFileName(f));
            dump.putChar('\n');
            AppendFoundString(fromStrings, f);
            found(s, f);
        };
    }
    const double idle = RssMiB();
    clock.start();
    w.Click();
    const qint64 handler = clock.nsecsElapsed();
    const qint64 waitMinimum = LastCloseWaitSleptMs();
    const bool focused = grid->hasFocus();
    const double paint = TimeToPaint(grid->viewport(), counter);

    Print("found", run.FoundCount(), "");
    Print("folders", grid->Model()->GroupCount(), "");
    Print("handler_total_ms", double(handler) / 1e6, "ms");
    Print("before_walk_ms", double(walkStart) / 1e6, "ms");
    Print("walk_with_rows_ms", double(walkEnd - walkStart) / 1e6, "ms");
    Print("after_walk_ms", double(handler - walkEnd) / 1e6, "ms");
    // The part of it spent keeping the wait window up for its minimum display time (a deliberate wait).
    Print("wait_minimum_ms", double(waitMinimum), "ms");
    Print("first_paint_after_ms", paint, "ms");
    Print("list_focused", focused ? 1 : 0, "");
    Print("idle_rss_MiB", idle, "MiB");
    Print("walk_end_rss_MiB", walkRss, "MiB");
    Print("walk_end_peak_MiB", walkPeak, "MiB");
    Print("grouped_rss_MiB", groupedRss, "MiB");
    Print("grouped_peak_MiB", groupedPeak, "MiB");
    Print("shown_rss_MiB", StatusMiB("VmRSS"), "MiB");
    Print("peak_rss_MiB", PeakMiB(), "MiB");
    Print("peak_bytes_per_row_over_idle",
          run.FoundCount() ? (PeakMiB() - idle) * 1048576.0 / run.FoundCount() : 0.0, "B");
    if (dump.isOpen()) {
        fromStrings.EnableControls();
        const int same = SameRows(*table, fromStrings);
        Print("rows_equal_to_found_strings", same, "");
        if (!same) return 1;
    }
    return run.FoundCount() == table->RecordCount() ? 0 : 1;
}

int MakeList(int rows, const QString& file)
{
    TResultTable table;
    for (int i = 0; i < rows; ++i) {
        const int f = i / 10;
        const QString folder = QStringLiteral("/home/user/Documents/archive/projects/%1/client %2/"
                                              "deliveries and drafts/batch_%3/")
                                   .arg(2000 + f % 25)
                                   .arg(f / 50, 5, 10, QLatin1Char('0'))
                                   .arg(f);
        const QString name = i % 7 == 0 ? QStringLiteral("été n°%1 — résumé.jpg").arg(i)
                                        : QStringLiteral("holiday photo %1.jpg").arg(i);
        table.AppendFile(folder, name, TResultTable::SizeKb(qint64(i) * 7919 % 50000000),
                         QDate(2015, 1, 1).addDays(i % 3000), QDate(2018, 1, 1).addDays(i % 2000));
    }
    const TTextSaveResult r = SaveResultList(table, file);
    Print("rows_written", double(r.RowsWritten), "");
    return r.Ok ? 0 : 1;
}

int Read(const QString& file, bool tableOnly)
{
    qint64 rows = 0;
    {
        TResultTable table;
        QElapsedTimer t;
        t.start();
        const TResultListReadResult r = ReadResultList(table, file);
        Print("read_table_ms", double(t.nsecsElapsed()) / 1e6, "ms");
        rows = r.RowsRead;
        Print("rows_read", double(rows), "");
        Print("read_table_MiB", double(table.MemoryBytes()) / 1048576.0, "MiB");
        Print("read_peak_rss_MiB", PeakMiB(), "MiB");
        if (!r.IsResultList || r.LinesSkipped != 0) return 1;
        // For the output check: the list as the window saves it again.
        const QString again = qEnvironmentVariable("VOSK_BENCH_SAVE_AGAIN");
        if (!again.isEmpty() && !SaveResultList(table, again).Ok) return 1;
    }
    if (tableOnly) return 0;
    // The window's table with the grid attached: the reading detaches it, grouping follows at the end.
    TGridWindow window;
    TResultTable* table = window.Table;
    QApplication::processEvents();
    QElapsedTimer t;
    t.start();
    ReadResultList(*table, file);
    Print("read_into_grid_ms", double(t.nsecsElapsed()) / 1e6, "ms");
    return table->RecordCount() == rows ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    // As the program does.
    KeepLargeBlocksSeparate();
    ReserveHandleRoom();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::unique_ptr<QApplication> a = MakeApplication(argc, argv);
    const QStringList args = a->arguments();
    if (args.size() >= 3 && args[1] == QLatin1String("fill"))
        return Fill(args[2].toInt(), args.size() > 3 ? args[3].toInt() : args[2].toInt() / 100);
    if (args.size() >= 3 && args[1] == QLatin1String("search"))
        return Search(args[2], args.size() > 3 ? args[3] : QString());
    if (args.size() >= 3 && args[1] == QLatin1String("mainsearch")) return MainSearch(args[2]);
    if (args.size() >= 4 && args[1] == QLatin1String("makelist")) return MakeList(args[2].toInt(), args[3]);
    if (args.size() >= 3 && args[1] == QLatin1String("read"))
        return Read(args[2], args.size() > 3 && args[3] == QLatin1String("table"));
    std::fprintf(stderr, "usage: results_window fill ROWS [FOLDERS] | search FOLDER [MASKS] | "
                         "makelist ROWS FILE | read FILE\n");
    return 2;
}
