// The result list reader on any bytes, then the round trip: a list written from what was read reads
// back to the same values.
#include "FuzzTools.h"
#include "ResultList.h"
#include "ResultTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString file = WriteFuzzFile(QStringLiteral("LastRech.Txt"),
                                       QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    TResultTable first;
    const TResultListReadResult read = ReadResultList(first, file);
    FUZZ_CHECK(read.Opened);
    FUZZ_CHECK(read.RowsRead == first.RecordCount());
    if (first.RecordCount() == 0) return 0;

    const QString copy = FuzzDir() + QStringLiteral("Copy.Txf");
    const TTextSaveResult saved = SaveResultList(first, copy);
    FUZZ_CHECK(saved.Ok);
    TResultTable second;
    const TResultListReadResult again = ReadResultList(second, copy);
    FUZZ_CHECK(again.IsResultList);
    FUZZ_CHECK(again.LinesSkipped == 0);
    FUZZ_CHECK(second.RecordCount() == saved.RowsWritten);
    FUZZ_CHECK(saved.RowsWritten + saved.RowsLeftOut == first.RecordCount());
    // Rows left out are those holding a line break; the others come back in order, value for value.
    int row = 0;
    for (int r = 0; r < first.RecordCount(); ++r) {
        const QString path = first.AsString(r, TResultTable::FPath),
                      name = first.AsString(r, TResultTable::FFile);
        if (path.contains(QLatin1Char('\n')) || path.contains(QLatin1Char('\r')) ||
            name.contains(QLatin1Char('\n')) || name.contains(QLatin1Char('\r')))
            continue;
        FUZZ_CHECK(row < second.RecordCount());
        for (int f = 0; f < first.FieldCount(); ++f) {
            if (first.ValueText(r, f) != second.ValueText(row, f)) {
                std::fprintf(stderr, "row %d field %d: [%s] became [%s]\n", r, f,
                             qPrintable(first.ValueText(r, f)), qPrintable(second.ValueText(row, f)));
                std::abort();
            }
        }
        ++row;
    }
    return 0;
}
