/*
 * Presents a result table as a two-level item model: top rows are folders ordered by case-blind
 * path, and each folder has its file rows followed by one footer row with the count and size.
 * Rebuild groups the table rows by their shared path number; after that, the table's insert,
 * remove and change signals update the groups in place, or start a full rebuild inside a model
 * reset. FRowGroup and FRowPos map each table row to its group id and to its position within that
 * group. FOrder lists group ids in display order, and each group's Pos is its index in FOrder.
 * While the table is being reset or its controls are disabled, the model is detached and ignores
 * the table's row signals.
 */
#include "ResultsModel.h"
#include "TextTools.h"

#include "ResultTable.h"

#include <QLocale>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace {
// internalId of a group row; file and footer rows carry their group's id + 1, multiplied by an odd
// constant. The views keep hash tables of persistent indexes whose hash adds the row to the internalId:
// consecutive ids would make long clusters there (minutes to clear the selection of a million rows), the
// multiplication spreads them and stays reversible.
constexpr quintptr GroupRowId = 0;
// Being odd, the constant has an inverse modulo 2^bits; on a 32-bit build it keeps its low 32
// bits, which are still odd.
constexpr quintptr IdMix = quintptr(0x9E3779B97F4A7C15ull);
constexpr quintptr Inverse(quintptr k)
{
    quintptr x = k; // Newton's iteration for the inverse modulo 2^bits
    // Each step doubles the number of correct low bits. Starting from x = k is already right to 3
    // bits, since k*k is 1 modulo 8 for any odd k, so six steps give 3, 6, 12, 24, 48, 96, 192
    // bits, enough for 64.
    for (int i = 0; i < 6; ++i)
        x *= 2 - k * x;
    return x;
}
constexpr quintptr IdUnmix = Inverse(IdMix);
// Checked at compile time, so a wrong inverse cannot build.
static_assert(IdMix * IdUnmix == 1);
// The factor groupId + 1 is never zero for a valid id, and an odd multiplier gives zero only for
// zero, so a child id never equals GroupRowId.
constexpr quintptr ChildId(int groupId)
{
    return (quintptr(groupId) + 1) * IdMix;
}
constexpr int GroupIdOf(quintptr internalId)
{
    // Multiplying by the inverse undoes ChildId and gives groupId + 1. GroupRowId gives -1, and
    // any other id gives an arbitrary value, which every caller range-checks against FGroups.
    return int(qint64(internalId * IdUnmix) - 1);
}

// The units a case-insensitive QString::compare compares: every UTF-16 unit case-folded, a low surrogate
// that follows a high one standing for the folded code point of the pair. Comparing two such keys value by
// value, then by length, orders as that compare does, without folding the same text again and again.
std::u32string FoldKey(QStringView text)
{
    std::u32string key(size_t(text.size()), U'\0');
    char32_t last = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char32_t unit = text[i].unicode();
        char32_t ucs4 = unit;
        // A low surrogate without a high one just before it is folded as its own unit value.
        if (QChar::isLowSurrogate(unit) && QChar::isHighSurrogate(last))
            ucs4 = QChar::surrogateToUcs4(char16_t(last), char16_t(unit));
        last = unit;
        key[size_t(i)] = QChar::toCaseFolded(ucs4);
    }
    return key;
}
} // namespace

TResultsModel::TResultsModel(TResultTable* table, QObject* parent)
    : QAbstractItemModel(parent), FTable(table), FFileCaption(u' ' + tr("Fichiers trouvés"))
{
    // The C locale compares plain code units, without numeric mode: the names then take the English
    // collation, which orders letters and digits as every Latin-script locale does.
    if (QLocale().language() == QLocale::C) FNameCollator.setLocale(QLocale(QLocale::English));
    // Numeric mode orders digit runs by their value, so "file2" comes before "file10".
    FNameCollator.setNumericMode(true);
    FNameCollator.setCaseSensitivity(Qt::CaseInsensitive);
    // Without a table, nothing is connected and the model stays empty.
    if (FTable) {
        connect(FTable, &TMemData::tableAboutToBeReset, this, &TResultsModel::OnAboutToReset);
        connect(FTable, &TMemData::tableReset, this, &TResultsModel::OnReset);
        connect(FTable, &TMemData::rowsInserted, this, &TResultsModel::OnRowsInserted);
        connect(FTable, &TMemData::rowsRemoved, this, &TResultsModel::OnRowsRemoved);
        connect(FTable, &TMemData::rowChanged, this, &TResultsModel::OnRowChanged);
        // When the table's controls are disabled at construction, nothing is built until OnReset
        // finds them enabled.
        FDetached = FTable->ControlsDisabled();
        if (!FDetached) Rebuild();
    }
}

