/*
 * Holds one row per found file and derives its days by writing a moment in the short date pattern
 * and reading it back, so a row shows only what the pattern can hold. Rows are appended, read as
 * fields or as a full name, refreshed from the disk one at a time, and found by full name with one
 * hash lookup per folder run. TFoundDays keeps such days per local day in 64 slots keyed by day
 * number.
 */
#include "ResultTable.h"

#include "TableText.h"

#include "FileNames.h"
#include "FolderReadAhead.h"

#include <QHash>
#include <QSet>
#include <QTime>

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
    // A pattern with a two-digit year loses the century: a moment 75 years back reads back as 25
    // years ahead.
    return ParseShortDate(
        FormatDateTime(fs.ShortDateFormat, QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime), fs), fs);
}

bool TResultTable::RereadFile(int row)
{
    if (row < 0 || row >= RecordCount()) return false;
    // The full name is looked up as it stands; only a regular file counts, and otherwise the row
    // keeps its values.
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
        // Splits after the last "/": "/a/b.txt" gives the folder "/a/" and the name "b.txt"; a
        // name with no "/", or one ending in it, is ignored.
        const qsizetype cut = name.lastIndexOf(QLatin1Char('/')) + 1;
        if (cut > 0 && cut < name.size()) wanted[name.left(cut)].insert(name.mid(cut));
    }
    QList<int> rows;
    if (wanted.isEmpty()) return rows;
    quint32 lastNumber = 0;
    const QSet<QString>* names = nullptr;
    for (int row = 0, n = RecordCount(); row < n; ++row) {
        const quint32 number = SharedTextNumber(row, FPath);
        // The folder is looked up again only when its shared text number changes; row 0 always
        // looks it up, since lastNumber starts at 0.
        if (row == 0 || number != lastNumber) {
            lastNumber = number;
            const auto it = wanted.constFind(StringView(row, FPath).toString());
            names = it == wanted.constEnd() ? nullptr : &*it;
        }
        // Each table row is tested once, so it appears at most once even when fullNames repeats
        // its name.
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

bool TFoundDays::Reset()
{
    // An empty slot has From and To both 0, so no moment falls within it.
    FSlots.fill({});
    FSettings = FormatSettings();
    // The first, a middle and the last moment of a day write alike when the pattern shows only the day.
    const QDate day(2001, 2, 3);
    const QString first = FormatDateTime(FSettings.ShortDateFormat, QDateTime(day, QTime(0, 0)), FSettings);
    return first ==
               FormatDateTime(FSettings.ShortDateFormat, QDateTime(day, QTime(12, 34, 56, 789)), FSettings) &&
           first ==
               FormatDateTime(FSettings.ShortDateFormat, QDateTime(day, QTime(23, 59, 59, 999)), FSettings);
}

QDate TFoundDays::Day(qint64 ms)
{
    constexpr qint64 DayMs = 86400000;
    // The slot is the UTC day number modulo 64, rounded down also before the epoch: ms -1 gives
    // day -1 and slot 63. Only the bounds check below decides a hit.
    TSlot& slot = FSlots[size_t((ms >= 0 ? ms / DayMs : (ms + 1) / DayMs - 1) & 63)];
    if (ms >= slot.From && ms < slot.To) return slot.Day;
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
    const QDate day = TResultTable::FoundDay(ms, FSettings);
    // The local midnight bounds of the day, so that later moments of the same local day hit this
    // slot.
    const qint64 from = QDateTime(local.date(), QTime(0, 0)).toMSecsSinceEpoch();
    const qint64 to = QDateTime(local.date().addDays(1), QTime(0, 0)).toMSecsSinceEpoch();
    // A day whose bounds the time zone makes odd (a clock change at midnight) is not kept.
    slot = ms >= from && ms < to ? TSlot{from, to, day} : TSlot{};
    return day;
}
