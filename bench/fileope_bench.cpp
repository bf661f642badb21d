// Copy throughput of the single-file operations against the plain library copy, on a file in the
// temporary folder (a copy into a temporary file, then its placement under the target name).
#include "FileOpe.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {
// Writes `bytes` of the letter 'v' to "source.bin" in 1 MiB blocks, cutting the last block to what
// remains. If the file cannot be opened it returns an empty path, and every copy of that run then
// fails.
QString MakeSource(const QTemporaryDir& dir, qint64 bytes)
{
    const QString path = dir.path() + "/source.bin";
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return {};
    const QByteArray block(1 << 20, 'v');
    for (qint64 done = 0; done < bytes; done += block.size())
        f.write(block.constData(), std::min<qint64>(block.size(), bytes - done));
    return path;
}

void BM_CopyFileOpe(benchmark::State& state)
{
    QTemporaryDir dir;
    // The argument is in MiB and the shift turns it into bytes: Arg(64) gives 64 << 20 = 67108864
    // bytes.
    const qint64 bytes = state.range(0) << 20;
    const QString src = MakeSource(dir, bytes);
    const QString dst = dir.path() + "/out/";
    for (auto _ : state) {
        const TFileOpeResult r = CopyFileOpe(src, dst, false, false, true);
        if (!r.Ok) state.SkipWithError("copy failed");
        state.PauseTiming();
        // The copied output is removed while timing is paused, so each round copies into an empty
        // destination and the cleanup is not measured.
        QDir(dst).removeRecursively();
        state.ResumeTiming();
    }
    // Iterations times bytes lets the library report copy throughput.
    state.SetBytesProcessed(state.iterations() * bytes);
}

void BM_QFileCopy(benchmark::State& state)
{
    QTemporaryDir dir;
    const qint64 bytes = state.range(0) << 20;
    const QString src = MakeSource(dir, bytes);
    const QString dst = dir.path() + "/plain.bin";
    for (auto _ : state) {
        if (!QFile::copy(src, dst)) state.SkipWithError("copy failed");
        state.PauseTiming();
        QFile::remove(dst);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
} // namespace

BENCHMARK(BM_CopyFileOpe)->Arg(1)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QFileCopy)->Arg(1)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