TResultsModel::~TResultsModel() = default;

// ---------------------------------------------------------------------------------------------------
// Structure

void TResultsModel::ClearStructure()
{
    // Empties every map and total; FSortKeys is kept, so the next Rebuild sorts by the same keys.
    FGroups.clear();
    FOrder.clear();
    FRowGroup.clear();
    FRowPos.clear();
    FGroupOfPath.clear();
    FFiles = 0;
    FTotalSize = 0;
}

bool TResultsModel::GroupPathLess(QStringView a, QStringView b) const
{
    const int c = a.compare(b, Qt::CaseInsensitive);
    if (c != 0) return c < 0;
    // The case-sensitive comparison breaks ties so that paths differing only in case keep a fixed
    // order: "/A/" comes before "/a/" because 'A' (0x41) is less than 'a' (0x61).
    return a < b;
}

QStringView TResultsModel::PathOf(const TGroup& g) const
{
    // A group's path is the table's shared FPath text at its PathNumber.
    return FTable->SharedText(TResultTable::FPath, g.PathNumber);
}

int TResultsModel::FindOrNoteGroup(quint32 number, bool* created)
{
    *created = false;
    // The map grows to at least the table's current count of shared paths, with new slots set to
    // -1, so later numbers rarely need it to grow again.
    if (number >= FGroupOfPath.size())
        FGroupOfPath.resize(
            std::max<size_t>(number + 1, size_t(FTable->SharedTextCount(TResultTable::FPath))), -1);
    int& id = FGroupOfPath[number];
    // A slot that points at a dead group (all its rows removed) is not reused: a new group is
    // appended and the dead one stays in FGroups, which keeps older ids stable.
    if (id >= 0 && FGroups[size_t(id)].Alive) return id;
    id = int(FGroups.size());
    TGroup g;
    g.PathNumber = number;
    FGroups.push_back(std::move(g));
    *created = true;
    return id;
}

void TResultsModel::Rebuild()
{
    ClearStructure();
    if (!FTable) return;
    const int n = FTable->RecordCount();
    FRowGroup.resize(size_t(n));
    FRowPos.resize(size_t(n));
    // The group of every row first, then each group's rows in vectors of their exact size. Rows mostly
    // come folder by folder: a row with the folder of the row before it goes to the same group.
    FGroupOfPath.assign(size_t(FTable->SharedTextCount(TResultTable::FPath)), -1);
    FGroups.reserve(FGroupOfPath.size());
    std::vector<int> counts;
    counts.reserve(FGroupOfPath.size());
    quint32 lastNumber = 0;
    int id = -1;
    for (int row = 0; row < n; ++row) {
        const quint32 number = FTable->SharedTextNumber(row, TResultTable::FPath);
        // The lookup is skipped while consecutive rows share a path number.
        if (id < 0 || number != lastNumber) {
            bool created = false;
            id = FindOrNoteGroup(number, &created);
            // Ids are handed out in order, so pushing one count per new group keeps counts[id]
            // aligned with FGroups[id].
            if (created) counts.push_back(0);
            lastNumber = number;
        }
        ++counts[size_t(id)];
        FRowGroup[size_t(row)] = id;
    }
    for (size_t g = 0; g < FGroups.size(); ++g)
        FGroups[g].Rows.reserve(size_t(counts[g]));
    // Frees the counts once the capacities are reserved.
    counts = {};
    // In table order, a row's place in its group is known as it goes in (sorted groups are numbered below).
    const bool tableOrder = FSortKeys.isEmpty();
    for (int row = 0; row < n; ++row) {
        TGroup& g = FGroups[size_t(FRowGroup[size_t(row)])];
        if (tableOrder) FRowPos[size_t(row)] = int(g.Rows.size());
        g.Rows.push_back(row);
        const double size = FTable->AsFloat(row, TResultTable::FSize);
        g.Size += size;
        FTotalSize += size;
    }
    FFiles = n;
    FOrder.resize(FGroups.size());
    for (size_t i = 0; i < FGroups.size(); ++i)
        FOrder[i] = int(i);
    // FOrder starts in creation order (first appearance in the table) and is then sorted by path;
    // RenumberGroupPositions sets each group's Pos from the result.
    SortGroupOrder();
    RenumberGroupPositions();
    for (size_t g = 0; g < FGroups.size(); ++g) {
        if (!tableOrder) {
            SortGroupRows(FGroups[g].Rows);
            RenumberPositions(int(g));
        }
        // The footer shows the values last copied here or by UpdateFooter.
        FGroups[g].FooterCount = int(FGroups[g].Rows.size());
        FGroups[g].FooterSize = FGroups[g].Size;
    }
}

