/*
 * Shows the saved result lists of a folder in a two-column dialog and returns the one the user
 * picks. An in-memory table holds one row per list with its name, day and full path. TExFindModel
 * presents that table to the view, and a sort proxy lets a header click reorder it. Interaction
 * stays blocked while FInert is set. FormCreate fills the table with FInert set, the caller clears
 * it just before exec, and done sets it again. AskSavedResult runs these steps in order and
 * returns the focused row's path.
 */
#include "ExFind_Frm.h"

#include "ui_ExFind_Frm.h"

#include "AppFolders.h"
#include "DialogTools.h"
#include "DirState.h"
#include "Dlg_Frm.h"
#include "FormTools.h"
#include "MemData.h"
#include "NameTools.h"
#include "ResultList.h"
#include "RowHeights.h"
#include "TableText.h"
#include "WinTools.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QSortFilterProxyModel>

#include <algorithm>

// The table `Memd_Ex` as the grid shows it: the name and the day.
class TExFindModel : public QAbstractTableModel
{
public:
    // Turns the table's reset, removal and insertion signals into the matching begin/end calls, so
    // the proxy and view never read rows while the table is between two states.
    TExFindModel(TMemData* table, QObject* parent) : QAbstractTableModel(parent), FTable(table)
    {
        connect(table, &TMemData::tableAboutToBeReset, this, [this] { beginResetModel(); });
        connect(table, &TMemData::tableReset, this, [this] { endResetModel(); });
        connect(table, &TMemData::rowsAboutToBeRemoved, this,
                [this](int first, int last) { beginRemoveRows({}, first, last); });
        connect(table, &TMemData::rowsRemoved, this, [this] { endRemoveRows(); });
        connect(table, &TMemData::rowsAboutToBeInserted, this,
                [this](int first, int last) { beginInsertRows({}, first, last); });
        connect(table, &TMemData::rowsInserted, this, [this] { endInsertRows(); });
    }
    int rowCount(const QModelIndex& parent = {}) const override
    {
        // A flat table: only the invisible root has children.
        return parent.isValid() ? 0 : FTable->RecordCount();
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= FTable->RecordCount()) return {};
        const int row = index.row();
        const bool isDate = index.column() == 1;
        switch (role) {
        case Qt::DisplayRole:
            return isDate ? FTable->AsString(row, TFrm_ExFind::FDate)
                          : FTable->AsString(row, TFrm_ExFind::FNom);
        // The proxy sorts on this role: the date column by its date value, and the name column
        // case-folded so that "abc" and "ABC" sort together.
        case Qt::UserRole: // sort key
            if (isDate) return FTable->AsDate(row, TFrm_ExFind::FDate);
            return FTable->AsString(row, TFrm_ExFind::FNom).toCaseFolded();
        case Qt::TextAlignmentRole:
            return isDate ? QVariant(Qt::AlignCenter) : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        default:
            return {};
        }
    }
    // Column 0 has a leading space in its caption, and only column 1 is centred.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal) return {};
        if (role == Qt::DisplayRole) return section == 0 ? TFrm_ExFind::tr(" Nom") : TFrm_ExFind::tr("Date");
        if (role == Qt::TextAlignmentRole && section == 1) return QVariant(Qt::AlignCenter);
        return {};
    }

private:
    TMemData* FTable;
};

