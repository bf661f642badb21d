// Result lists of a million rows: building the table, writing it, reading it back.
// Counters: rows per second, the file size, the bytes per row the table holds (bytes_per_row), and the
// peak memory the operation added to the process (peak_MB: the peak resident size is restarted before
// each run, after freed memory went back to the system).
#include "ResultList.h"
#include "TableText.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <malloc.h>

#include <memory>

namespace {

constexpr int Rows = 1000000;

qint64 StatusKb(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').first().toLongLong();
    return 0;
}

// Gives freed memory back to the system and restarts the peak resident size from the current one;
// returns the current resident size in KiB.
qint64 StartPeak()
{
    malloc_trim(0);
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly)) f.write("5");
    return StatusKb("VmRSS:");
}

// Memory the operation added at its peak, in MiB.
double PeakSinceMB(qint64 startKb)
{
    return double(StatusKb("VmHWM:") - startKb) / 1024.0;
}

// A list like a search of a large disk gives: about 50 files per folder, names of 10 to 30 characters,
// sizes up to a few megabytes, days over ten years.
void Fill(TResultTable& t, int rows)
{
    QRandomGenerator rng(42);
    const QDate base(2015, 1, 1);
    QString folder;
    t.DisableControls();
    for (int i = 0; i < rows; ++i) {
        if (i % 50 == 0)
            folder = QStringLiteral("/home/someone/Pictures/%1/Event %2 - trip/raw/")
                         .arg(2015 + (i / 50) % 10)
                         .arg(i / 50);
        QString name = QStringLiteral("IMG_%1").arg(i, 7, 10, QChar(u'0'));
        name += QString(int(rng.bounded(3, 23)), u'x') + QStringLiteral(".jpg");
        const QDate c = base.addDays(rng.bounded(3650));
        t.AppendFile(folder, name, TResultTable::SizeKb(rng.bounded(1, 5000000)), c,
                     c.addDays(rng.bounded(30)));
    }
    t.EnableControls();
}

struct Shared
{
    QTemporaryDir Dir;
    std::unique_ptr<TResultTable> Table;
    QString File() const { return Dir.filePath(QStringLiteral("big.Txf")); }
};

// The shared table (built when `withTable` or when the list file is not written yet).
Shared& Data(bool withTable)
{
    static Shared s;
    if (!s.Table && (withTable || !QFileInfo::exists(s.File()))) {
        SetFormatSettings(TFormatSettings());
        s.Table = std::make_unique<TResultTable>();
        Fill(*s.Table, Rows);
    }
    return s;
}

void BM_BuildTable(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const qint64 before = StartPeak();
        state.ResumeTiming();
        TResultTable t;
        Fill(t, Rows);
        state.PauseTiming();
        state.counters["bytes_per_row"] = double(t.MemoryBytes()) / Rows;
        state.counters["peak_MB"] = PeakSinceMB(before);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}

void BM_SaveResultList(benchmark::State& state)
{
    Shared& s = Data(true);
    for (auto _ : state) {
        state.PauseTiming();
        const qint64 before = StartPeak();
        state.ResumeTiming();
        const TTextSaveResult r = SaveResultList(*s.Table, s.File());
        state.PauseTiming();
        if (!r.Ok || r.RowsWritten != Rows) state.SkipWithError("save failed");
        state.counters["peak_MB"] = PeakSinceMB(before);
        state.counters["file_MB"] = double(QFileInfo(s.File()).size()) / (1024.0 * 1024.0);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}

void BM_ReadResultList(benchmark::State& state)
{
    Shared& s = Data(false);
    if (!QFileInfo::exists(s.File()) && !SaveResultList(*s.Table, s.File()).Ok) {
        state.SkipWithError("cannot write the list");
        return;
    }
    s.Table.reset(); // only the reading's own memory counts

    for (auto _ : state) {
        state.PauseTiming();
        const qint64 before = StartPeak();
        state.ResumeTiming();
        TResultTable t;
        const TResultListReadResult r = ReadResultList(t, s.File());
        state.PauseTiming();
        if (r.RowsRead != Rows) state.SkipWithError("read lost rows");
        state.counters["peak_MB"] = PeakSinceMB(before);
        state.counters["bytes_per_row"] = double(t.MemoryBytes()) / Rows;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}

} // namespace

BENCHMARK(BM_BuildTable)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SaveResultList)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadResultList)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
