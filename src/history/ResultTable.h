// The result table `Memd_F`: one row per found file, in the order the files were found.
#pragma once

#include "DateText.h"
#include "MemData.h"
#include "NameTools.h"

#include <QDate>
#include <QString>

#include <array>

class TResultTable : public TMemData
{
public:
    // The fields, in this order (the order of the header of a result list).
    enum : int
    {
        FPath = 0,     // the file's folder, ending with "/" (any path the system can open)
        FFile = 1,     // the name with its extension (any name the system can hold)
        FSize = 2,     // kilobytes: bytes / 1024, not rounded
        FCreated = 3,  // day of creation (local time)
        FModified = 4, // day of the last write (local time)
    };
    static constexpr int PathWidth = FilePathWidth;
    static constexpr int FileWidth = FileNameWidth;

    explicit TResultTable(QObject* parent = nullptr);

    static QList<TFieldDef> Fields();
    static double SizeKb(qint64 bytes) { return double(bytes) / 1024.0; }
    // The day a row shows for a moment (ms since the epoch): its local day as the short date pattern
    // writes it and the date fields read it back (a two-digit year reads back within the hundred years
    // around now).
    static QDate FoundDay(qint64 ms, const TFormatSettings& fs = FormatSettings());

    // Appends one found file; texts longer than their width are cut. Returns the new row.
    int AppendFile(QStringView path, QStringView file, double sizeKb, const QDate& created,
                   const QDate& modified);

    QString Path(int row) const { return AsString(row, FPath); }
    QString File(int row) const { return AsString(row, FFile); }
    double Size(int row) const { return AsFloat(row, FSize); }
    QDate Created(int row) const { return AsDate(row, FCreated); }
    QDate Modified(int row) const { return AsDate(row, FModified); }
    // `Path` followed directly by `File`.
    QString FullName(int row) const;
    // Reads the file of a row again and sets its size and days as a search would find them now (after the
    // file was replaced, for instance). False, the row left as it was, when the file cannot be read.
    bool RereadFile(int row);
    // The rows of these full names, in table order (a name listed twice gives both rows).
    QList<int> RowsOf(const QStringList& fullNames) const;

    // The current row's values; empty texts when the table is empty.
    QString CurrentPath() const;
    QString CurrentFile() const;
    QString CurrentFullName() const;

    // Sets the text form again from the program's current regional settings (";" separated, short
    // dates): done each time a search starts or a list is loaded or saved.
    void ResetTextFormat();
};

// The days rows show for dates given in binary form, as TResultTable::FoundDay gives them: the day the
// short date pattern's text reads back as, which is the file's local day unless the pattern drops part of
// it (a two-digit year reads back within the hundred years around now). Worked out once per local day met
// lately, with the regional settings taken by Reset.
class TFoundDays
{
public:
    // Takes the current regional settings and forgets the days met. False when a date text of the short
    // pattern shows more than the day: it then differs within a day and the days cannot be kept.
    bool Reset();
    // The day of a date (ms since the epoch); only after a Reset that returned true.
    QDate Day(qint64 ms);

private:
    struct TSlot
    {
        qint64 From = 0, To = 0; // the local day's bounds, ms since the epoch (end excluded)
        QDate Day;
    };
    std::array<TSlot, 64> FSlots{};
    TFormatSettings FSettings;
};