TFrm_ExFind::TFrm_ExFind(QWidget* parent) : QDialog(parent), ui(new Ui::TFrm_ExFind)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    font.setPixelSize(13);
    setFont(font);

    // The three fields follow the order of FNom, FDate and FFile. The model shows only the first
    // two, so the path stays hidden and is read back through FFile.
    Memd_Ex = new TMemData({{QStringLiteral("Nom"), TFieldType::String, FileNameWidth, false},
                            {QStringLiteral("Date"), TFieldType::Date, 0, false},
                            {QStringLiteral("File"), TFieldType::String, FilePathWidth, false}},
                           this);
    Memd_Ex->setObjectName(QStringLiteral("Memd_Ex"));
    Memd_Ex->SetTextFormat(RegionalTextFormat());
    FModel = new TExFindModel(Memd_Ex, this);
    FSorted = new QSortFilterProxyModel(this);
    FSorted->setSourceModel(FModel);
    // Without this the proxy would sort the date column by its display text rather than by its
    // date.
    FSorted->setSortRole(Qt::UserRole);
    ui->Dbg_Ex->setModel(FSorted);
    ui->Dbg_Ex->setSelectionMode(QAbstractItemView::SingleSelection);
    ui->Dbg_Ex->setSortingEnabled(true);
    ui->Dbg_Ex->header()->setStretchLastSection(false);
    ui->Dbg_Ex->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    ui->Dbg_Ex->header()->setSectionResizeMode(1, QHeaderView::Fixed);
    // The date column keeps a fixed 100 pixels, and the name column takes the rest of the width.
    ui->Dbg_Ex->header()->resizeSection(1, 100);
    ui->Dbg_Ex->header()->setSectionsMovable(false);
    ui->Dbg_Ex->setStatusTip(ui->Dbg_Ex->toolTip());
    FitRowsToFont(ui->Dbg_Ex);

    ui->Nbt_Delete->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    TintPanel(ui->Pan_Top, 4, 8);
    TintPanel(ui->Pan_BB, 4, 8);
    // Grid colours as in the main window.
    QPalette grid = ui->Dbg_Ex->palette();
    grid.setColor(QPalette::AlternateBase, ColorBetween(Qt::white, ThemeColor(), 2, 8));
    ui->Dbg_Ex->setPalette(grid);
    ui->Dbg_Ex->header()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background-color: %1; padding: 2px; border: 0px; "
                       "border-right: 1px solid #c0c0c0; border-bottom: 1px solid #c0c0c0; }")
            .arg(ColorBetween(Qt::white, ThemeColor(), 7, 8).name()));

    connect(ui->Dbg_Ex, &QAbstractItemView::doubleClicked, this, [this] { Dbg_ExDblClick(); });
    connect(ui->Nbt_Delete, &QPushButton::clicked, this, &TFrm_ExFind::Nbt_DeleteClick);
    connect(ui->Nbt_Ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->Nbt_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    RetranslateTexts();
    // Filters key presses for the whole application, so Delete reaches the dialog whichever child
    // has focus. The destructor removes the filter before ui is deleted.
    qApp->installEventFilter(this);
}

TFrm_ExFind::~TFrm_ExFind()
{
    qApp->removeEventFilter(this);
    delete ui;
}

