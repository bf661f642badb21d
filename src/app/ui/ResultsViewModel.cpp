// The model as the results list shows it: colours, fonts and the files it drags out.
#include "ResultsGrid.h"
#include "ResultsLook_p.h"

#include "ResultTable.h"

#include <QMimeData>
#include <QUrl>

using namespace ResultsLook;

// ---------------------------------------------------------------------------------------------------
// The model with the list's look

TResultsViewModel::TResultsViewModel(TResultTable* table, QObject* parent) : TResultsModel(table, parent) {}

void TResultsViewModel::SetColors(const TColors& colors)
{
    FColors = colors;
    if (rowCount() > 0) emit layoutChanged();
    emit headerDataChanged(Qt::Horizontal, 0, ColCount - 1);
}

bool TResultsViewModel::FileHeaderBold() const
{
    return FileCaption() != u' ' + tr("Fichiers trouvés");
}

QVariant TResultsViewModel::data(const QModelIndex& index, int role) const
{
    switch (role) {
    case Qt::ForegroundRole: {
        const TRowKind kind = RowKind(index);
        if (kind == rkGroup) return QColor(DarkBlue);
        if (kind == rkFooter) return QColor(FooterText);
        if (kind != rkFile) return {};
        switch (index.column()) {
        case ColSize:
            return QColor(DarkBlue);
        case ColModified:
            return QColor(Qt::red);
        case ColCreated:
            return QColor(Qt::blue);
        default:
            return QColor(Qt::black);
        }
    }
    case Qt::BackgroundRole: {
        const TRowKind kind = RowKind(index);
        if (kind == rkGroup) return FColors.GroupRow;
        if (kind == rkFooter)
            return index.column() == ColFile || index.column() == ColSize ? LightYellow : FColors.GroupRow;
        if (kind == rkFile && data(index, AlternateRole).toBool()) return FColors.AlternateRow;
        return {};
    }
    case Qt::FontRole:
        return RowKind(index) == rkGroup ? GroupFont() : GridFont();
    case Qt::SizeHintRole:
        return QSize(-1, RowHeight());
    default:
        return TResultsModel::data(index, role);
    }
}

QVariant TResultsViewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (role == Qt::FontRole) {
            QFont f = GridFont();
            f.setBold(section == ColFile && FileHeaderBold());
            return f;
        }
        if (role == Qt::BackgroundRole) return FColors.Header;
    }
    return TResultsModel::headerData(section, orientation, role);
}

Qt::ItemFlags TResultsViewModel::flags(const QModelIndex& index) const
{
    // File rows are the only selectable rows: their kind is not worked out twice (the view asks for the
    // flags of every row several times when it lays out the expanded list).
    const Qt::ItemFlags f = TResultsModel::flags(index);
    return f.testFlag(Qt::ItemIsSelectable) ? f | Qt::ItemIsDragEnabled : f;
}

QStringList TResultsViewModel::mimeTypes() const
{
    return {QStringLiteral("text/uri-list")};
}

QMimeData* TResultsViewModel::mimeData(const QModelIndexList& indexes) const
{
    // One URL per file row, in the order of the rows, whatever the number of cells given.
    QList<int> rows;
    for (const QModelIndex& idx : indexes) {
        const int row = TableRow(idx);
        if (row >= 0 && !rows.contains(row)) rows << row;
    }
    if (rows.isEmpty()) return nullptr;
    std::sort(rows.begin(), rows.end(), [this](int a, int b) {
        const QModelIndex x = FileIndex(a), y = FileIndex(b);
        return x.parent().row() != y.parent().row() ? x.parent().row() < y.parent().row() : x.row() < y.row();
    });
    QList<QUrl> urls;
    for (int row : rows)
        urls << QUrl::fromLocalFile(Table()->FullName(row));
    auto* mime = new QMimeData;
    mime->setUrls(urls);
    return mime;
}

Qt::DropActions TResultsViewModel::supportedDragActions() const
{
    return Qt::CopyAction;
}
