#include "ResultTable.h"

#include "TableText.h"

#include "FileNames.h"
#include "FolderReadAhead.h"

#include <QHash>
#include <QSet>

#include <fcntl.h>

TResultTable::TResultTable(QObject* parent) : TMemData(Fields(), parent)
{
    ResetTextFormat();
}

QList<TFieldDef> TResultTable::Fields()
{
    return {
        {QStringLiteral("Path"), TFieldType::String, PathWidth, true},
        {QStringLiteral("File"), TFieldType::String, FileWidth, false},
        {QStringLiteral("Size"), TFieldType::Float, 0, false},
        {QStringLiteral("Created"), TFieldType::Date, 0, false},
        {QStringLiteral("Modified"), TFieldType::Date, 0, false},
    };
}

int TResultTable::AppendFile(QStringView path, QStringView file, double sizeKb, const QDate& created,
                             const QDate& modified)
{
    const TRowValue values[] = {TRowValue::OfText(path), TRowValue::OfText(file), TRowValue::OfNumber(sizeKb),
                                TRowValue::OfDay(created), TRowValue::OfDay(modified)};
    return AppendRow(values, int(std::size(values)));
}

QString TResultTable::FullName(int row) const
{
    const QStringView path = StringView(row, FPath);
    const QStringView file = StringView(row, FFile);
    QString full;
    full.reserve(path.size() + file.size());
    full.append(path).append(file);
    return full;
}

QDate TResultTable::FoundDay(qint64 ms, const TFormatSettings& fs)
{
    return ParseShortDate(
        FormatDateTime(fs.ShortDateFormat, QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime), fs), fs);
}

bool TResultTable::RereadFile(int row)
{
    if (row < 0 || row >= RecordCount()) return false;
    const TEntryInfo info = ReadEntryInfo(AT_FDCWD, EncodeFileName(FullName(row)).constData());
    if (!info.Ok || !info.IsReg) return false;
    SetFloat(row, FSize, SizeKb(info.Size));
    SetDate(row, FCreated, FoundDay(info.CreatedMs));
    SetDate(row, FModified, FoundDay(info.ModifiedMs));
    return true;
}

QList<int> TResultTable::RowsOf(const QStringList& fullNames) const
{
    // By folder first: a folder's text is shared by its rows and most rows are in other folders.
    QHash<QString, QSet<QString>> wanted;
    for (const QString& name : fullNames) {
        const qsizetype cut = name.lastIndexOf(QLatin1Char('/')) + 1;
        if (cut > 0 && cut < name.size()) wanted[name.left(cut)].insert(name.mid(cut));
    }
    QList<int> rows;
    if (wanted.isEmpty()) return rows;
    quint32 lastNumber = 0;
    const QSet<QString>* names = nullptr;
    for (int row = 0, n = RecordCount(); row < n; ++row) {
        const quint32 number = SharedTextNumber(row, FPath);
        if (row == 0 || number != lastNumber) {
            lastNumber = number;
            const auto it = wanted.constFind(StringView(row, FPath).toString());
            names = it == wanted.constEnd() ? nullptr : &*it;
        }
        if (names && names->contains(StringView(row, FFile).toString())) rows << row;
    }
    return rows;
}

QString TResultTable::CurrentPath() const
{
    return RecNo() < 0 ? QString() : Path(RecNo());
}
QString TResultTable::CurrentFile() const
{
    return RecNo() < 0 ? QString() : File(RecNo());
}
QString TResultTable::CurrentFullName() const
{
    return RecNo() < 0 ? QString() : FullName(RecNo());
}

void TResultTable::ResetTextFormat()
{
    SetTextFormat(RegionalTextFormat(FormatSettings()));
}
