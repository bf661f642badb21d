// Kernels of the search engine: the mask matcher and the content scan.
#include "ContentScan.h"
#include "FileNames.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

// Seed 42 makes every run and every benchmark get the same names; they mix letter case, words
// given as UTF-8 byte escapes, a two-dot extension and no extension.
QStringList SampleNames(int count)
{
    static const char* const words[] = {"report", "Budget", "photo",       "holiday",           "INVOICE",
                                        "draft",  "notes",  "caf\xc3\xa9", "\xc3\xa9t\xc3\xa9", "summary"};
    static const char* const exts[] = {".txt", ".JPG", ".jpg", ".pdf", ".doc", ".tar.gz", "", ".md"};
    std::mt19937 rnd(42);
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << QString::fromUtf8(words[rnd() % 10]) + QLatin1Char('_') + QString::number(rnd() % 100000) +
                     QString::fromLatin1(exts[rnd() % 8]);
    return names;
}

void BM_MaskMatch(benchmark::State& state, const char* mask)
{
    // The names are folded before the timed loop, so only MatchesFolded is measured.
    const QStringList names = SampleNames(4096);
    QStringList folded;
    for (const QString& n : names)
        folded << TFileMask::MaskFold(n);
    const TFileMask m{QString::fromUtf8(mask)};
    qsizetype i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(m.MatchesFolded(folded.at(i)));
        // The mask wraps the index from 4095 back to 0; this only works because the list holds
        // exactly 4096 names, a power of two.
        i = (i + 1) & 4095;
    }
    // One name is matched per iteration, so the items count equals the iterations.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_MaskMatch, star_ext, "*.jpg");
BENCHMARK_CAPTURE(BM_MaskMatch, star_star, "*.*");
BENCHMARK_CAPTURE(BM_MaskMatch, two_stars, "*port*.t?t");
BENCHMARK_CAPTURE(BM_MaskMatch, unicode, "\xc3\x89T\xc3\x89*");

void BM_NameFold(benchmark::State& state)
{
    const QStringList names = SampleNames(4096);
    qsizetype i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(TFileMask::MaskFold(names.at(i)));
        i = (i + 1) & 4095;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NameFold);

void BM_ContentScan(benchmark::State& state)
{
    const bool caseSensitive = state.range(0) != 0;
    // 8 MiB of text-like bytes without the needle.
    std::string data;
    std::mt19937 rnd(7);
    static const char* const words[] = {"report ", "budget ", "photo ", "vosk ", "needle ", "Summary\n"};
    // Appending stops once the buffer reaches 8 << 20 bytes (8388608), so it ends up a little
    // over.
    while (data.size() < (8u << 20))
        data += words[rnd() % 6];
    // No word holds a hyphen, so the needle never matches, even with case folded, and each call
    // reads the whole buffer.
    TContentScanner scan("vosk-needle-7f3a", caseSensitive);
    for (auto _ : state)
        benchmark::DoNotOptimize(scan.BufferContains(data.data(), data.size()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}
// The benchmark runs once case-sensitive (1) and once with case folded (0).
BENCHMARK(BM_ContentScan)->Arg(1)->Arg(0)->ArgNames({"case_sensitive"});

} // namespace

BENCHMARK_MAIN();
