#include "ResultTable.h"

#include "TableText.h"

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
