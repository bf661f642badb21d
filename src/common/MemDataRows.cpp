// Filling a table row by row: rows appended (empty, from values, or whole with each value straight into
// its column), room made ahead, a half-built last row taken back out, the rows of another table of the
// same fields appended.
#include "MemData.h"

#include <algorithm>
#include <exception>
#include <thread>
#include <type_traits>

#include <sys/mman.h>
#include <unistd.h>

void TMemData::PushNullRow()
{
    for (Column& c : m_cols) {
        switch (c.Def.Type) {
        case TFieldType::String:
            if (c.Def.Shared)
                c.Refs.push_back(0);
            else
                c.Texts.push_back({});
            break;
        case TFieldType::Float:
            c.Floats.push_back(NullFloat);
            break;
        case TFieldType::Integer:
        case TFieldType::DateTime:
            c.Ints.push_back(NullInt);
            break;
        case TFieldType::Date:
            c.Days.push_back(NullDay);
            break;
        }
    }
    m_recId.push_back(m_nextRecId++);
}

int TMemData::Append()
{
    const int row = RecordCount();
    if (Notify()) emit rowsAboutToBeInserted(row, row);
    PushNullRow();
    if (Notify()) emit rowsInserted(row, row);
    SetCurrent(row, false, false);
    return row;
}

int TMemData::AppendValues(const QVariantList& values)
{
    const int row = RecordCount();
    if (Notify()) emit rowsAboutToBeInserted(row, row);
    PushNullRow();
    ++m_disabled; // the values belong to the insertion: no rowChanged for them
    for (int i = 0; i < FieldCount() && i < values.size(); ++i)
        SetValue(row, i, values[i]);
    --m_disabled;
    if (Notify()) emit rowsInserted(row, row);
    SetCurrent(row, false, false);
    return row;
}

int TMemData::AppendRow(const TRowValue* values, int count)
{
    using K = TRowValue::TKind;
    const int row = RecordCount();
    if (Notify()) emit rowsAboutToBeInserted(row, row);
    // Values of the field's own kind go straight to the end of their column; the others are set through
    // the converting setters once the row is whole.
    bool convert = false;
    const size_t given = size_t(std::max(count, 0));
    for (size_t f = 0; f < m_cols.size(); ++f) {
        Column& c = m_cols[f];
        const TRowValue* v = f < given ? &values[f] : nullptr;
        const K kind = v ? v->Kind : K::Null;
        switch (c.Def.Type) {
        case TFieldType::String: {
            const QStringView text = kind == K::Text ? CutToWidth(v->Text, c.Width) : QStringView();
            if (c.Def.Shared) {
                c.Refs.push_back(SharedRef(c, text));
            } else if (text.isEmpty()) {
                c.Texts.push_back({});
            } else {
                c.Texts.push_back({quint32(c.Arena.size()), quint32(text.size())});
                const char16_t* p = reinterpret_cast<const char16_t*>(text.utf16());
                c.Arena.insert(c.Arena.end(), p, p + text.size());
            }
            if (kind == K::Text) continue;
            break;
        }
        case TFieldType::Float:
            c.Floats.push_back(kind == K::Number ? v->Number : NullFloat);
            if (kind == K::Number) continue;
            break;
        case TFieldType::Date:
            c.Days.push_back(kind == K::Day && v->Day.isValid() ? qint32(v->Day.toJulianDay()) : NullDay);
            if (kind == K::Day) continue;
            break;
        case TFieldType::Integer:
        case TFieldType::DateTime:
            c.Ints.push_back(NullInt);
            break;
        }
        // Left null: converted below when a value was given.
        if (kind != K::Null) convert = true;
    }
    m_recId.push_back(m_nextRecId++);
    if (convert) {
        ++m_disabled; // the values belong to the insertion: no rowChanged for them
        for (size_t f = 0; f < m_cols.size() && f < size_t(std::max(count, 0)); ++f) {
            const TRowValue& v = values[f];
            const TFieldType type = m_cols[f].Def.Type;
            switch (v.Kind) {
            case K::Null:
                break;
            case K::Text:
                if (type != TFieldType::String) SetString(row, int(f), v.Text);
                break;
            case K::Number:
                if (type != TFieldType::Float) SetFloat(row, int(f), v.Number);
                break;
            case K::Day:
                if (type != TFieldType::Date) SetDate(row, int(f), v.Day);
                break;
            }
        }
        --m_disabled;
    }
    if (Notify()) emit rowsInserted(row, row);
    SetCurrent(row, false, false);
    return row;
}

