// The search index beside the live walk, in process as the window runs it (run by bench_index.sh):
//   index_window TREE MASK MINSIZE CACHEFILE          times, memory and sizes for one request
//   index_window --exact TREE ROUNDS                  random changes between searches, each compared
//   index_window --repeat TREE MASK MINSIZE N         N repeat searches of the watched tree (profiling)
// Times are medians of three runs, in seconds.
#include "FileGrep.h"
#include "FolderIndex.h"
#include "FolderWatch.h"
#include "IndexFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// One search's wall time and its found list, so an indexed search and a live walk can be compared.
struct TRun
{
    double Seconds = 0;
    QStringList Found;
};

// With a null index the grep walks the disk live. The grep runs on this thread and returns folder,
// name, size and date for each match.
TRun Search(const QString& root, const QString& mask, qint64 minSize, TFolderIndex* index, TFolderWatch* watch)
{
    TFileGrep g;
    g.SetThreadedSearch(false);
    g.SetDirs(root);
    g.SetFileMasks(mask);
    g.SetMinSize(minSize);
    g.SetReturnValues({rvDir, rvFilename, rvSize, rvLastModifiedDate});
    g.SetFolderIndex(index);
    QElapsedTimer t;
    t.start();
    // The watch's Drain runs inside the timed span, so its cost counts in the search's seconds.
    if (watch) watch->Drain();
    g.Start();
    return {t.nsecsElapsed() / 1e9, g.FoundList()};
}

// Runs f three times and returns the middle value: times of 0.9, 0.3 and 0.5 give 0.5.
double Median3(const std::function<double()>& f)
{
    double v[3] = {f(), f(), f()};
    std::sort(v, v + 3);
    return v[1];
}

int Measure(const QString& root, const QString& mask, qint64 minSize, const QString& cache)
{
    // This live result is the reference list that every indexed search must equal, order included.
    // Its time is not used; liveS takes the median of three further walks.
    const TRun live = Search(root, mask, minSize, nullptr, nullptr);
    const double liveS = Median3([&] { return Search(root, mask, minSize, nullptr, nullptr).Seconds; });
    TFolderIndex index;
    TFolderWatch watch(index);
    // The first search runs with a fresh index and the watch, before Keep is called on the tree.
    const TRun first = Search(root, mask, minSize, &index, &watch);
    QElapsedTimer t;
    t.start();
    // watchS is the time Keep plus WaitIdle take on the tree.
    watch.Keep(QFile::encodeName(root));
    watch.WaitIdle();
    const double watchS = t.nsecsElapsed() / 1e9;
    bool same = first.Found == live.Found;
    const double repeatS = Median3([&] {
        const TRun r = Search(root, mask, minSize, &index, &watch);
        same = same && r.Found == live.Found;
        return r.Seconds;
    });
    // Each key of a typed mask, over the watched tree.
    double typedMax = 0;
    QString typedTimes;
    // The mask grows one letter at a time, as if typed, with no minimum size, and typedMax keeps
    // the slowest of the five searches.
    for (const char* typed : {"r", "re", "rep", "repo", "report"}) {
        const QString m = QStringLiteral("*") + QLatin1String(typed) + QStringLiteral("*");
        const TRun r = Search(root, m, 0, &index, &watch);
        typedMax = std::max(typedMax, r.Seconds);
        // Builds "*r* 0.012 (40 found), *re* ...", with a comma only before the second and later
        // entries.
        typedTimes += QStringLiteral("%1%2 %3 (%4 found)")
                          .arg(typedTimes.isEmpty() ? QString() : QStringLiteral(", "), m)
                          .arg(r.Seconds, 0, 'f', 3)
                          .arg(r.Found.size());
    }
    const TFolderIndex::TStats stats = index.Stats();
    // The old cache is removed first, so the size that stat reads belongs only to this save.
    QFile::remove(cache);
    SaveIndexFile(cache, index);
    struct stat st;
    stat(QFile::encodeName(cache).constData(), &st);
    // After a restart: the cache file loaded, checked by stamps, no watch yet.
    double restartS = 0;
    {
        // Each round loads the cache into a new index and searches it without a watch. The timed
        // span covers the load and the search.
        restartS = Median3([&] {
            TFolderIndex loaded;
            QElapsedTimer l;
            l.start();
            LoadIndexFile(cache, loaded);
            const TRun r = Search(root, mask, minSize, &loaded, nullptr);
            same = same && r.Found == live.Found;
            return l.nsecsElapsed() / 1e9;
        });
    }
    // Tab-separated name and value lines; both per-entry figures divide by the index's entry
    // count.
    std::printf("found\t%lld\nentries\t%llu\nfolders\t%llu\nlive_s\t%.4f\nrepeat_s\t%.4f\nrestart_s\t%.4f\n"
                "typed_max_s\t%.4f\nwatch_s\t%.3f\nwatches\t%llu\nmemory_bytes_per_entry\t%.1f\n"
                "file_bytes_per_entry\t%.1f\nsame\t%s\ntyped_s\t%s\n",
                (long long)live.Found.size(), (unsigned long long)stats.Entries,
                (unsigned long long)stats.Folders, liveS, repeatS, restartS, typedMax, watchS,
                (unsigned long long)watch.Counts().Watches, double(stats.MemoryBytes) / double(stats.Entries),
                double(st.st_size) / double(stats.Entries), same ? "yes" : "NO", typedTimes.toUtf8().constData());
    // The exit code is 0 only if the first indexed search, the repeats and the restarts all
    // matched the live list.
    return same ? 0 : 1;
}

