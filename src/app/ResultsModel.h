// The results list's model: the result table shown grouped by folder.
//
// Top level: one group row per folder, in ascending order of the folder path. Under each group: its file
// rows (in the order the files were added, or sorted by the columns the user clicked, folder by folder),
// then one footer row carrying the folder's file count and size sum. The model follows the table through
// its signals; while the table's views are detached it shows nothing.
//
// Colours and fonts are the view's business: the model gives texts, alignments and the kind of each row.
#pragma once

#include <QAbstractItemModel>
#include <QCollator>
#include <QString>

#include <vector>

class TResultTable;

class TResultsModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum TColumn : int
    {
        ColFile = 0,
        ColSize = 1,
        ColModified = 2,
        ColCreated = 3,
        ColCount = 4,
    };
    enum TRowKind : int
    {
        rkNone = -1,
        rkGroup = 0,
        rkFile = 1,
        rkFooter = 2,
    };
    enum TRole : int
    {
        RowKindRole = Qt::UserRole + 1, // TRowKind
        TableRowRole,                   // file rows: the row of the table, else -1
        AlternateRole,                  // file rows painted in the alternate colour
        PathRole,                       // the folder of the row (all kinds)
    };

    explicit TResultsModel(TResultTable* table, QObject* parent = nullptr);
    ~TResultsModel() override;

    TResultTable* Table() const { return FTable; }

    // ---- QAbstractItemModel
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Sorts the file rows of every folder by the column; the folders keep their order. Names sort in
    // natural order (runs of digits by their value, letter case ignored); equal sizes or dates are
    // ordered by name; rows that still compare equal keep their previous order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // ---- Structure
    int GroupCount() const { return int(FOrder.size()); }
    QString GroupPath(int group) const; // group: display position
    int GroupFileCount(int group) const;
    double GroupSize(int group) const; // kilobytes
    int FileCount() const;             // all file rows
    double TotalSize() const;          // kilobytes
    QModelIndex GroupIndex(int group, int column = 0) const;
    // The index of the file row of a table row (invalid when the row is not shown).
    QModelIndex FileIndex(int tableRow, int column = 0) const;
    TRowKind RowKind(const QModelIndex& index) const;
    int TableRow(const QModelIndex& index) const; // -1 when not a file row
    // Display position of the group the row belongs to (-1 for an invalid index).
    int GroupOf(const QModelIndex& index) const;
    // The table rows in display order (groups in order, files in their order within each group).
    std::vector<int> DisplayOrder() const;
    // The table row shown next to `tableRow` in display order among the file rows, across folders: the
    // one after it for a positive `step`, the one before it for a negative one; -1 past either end, for
    // a step of 0 and for a row that is not shown.
    int NeighbourRow(int tableRow, int step) const;

    // ---- The caption of the file-name column (" Fichiers trouvés" after a search)
    QString FileCaption() const { return FFileCaption; }
    void SetFileCaption(const QString& caption);

    // The sort keys in force, newest first (column, order); empty: the order the files were added.
    QList<QPair<int, Qt::SortOrder>> SortKeys() const { return FSortKeys; }

    // ---- Texts
    // A number with thousands grouped by a space and two decimals after ".": 1234.5 -> "1 234.50".
    static QString SizeText(double kilobytes);
    // The text of a date cell (short date pattern); blank for an empty date or a text holding "1899".
    QString DateText(int tableRow, int column) const;
    static QString FolderFooterText(int files);             // "#0 Fichier(s)"
    static QString GridFooterText(int files, int selected); // "#0 Fichiers ( n sélectionnés )"

private:
    struct TGroup
    {
        std::vector<int> Rows; // table rows in display order
        double Size = 0;
        // What the footer row shows: brought up to date (and announced) after each change of the rows.
        double FooterSize = 0;
        quint32 PathNumber = 0; // the table's number of the folder text
        int Pos = 0;            // display position among the groups
        int FooterCount = 0;
        bool Alive = true;
    };
    // The folder of a group, as the table stores it.
    QStringView PathOf(const TGroup& g) const;
    QStringView PathOf(int groupId) const { return PathOf(FGroups[size_t(groupId)]); }

    void OnAboutToReset();
    void OnReset();
    void OnRowsInserted(int first, int last);
    void OnRowsRemoved(int first, int last);
    void OnRowChanged(int row);

    void Rebuild();
    void SortGroupOrder(); // FOrder by GroupPathLess
    void ClearStructure();
    // The live group of a folder, by the number the table stores its text under; made when missing.
    int FindOrNoteGroup(quint32 pathNumber, bool* created);
    bool Less(int a, int b, int column, Qt::SortOrder order) const;
    int CompareNames(int a, int b) const;
    void SortGroupRows(std::vector<int>& rows) const;
    void RenumberPositions(int groupId);
    void RenumberGroupPositions();
    void UpdateFooter(int groupId);
    int InsertPosition(const TGroup& g, int tableRow) const;
    bool GroupPathLess(QStringView a, QStringView b) const;

    TResultTable* FTable = nullptr;
    bool FDetached = false;
    std::vector<TGroup> FGroups;   // by id; ids stay while the structure lives
    std::vector<int> FOrder;       // display position -> group id
    std::vector<int> FRowGroup;    // table row -> group id
    std::vector<int> FRowPos;      // table row -> position within its group
    std::vector<int> FGroupOfPath; // the table's number of a folder text -> live group id, -1: none
    int FFiles = 0;
    double FTotalSize = 0;
    QString FFileCaption;
    QList<QPair<int, Qt::SortOrder>> FSortKeys;
    QCollator FNameCollator; // natural order of the file names: "a_9" before "a_25"
};
