// Renaming a folder of files with a prefix (each number written to "Prefix.txt" as it is used, the
// names of the folder read once) against plain renames of the same files, in a folder beside the
// current one (a real disk rather than the memory file system of the temporary folder).
#include "RenameBatch.h"
#include "ToolsImg.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdio>

namespace {
QStringList MakeFiles(const QString& folder, int count)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QStringList files;
    for (int i = 0; i < count; ++i) {
        const QString path = folder + QStringLiteral("/img%1.JPG").arg(i);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly)) f.write("x");
        files << path;
    }
    return files;
}

void BM_RenameWithPrefix(benchmark::State& state)
{
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/rename_bench.XXXXXX"));
    const QString datas = dir.path() + QStringLiteral("/Datas/");
    QDir().mkpath(datas);
    TImgTools tools(datas, QString());
    const int count = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        const QStringList files = MakeFiles(dir.path() + QStringLiteral("/f"), count);
        state.ResumeTiming();
        const TRenameResult r = RenameFiles({files, QStringLiteral("Vacances"), rmPrefix}, tools);
        if (r.Count(roRenamed) != count) state.SkipWithError("rename failed");
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_PlainRename(benchmark::State& state)
{
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/rename_bench.XXXXXX"));
    const int count = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        const QStringList files = MakeFiles(dir.path() + QStringLiteral("/f"), count);
        state.ResumeTiming();
        for (int i = 0; i < count; ++i) {
            const QString target =
                dir.path() + QStringLiteral("/f/Vacances_%1.jpg").arg(i + 1, 5, 10, QChar(u'0'));
            if (std::rename(QFile::encodeName(files[i]).constData(), QFile::encodeName(target).constData()) !=
                0)
                state.SkipWithError("rename failed");
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
}
} // namespace

BENCHMARK(BM_RenameWithPrefix)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRename)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