namespace {
// Sorts by `less`, taking the runs already in order as they are: the folders of a search come in the order
// of its walk, which is the sorted order but where a name sorts apart from its folder's path (a space or
// a dash sorts before "/"), so only a few runs are merged.
template <typename Less> void SortRuns(std::vector<int>& items, Less less)
{
    // bounds holds the start of each ascending run: a new run begins at i when items[i] sorts
    // before items[i-1].
    std::vector<size_t> bounds{0};
    for (size_t i = 1; i < items.size(); ++i)
        if (less(items[i], items[i - 1])) bounds.push_back(i);
    bounds.push_back(items.size());
    // Each pass merges neighbouring runs in pairs, and inplace_merge keeps equal items in order.
    // With bounds {0,3,5,9}, pass one merges [0,3) and [3,5) into {0,5}, carries [5,9) over to
    // give {0,5,9}, and pass two ends at {0,9}.
    while (bounds.size() > 2) {
        std::vector<size_t> merged{0};
        for (size_t k = 0; k + 2 < bounds.size(); k += 2) {
            std::inplace_merge(items.begin() + qsizetype(bounds[k]), items.begin() + qsizetype(bounds[k + 1]),
                               items.begin() + qsizetype(bounds[k + 2]), less);
            merged.push_back(bounds[k + 2]);
        }
        // An odd run left over at the end is carried into the next pass unmerged.
        if (merged.back() != bounds.back()) merged.push_back(bounds.back());
        bounds.swap(merged);
    }
}

// The case-folded unit; ASCII folds on the spot.
inline char16_t FoldedUnit(QChar c)
{
    const char16_t u = c.unicode();
    // ASCII capitals fold by adding 32; other ASCII units stay as they are. Surrogate halves never
    // reach this point, because the caller handles them first.
    if (u < 0x80) return u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u;
    return c.toCaseFolded().unicode();
}
} // namespace

void TResultsModel::SortGroupOrder()
{
    // The order of GroupPathLess. Two paths compare unit by unit, each unit folded only past the units
    // both share (folders met one after the other mostly share a long start). Where a unit that differs
    // is half of a surrogate pair (rare), the two paths are compared by keys of code points instead.
    auto tieBreak = [this](int a, int b) { return PathOf(a) < PathOf(b); };
    SortRuns(FOrder, [&](int a, int b) {
        const QStringView x = PathOf(a);
        const QStringView y = PathOf(b);
        const QChar* p = x.data();
        const QChar* q = y.data();
        const qsizetype n = std::min(x.size(), y.size());
        qsizetype i = 0;
        // The shared start four units at a time.
        for (quint64 u, v; i + 4 <= n; i += 4) {
            std::memcpy(&u, p + i, sizeof u);
            std::memcpy(&v, q + i, sizeof v);
            if (u != v) break;
        }
        for (; i < n; ++i) {
            if (p[i] == q[i]) continue;
            if (p[i].isSurrogate() || q[i].isSurrogate()) {
                // The key comparison is lexicographic with the shorter key first, and equal keys
                // fall back to the case-sensitive comparison.
                const int c = FoldKey(x).compare(FoldKey(y));
                return c != 0 ? c < 0 : tieBreak(a, b);
            }
            const char16_t u = FoldedUnit(p[i]);
            const char16_t v = FoldedUnit(q[i]);
            if (u != v) return u < v;
        }
        // When one path is a case-blind prefix of the other, the shorter comes first. With "/a/"
        // against "/A/", both fold equal and have the same length, so the tie-break puts "/A/"
        // first, as GroupPathLess does.
        return x.size() != y.size() ? x.size() < y.size() : tieBreak(a, b);
    });
}

void TResultsModel::RenumberGroupPositions()
{
    // Has to run after every change to FOrder, because index, parent and the insert and remove
    // signals all read Pos.
    for (size_t pos = 0; pos < FOrder.size(); ++pos)
        FGroups[size_t(FOrder[pos])].Pos = int(pos);
}

void TResultsModel::UpdateFooter(int groupId)
{
    TGroup& g = FGroups[size_t(groupId)];
    // The footer values are refreshed even for a dead group; only live groups signal a change.
    g.FooterCount = int(g.Rows.size());
    g.FooterSize = g.Size;
    if (!g.Alive) return;
    // The alternate colours of the rows and the footer's texts.
    const int last = int(g.Rows.size());
    // The range runs from row 0 to the footer row (index Rows.size()), because the alternate
    // shading of every file row depends on the group's size.
    emit dataChanged(createIndex(0, 0, ChildId(groupId)), createIndex(last, ColCount - 1, ChildId(groupId)));
}