void TMemData::DropLastRow()
{
    for (Column& c : m_cols) {
        switch (c.Def.Type) {
        case TFieldType::String:
            if (c.Def.Shared) {
                c.Refs.pop_back();
            } else {
                const TextRef r = c.Texts.back();
                if (size_t(r.Offset) + r.Length == c.Arena.size()) c.Arena.resize(r.Offset);
                c.Texts.pop_back();
            }
            break;
        case TFieldType::Float:
            c.Floats.pop_back();
            break;
        case TFieldType::Integer:
        case TFieldType::DateTime:
            c.Ints.pop_back();
            break;
        case TFieldType::Date:
            c.Days.pop_back();
            break;
        }
    }
    m_recId.pop_back();
    --m_nextRecId;
}

namespace {
// Large columns filled at once are backed by huge pages where the system lets a program ask for them:
// a million rows then take a few dozen page faults instead of tens of thousands.
template <typename T> void PreferHugePages(const TColumnArray<T>& v)
{
#ifdef MADV_HUGEPAGE
    constexpr uintptr_t Page = 4096;
    const size_t bytes = v.capacity() * sizeof(T);
    if (bytes < (size_t(1) << 20)) return;
    const uintptr_t begin = (uintptr_t(v.data()) + Page - 1) & ~(Page - 1);
    const uintptr_t end = (uintptr_t(v.data()) + bytes) & ~(Page - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    Q_UNUSED(v);
#endif
}
} // namespace

void TMemData::ReserveRows(qsizetype rows, double charsPerRow)
{
    const size_t n = size_t(RecordCount()) + size_t(rows);
    m_recId.reserve(n);
    for (Column& c : m_cols) {
        switch (c.Def.Type) {
        case TFieldType::String:
            if (c.Def.Shared) {
                c.Refs.reserve(n);
                PreferHugePages(c.Refs);
            } else {
                c.Texts.reserve(n);
                c.Arena.reserve(c.Arena.size() + size_t(double(rows) * charsPerRow));
                PreferHugePages(c.Texts);
                PreferHugePages(c.Arena);
            }
            break;
        case TFieldType::Float:
            c.Floats.reserve(n);
            PreferHugePages(c.Floats);
            break;
        case TFieldType::Integer:
        case TFieldType::DateTime:
            c.Ints.reserve(n);
            PreferHugePages(c.Ints);
            break;
        case TFieldType::Date:
            c.Days.reserve(n);
            PreferHugePages(c.Days);
            break;
        }
    }
    PreferHugePages(m_recId);
}

namespace {

// Appends `from`, each element through `convert` (nullptr: as it is), to `to` (which has room for it all),
// then frees `from`. The copy goes by slices, and the pages of `from` already copied go back to the system at
// once: the rows are never held twice, whatever the size of the column.
template <typename T, typename Convert>
void MoveOver(TColumnArray<T>& to, TColumnArray<T>& from, Convert convert)
{
    constexpr size_t SliceBytes = size_t(1) << 20;
    const size_t perSlice = std::max<size_t>(1, SliceBytes / sizeof(T));
    static const uintptr_t Page = uintptr_t(sysconf(_SC_PAGESIZE) > 0 ? sysconf(_SC_PAGESIZE) : 4096);
    const uintptr_t first = uintptr_t(from.data());
    uintptr_t released = (first + Page - 1) & ~(Page - 1);
    for (size_t i = 0; i < from.size(); i += perSlice) {
        const size_t end = std::min(from.size(), i + perSlice);
        if constexpr (std::is_same_v<Convert, std::nullptr_t>) {
            to.insert(to.end(), from.begin() + qsizetype(i), from.begin() + qsizetype(end));
        } else {
            for (size_t k = i; k < end; ++k)
                to.push_back(convert(from[k]));
        }
        const uintptr_t copied = (first + end * sizeof(T)) & ~(Page - 1);
        if (from.size() * sizeof(T) >= SliceBytes && copied > released) {
            madvise(reinterpret_cast<void*>(released), copied - released, MADV_DONTNEED);
            released = copied;
        }
    }
    TColumnArray<T>().swap(from);
}

} // namespace

void TMemData::TakeRowsOf(TMemData& part)
{
    const size_t total = m_recId.size() + part.m_recId.size();
    // Room for exactly the rows there will be, when the reservation made while reading falls short.
    auto room = [total](auto& v) {
        if (v.capacity() < total) v.reserve(total);
    };
    auto take = [&](size_t f) {
        Column& c = m_cols[f];
        Column& p = part.m_cols[f];
        switch (c.Def.Type) {
        case TFieldType::String:
            if (c.Def.Shared) {
                // The part's texts into this pool in the order the part met them: a text already here
                // keeps its number, a new one gets the next, as if one reader had read both parts.
                // A new text stays where the part holds it: the part's blocks come over with them.
                std::vector<quint32> ref(p.Pool.size(), 0);
                for (size_t r = 1; r < p.Pool.size(); ++r) {
#if defined(__GNUC__)
                    // The slot a text a few places ahead looks at first is fetched meanwhile.
                    if (r + 8 < p.Pool.size() && !c.PoolSlots.empty())
                        __builtin_prefetch(&c.PoolSlots[p.PoolHash[r + 8] & (c.PoolSlots.size() - 1)]);
#endif
                    ref[r] = PoolRef(c, PooledView(p, quint32(r)), p.PoolHash[r], false);
                }
                room(c.Refs);
                MoveOver(c.Refs, p.Refs, [&ref](quint32 r) { return ref[r]; });
                if (p.LastRef != 0) c.LastRef = ref[p.LastRef];
                for (auto& block : p.PoolBlocks)
                    c.PoolBlocks.push_back(std::move(block));
                StartPool(p);
            } else {
                const quint32 shift = quint32(c.Arena.size());
                room(c.Texts);
                MoveOver(c.Texts, p.Texts, [shift](const TextRef& r) {
                    return r.Length == 0 ? TextRef{} : TextRef{r.Offset + shift, r.Length};
                });
                if (c.Arena.capacity() < c.Arena.size() + p.Arena.size())
                    c.Arena.reserve(c.Arena.size() + p.Arena.size());
                MoveOver(c.Arena, p.Arena, nullptr);
                c.Garbage += p.Garbage;
                p.Garbage = 0;
            }
            break;
        case TFieldType::Float:
            room(c.Floats);
            MoveOver(c.Floats, p.Floats, nullptr);
            break;
        case TFieldType::Integer:
        case TFieldType::DateTime:
            room(c.Ints);
            MoveOver(c.Ints, p.Ints, nullptr);
            break;
        case TFieldType::Date:
            room(c.Days);
            MoveOver(c.Days, p.Days, nullptr);
            break;
        }
    };
    // The columns are independent: the texts held in an arena (the most bytes) are copied on a second
    // thread while this one copies the others.
    std::vector<size_t> arenas, others;
    for (size_t f = 0; f < m_cols.size(); ++f)
        (m_cols[f].Def.Type == TFieldType::String && !m_cols[f].Def.Shared ? arenas : others).push_back(f);
    std::exception_ptr failed;
    std::thread side;
    if (!arenas.empty() && !others.empty()) {
        try {
            side = std::thread([&take, &failed, columns = arenas] {
                try {
                    for (size_t f : columns)
                        take(f);
                } catch (...) {
                    failed = std::current_exception();
                }
            });
            arenas.clear();
        } catch (...) {
            // no second thread: this one copies every column
        }
    }
    for (size_t f : arenas)
        take(f);
    for (size_t f : others)
        take(f);
    room(m_recId);
    for (size_t i = 0; i < part.m_recId.size(); ++i)
        m_recId.push_back(m_nextRecId++);
    TColumnArray<quint32>().swap(part.m_recId);
    part.m_nextRecId = 1;
    part.m_current = -1;
    part.m_eof = part.m_bof = true;
    if (side.joinable()) side.join();
    if (failed) std::rethrow_exception(failed);
}