void TFrm_ExFind::FormCreate(const QString& findDir)
{
    // Double clicks and Delete do nothing while the table is being rebuilt. AskSavedResult clears
    // this just before exec.
    FInert = true;
    Memd_Ex->Empty();
    struct TSaved
    {
        QString Path;
        QDateTime Written;
    };
    std::vector<TSaved> saved;
    if (!findDir.isEmpty()) {
        QDir dir(findDir);
        dir.setNameFilters({u'*' + SavedListExtension});
        dir.setFilter(QDir::Files | QDir::Hidden);
        // Only files whose names end in SavedListExtension are taken, hidden ones included. An
        // empty findDir leaves the table empty.
        for (const QFileInfo& info : dir.entryInfoList())
            saved.push_back({info.absoluteFilePath(), info.lastModified()});
    }
    // Newest first; lists written at the same moment by name.
    std::sort(saved.begin(), saved.end(), [](const TSaved& a, const TSaved& b) {
        // Example: lists written at 10:00 and 11:00 come out as 11:00 first. Two lists written at
        // 10:00 come out as "a.x" before "b.x".
        if (a.Written != b.Written) return a.Written > b.Written;
        return a.Path < b.Path;
    });
    // The rows are appended while the controls are disabled, and EnableControls then lets the grid
    // follow the filled table.
    Memd_Ex->DisableControls();
    for (const TSaved& s : saved) {
        const int row = Memd_Ex->Append();
        Memd_Ex->SetString(row, FNom, FileBaseName(s.Path));
        Memd_Ex->SetDate(row, FDate, s.Written.date());
        Memd_Ex->SetString(row, FFile, s.Path);
    }
    Memd_Ex->EnableControls();
    // No sort indicator: the rows show in the table's order until a header is clicked.
    FSorted->sort(-1);
    ui->Dbg_Ex->header()->setSortIndicator(-1, Qt::AscendingOrder);
    if (FSorted->rowCount() > 0) {
        ui->Dbg_Ex->setCurrentIndex(FSorted->index(0, 0));
        ui->Dbg_Ex->selectionModel()->select(FSorted->index(0, 0),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    ui->Dbg_Ex->setFocus();
}

int TFrm_ExFind::FocusedRow() const
{
    // The current index belongs to the proxy, so it is mapped back to a table row before use.
    const QModelIndex current = ui->Dbg_Ex->currentIndex();
    if (!current.isValid()) return -1;
    const QModelIndex source = FSorted->mapToSource(current);
    return source.isValid() && source.row() < Memd_Ex->RecordCount() ? source.row() : -1;
}

QString TFrm_ExFind::FocusedFile() const
{
    const int row = FocusedRow();
    return row < 0 ? QString() : Memd_Ex->AsString(row, FFile);
}

void TFrm_ExFind::Dbg_ExDblClick()
{
    // Accepting leaves FocusedFile to be read by AskSavedResult.
    if (!FInert && FocusedRow() >= 0) accept();
}

void TFrm_ExFind::Nbt_DeleteClick()
{
    const int row = FocusedRow();
    // row is a table row, but shownRow below is the proxy row, because the focus is placed again
    // in the order the user sees.
    if (FInert || row < 0) return;
    const QString name = Memd_Ex->AsString(row, FNom);
    if (!AskYesNo(this,
                  tr("Confirmez la suppression de l'historique de recherche") + QStringLiteral("\n\" ") +
                      name + QStringLiteral(" \""),
                  QString(), 0))
        return;
    // A list the trash refuses stays on disk; it shows again the next time.
    DeleteFileSafe(Memd_Ex->AsString(row, FFile), true);
    const int shownRow = ui->Dbg_Ex->currentIndex().row();
    Memd_Ex->Delete(row);
    if (FSorted->rowCount() == 0) {
        // When no list remains, the dialog closes as rejected, so AskSavedResult returns false.
        reject();
        return;
    }
    // The focus goes to the next row, or to the previous one when the last row went.
    const QModelIndex next = FSorted->index(std::min(shownRow, FSorted->rowCount() - 1), 0);
    ui->Dbg_Ex->setCurrentIndex(next);
    ui->Dbg_Ex->selectionModel()->select(next,
                                         QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TFrm_ExFind::FormCloseQuery()
{
    // Marks the dialog inert so that no key press or double click acts while it closes.
    FInert = true;
}

void TFrm_ExFind::done(int result)
{
    // Every way of closing runs through done, so the dialog is always inert before it closes.
    FormCloseQuery();
    QDialog::done(result);
}

bool TFrm_ExFind::eventFilter(QObject* watched, QEvent* event)
{
    // Acts only on key presses that IsFirstKeyReceiver accepts for this dialog. Every other event
    // goes on to QDialog.
    if (event->type() == QEvent::KeyPress && IsFirstKeyReceiver(this, watched)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete && !FInert) {
            Nbt_DeleteClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFrm_ExFind::RetranslateTexts()
{
    // The note under the title keeps to the two lines its panel has room for: its label is never
    // narrower than half the note plus its longest word, in the language shown.
    const QFontMetrics metrics(ui->Lab_Top2->font());
    const QString note = ui->Lab_Top2->text();
    int longestWord = 0;
    for (const QString& word : note.split(u' ', Qt::SkipEmptyParts))
        longestWord = std::max(longestWord, metrics.horizontalAdvance(word + u' '));
    // Example: a note 300 pixels wide whose longest word is 60 pixels gives a minimum width of 150
    // + 60 = 210.
    ui->Lab_Top2->setMinimumWidth(metrics.horizontalAdvance(note) / 2 + longestWord);
    for (QPushButton* b : findChildren<QPushButton*>())
        b->setStatusTip(b->toolTip());
    ui->Dbg_Ex->setStatusTip(ui->Dbg_Ex->toolTip());
    setToolTip(windowTitle());
}

void TFrm_ExFind::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        // retranslateUi resets the texts, so the note width and the status tips are worked out
        // again.
        ui->retranslateUi(this);
        RetranslateTexts();
    }
    QDialog::changeEvent(event);
}

bool AskSavedResult(QWidget* owner, QString& file)
{
    TFrm_ExFind dialog(owner);
    // Runs while the dialog is still inert, so nothing can act on a half-filled table.
    dialog.FormCreate(FindDir);
    file.clear();
    PrepareDialog(&dialog, owner, 0, true);
    dialog.resize(355, 371);
    CentreOnMainWindow(&dialog, owner);
    dialog.SetInert(false);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    QCoreApplication::processEvents();
    bool chosen = false;
    if (accepted) {
        const QString path = dialog.FocusedFile();
        // A path is returned only when the file still exists at the moment of return, so a list
        // removed while the dialog was open gives false.
        if (!path.isEmpty() && QFileInfo(path).isFile()) {
            file = path;
            chosen = true;
        }
    }
    ReactivateOwner(owner);
    return chosen;
}
