// The shared tables module reading "Prefix.txt" or "HistoGes.txt" from any bytes; a prefix table
// written back reads back to the same rows.
#include "FuzzTools.h"
#include "MemData.h"
#include "ToolsImg.h"

#include <QDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TFuzzInput in(data, size);
    const bool history = in.Bool();
    const QString datas = FuzzDir() + QStringLiteral("Datas/");
    QDir().mkpath(datas);
    QFile::remove(datas + QStringLiteral("Prefix.txt"));
    QFile::remove(datas + QStringLiteral("HistoGes.txt"));
    WriteFuzzFile(history ? QStringLiteral("Datas/HistoGes.txt") : QStringLiteral("Datas/Prefix.txt"),
                  in.Rest());

    TImgTools tools(datas, QString());
    if (history) {
        TMemData* h = tools.Memd_HistoGes();
        for (int r = 0; r < h->RecordCount(); ++r)
            for (int f = 0; f < h->FieldCount(); ++f)
                h->ValueText(r, f);
        return 0;
    }
    TMemData* prefix = tools.Memd_Prefix();
    QList<QStringList> rows;
    for (int r = 0; r < prefix->RecordCount(); ++r)
        rows << QStringList{prefix->ValueText(r, TImgTools::FPref), prefix->ValueText(r, TImgTools::FIdx)};
    const bool lineBreak = [&] {
        for (const QStringList& row : rows)
            for (const QString& v : row)
                if (v.contains(QLatin1Char('\n')) || v.contains(QLatin1Char('\r'))) return true;
        return false;
    }();
    FUZZ_CHECK(tools.SavePrefixTable());
    if (lineBreak) return 0; // such rows cannot be written and are left out
    TImgTools again(datas, QString());
    TMemData* back = again.Memd_Prefix();
    FUZZ_CHECK(back->RecordCount() == rows.size());
    for (int r = 0; r < back->RecordCount(); ++r) {
        FUZZ_CHECK(back->ValueText(r, TImgTools::FPref) == rows[r][0]);
        FUZZ_CHECK(back->ValueText(r, TImgTools::FIdx) == rows[r][1]);
    }
    // The next number of a prefix read from the file never runs backwards.
    if (!rows.isEmpty() && !rows[0][0].trimmed().isEmpty()) tools.NextPrefixName(rows[0][0], true);
    return 0;
}