void TResultsModel::RenumberPositions(int groupId)
{
    const TGroup& g = FGroups[size_t(groupId)];
    // FRowPos of each table row in the group becomes its index in Rows.
    for (size_t i = 0; i < g.Rows.size(); ++i)
        FRowPos[size_t(g.Rows[i])] = int(i);
}

int TResultsModel::CompareNames(int a, int b) const
{
    const QStringView x = FTable->StringView(a, TResultTable::FFile);
    const QStringView y = FTable->StringView(b, TResultTable::FFile);
    const int c = FNameCollator.compare(x, y);
    // Names the collator finds equal, such as names differing only in case, are ordered
    // case-sensitively, so only identical names compare equal.
    return c != 0 ? c : x.compare(y, Qt::CaseSensitive);
}

bool TResultsModel::Less(int a, int b, int column, Qt::SortOrder order) const
{
    const bool down = order == Qt::DescendingOrder;
    switch (column) {
    case ColFile: {
        const int c = CompareNames(a, b);
        return down ? c > 0 : c < 0;
    }
    case ColSize: {
        const double x = FTable->AsFloat(a, TResultTable::FSize);
        const double y = FTable->AsFloat(b, TResultTable::FSize);
        if (x != y) return down ? x > y : x < y;
        // Equal sizes fall back to ascending name order, even in descending order.
        return CompareNames(a, b) < 0;
    }
    case ColModified:
    case ColCreated: {
        const int field = column == ColModified ? TResultTable::FModified : TResultTable::FCreated;
        const QDate x = FTable->AsDate(a, field);
        const QDate y = FTable->AsDate(b, field);
        // An invalid or null date is mapped to the smallest value, so it comes first ascending and
        // last descending.
        const qint64 dx = x.isValid() ? x.toJulianDay() : std::numeric_limits<qint64>::min();
        const qint64 dy = y.isValid() ? y.toJulianDay() : std::numeric_limits<qint64>::min();
        if (dx != dy) return down ? dx > dy : dx < dy;
        return CompareNames(a, b) < 0;
    }
    default:
        // An unknown column orders nothing, so a stable sort leaves the rows as they are.
        return false;
    }
}

void TResultsModel::SortGroupRows(std::vector<int>& rows) const
{
    // Insertion order first, then every key from the oldest to the newest: the newest key decides,
    // equal rows keep the order of the older keys.
    std::sort(rows.begin(), rows.end());
    for (auto it = FSortKeys.crbegin(); it != FSortKeys.crend(); ++it) {
        const int column = it->first;
        const Qt::SortOrder order = it->second;
        std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) { return Less(a, b, column, order); });
    }
}

int TResultsModel::InsertPosition(const TGroup& g, int tableRow) const
{
    // With no sort keys a new row joins at the end of its group.
    if (FSortKeys.isEmpty()) return int(g.Rows.size());
    // The row goes after every row that does not sort after it (table order breaks ties: it is the
    // newest row).
    auto after = [&](int other) {
        // Keys are tried newest first, the same precedence SortGroupRows gives. Rows must already
        // be sorted by these keys. With one ascending size key and sizes 1, 3, 5, a new size 4
        // first sorts before 5, so it goes to position 2.
        for (const auto& key : FSortKeys) {
            if (Less(tableRow, other, key.first, key.second)) return true;
            if (Less(other, tableRow, key.first, key.second)) return false;
        }
        return false;
    };
    const auto it = std::find_if(g.Rows.begin(), g.Rows.end(), after);
    return int(it - g.Rows.begin());
}

void TResultsModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= ColCount || !FTable) return;
    // At most one entry per column: the column moves to the front with its new order.
    for (qsizetype i = 0; i < FSortKeys.size(); ++i)
        if (FSortKeys[i].first == column) {
            FSortKeys.removeAt(i);
            break;
        }
    FSortKeys.prepend({column, order});
    while (FSortKeys.size() > ColCount)
        FSortKeys.removeLast();
    // While detached, only the keys are stored; the next Rebuild applies them.
    if (FDetached) return;

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Remember the table row of every persistent file index, sort, then point them at the new places.
    const QModelIndexList persistent = persistentIndexList();
    std::vector<int> rowsOf;
    rowsOf.reserve(size_t(persistent.size()));
    for (const QModelIndex& idx : persistent)
        rowsOf.push_back(TableRow(idx));
    for (TGroup& g : FGroups) {
        if (!g.Alive) continue;
        // A stable sort by the new key keeps the earlier order among rows it finds equal, so the
        // older keys still break ties.
        std::stable_sort(g.Rows.begin(), g.Rows.end(),
                         [&](int a, int b) { return Less(a, b, column, order); });
    }
    for (size_t id = 0; id < FGroups.size(); ++id)
        if (FGroups[id].Alive) RenumberPositions(int(id));
    QModelIndexList to;
    to.reserve(persistent.size());
    for (qsizetype i = 0; i < persistent.size(); ++i) {
        const int row = rowsOf[size_t(i)];
        to.append(row >= 0 ? FileIndex(row, persistent[i].column()) : persistent[i]);
    }
    changePersistentIndexList(persistent, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// ---------------------------------------------------------------------------------------------------
// Following the table

void TResultsModel::OnAboutToReset()
{
    // Nothing of the table may be read until it comes back: show an empty list meanwhile.
    beginResetModel();
    // Set before clearing, so row signals sent while the table resets are ignored.
    FDetached = true;
    ClearStructure();
    endResetModel();
}

void TResultsModel::OnReset()
{
    beginResetModel();
    // While the controls stay disabled, no structure is built and the model stays detached.
    FDetached = FTable->ControlsDisabled();
    if (!FDetached) Rebuild();
    endResetModel();
}

void TResultsModel::OnRowsInserted(int first, int last)
{
    if (FDetached) return;
    // The maps grow at the end only; existing entries keep their table rows, and the new tail
    // starts at -1 until each row is placed.
    FRowGroup.resize(size_t(FTable->RecordCount()), -1);
    FRowPos.resize(size_t(FTable->RecordCount()), -1);
    for (int row = first; row <= last; ++row) {
        bool created = false;
        const int id = FindOrNoteGroup(FTable->SharedTextNumber(row, TResultTable::FPath), &created);
        if (created) {
            const QStringView path = PathOf(id);
            // A new folder's display place is found by binary search in FOrder under
            // GroupPathLess. beginInsertRows runs before FOrder changes, and Pos is renumbered
            // before endInsertRows.
            const auto at =
                std::lower_bound(FOrder.begin(), FOrder.end(), path,
                                 [this](int g, QStringView p) { return GroupPathLess(PathOf(g), p); });
            const int pos = int(at - FOrder.begin());
            beginInsertRows(QModelIndex(), pos, pos);
            FOrder.insert(FOrder.begin() + pos, id);
            RenumberGroupPositions();
            endInsertRows();
        }
        TGroup& g = FGroups[size_t(id)];
        // Worked out before the insert signal, because the views need the exact position.
        const int pos = InsertPosition(g, row);
        // Uses the group's updated Pos, which is right even for a folder created just above.
        const QModelIndex parentIndex = createIndex(g.Pos, 0, GroupRowId);
        beginInsertRows(parentIndex, pos, pos);
        g.Rows.insert(g.Rows.begin() + pos, row);
        const double size = FTable->AsFloat(row, TResultTable::FSize);
        g.Size += size;
        FTotalSize += size;
        ++FFiles;
        FRowGroup[size_t(row)] = id;
        // Shifts FRowPos for every row after the new one in this group.
        RenumberPositions(id);
        endInsertRows();
        // Sent after endInsertRows, so the refreshed shading and footer cover the new row.
        UpdateFooter(id);
    }
}

void TResultsModel::OnRowsRemoved(int first, int last)
{
    if (FDetached) return;
    // Collects each group that owns a removed row, once.
    const int count = last - first + 1;
    // Which groups lose rows.
    std::vector<int> touched;
    // Rows beyond the mapped range are skipped.
    for (int row = first; row <= last && row < int(FRowGroup.size()); ++row) {
        const int id = FRowGroup[size_t(row)];
        if (id >= 0 && std::find(touched.begin(), touched.end(), id) == touched.end()) touched.push_back(id);
    }
    for (int id : touched) {
        TGroup& g = FGroups[size_t(id)];
        std::vector<int> positions;
        for (size_t i = 0; i < g.Rows.size(); ++i)
            if (g.Rows[i] >= first && g.Rows[i] <= last) positions.push_back(int(i));
        // Every row of the group goes: the folder row itself is removed. The group is marked dead
        // but stays in FGroups, so other ids keep their meaning. Its path slot is cleared only if
        // it still points at this group.
        if (positions.size() == g.Rows.size()) {
            // The folder is gone.
            const int pos = g.Pos;
            beginRemoveRows(QModelIndex(), pos, pos);
            FTotalSize -= g.Size;
            FFiles -= int(g.Rows.size());
            g.Rows.clear();
            g.Alive = false;
            FOrder.erase(FOrder.begin() + pos);
            if (g.PathNumber < FGroupOfPath.size() && FGroupOfPath[g.PathNumber] == id)
                FGroupOfPath[g.PathNumber] = -1;
            RenumberGroupPositions();
            endRemoveRows();
            continue;
        }
        // Contiguous runs of display positions, removed from the last one up.
        const QModelIndex parentIndex = createIndex(g.Pos, 0, GroupRowId);
        // positions is ascending. Walking from its end, each run of consecutive positions becomes
        // one remove signal, and removing later runs first keeps earlier positions valid. {1,2,5}
        // is removed as 5..5, then 1..2.
        size_t end = positions.size();
        while (end > 0) {
            size_t begin = end - 1;
            while (begin > 0 && positions[begin - 1] + 1 == positions[begin])
                --begin;
            const int from = positions[begin];
            const int to = positions[end - 1];
            beginRemoveRows(parentIndex, from, to);
            g.Rows.erase(g.Rows.begin() + from, g.Rows.begin() + to + 1);
            FFiles -= to - from + 1;
            endRemoveRows();
            end = begin;
        }
    }
    // Table rows after the removed ones moved up.
    FRowGroup.erase(FRowGroup.begin() + first,
                    FRowGroup.begin() + std::min<size_t>(FRowGroup.size(), size_t(last) + 1));
    FRowPos.erase(FRowPos.begin() + first,
                  FRowPos.begin() + std::min<size_t>(FRowPos.size(), size_t(last) + 1));
    for (TGroup& g : FGroups) {
        if (!g.Alive) continue;
        // Table row numbers after the removed range shift down by count.
        for (int& r : g.Rows)
            if (r > last) r -= count;
    }
    // Sums again for the touched groups (the removed rows' sizes are no longer readable).
    FTotalSize = 0;
    // The total is summed again from the live groups' sizes; only the touched groups re-read their
    // sizes from the table and renumber their positions.
    for (size_t id = 0; id < FGroups.size(); ++id) {
        TGroup& g = FGroups[id];
        if (!g.Alive) continue;
        if (std::find(touched.begin(), touched.end(), int(id)) != touched.end()) {
            g.Size = 0;
            for (int r : g.Rows)
                g.Size += FTable->AsFloat(r, TResultTable::FSize);
            RenumberPositions(int(id));
            UpdateFooter(int(id));
        }
        FTotalSize += g.Size;
    }
}

void TResultsModel::OnRowChanged(int row)
{
    // Row numbers outside the maps are ignored.
    if (FDetached || row < 0 || row >= int(FRowGroup.size())) return;
    // A changed folder moves the row to another group: rebuild, keeping it simple and exact.
    const int id = FRowGroup[size_t(row)];
    // A row whose path number no longer matches its group needs another group, so the whole
    // structure is rebuilt inside a model reset.
    if (id < 0 || FGroups[size_t(id)].PathNumber != FTable->SharedTextNumber(row, TResultTable::FPath)) {
        beginResetModel();
        Rebuild();
        endResetModel();
        return;
    }
    TGroup& g = FGroups[size_t(id)];
    // Otherwise the group's size is summed again and the total moves by the difference.
    FTotalSize -= g.Size;
    g.Size = 0;
    for (int r : g.Rows)
        g.Size += FTable->AsFloat(r, TResultTable::FSize);
    FTotalSize += g.Size;
    g.FooterSize = g.Size;
    const int pos = FRowPos[size_t(row)];
    emit dataChanged(createIndex(pos, 0, ChildId(id)), createIndex(pos, ColCount - 1, ChildId(id)));
    // The footer row sits at index Rows.size().
    const int footer = int(g.Rows.size());
    emit dataChanged(createIndex(footer, 0, ChildId(id)), createIndex(footer, ColCount - 1, ChildId(id)));
}

// ---------------------------------------------------------------------------------------------------
// QAbstractItemModel

QModelIndex TResultsModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column < 0 || column >= ColCount || row < 0) return {};
    if (!parent.isValid()) {
        if (row >= int(FOrder.size())) return {};
        // Group rows carry GroupRowId, and their row is the display position.
        return createIndex(row, column, GroupRowId);
    }
    // Only column 0 of a group row has children.
    if (parent.internalId() != GroupRowId || parent.column() != 0) return {};
    if (parent.row() >= int(FOrder.size())) return {};
    const int id = FOrder[size_t(parent.row())];
    // row may equal Rows.size(), which is the footer. Child ids encode the group id rather than
    // its position, so they stay valid when folders move.
    if (row > int(FGroups[size_t(id)].Rows.size())) return {};
    return createIndex(row, column, ChildId(id));
}

