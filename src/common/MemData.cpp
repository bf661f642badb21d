/*
 * Implements an in-memory table stored column by column: each field keeps one vector of its type,
 * with null marked by a reserved value (NaN, the lowest integer, a reserved day). Strings live
 * either in a per-column arena of UTF-16 units addressed by offset and length, or, for shared
 * fields, in an interned pool where equal texts share one reference. Readers convert between types
 * as they go, and setters store, convert or null the value and then emit rowChanged. A current row
 * with eof/bof flags is moved by SetRecNo, Next and Prior, while row removal, emptying and
 * swapping emit the reset and removal signals views follow.
 */
#include "MemData.h"

#include "TextFile.h"

#include <QFile>
#include <QSaveFile>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

QString DefaultDateToText(const QDate& d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}
QDate DefaultTextToDate(QStringView t)
{
    // Single "d/M" accepts padded and unpadded days and months alike, so text written by
    // DefaultDateToText reads back.
    return QDate::fromString(t.trimmed().toString(), QStringLiteral("d/M/yyyy"));
}
QString DefaultDateTimeToText(const QDateTime& d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
}
QDateTime DefaultTextToDateTime(QStringView t)
{
    const QString s = t.trimmed().toString();
    // Tries with seconds, then without, then a bare date taken at the start of its day; an invalid
    // result means none matched.
    QDateTime d = QDateTime::fromString(s, QStringLiteral("d/M/yyyy h:mm:ss"));
    if (!d.isValid()) d = QDateTime::fromString(s, QStringLiteral("d/M/yyyy h:mm"));
    if (!d.isValid()) {
        const QDate day = QDate::fromString(s, QStringLiteral("d/M/yyyy"));
        if (day.isValid()) d = day.startOfDay();
    }
    return d;
}

void CompleteFormat(TMemDataTextFormat& f)
{
    // Fills only the parts left empty, so a caller's format may set just the delimiter or a single
    // converter.
    if (f.Delimiter.isNull()) f.Delimiter = u';';
    if (!f.DateToText) f.DateToText = DefaultDateToText;
    if (!f.TextToDate) f.TextToDate = DefaultTextToDate;
    if (!f.DateTimeToText) f.DateTimeToText = DefaultDateTimeToText;
    if (!f.TextToDateTime) f.TextToDateTime = DefaultTextToDateTime;
}

// Whether a number converts to a 64-bit integer (its whole part); the lowest integer is the null mark.
bool FitsInteger(double v)
{
    // Both bounds are strict: +2^63 is already out of range and -2^63 is the null mark. NaN fails
    // both comparisons, so it does not fit either; 1e19 reads as 0 in AsInteger and becomes null
    // in SetFloat.
    return v > -9223372036854775808.0 && v < 9223372036854775808.0;
}

// The shortest general form with up to 15 significant digits ("1.5", "2", "0.0009765625", "1e+15"),
// whatever the locale.
QString FloatText(double v)
{
    char buf[64];
    // to_chars ignores the locale, so the decimal separator is always "."; r.ptr marks the end of
    // the written characters.
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    return QString::fromLatin1(buf, r.ptr - buf);
}

// A number with "." as decimal separator and an optional exponent, blanks around it allowed.
bool ParseFloat(QStringView text, double& value)
{
    text = text.trimmed();
    // A leading "+" is stripped because from_chars does not accept it.
    if (!text.isEmpty() && text.front() == u'+') text = text.sliced(1);
    char buf[64];
    // Text of 64 units or more is rejected rather than cut, as is any non-ASCII character.
    if (text.isEmpty() || text.size() >= qsizetype(sizeof buf)) return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x80) return false;
        buf[i] = char(c);
    }
    const auto r = std::from_chars(buf, buf + text.size(), value, std::chars_format::general);
    // The whole text must be consumed and the value finite, so "1.5x", "inf" and "nan" all fail.
    return r.ec == std::errc() && r.ptr == buf + text.size() && std::isfinite(value);
}

// Removes the entries at the (sorted, unique) indexes in one pass.
template <typename T> void EraseSorted(TColumnArray<T>& v, const std::vector<int>& sorted)
{
    if (v.empty() || sorted.empty()) return;
    // Entries before the first removed index stay in place; from there each kept entry moves down
    // to out. With size 5 and sorted {1,3}, out starts at 1, entries 2 and 4 move to 1 and 2, and
    // the size becomes 3.
    size_t out = size_t(sorted.front());
    size_t k = 0;
    for (size_t i = out; i < v.size(); ++i) {
        if (k < sorted.size() && size_t(sorted[k]) == i) {
            ++k;
            continue;
        }
        v[out++] = std::move(v[i]);
    }
    v.resize(out);
}

