// The file-name mask matcher against a plain search of every way the mask can match: "*" any run of
// characters, "?" one character (a surrogate pair counts as one), letters compared folded, a mask
// ending in ".*" also matching the name without that ending.
#include "FileNames.h"
#include "FuzzTools.h"

#include <vector>

namespace {
qsizetype CharLen(const QString& s, qsizetype i)
{
    return (s.at(i).isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) ? 2 : 1;
}

// Every position of the name the pattern can stop at, pattern character by pattern character.
bool Reference(const QString& pat, const QString& name)
{
    const qsizetype nn = name.size();
    std::vector<char> at(size_t(nn) + 1, 0), next(size_t(nn) + 1, 0);
    at[0] = 1;
    for (QChar pc : pat) {
        std::fill(next.begin(), next.end(), 0);
        for (qsizetype n = 0; n <= nn; ++n) {
            if (!at[size_t(n)]) continue;
            if (pc == QLatin1Char('*')) {
                for (qsizetype m = n;; m += CharLen(name, m)) {
                    next[size_t(m)] = 1;
                    if (m >= nn) break;
                }
            } else if (n < nn && pc == QLatin1Char('?')) {
                next[size_t(n + CharLen(name, n))] = 1;
            } else if (n < nn && pc == name.at(n)) {
                next[size_t(n + 1)] = 1;
            }
        }
        std::swap(at, next);
    }
    return at[size_t(nn)];
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TFuzzInput in(data, size);
    const QString mask = in.Text();
    const QString name = in.Text();
    if (mask.size() > 200 || name.size() > 300) return 0;
    const TFileMask m(mask);
    const QString fm = TFileMask::MaskFold(mask), fn = TFileMask::MaskFold(name);
    bool expected = false;
    if (!fm.isEmpty()) {
        expected = Reference(fm, fn);
        if (!expected && fm.size() >= 2 && fm.endsWith(QLatin1String(".*"))) {
            const QString stem = fm.left(fm.size() - 2);
            expected = Reference(stem, fn) || (!stem.isEmpty() && stem.count(u'*') == stem.size());
        }
    }
    const bool got = m.Matches(name);
    if (got != expected) {
        std::fprintf(stderr, "mask [%s] name [%s]: %d, expected %d\n", qPrintable(mask), qPrintable(name),
                     got, expected);
        std::abort();
    }
    FUZZ_CHECK(MatchesMask(name, mask) == got);
    return 0;
}