QModelIndex TResultsModel::parent(const QModelIndex& child) const
{
    if (!child.isValid() || child.internalId() == GroupRowId) return {};
    const int id = GroupIdOf(child.internalId());
    // A dead or unknown group has no parent index.
    if (id < 0 || id >= int(FGroups.size()) || !FGroups[size_t(id)].Alive) return {};
    return createIndex(FGroups[size_t(id)].Pos, 0, GroupRowId);
}

int TResultsModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid()) return int(FOrder.size());
    if (parent.column() != 0 || parent.internalId() != GroupRowId) return 0;
    if (parent.row() >= int(FOrder.size())) return 0;
    return int(FGroups[size_t(FOrder[size_t(parent.row())])].Rows.size()) + 1; // files and the footer
}

int TResultsModel::columnCount(const QModelIndex&) const
{
    return ColCount;
}

bool TResultsModel::hasChildren(const QModelIndex& parent) const
{
    if (!parent.isValid()) return !FOrder.empty();
    // Every group row has at least its footer as a child.
    return parent.column() == 0 && parent.internalId() == GroupRowId;
}

TResultsModel::TRowKind TResultsModel::RowKind(const QModelIndex& index) const
{
    // Indexes of another model are rejected.
    if (!index.isValid() || index.model() != this) return rkNone;
    if (index.internalId() == GroupRowId) return rkGroup;
    const int id = GroupIdOf(index.internalId());
    if (id < 0 || id >= int(FGroups.size()) || !FGroups[size_t(id)].Alive) return rkNone;
    // The row just past the files is the footer.
    return index.row() < int(FGroups[size_t(id)].Rows.size()) ? rkFile : rkFooter;
}

