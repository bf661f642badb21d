// The mask history on any bytes: "*.*" always there, no blank item, and what is saved reads back the same.
#include "FuzzTools.h"
#include "MaskHistory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString file = WriteFuzzFile(QStringLiteral("Criteres.txt"),
                                       QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    // Whatever the bytes, loading must give a list that holds "*.*" and no blank items.
    QStringList items = LoadMaskHistory(file);
    FUZZ_CHECK(items.contains(AllFilesMask));
    for (const QString& item : items)
        FUZZ_CHECK(!item.trimmed().isEmpty());
    // Applies the most-recently-used rule before saving; with one item, that item is already on
    // top and nothing changes.
    if (!items.isEmpty()) TouchMaskHistory(items, items.back());
    const QString copy = FuzzDir() + QStringLiteral("Criteres2.txt");
    FUZZ_CHECK(SaveMaskHistory(copy, items));
    const QStringList back = LoadMaskHistory(copy);
    if (back != items) {
        std::fprintf(stderr, "%lld items saved, %lld read back\n", (long long)items.size(),
                     (long long)back.size());
        // Both lists are printed percent-encoded, so blanks at the ends and control or non-ASCII
        // characters show plainly.
        for (const QStringList* list : {static_cast<const QStringList*>(&items), &back}) {
            for (const QString& item : *list)
                std::fprintf(stderr, "  [%s]\n", item.toUtf8().toPercentEncoding(" *.").constData());
            std::fprintf(stderr, "--\n");
        }
        std::abort();
    }
    // The loaded list always holds "*.*", so it is never empty and a start index exists.
    FUZZ_CHECK(InitialMaskIndex(items, items.back()) >= 0);
    return 0;
}
