// TMemData: the program's in-memory table.
//
// Typed fields with widths (longer texts are cut), an automatic record number `RecId` that is not a
// stored field, rows kept in the order they were added, a current row, append / delete / walk / empty,
// and the text save and load of the ";" format (header line of field names, one line per row).
//
// Storage is by column and compact so that a million rows stay cheap: numbers and dates are plain
// arrays, texts live in one character arena per field, and a field declared `Shared` (folder paths)
// stores each distinct text once and one 4-byte reference per row.
//
// Views follow the table through its signals, which come in the same pairs as a Qt item model's
// notifications: a model maps rowsAboutToBeInserted/rowsInserted onto beginInsertRows/endInsertRows,
// rowsAboutToBeRemoved/rowsRemoved onto beginRemoveRows/endRemoveRows, tableAboutToBeReset/tableReset
// onto beginResetModel/endResetModel and rowChanged onto dataChanged. DisableControls() detaches the
// views: it sends tableAboutToBeReset, then nothing until the matching EnableControls() sends tableReset.
#pragma once

#include "ColumnArray.h"

#include <QByteArrayView>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

class TMemData;

// Called once at the start of a program that holds large tables: every block of 128 KiB or more is then
// mapped on its own, so that growing columns move without copies and freed ones go back to the system
// at once. (Left to itself, the C library raises that limit after the first large block is freed, and
// later columns and scratch arrays stay in the process once freed.)
void KeepLargeBlocksSeparate();

enum class TFieldType
{
    String,   // text of at most Size characters
    Float,    // double
    Integer,  // 64-bit integer
    Date,     // a day, no time
    DateTime, // a local date and time (millisecond resolution)
};

struct TFieldDef
{
    QString Name;
    TFieldType Type = TFieldType::String;
    int Size = 0;        // String: the width in characters (0: 255)
    bool Shared = false; // String: equal texts are stored once (folder paths)
};

// How dates, times and numbers are written to and read from the text form. The defaults are the
// fixed forms "dd/MM/yyyy" and "dd/MM/yyyy hh:mm:ss" and C-locale numbers; the program's tables use
// the regional form built in the history library (TableText.h).
struct TMemDataTextFormat
{
    QChar Delimiter = u';';
    std::function<QString(const QDate&)> DateToText;
    std::function<QDate(QStringView)> TextToDate; // invalid QDate: the text is not a date
    std::function<QString(const QDateTime&)> DateTimeToText;
    std::function<QDateTime(QStringView)> TextToDateTime; // invalid: not a date and time
};

enum class TBadLinePolicy
{
    StopReading, // a line that cannot be converted ends the reading; the rows read so far stay
    SkipLine,    // such a line is left out and the reading goes on
};

struct TTextLoadOptions
{
    TBadLinePolicy BadLines = TBadLinePolicy::StopReading;
    // Fields every row must have: the header must name them all (else nothing is read) and a line
    // where one is empty counts as a bad line.
    QStringList RequiredFields;
    // Fields whose value may be left empty when it cannot be converted (a date written in another
    // pattern): the row is kept with that field empty, counted in ValuesLeftEmpty, instead of making
    // the line a bad line.
    QStringList LenientFields;
    // Called for a line holding more values than the header has names; `columnFields` gives the field
    // index of each header column (-1: skipped). It may rewrite `values` to at most one value per column
    // (views into the same line) and returns false when it cannot. Without it such a line is bad.
    std::function<bool(QList<QStringView>& values, const QList<int>& columnFields)> MendLine;
    // Called for each converted row before it is kept; false makes the line a bad line.
    std::function<bool(const TMemData& table, int row)> AcceptRow;
    // From this many bytes of lines after the header, the file is read by two threads: the second reads
    // the lines of the second half into a table of its own, whose rows come after the first half's at
    // the end. MendLine and AcceptRow may then run on that thread, on that table: they must look at
    // nothing but what they are given. -1: TwoThreadsDefault where the program may run on two
    // processors or more, never on one.
    qint64 TwoThreadsFrom = -1;
    static constexpr qint64 TwoThreadsDefault = qint64(8) << 20;
};

