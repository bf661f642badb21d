#include "ResultList.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

TTextSaveResult SaveResultList(TResultTable& table, const QString& fileName)
{
    table.ResetTextFormat();
    return table.SaveToTextFile(fileName);
}

namespace {

// A line of a result list holding more values than its five columns: a ";" in the folder or the name.
// The folder is the shortest run of leading values ending with "/", the last three values are the size
// and the two days, the name is what lies between.
bool MendResultLine(QList<QStringView>& values, const QList<int>& columnFields)
{
    const QList<int> standard{TResultTable::FPath, TResultTable::FFile, TResultTable::FSize,
                              TResultTable::FCreated, TResultTable::FModified};
    if (columnFields != standard) return false;
    const qsizetype n = values.size();
    qsizetype pathEnd = -1;
    for (qsizetype k = 0; k + 4 < n; ++k)
        if (values[k].endsWith(u'/')) {
            pathEnd = k;
            break;
        }
    if (pathEnd < 0) return false;
    auto span = [&](qsizetype first, qsizetype last) {
        const QChar* begin = values[first].data();
        const QChar* end = values[last].data() + values[last].size();
        return QStringView(begin, end - begin);
    };
    const QStringView path = span(0, pathEnd);
    const QStringView file = span(pathEnd + 1, n - 4);
    const QList<QStringView> rebuilt{path, file, values[n - 3], values[n - 2], values[n - 1]};
    values = rebuilt;
    return true;
}

} // namespace

TResultListReadResult ReadResultList(TResultTable& table, const QString& fileName)
{
    TResultListReadResult result;
    table.ResetTextFormat();
    TTextLoadOptions options;
    options.BadLines = TBadLinePolicy::SkipLine;
    options.RequiredFields = {QStringLiteral("Path"), QStringLiteral("File")};
    options.LenientFields = {QStringLiteral("Size"), QStringLiteral("Created"), QStringLiteral("Modified")};
    options.MendLine = MendResultLine;
    // A folder of this platform is absolute: anything else in the first column is not a file's folder.
    options.AcceptRow = [](const TMemData& t, int row) {
        return t.StringView(row, TResultTable::FPath).startsWith(u'/');
    };
    const TTextLoadResult r = table.LoadFromTextFile(fileName, options);
    result.Opened = r.Opened;
    result.IsResultList = r.HeaderOk;
    result.RowsRead = r.RowsRead;
    result.LinesSkipped = r.LinesSkipped;
    result.LinesMended = r.LinesMended;
    result.ValuesLeftEmpty = r.ValuesLeftEmpty;
    return result;
}

QString FindFileIgnoringCase(const QString& folder, const QString& name)
{
    const QString exact = folder + name;
    if (QFileInfo::exists(exact)) return exact;
    const QStringList entries =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0) return folder + entry;
    return exact;
}

QString SavedListFileName(const QString& findDir, const QString& name)
{
    QSet<QString> taken;
    const QStringList entries =
        QDir(findDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries)
        taken.insert(entry.toCaseFolded());

    QString candidate = name + SavedListExtension;
    for (int n = 1; taken.contains(candidate.toCaseFolded()); ++n)
        candidate =
            name + QStringLiteral(" ( ") + QString::number(n) + QStringLiteral(" ) ") + SavedListExtension;
    return findDir + candidate;
}