int TResultsModel::TableRow(const QModelIndex& index) const
{
    if (RowKind(index) != rkFile) return -1;
    return FGroups[size_t(GroupIdOf(index.internalId()))].Rows[size_t(index.row())];
}

int TResultsModel::GroupOf(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this) return -1;
    // For a group row, the row itself is the display position.
    if (index.internalId() == GroupRowId) return index.row();
    const int id = GroupIdOf(index.internalId());
    if (id < 0 || id >= int(FGroups.size()) || !FGroups[size_t(id)].Alive) return -1;
    return FGroups[size_t(id)].Pos;
}

QModelIndex TResultsModel::GroupIndex(int group, int column) const
{
    return index(group, column);
}

QModelIndex TResultsModel::FileIndex(int tableRow, int column) const
{
    if (tableRow < 0 || tableRow >= int(FRowGroup.size()) || column < 0 || column >= ColCount) return {};
    const int id = FRowGroup[size_t(tableRow)];
    // A row that is unmapped or in a dead group gives an invalid index.
    if (id < 0 || !FGroups[size_t(id)].Alive) return {};
    return createIndex(FRowPos[size_t(tableRow)], column, ChildId(id));
}

QString TResultsModel::GroupPath(int group) const
{
    if (group < 0 || group >= GroupCount()) return {};
    // The display position is turned into a group id, then into that group's path text.
    return PathOf(FOrder[size_t(group)]).toString();
}

int TResultsModel::GroupFileCount(int group) const
{
    if (group < 0 || group >= GroupCount()) return 0;
    return int(FGroups[size_t(FOrder[size_t(group)])].Rows.size());
}

double TResultsModel::GroupSize(int group) const
{
    if (group < 0 || group >= GroupCount()) return 0;
    return FGroups[size_t(FOrder[size_t(group)])].Size;
}

int TResultsModel::FileCount() const
{
    return FFiles;
}
double TResultsModel::TotalSize() const
{
    return FTotalSize;
}

std::vector<int> TResultsModel::DisplayOrder() const
{
    std::vector<int> rows;
    rows.reserve(size_t(FFiles));
    // Each group's rows in display order, folder after folder, without footer rows.
    for (int id : FOrder)
        rows.insert(rows.end(), FGroups[size_t(id)].Rows.begin(), FGroups[size_t(id)].Rows.end());
    return rows;
}

int TResultsModel::NeighbourRow(int tableRow, int step) const
{
    // Only the sign of step matters: the result is one file forward or back.
    if (step == 0 || tableRow < 0 || tableRow >= int(FRowGroup.size())) return -1;
    const int id = FRowGroup[size_t(tableRow)];
    if (id < 0 || !FGroups[size_t(id)].Alive) return -1;
    const int dir = step > 0 ? 1 : -1;
    int group = FGroups[size_t(id)].Pos;
    qsizetype pos = FRowPos[size_t(tableRow)] + dir;
    for (;;) {
        const std::vector<int>& rows = FGroups[size_t(FOrder[size_t(group)])].Rows;
        // Past the end of a group, the walk goes on to the next or previous folder's first or last
        // file. From the last file of the folder at Pos 2, a step of +1 gives the first file at
        // Pos 3. Past the first or last folder it gives -1.
        if (pos >= 0 && pos < qsizetype(rows.size())) return rows[size_t(pos)];
        group += dir;
        if (group < 0 || group >= GroupCount()) return -1;
        pos = dir > 0 ? 0 : qsizetype(FGroups[size_t(FOrder[size_t(group)])].Rows.size()) - 1;
    }
}