struct TTextLoadResult
{
    bool Opened = false;      // the file could be opened and read
    bool HeaderOk = false;    // the header names at least one field (and every required one)
    qint64 RowsRead = 0;      // rows appended
    qint64 LinesSkipped = 0;  // bad lines left out (SkipLine)
    qint64 LinesMended = 0;   // lines rebuilt by MendLine
    qint64 ValuesLeftEmpty = 0; // values of LenientFields that could not be converted, left empty
    bool Stopped = false;     // a bad line ended the reading (StopReading)
    qint64 BadLineNumber = 0; // 1-based line number of the first bad line, 0 when none
    int Readers = 0;          // threads that read the lines (2: the file was shared, see TwoThreadsFrom)
};

struct TTextSaveResult
{
    bool Ok = false;
    qint64 RowsWritten = 0;
    qint64 RowsLeftOut = 0; // rows holding a line break in a text: they cannot be written
    QString Error;          // the file error when Ok is false
};

// One value of a row given whole to TMemData::AppendRow. A value of the field's own kind (a text for a
// String field, a number for a Float one, a day for a Date one) is stored directly; any other is converted
// as the matching setter converts it (SetString, SetFloat, SetDate); a null value leaves the field null.
struct TRowValue
{
    enum class TKind : quint8
    {
        Null,
        Text,
        Number,
        Day,
    };
    TKind Kind = TKind::Null;
    QStringView Text;
    double Number = 0;
    QDate Day;

    static TRowValue OfText(QStringView text) { return {TKind::Text, text, 0, {}}; }
    static TRowValue OfNumber(double number) { return {TKind::Number, {}, number, {}}; }
    static TRowValue OfDay(const QDate& day) { return {TKind::Day, {}, 0, day}; }
};

class TMemData : public QObject
{
    Q_OBJECT
public:
    explicit TMemData(const QList<TFieldDef>& fields, QObject* parent = nullptr);
    ~TMemData() override;

    // ---- Field layout
    int FieldCount() const { return int(m_fields.size()); }
    const TFieldDef& Field(int field) const { return m_fields[field]; }
    // Index of the field of that name, ignoring case; -1 when none (always for "RecId").
    int FieldIndex(QStringView name) const;
    QStringList FieldNames() const;

    // ---- Rows
    int RecordCount() const { return int(m_recId.size()); }
    bool IsEmpty() const { return m_recId.empty(); }
    qint64 RecId(int row) const { return m_recId[row]; }
    // Row holding that record number, -1 when none (binary search: RecIds grow with the row order).
    int RowOfRecId(qint64 recId) const;