template <typename V> qint64 VectorBytes(const V& v)
{
    // Capacity, not size, so reserved but unused room is counted.
    return qint64(v.capacity() * sizeof(typename V::value_type));
}

} // namespace

void KeepLargeBlocksSeparate()
{
#ifdef __GLIBC__
    // glibc only: allocations of 128 KiB or more get their own mapping, which goes back to the
    // system when freed.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

TMemData::TMemData(const QList<TFieldDef>& fields, QObject* parent) : QObject(parent), m_fields(fields)
{
    m_cols.resize(size_t(fields.size()));
    for (qsizetype i = 0; i < fields.size(); ++i) {
        Column& c = m_cols[size_t(i)];
        c.Def = fields[i];
        // A size of zero or less gives a width of 255 characters, the limit stored and searched
        // texts are cut to.
        c.Width = fields[i].Size > 0 ? fields[i].Size : 255;
        // The pool must exist before any row so that reference 0, the null text, is already taken.
        if (c.Def.Type == TFieldType::String && c.Def.Shared) StartPool(c);
    }
    CompleteFormat(m_format);
}

TMemData::~TMemData() = default;

int TMemData::FieldIndex(QStringView name) const
{
    for (int i = 0; i < FieldCount(); ++i)
        if (name.compare(m_fields[i].Name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QStringList TMemData::FieldNames() const
{
    QStringList names;
    for (const TFieldDef& f : m_fields)
        names << f.Name;
    return names;
}

int TMemData::RowOfRecId(qint64 recId) const
{
    // lower_bound needs m_recId in ascending order; ids outside 1 to the quint32 maximum cannot be
    // present and give -1 at once.
    if (recId <= 0 || recId > qint64(std::numeric_limits<quint32>::max())) return -1;
    const auto it = std::lower_bound(m_recId.begin(), m_recId.end(), quint32(recId));
    if (it == m_recId.end() || *it != quint32(recId)) return -1;
    return int(it - m_recId.begin());
}

// ---- Current row

void TMemData::SetCurrent(int row, bool eof, bool bof)
{
    const int old = m_current;
    m_current = row;
    m_eof = eof;
    m_bof = bof;
    // Signals only when the row really changes; eof and bof are updated silently.
    if (old != row && Notify()) emit currentRowChanged(row);
}

void TMemData::SetRecNo(int row)
{
    if (IsEmpty()) return SetCurrent(-1, true, true);
    // Out-of-range rows are clamped: 10 in a 3-row table selects row 2.
    SetCurrent(std::clamp(row, 0, RecordCount() - 1), false, false);
}

void TMemData::Next()
{
    if (IsEmpty()) return SetCurrent(-1, true, true);
    // At the last row only eof is set and the current row stays.
    if (m_current >= RecordCount() - 1) {
        m_eof = true;
        return;
    }
    SetCurrent(m_current + 1, false, false);
}

void TMemData::Prior()
{
    if (IsEmpty()) return SetCurrent(-1, true, true);
    if (m_current <= 0) {
        m_bof = true;
        return;
    }
    SetCurrent(m_current - 1, false, false);
}

// ---- Values

bool TMemData::IsNull(int row, int field) const
{
    const Column& c = m_cols[size_t(field)];
    switch (c.Def.Type) {
    case TFieldType::String:
        // A shared text is null when its reference is 0, an arena text when its length is 0, so an
        // empty text and null cannot be told apart.
        return c.Def.Shared ? c.Refs[size_t(row)] == 0 : c.Texts[size_t(row)].Length == 0;
    case TFieldType::Float:
        return std::isnan(c.Floats[size_t(row)]);
    case TFieldType::Integer:
    case TFieldType::DateTime:
        return c.Ints[size_t(row)] == NullInt;
    case TFieldType::Date:
        return c.Days[size_t(row)] == NullDay;
    }
    return true;
}

QStringView TMemData::StringView(int row, int field) const
{
    const Column& c = m_cols[size_t(field)];
    if (c.Def.Type != TFieldType::String) return {};
    // Arena views point into the column's vector and stay valid only until a later store in that
    // column grows or compacts the arena.
    if (c.Def.Shared) return PooledView(c, c.Refs[size_t(row)]);
    const TextRef r = c.Texts[size_t(row)];
    if (r.Length == 0) return {};
    return QStringView(c.Arena.data() + r.Offset, qsizetype(r.Length));
}

QString TMemData::AsString(int row, int field) const
{
    const Column& c = m_cols[size_t(field)];
    // Shared texts are read straight from the pool; reference 0 gives an empty view and so an
    // empty string.
    if (c.Def.Type == TFieldType::String && c.Def.Shared)
        return PooledView(c, c.Refs[size_t(row)]).toString();
    return ValueText(row, field);
}

double TMemData::AsFloat(int row, int field) const
{
    const Column& c = m_cols[size_t(field)];
    if (IsNull(row, field)) return 0;
    switch (c.Def.Type) {
    case TFieldType::Float:
        return c.Floats[size_t(row)];
    case TFieldType::Integer:
        return double(c.Ints[size_t(row)]);
    case TFieldType::String:
        return StringView(row, field).toDouble();
    default:
        return 0;
    }
}

qint64 TMemData::AsInteger(int row, int field) const
{
    const Column& c = m_cols[size_t(field)];
    if (IsNull(row, field)) return 0;
    switch (c.Def.Type) {
    case TFieldType::Integer:
        return c.Ints[size_t(row)];
    case TFieldType::Float:
        // Inside the range the fraction is cut toward zero, so 2.9 gives 2 and -2.9 gives -2.
        return FitsInteger(c.Floats[size_t(row)]) ? qint64(c.Floats[size_t(row)]) : 0;
    case TFieldType::String:
        return StringView(row, field).trimmed().toLongLong();
    default:
        return 0;
    }
}

QDate TMemData::AsDate(int row, int field) const
{
    const Column& c = m_cols[size_t(field)];
    if (IsNull(row, field)) return {};
    // Days are stored as Julian day numbers.
    if (c.Def.Type == TFieldType::Date) return QDate::fromJulianDay(c.Days[size_t(row)]);
    if (c.Def.Type == TFieldType::DateTime) return AsDateTime(row, field).date();
    return {};
}

QDateTime TMemData::AsDateTime(int row, int field) const
{
    const Column& c = m_cols[size_t(field)];
    if (IsNull(row, field)) return {};
    // DateTime values are milliseconds since the epoch, read back in local time.
    if (c.Def.Type == TFieldType::DateTime) return QDateTime::fromMSecsSinceEpoch(c.Ints[size_t(row)]);
    if (c.Def.Type == TFieldType::Date) return AsDate(row, field).startOfDay();
    return {};
}

QVariant TMemData::Value(int row, int field) const
{
    // Null gives an invalid QVariant, so callers can tell null from zero or an empty text.
    if (IsNull(row, field)) return {};
    switch (m_cols[size_t(field)].Def.Type) {
    case TFieldType::String:
        return AsString(row, field);
    case TFieldType::Float:
        return AsFloat(row, field);
    case TFieldType::Integer:
        return AsInteger(row, field);
    case TFieldType::Date:
        return AsDate(row, field);
    case TFieldType::DateTime:
        return AsDateTime(row, field);
    }
    return {};
}

QString TMemData::ValueText(int row, int field) const
{
    if (IsNull(row, field)) return {};
    const Column& c = m_cols[size_t(field)];
    switch (c.Def.Type) {
    case TFieldType::String:
        return StringView(row, field).toString();
    case TFieldType::Float:
        // FloatText ignores the locale, so the text reads back through ParseFloat.
        return FloatText(c.Floats[size_t(row)]);
    case TFieldType::Integer:
        return QString::number(c.Ints[size_t(row)]);
    case TFieldType::Date:
        return m_format.DateToText(AsDate(row, field));
    case TFieldType::DateTime:
        return m_format.DateTimeToText(AsDateTime(row, field));
    }
    return {};
}

// ---- Setting values

void TMemData::StoreText(Column& c, int row, QStringView text)
{
    text = CutToWidth(text, c.Width);
    if (c.Def.Shared) {
        c.Refs[size_t(row)] = SharedRef(c, text);
        return;
    }
    TextRef& r = c.Texts[size_t(row)];
    if (r.Length != 0 && size_t(r.Offset) + r.Length == c.Arena.size()) {
        // The row's text is the last in the arena (the usual case while appending): reuse its place.
        c.Arena.resize(r.Offset);
    } else {
        // Otherwise the old text stays in the arena as garbage, counted toward compaction.
        c.Garbage += r.Length;
    }
    if (text.isEmpty()) {
        r = {};
    } else {
        r.Offset = quint32(c.Arena.size());
        r.Length = quint32(text.size());
        const char16_t* p = reinterpret_cast<const char16_t*>(text.utf16());
        c.Arena.insert(c.Arena.end(), p, p + text.size());
    }
    // Compacts once garbage passes 65536 units and also more than half the arena: 70000 units of
    // garbage in an arena of 120000 qualifies.
    if (c.Garbage > 65536 && c.Garbage * 2 > qsizetype(c.Arena.size())) CompactArena(c);
}

quint32 TMemData::PoolRef(Column& c, QStringView text)
{
    // Asks for a copy into the pool blocks, so the caller's string need not outlive the call.
    return PoolRef(c, text, quint32(qHash(text)), true);
}

void TMemData::StartPool(Column& c)
{
    // Clears every pool structure, then index 0 holds the empty text: references start at 1 and 0
    // means null.
    c.Pool = {};
    c.PoolBlocks.clear();
    c.PoolFree = nullptr;
    c.PoolRoom = 0;
    // Swapping with an empty vector releases the memory, which clear() would keep.
    std::vector<quint32>().swap(c.PoolSlots);
    std::vector<quint32>().swap(c.PoolHash);
    c.LastRef = 0;
    c.Pool.push_back({});
}

quint32 TMemData::PoolRef(Column& c, QStringView text, quint32 hash, bool copy)
{
    // Linear probing over a power-of-two table: returns the slot holding an equal text, or the
    // first empty slot, where a new reference goes.
    auto find = [&c](QStringView t, quint32 h) -> quint32& {
        const size_t mask = c.PoolSlots.size() - 1;
        for (size_t i = h & mask;; i = (i + 1) & mask) {
            quint32& slot = c.PoolSlots[i];
            if (slot == 0 || (c.PoolHash[slot] == h && PooledView(c, slot) == t)) return slot;
        }
    };
    if (!c.PoolSlots.empty()) {
        const quint32 hit = find(text, hash);
        // An equal text already pooled is shared: its reference is returned and nothing is stored.
        if (hit != 0) return hit;
    }
    // New text: its characters go at the end of the block being filled, or in a new block.
    const quint32 ref = quint32(c.Pool.size());
    const char16_t* data = reinterpret_cast<const char16_t*>(text.utf16());
    // With copy false the caller's characters are referenced directly and must outlive the column.
    if (copy) {
        const size_t length = size_t(text.size());
        if (length > c.PoolRoom) {
            // Blocks small enough to come from the heap rather than be mapped one by one.
            constexpr size_t BlockUnits = 16384;
            // A text longer than a block gets a block of its own length; room left in the previous
            // block is no longer used.
            const size_t units = std::max(BlockUnits, length);
            c.PoolBlocks.emplace_back(new char16_t[units]);
            c.PoolFree = c.PoolBlocks.back().get();
            c.PoolRoom = units;
        }
        std::copy(data, data + length, c.PoolFree);
        data = c.PoolFree;
        c.PoolFree += length;
        c.PoolRoom -= length;
    }
    c.Pool.push_back({data, text.size()});
    text = QStringView(data, text.size());
    // Kept at most half full, the slots are laid out again from the stored hashes.
    if (c.PoolHash.empty()) c.PoolHash.push_back(0); // the empty text is never looked up
    c.PoolHash.push_back(hash);
    // Grows once the new reference reaches half the slots: the first text creates 64 slots,
    // reference 32 doubles them to 128, and references below ref are placed again before ref
    // itself is placed.
    if (size_t(ref) * 2 >= c.PoolSlots.size()) {
        c.PoolSlots.assign(std::max<size_t>(64, c.PoolSlots.size() * 2), 0);
        for (quint32 r = 1; r < ref; ++r) {
            const size_t mask = c.PoolSlots.size() - 1;
            size_t i = c.PoolHash[r] & mask;
            while (c.PoolSlots[i] != 0)
                i = (i + 1) & mask;
            c.PoolSlots[i] = r;
        }
    }
    find(text, hash) = ref;
    return ref;
}

void TMemData::CompactArena(Column& c)
{
    TColumnArray<char16_t> fresh;
    // Copies the live texts in row order, dropping the garbage and renumbering the offsets.
    fresh.reserve(c.Arena.size() - size_t(c.Garbage));
    for (TextRef& r : c.Texts) {
        if (r.Length == 0) continue;
        const quint32 offset = quint32(fresh.size());
        fresh.insert(fresh.end(), c.Arena.begin() + r.Offset, c.Arena.begin() + r.Offset + r.Length);
        r.Offset = offset;
    }
    c.Arena = std::move(fresh);
    c.Garbage = 0;
}

void TMemData::SetString(int row, int field, QStringView text)
{
    Column& c = m_cols[size_t(field)];
    switch (c.Def.Type) {
    case TFieldType::String:
        StoreText(c, row, text);
        break;
    default:
        // For non-string fields, blank text or text that does not parse as the field's type makes
        // the value null, not an error.
        if (text.trimmed().isEmpty() || !ParseInto(row, field, text)) SetNull(row, field);
        break;
    }
    if (Notify()) emit rowChanged(row);
}

void TMemData::SetFloat(int row, int field, double value)
{
    Column& c = m_cols[size_t(field)];
    switch (c.Def.Type) {
    case TFieldType::Float:
        c.Floats[size_t(row)] = value;
        break;
    case TFieldType::Integer:
        // A float outside the 64-bit range, or NaN, becomes null; otherwise its fraction is cut.
        c.Ints[size_t(row)] = FitsInteger(value) ? qint64(value) : NullInt;
        break;
    case TFieldType::String:
        StoreText(c, row, FloatText(value));
        break;
    // Date fields ignore numbers and nothing is signalled.
    default:
        return;
    }
    if (Notify()) emit rowChanged(row);
}

void TMemData::SetInteger(int row, int field, qint64 value)
{
    Column& c = m_cols[size_t(field)];
    switch (c.Def.Type) {
    case TFieldType::Integer:
        c.Ints[size_t(row)] = value;
        break;
    case TFieldType::Float:
        c.Floats[size_t(row)] = double(value);
        break;
    case TFieldType::String:
        StoreText(c, row, QString::number(value));
        break;
    default:
        return;
    }
    if (Notify()) emit rowChanged(row);
}

void TMemData::SetDate(int row, int field, const QDate& value)
{
    Column& c = m_cols[size_t(field)];
    switch (c.Def.Type) {
    case TFieldType::Date:
        c.Days[size_t(row)] = value.isValid() ? qint32(value.toJulianDay()) : NullDay;
        break;
    case TFieldType::DateTime:
        // A date stored in a DateTime field becomes the start of that day in local time.
        c.Ints[size_t(row)] = value.isValid() ? value.startOfDay().toMSecsSinceEpoch() : NullInt;
        break;
    case TFieldType::String:
        StoreText(c, row, value.isValid() ? m_format.DateToText(value) : QString());
        break;
    default:
        return;
    }
    if (Notify()) emit rowChanged(row);
}

void TMemData::SetDateTime(int row, int field, const QDateTime& value)
{
    Column& c = m_cols[size_t(field)];
    switch (c.Def.Type) {
    case TFieldType::DateTime:
        c.Ints[size_t(row)] = value.isValid() ? value.toMSecsSinceEpoch() : NullInt;
        break;
    case TFieldType::Date:
        c.Days[size_t(row)] = value.isValid() ? qint32(value.date().toJulianDay()) : NullDay;
        break;
    case TFieldType::String:
        StoreText(c, row, value.isValid() ? m_format.DateTimeToText(value) : QString());
        break;
    default:
        return;
    }
    if (Notify()) emit rowChanged(row);
}

void TMemData::SetNull(int row, int field)
{
    Column& c = m_cols[size_t(field)];
    switch (c.Def.Type) {
    case TFieldType::String:
        StoreText(c, row, {});
        break;
    case TFieldType::Float:
        c.Floats[size_t(row)] = NullFloat;
        break;
    case TFieldType::Integer:
    case TFieldType::DateTime:
        c.Ints[size_t(row)] = NullInt;
        break;
    case TFieldType::Date:
        c.Days[size_t(row)] = NullDay;
        break;
    }
    if (Notify()) emit rowChanged(row);
}

void TMemData::SetValue(int row, int field, const QVariant& value)
{
    // Invalid or null variants clear the field; other values are dispatched by their stored type,
    // and any unlisted type goes through its text.
    if (!value.isValid() || value.isNull()) return SetNull(row, field);
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        return SetDate(row, field, value.toDate());
    case QMetaType::QDateTime:
        return SetDateTime(row, field, value.toDateTime());
    case QMetaType::Double:
    case QMetaType::Float:
        return SetFloat(row, field, value.toDouble());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
        return SetInteger(row, field, value.toLongLong());
    default:
        return SetString(row, field, value.toString());
    }
}

// Converts the text of a file value into the field; false when it is not a value of the field's type.
bool TMemData::ParseInto(int row, int field, QStringView text)
{
    Column& c = m_cols[size_t(field)];
    switch (c.Def.Type) {
    case TFieldType::String:
        StoreText(c, row, text);
        return true;
    case TFieldType::Float: {
        double v = 0;
        if (!ParseFloat(text, v)) return false;
        c.Floats[size_t(row)] = v;
        return true;
    }
    case TFieldType::Integer: {
        bool ok = false;
        const qint64 v = text.trimmed().toLongLong(&ok);
        // The lowest integer is refused because it is the null mark.
        if (!ok || v == NullInt) return false;
        c.Ints[size_t(row)] = v;
        return true;
    }
    case TFieldType::Date: {
        const QDate d = m_format.TextToDate(text);
        if (!d.isValid()) return false;
        c.Days[size_t(row)] = qint32(d.toJulianDay());
        return true;
    }
    case TFieldType::DateTime: {
        const QDateTime d = m_format.TextToDateTime(text);
        if (!d.isValid()) return false;
        c.Ints[size_t(row)] = d.toMSecsSinceEpoch();
        return true;
    }
    }
    return false;
}

// ---- Rows

void TMemData::DeleteRows(QList<int> rows)
{
    const int count = RecordCount();
    std::vector<int> sorted;
    sorted.reserve(size_t(rows.size()));
    for (int r : rows)
        if (r >= 0 && r < count) sorted.push_back(r);
    if (sorted.empty()) return;
    std::sort(sorted.begin(), sorted.end());
    // Out-of-range rows are dropped and duplicates removed, so EraseSorted gets sorted unique
    // indexes.
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());

    // Where the current row goes: the first remaining row at or after it, else the last remaining one.
    int newCurrent = -1;
    if (m_current >= 0) {
        // The count of removed rows below the current one is how far it moves up: current 5 with
        // rows {1,2,7} removed becomes 3. When the current row itself is removed, the same count
        // lands on the next surviving row.
        const auto below = std::lower_bound(sorted.begin(), sorted.end(), m_current);
        const int removedBefore = int(below - sorted.begin());
        newCurrent = m_current - removedBefore;
    }

    auto eraseAll = [this](const std::vector<int>& which) {
        for (Column& c : m_cols) {
            switch (c.Def.Type) {
            case TFieldType::String:
                if (c.Def.Shared) {
                    EraseSorted(c.Refs, which);
                } else {
                    // The removed texts are counted as garbage before their refs go.
                    for (int r : which)
                        c.Garbage += c.Texts[size_t(r)].Length;
                    EraseSorted(c.Texts, which);
                    if (c.Garbage > 65536 && c.Garbage * 2 > qsizetype(c.Arena.size())) CompactArena(c);
                }
                break;
            case TFieldType::Float:
                EraseSorted(c.Floats, which);
                break;
            case TFieldType::Integer:
            case TFieldType::DateTime:
                EraseSorted(c.Ints, which);
                break;
            case TFieldType::Date:
                EraseSorted(c.Days, which);
                break;
            }
        }
        // Record ids go with their rows, keeping m_recId aligned with the columns.
        EraseSorted(m_recId, which);
    };

    // Contiguous ranges, for views that follow row by row.
    std::vector<std::pair<int, int>> ranges;
    for (int r : sorted) {
        if (!ranges.empty() && ranges.back().second + 1 == r)
            ranges.back().second = r;
        else
            ranges.emplace_back(r, r);
    }
    if (!Notify()) {
        eraseAll(sorted);
    } else if (ranges.size() <= 8) {
        // Up to eight ranges are removed one by one from the last, so each announced range still
        // has the indexes it had before removal; more ranges become one reset. Rows {1,2,7} give
        // (7,7), then (1,2).
        for (auto it = ranges.rbegin(); it != ranges.rend(); ++it) {
            emit rowsAboutToBeRemoved(it->first, it->second);
            std::vector<int> part;
            for (int r = it->first; r <= it->second; ++r)
                part.push_back(r);
            eraseAll(part);
            emit rowsRemoved(it->first, it->second);
        }
    } else {
        emit tableAboutToBeReset();
        eraseAll(sorted);
        emit tableReset();
    }

    if (IsEmpty())
        SetCurrent(-1, true, true);
    else
        SetCurrent(std::clamp(newCurrent, 0, RecordCount() - 1), false, false);
}

void TMemData::Empty()
{
    if (Notify()) emit tableAboutToBeReset();
    for (Column& c : m_cols) {
        // Only the definition and width survive; assigning a fresh Column frees arenas, pools and
        // values.
        const TFieldDef def = c.Def;
        const int width = c.Width;
        c = Column();
        c.Def = def;
        c.Width = width;
        if (def.Type == TFieldType::String && def.Shared) StartPool(c);
    }
    m_recId = {};
    // Record ids restart at 1.
    m_nextRecId = 1;
    const int old = m_current;
    m_current = -1;
    m_eof = m_bof = true;
    if (Notify()) {
        emit tableReset();
        if (old != -1) emit currentRowChanged(-1);
    }
}

bool TMemData::SwapRows(TMemData& other)
{
    if (&other == this) return true;
    // Only tables with the same field layout (name, type, size, shared) swap; each table keeps its
    // own field list.
    if (other.m_fields.size() != m_fields.size()) return false;
    for (qsizetype f = 0; f < m_fields.size(); ++f) {
        const TFieldDef& a = m_fields[f];
        const TFieldDef& b = other.m_fields[f];
        if (a.Name != b.Name || a.Type != b.Type || a.Size != b.Size || a.Shared != b.Shared) return false;
    }
    if (Notify()) emit tableAboutToBeReset();
    if (other.Notify()) emit other.tableAboutToBeReset();
    // Whole column vectors are swapped, so pool blocks and the views into them move with their
    // columns.
    std::swap(m_cols, other.m_cols);
    std::swap(m_recId, other.m_recId);
    std::swap(m_nextRecId, other.m_nextRecId);
    std::swap(m_current, other.m_current);
    std::swap(m_eof, other.m_eof);
    std::swap(m_bof, other.m_bof);
    if (Notify()) {
        emit tableReset();
        emit currentRowChanged(m_current);
    }
    if (other.Notify()) {
        emit other.tableReset();
        emit other.currentRowChanged(other.m_current);
    }
    return true;
}

int TMemData::Locate(int field, QStringView text, Qt::CaseSensitivity cs) const
{
    if (field < 0 || field >= FieldCount() || m_fields[field].Type != TFieldType::String) return -1;
    // The search text is cut to the field width like stored texts, so a longer text can still
    // match.
    const QStringView key = CutToWidth(text, m_cols[size_t(field)].Width);
    for (int row = 0; row < RecordCount(); ++row)
        if (StringView(row, field).compare(key, cs) == 0) return row;
    return -1;
}

// ---- Views

void TMemData::DisableControls()
{
    // Calls nest: only the first one announces a reset; only the last EnableControls completes it
    // and reports the current row, and extra EnableControls calls do nothing.
    if (m_disabled++ == 0) emit tableAboutToBeReset();
}

void TMemData::EnableControls()
{
    if (m_disabled == 0) return;
    if (--m_disabled == 0) {
        emit tableReset();
        emit currentRowChanged(m_current);
    }
}

void TMemData::SetTextFormat(const TMemDataTextFormat& format)
{
    m_format = format;
    CompleteFormat(m_format);
}

qint64 TMemData::MemoryBytes() const
{
    qint64 bytes = VectorBytes(m_recId);
    for (const Column& c : m_cols) {
        bytes += VectorBytes(c.Texts) + VectorBytes(c.Arena) + VectorBytes(c.Refs) + VectorBytes(c.Floats) +
                 VectorBytes(c.Ints) + VectorBytes(c.Days);
        // Pool texts are counted by their lengths plus the room left in the current block, then
        // the pool's own vectors.
        if (!c.Pool.empty()) {
            // the texts, once, in their blocks
            for (const TPooledText& t : c.Pool)
                bytes += t.Length * 2;
            bytes += qint64(c.PoolRoom) * 2;
            // where they are, and their index
            bytes += VectorBytes(c.Pool) + VectorBytes(c.PoolSlots) + VectorBytes(c.PoolHash);
        }
    }
    return bytes;
}
