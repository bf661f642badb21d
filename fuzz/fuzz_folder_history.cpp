// A folder history on any bytes: at most 31 existing folders, each ending with "/"; adding a folder puts
// it on top and keeps the others in their order.
#include "AppFolders.h"
#include "FuzzTools.h"
#include "IniFile.h"

#include <QDir>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    QDir().mkpath(FuzzDir() + QStringLiteral("app/Datas"));
    BuildAppFolders(FuzzDir() + QStringLiteral("app/"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    WriteFuzzFile(QStringLiteral("app/Datas/Fuzz.Txt"),
                  QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    QStringList list;
    FUZZ_CHECK(LoadFolderHistory(QStringLiteral("Fuzz"), list));
    FUZZ_CHECK(list.size() <= 31);
    for (const QString& folder : list) {
        FUZZ_CHECK(folder.endsWith(QLatin1Char('/')));
        FUZZ_CHECK(QFileInfo(folder).isDir());
    }
    const QString top = QDir::cleanPath(FuzzDir()) + QLatin1Char('/');
    FUZZ_CHECK(AddFolderHistory(QStringLiteral("Fuzz"), top));
    const QStringList after = LoadFolderHistory(QStringLiteral("Fuzz"));
    FUZZ_CHECK(!after.isEmpty() && after.front() == top);
    // The folders read before follow in their order (without the one moved to the top).
    QStringList rest = list;
    rest.removeAll(top);
    for (qsizetype i = 0; i < rest.size() && i + 1 < after.size(); ++i)
        FUZZ_CHECK(after[i + 1] == rest[i]);
    return 0;
}