    // ---- Current row (-1 when the table is empty)
    int RecNo() const { return m_current; }
    void SetRecNo(int row); // clamped to the rows
    void First() { SetRecNo(0); }
    void Last() { SetRecNo(RecordCount() - 1); }
    void Next();  // past the last row: Eof() becomes true, the current row stays on the last one
    void Prior(); // before the first row: Bof() becomes true
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }

    // ---- Values (row and field must be valid)
    bool IsNull(int row, int field) const;
    QString AsString(int row, int field) const; // any type in its text form (the table's text format)
    // String fields only; valid until the next change. For a `Shared` field the view's data pointer is
    // the same for equal texts and stays valid until Empty() (usable as a key of the text).
    QStringView StringView(int row, int field) const;
    // `Shared` String fields only: the number of the row's text among the field's distinct texts (0: empty
    // text), the same for equal texts until Empty(); numbers run below SharedTextCount(field).
    quint32 SharedTextNumber(int row, int field) const { return m_cols[size_t(field)].Refs[size_t(row)]; }
    int SharedTextCount(int field) const { return int(m_cols[size_t(field)].Pool.size()); }
    // Valid until Empty(), as the views of StringView.
    QStringView SharedText(int field, quint32 number) const
    {
        return PooledView(m_cols[size_t(field)], number);
    }
    double AsFloat(int row, int field) const;       // 0 when null
    qint64 AsInteger(int row, int field) const;     // 0 when null
    QDate AsDate(int row, int field) const;         // invalid when null
    QDateTime AsDateTime(int row, int field) const; // invalid when null
    QVariant Value(int row, int field) const;       // null QVariant when null

    void SetString(int row, int field, QStringView text); // cut to the width
    void SetFloat(int row, int field, double value);
    void SetInteger(int row, int field, qint64 value);
    void SetDate(int row, int field, const QDate& value);
    void SetDateTime(int row, int field, const QDateTime& value);
    void SetNull(int row, int field);
    void SetValue(int row, int field, const QVariant& value); // converted to the field's type

    // ---- Changing the rows
    // Appends a row (all fields null, or the given values in field order) at the end; it gets the next
    // RecId and becomes the current row. Returns its row index.
    int Append();
    int AppendValues(const QVariantList& values);
    // The same from `count` values in field order (fields past them stay null), each stored as it is given
    // (see TRowValue): the way to add many rows one by one.
    int AppendRow(const TRowValue* values, int count);
    // Removes the rows (any order, duplicates and invalid indexes ignored) in one pass.
    void DeleteRows(QList<int> rows);
    void Delete(int row) { DeleteRows({row}); }
    // All rows are gone, the field layout stays, the record numbers start again at 1.
    void Empty();
    // Exchanges the rows (values, record numbers, current row) with `other`, which must have the same
    // field layout (false and nothing changed otherwise). Cheap whatever the number of rows: a table
    // can be filled away from the views (on another thread) and then take its place at once. Views of
    // either table that are attached are told as for a reset; the text formats stay with their tables.
    bool SwapRows(TMemData& other);

    // Index of the first row whose field equals the text (String fields), -1 when none.
    int Locate(int field, QStringView text, Qt::CaseSensitivity cs = Qt::CaseInsensitive) const;

    // ---- Detach / reattach the views (nested)
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disabled > 0; }

    // ---- Text form
    const TMemDataTextFormat& TextFormat() const { return m_format; }
    void SetTextFormat(const TMemDataTextFormat& format);
    QChar Delimiter() const { return m_format.Delimiter; }
    void SetDelimiter(QChar delimiter) { m_format.Delimiter = delimiter; }

    // The text form of one value as the save writes it (empty for null).
    QString ValueText(int row, int field) const;

    // Writes the header and every row (table order, CR LF, UTF-8) through a temporary file that replaces
    // the target only when everything was written. The current row is kept. Never throws.
    TTextSaveResult SaveToTextFile(const QString& fileName) const;
    // Appends the rows of the file (LF or CR LF; bytes that are not UTF-8 read as Windows-1252).
    // The views are detached while it runs. Never throws.
    TTextLoadResult LoadFromTextFile(const QString& fileName, const TTextLoadOptions& options = {});

    // Bytes held by the table (arrays, texts, shared texts), for measurements.
    qint64 MemoryBytes() const;

signals:
    void rowsAboutToBeInserted(int first, int last);
    void rowsInserted(int first, int last);
    void rowsAboutToBeRemoved(int first, int last);
    void rowsRemoved(int first, int last);
    void tableAboutToBeReset();
    void tableReset();
    void rowChanged(int row);
    void currentRowChanged(int row);