// Random changes of every kind (files and folders made, removed, renamed, moved; sizes and dates; links).
void Change(const fs::path& root, std::mt19937& rnd)
{
    // dirs always holds the root, so pick never gets an empty folder list. Symbolic links are
    // skipped, so links made by earlier rounds are never renamed or removed here.
    std::vector<fs::path> dirs{root}, files;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        if (it->is_symlink()) continue;
        if (it->is_directory())
            dirs.push_back(it->path());
        else if (it->is_regular_file())
            files.push_back(it->path());
    }
    auto pick = [&rnd](const std::vector<fs::path>& v) { return v[rnd() % v.size()]; };
    // A name such as "chg123.txt". Case 3 makes a folder "dchg123.txt" from it and case 7 a link
    // "lchg123.txt".
    const std::string name = "chg" + std::to_string(rnd() % 1000) + (rnd() % 2 ? ".txt" : ".jpg");
    // Errors are kept in ec and ignored, so a move onto an existing name or a folder into itself
    // simply does nothing.
    std::error_code ec;
    // Nine outcomes; the default case, for value 8, removes a whole folder tree.
    switch (rnd() % 9) {
    case 0: {
        FILE* f = fopen((pick(dirs) / name).c_str(), "w");
        if (f) fclose(f);
        break;
    }
    case 1:
        if (!files.empty()) fs::remove(pick(files), ec);
        break;
    case 2:
        if (!files.empty()) fs::rename(pick(files), pick(dirs) / name, ec);
        break;
    case 3:
        fs::create_directory(pick(dirs) / ("d" + name), ec);
        break;
    case 4:
        // The index starts at 1, which skips the root at dirs[0], so the root itself is never
        // moved or removed.
        if (dirs.size() > 1) fs::rename(dirs[1 + rnd() % (dirs.size() - 1)], root / ("m" + name), ec);
        break;
    case 5:
        if (!files.empty()) fs::resize_file(pick(files), rnd() % 5000, ec);
        break;
    case 6:
        if (!files.empty()) fs::last_write_time(pick(files), fs::file_time_type::clock::now() - std::chrono::hours(rnd() % 9000), ec);
        break;
    case 7:
        // The link points to a file, or to a folder when no files are left.
        fs::create_symlink(pick(files.empty() ? dirs : files), pick(dirs) / ("l" + name), ec);
        break;
    default:
        if (dirs.size() > 1) fs::remove_all(dirs[1 + rnd() % (dirs.size() - 1)], ec);
        break;
    }
}

int Exact(const QString& root, int rounds)
{
    TFolderIndex index;
    TFolderWatch watch(index);
    Search(root, QStringLiteral("*"), 0, &index, &watch);
    watch.Keep(QFile::encodeName(root));
    watch.WaitIdle();
    // A fixed seed gives the same series of changes on every run.
    std::mt19937 rnd(4242);
    int same = 0;
    const QString masks[] = {QStringLiteral("*"), QStringLiteral("*.txt;chg*"), QStringLiteral("*a*.jpg")};
    for (int r = 0; r < rounds; ++r) {
        // Round r makes 1 + r % 5 changes: round 0 makes one, round 4 makes five, and round 5
        // makes one again.
        for (int i = 0; i < 1 + r % 5; ++i)
            Change(fs::path(QFile::encodeName(root).constData()), rnd);
        // The mask cycles with period 3 and the minimum size with period 2, so the six
        // combinations repeat every six rounds.
        const QString& mask = masks[r % 3];
        const qint64 minSize = r % 2 ? 1000 : 0;
        // The indexed search runs before the live walk, so the index must already reflect the
        // changes.
        const TRun indexed = Search(root, mask, minSize, &index, &watch);
        const TRun live = Search(root, mask, minSize, nullptr, nullptr);
        same += indexed.Found == live.Found ? 1 : 0;
    }
    std::printf("exact\t%d/%d\n", same, rounds);
    return same == rounds ? 0 : 1;
}

// Repeat searches of a watched tree, one time a line (for profiling).
int Repeat(const QString& root, const QString& mask, qint64 minSize, int times)
{
    TFolderIndex index;
    TFolderWatch watch(index);
    Search(root, mask, minSize, &index, &watch);
    watch.Keep(QFile::encodeName(root));
    watch.WaitIdle();
    for (int i = 0; i < times; ++i) {
        struct rusage a, b;
        // RUSAGE_THREAD counts only this thread, where the single-threaded search runs. The cpu
        // lambda adds user and system time in seconds.
        getrusage(RUSAGE_THREAD, &a);
        const double s = Search(root, mask, minSize, &index, &watch).Seconds;
        getrusage(RUSAGE_THREAD, &b);
        const auto cpu = [](const struct rusage& r) {
            return r.ru_utime.tv_sec + r.ru_stime.tv_sec + (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
        };
        std::printf("%.4f s (cpu of the walk's thread %.4f s)\n", s, cpu(b) - cpu(a));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    // The mode follows the argument count, program name included: 4 with --exact, 6 with --repeat,
    // and 5 for a measurement. Anything else prints usage and returns 2.
    if (a.size() == 4 && a.at(1) == QLatin1String("--exact")) return Exact(a.at(2), a.at(3).toInt());
    if (a.size() == 6 && a.at(1) == QLatin1String("--repeat"))
        return Repeat(a.at(2), a.at(3), a.at(4).toLongLong(), a.at(5).toInt());
    if (a.size() == 5) return Measure(a.at(1), a.at(2), a.at(3).toLongLong(), a.at(4));
    std::fprintf(stderr, "usage: index_window TREE MASK MINSIZE CACHEFILE | --exact TREE ROUNDS\n");
    return 2;
}