void TResultsModel::SetFileCaption(const QString& caption)
{
    // An unchanged caption sends no header signal.
    if (caption == FFileCaption) return;
    FFileCaption = caption;
    emit headerDataChanged(Qt::Horizontal, ColFile, ColFile);
}

QVariant TResultsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColCount) return {};
    if (role == Qt::DisplayRole) {
        switch (section) {
        case ColFile:
            return FFileCaption;
        case ColSize:
            return tr("Poids ( Ko )");
        case ColModified:
            return tr("Modifié le");
        case ColCreated:
            return tr("Créé le");
        }
    }
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(section == ColFile ? Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter)
                                                      : Qt::Alignment(Qt::AlignCenter));
    return {};
}

Qt::ItemFlags TResultsModel::flags(const QModelIndex& index) const
{
    switch (RowKind(index)) {
    case rkFile:
        // Only file rows can be selected; group rows lack ItemNeverHasChildren because they hold
        // their files and footer.
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    case rkFooter:
        return Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    case rkGroup:
        return Qt::ItemIsEnabled;
    default:
        return Qt::NoItemFlags;
    }
}

QString TResultsModel::SizeText(double kilobytes)
{
    return GroupedNumber(kilobytes, 2);
}

QString TResultsModel::DateText(int tableRow, int column) const
{
    const int field = column == ColModified ? TResultTable::FModified : TResultTable::FCreated;
    // Null dates are shown blank.
    if (FTable->IsNull(tableRow, field)) return {};
    const QString text = FTable->ValueText(tableRow, field);
    // Any date text containing "1899" is shown blank as well.
    if (text.contains(QLatin1String("1899"))) return {};
    return text;
}

QString TResultsModel::FolderFooterText(int files)
{
    return tr("%1 Fichier(s)").arg(files);
}

// For example, files 1 and selected 0 give "1 Fichier ( 0 sélectionné )".
QString TResultsModel::GridFooterText(int files, int selected)
{
    // One file reads "1 Fichier"; the selection count puts 0 and 1 in the singular, as French does.
    return (files == 1 ? tr("%1 Fichier") : tr("%1 Fichiers")).arg(files) + QStringLiteral(" ( ") +
           QString::number(selected) + u' ' + (selected <= 1 ? tr("sélectionné") : tr("sélectionnés")) +
           QStringLiteral(" )");
}

QVariant TResultsModel::data(const QModelIndex& index, int role) const
{
    const TRowKind kind = RowKind(index);
    // An index this model cannot resolve gives nothing for any role.
    if (kind == rkNone) return {};
    const int column = index.column();
    switch (role) {
    case RowKindRole:
        return int(kind);
    case TableRowRole:
        return TableRow(index);
    case PathRole:
        return GroupPath(GroupOf(index));
    case AlternateRole: {
        if (kind != rkFile) return false;
        const TGroup& g = FGroups[size_t(GroupIdOf(index.internalId()))];
        // Even rows are shaded only in groups of two files or more.
        return g.Rows.size() >= 2 && index.row() % 2 == 0;
    }
    case Qt::TextAlignmentRole:
        if (column == ColSize) return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        if (column == ColModified || column == ColCreated)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        break;
    default:
        return {};
    }
    // A folder row shows its path, preceded by a space, in the file column only.
    if (kind == rkGroup)
        return column == ColFile ? u' ' + PathOf(FOrder[size_t(index.row())]).toString() : QString();
    const TGroup& g = FGroups[size_t(GroupIdOf(index.internalId()))];
    if (kind == rkFooter) {
        // Footers show the count and size last copied by Rebuild or UpdateFooter.
        if (column == ColFile) return FolderFooterText(g.FooterCount);
        if (column == ColSize) return SizeText(g.FooterSize);
        return QString();
    }
    const int row = g.Rows[size_t(index.row())];
    switch (column) {
    case ColFile:
        return FTable->StringView(row, TResultTable::FFile).toString();
    case ColSize:
        return SizeText(FTable->AsFloat(row, TResultTable::FSize));
    default:
        // The only columns left are the two dates.
        return DateText(row, column);
    }
}