private:
    friend struct TTextReader;
    friend struct TTextPart;
    // The stored form of a null value in each kind of column.
    static constexpr qint32 NullDay = std::numeric_limits<qint32>::min();
    static constexpr qint64 NullInt = std::numeric_limits<qint64>::min();
    static constexpr double NullFloat = std::numeric_limits<double>::quiet_NaN();
    struct TextRef
    {
        quint32 Offset = 0;
        quint32 Length = 0;
    };
    struct TPooledText
    {
        const char16_t* Data = nullptr;
        qsizetype Length = 0;
    };
    struct Column
    {
        TFieldDef Def;
        int Width = 255;
        // String, not shared: characters in one arena
        TColumnArray<TextRef> Texts;
        TColumnArray<char16_t> Arena;
        qsizetype Garbage = 0; // arena characters no row refers to any more
        // String, shared: one reference per row into the pool (0 = empty text). The pool's characters
        // are in blocks that never move, so that a text's view stays valid until Empty(); each distinct
        // text is where it starts in them and its length.
        TColumnArray<quint32> Refs;
        TColumnArray<TPooledText> Pool;
        std::vector<std::unique_ptr<char16_t[]>> PoolBlocks;
        char16_t* PoolFree = nullptr; // the room left in the block being filled
        size_t PoolRoom = 0;
        // Open addressing over the pool: slot -> reference (0: free), with the hash of each pooled text.
        std::vector<quint32> PoolSlots;
        std::vector<quint32> PoolHash;
        quint32 LastRef = 0; // the last text stored, to skip the lookup for runs of equal texts
        // Numbers and dates
        TColumnArray<double> Floats;
        TColumnArray<qint64> Ints; // Integer, DateTime (ms since the epoch)
        TColumnArray<qint32> Days; // Date (Julian day)
    };

    bool Notify() const { return m_disabled == 0; }
    void PushNullRow();
    void StoreText(Column& c, int row, QStringView text);
    // A text cut to `width` characters, never splitting a surrogate pair.
    static QStringView CutToWidth(QStringView text, int width)
    {
        if (text.size() <= width) return text;
        QStringView cut = text.left(width);
        if (!cut.isEmpty() && cut.back().isHighSurrogate()) cut.chop(1);
        return cut;
    }
    // The reference of a text already cut. Rows mostly come folder by folder: the last text stored is
    // tried first, here, for every row.
    static quint32 SharedRef(Column& c, QStringView text)
    {
        if (text.isEmpty()) return 0;
        if (c.LastRef != 0) {
            const TPooledText& last = c.Pool[c.LastRef];
            if (last.Length == text.size() &&
                std::memcmp(last.Data, text.utf16(), size_t(text.size()) * sizeof(char16_t)) == 0)
                return c.LastRef;
        }
        c.LastRef = PoolRef(c, text);
        return c.LastRef;
    }
    static quint32 PoolRef(Column& c, QStringView text); // the text's reference, pooled when new
    // The same with the text's hash known; a new text is copied into the pool's blocks, or with `copy`
    // false kept where it is (in a block the pool takes over afterwards).
    static quint32 PoolRef(Column& c, QStringView text, quint32 hash, bool copy);
    static QStringView PooledView(const Column& c, quint32 ref)
    {
        const TPooledText& t = c.Pool[ref];
        return QStringView(t.Data, t.Length);
    }
    static void StartPool(Column& c); // an empty pool again, with the empty text as number 0
    void CompactArena(Column& c);
    void SetCurrent(int row, bool eof, bool bof);
    bool ParseInto(int row, int field, QStringView text); // false: conversion error
    void DropLastRow();                                   // takes a half-built last row back out
    void ReserveRows(qsizetype rows, double charsPerRow);
    // Appends the rows of `part` (same fields) after the last row, in their order, with the next record
    // numbers; `part` is left empty.
    void TakeRowsOf(TMemData& part);

    std::vector<Column> m_cols;
    QList<TFieldDef> m_fields;
    TColumnArray<quint32> m_recId;
    quint32 m_nextRecId = 1;
    int m_current = -1;
    bool m_eof = true;
    bool m_bof = true;
    int m_disabled = 0;
    TMemDataTextFormat m_format;
};
