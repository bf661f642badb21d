/*
 * Holds the rename dialog and the model behind its list of prefixes. The model keeps FOrder, the
 * table rows sorted by prefix ignoring case, and resets itself whenever the prefix table changes,
 * so list rows and table rows differ and TableRow converts between them. The dialog works in
 * single-file or prefix mode, chosen by Setup; ApplyOkRule re-checks the name after each edit,
 * enabling OK and storing in FWhyOff the reason it is off, which the status panel shows when no
 * control is hovered. AskRename calls Setup, places the dialog and runs it, then returns -1, 0 or
 * 1 and stores an accepted prefix as the last prefix.
 */
#include "Rename_Frm.h"

#include "ui_Rename_Frm.h"

#include "DialogTools.h"
#include "Dlg_Frm.h"
#include "FormatText.h"
#include "FormTools.h"
#include "MemData.h"
#include "NameTools.h"
#include "RenameBatch.h"
#include "RowHeights.h"
#include "ToolsImg.h"
#include "WinTools.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStatusBar>
#include <QStatusTipEvent>

namespace {
// The width a window needs for its frame to show the whole title: the title as the platform writes it
// (the program's name after a dash), in the bold face of the window's font that title bars commonly
// use, with room for the frame's icon and buttons.
int WholeTitleWidth(const QWidget* window)
{
    QString title = window->windowTitle();
    const QString program = QGuiApplication::applicationDisplayName();
    if (!program.isEmpty() && title != program) title += QStringLiteral(" \u2014 ") + program;
    QFont font = window->font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    // Ten line heights of the bold font make room for the frame's icon and buttons. Example: a
    // 300-pixel title at a 16-pixel height gives 300 + 160 = 460.
    return metrics.horizontalAdvance(title) + 10 * metrics.height();
}
} // namespace

// ---- The list of prefixes

TPrefixListModel::TPrefixListModel(TMemData* table, QObject* parent)
    : QAbstractTableModel(parent), FTable(table)
{
    // Runs before the null check, so a missing table leaves an empty list rather than stale rows.
    Rebuild();
    if (!FTable) return;
    // The table changes only through single rows here (a prefix deleted), so a reset is cheap.
    auto reset = [this] {
        beginResetModel();
        Rebuild();
        endResetModel();
    };
    connect(FTable, &TMemData::rowsInserted, this, reset);
    connect(FTable, &TMemData::rowsRemoved, this, reset);
    connect(FTable, &TMemData::tableReset, this, reset);
    connect(FTable, &TMemData::rowChanged, this, reset);
}

void TPrefixListModel::Rebuild()
{
    FOrder.clear();
    if (!FTable) return;
    for (int row = 0; row < FTable->RecordCount(); ++row)
        FOrder << row;
    // Stable sort keeps prefixes equal apart from case ("abc", "ABC") in their table order.
    std::stable_sort(FOrder.begin(), FOrder.end(), [this](int a, int b) {
        return FTable->StringView(a, TImgTools::FPref)
                   .compare(FTable->StringView(b, TImgTools::FPref), Qt::CaseInsensitive) < 0;
    });
}

int TPrefixListModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: no item has children.
    return parent.isValid() ? 0 : int(FOrder.size());
}

int TPrefixListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant TPrefixListModel::data(const QModelIndex& index, int role) const
{
    const int row = TableRow(index.row());
    // An invalid index has row -1, which TableRow maps to -1, so it yields an empty value.
    if (row < 0 || role != Qt::DisplayRole) return {};
    // Column 0 shows the prefix; column 1 shows the index field.
    return FTable->AsString(row, index.column() == 0 ? TImgTools::FPref : TImgTools::FIdx);
}

QVariant TPrefixListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return section == 0 ? TFrm_Rename::tr(" Recherche active sur le début du nom...")
                        : TFrm_Rename::tr("Indice");
}

int TPrefixListModel::TableRow(int row) const
{
    return row >= 0 && row < FOrder.size() ? FOrder.at(row) : -1;
}

QString TPrefixListModel::Prefix(int row) const
{
    const int tableRow = TableRow(row);
    return tableRow < 0 ? QString() : FTable->AsString(tableRow, TImgTools::FPref);
}

int TPrefixListModel::RowOfPrefix(const QString& prefix) const
{
    for (int row = 0; row < FOrder.size(); ++row)
        if (FTable->StringView(FOrder.at(row), TImgTools::FPref).compare(prefix, Qt::CaseInsensitive) == 0)
            return row;
    return -1;
}

// ---- The dialog

TFrm_Rename::TFrm_Rename(QWidget* parent) : QDialog(parent), ui(new Ui::TFrm_Rename)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    FDesignedNomCaption = ui->Lab_Nom->text();

    // Without ImgTools the model gets no table and the list stays empty.
    FModel = new TPrefixListModel(ImgTools ? ImgTools->Memd_Prefix() : nullptr, this);
    ui->Dbg_1->setModel(FModel);
    ui->Dbg_1->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    ui->Dbg_1->header()->setSectionResizeMode(1, QHeaderView::Fixed);
    ui->Dbg_1->header()->setStretchLastSection(false);
    // Column 1 keeps 70 pixels; column 0 stretches over the rest.
    ui->Dbg_1->header()->resizeSection(1, 70);
    // Header clicks are off because the model's own order is the only one shown.
    ui->Dbg_1->header()->setSectionsClickable(false);
    FitRowsToFont(ui->Dbg_1);
    // Control characters too: a pasted line break or tab never reaches a name.
    FilterNameField(ui->Chp_Nom, true);

    connect(ui->Chp_Nom, &QLineEdit::textChanged, this, &TFrm_Rename::Chp_NomChange);
    connect(ui->Chp_OkIndice, &QCheckBox::toggled, this, &TFrm_Rename::Chp_OkIndiceClick);
    connect(ui->Dbg_1, &QTreeView::doubleClicked, this, &TFrm_Rename::Dbg_1DblClick);
    connect(ui->Dbg_1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TFrm_Rename::Dbg_1ChangeNode);
    connect(FModel, &QAbstractItemModel::modelReset, this, &TFrm_Rename::UpdateFooter);
    connect(ui->Nbt_Delete, &QPushButton::clicked, this, &TFrm_Rename::Nbt_DeleteClick);
    connect(ui->Nbt_Ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->Nbt_Cancel, &QPushButton::clicked, this, &QDialog::reject);

    // The form sees the keys before its controls (the name field would take Ctrl+Delete for itself).
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
    TintColours();
    RetranslateTexts();
    UpdateFooter();
}

TFrm_Rename::~TFrm_Rename()
{
    delete ui;
}

void TFrm_Rename::TintColours()
{
    const QColor theme = ThemeColor();
    auto tint = [](QWidget* w, const QColor& colour) {
        QPalette p = w->palette();
        p.setColor(QPalette::Window, colour);
        w->setPalette(p);
    };
    tint(ui->Pan_Nom, ColorBetween(Qt::white, theme, 4, 8));
    tint(ui->Pan_Liste, ColorBetween(Qt::white, theme, 7, 8));
    tint(ui->Pan_Footer, ColorBetween(Qt::white, theme, 5, 8));
    QPalette grid = ui->Dbg_1->palette();
    grid.setColor(QPalette::AlternateBase, ColorBetween(Qt::white, theme, 2, 8));
    ui->Dbg_1->setPalette(grid);
    QFont bold = ui->Pan_Liste->font();
    bold.setBold(true);
    ui->Pan_Liste->setFont(bold);
}

void TFrm_Rename::RetranslateTexts()
{
    // Reset here because retranslateUi may have replaced the label's designed text.
    FDesignedNomCaption = tr("Nouveau nom (sans extension)");
    // The title depends on FSingle, so Setup calls this after choosing the mode.
    setWindowTitle(FSingle ? tr(" Renommer le fichier sélectionné...") : tr("Renommer des fichiers..."));
    // Whatever the controls need (the list of prefixes may be empty), the title is never cut.
    setMinimumWidth(WholeTitleWidth(this));
    // The label names a prefix when the box is checked, else the new name.
    ui->Lab_Nom->setText(PrefixChecked() ? tr("Préfixe pour renommer les fichiers") : FDesignedNomCaption);
    setToolTip(windowTitle());
    for (QWidget* child : findChildren<QWidget*>())
        if (!child->toolTip().isEmpty()) child->setStatusTip(child->toolTip());
    ShowStatus(QString());
    UpdateFooter();
}

void TFrm_Rename::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        // retranslateUi overwrites texts this dialog computes, so RetranslateTexts must follow it.
        ui->retranslateUi(this);
        RetranslateTexts();
    }
    QDialog::changeEvent(event);
}

bool TFrm_Rename::event(QEvent* event)
{
    // The hint of the control under the mouse; the caption when there is none.
    if (event->type() == QEvent::StatusTip) {
        ShowStatus(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QDialog::event(event);
}

bool TFrm_Rename::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Without the keypad modifier, Ctrl+Delete on the keypad counts the same.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if (key->key() == Qt::Key_Delete && mods == Qt::ControlModifier) {
            if (ui->Nbt_Delete->isVisible() && ui->Nbt_Delete->isEnabled()) Nbt_DeleteClick();
            // The key is consumed even when Delete is hidden, so the name field never receives
            // Ctrl+Delete.
            return true;
        }
        if (key->key() == Qt::Key_F12 && mods == Qt::NoModifier) {
            if (ui->Nbt_Ok->isEnabled()) accept();
            // F12 is swallowed whether or not OK is enabled.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFrm_Rename::ShowStatus(const QString& text)
{
    // With no hint to show, the reason OK is off takes priority over the caption.
    if (text.isEmpty() && !FWhyOff.isEmpty())
        ui->Pan_Status->showMessage(FWhyOff);
    else
        ui->Pan_Status->showMessage(text.isEmpty() ? windowTitle() : text);
}

QString TFrm_Rename::NameText() const
{
    return ui->Chp_Nom->text();
}

bool TFrm_Rename::PrefixChecked() const
{
    return ui->Chp_OkIndice->isChecked();
}

void TFrm_Rename::Setup(const QString& singleFile)
{
    // Blocks ApplyOkRule while the fields are filled, so it runs once, at the end, on the finished
    // state.
    FFilling = true;
    ui->Chp_Nom->clear();
    FFolder.clear();
    FFile.clear();
    const QFileInfo info(singleFile);
    // A folder or a missing file falls back to prefix mode.
    FSingle = !singleFile.isEmpty() && info.exists() && !info.isDir();
    ui->Chp_OkIndice->setVisible(FSingle);
    ui->Lab_Prefix->setVisible(!FSingle);
    if (FSingle) {
        FFile = singleFile;
        // Keeps the trailing '/', so the folder can be joined directly to a name.
        FFolder = singleFile.left(singleFile.lastIndexOf(u'/') + 1);
        const QString base = FileBaseName(singleFile);
        const QString stripped = StripIndexSuffix(base);
        ui->Chp_Nom->setText(stripped);
        // Checked exactly when the file already carries an indexed name.
        ui->Chp_OkIndice->setChecked(stripped.compare(base, Qt::CaseInsensitive) != 0);
    } else {
        // Prefix mode always uses a prefix; the box is hidden there.
        ui->Chp_OkIndice->setChecked(true);
        ui->Chp_Nom->setText(ReadLastPrefix());
        LocatePrefix(ui->Chp_Nom->text());
    }
    RetranslateTexts();
    PositionList(ui->Chp_Nom->text());
    FFilling = false;
    ApplyOkRule();
    ui->Chp_Nom->setFocus();
}

void TFrm_Rename::PositionList(const QString& prefix)
{
    int row = FModel->RowOfPrefix(prefix);
    // An unknown prefix selects the first row, when there is one.
    if (row < 0 && FModel->rowCount() > 0) row = 0;
    if (row >= 0)
        ui->Dbg_1->setCurrentIndex(FModel->index(row, 0));
    else
        Dbg_1ChangeNode();
}

void TFrm_Rename::UpdateFooter()
{
    // "#0" becomes the count; modelReset calls this again after each deletion.
    ui->Pan_Footer->setText(
        tr(" #0 Préfixes").replace(QStringLiteral("#0"), QString::number(FModel->rowCount())));
}

void TFrm_Rename::ApplyOkRule()
{
    const QString text = NameText();
    bool ok = !ValidFileName(text).isEmpty();
    // Why "OK" is greyed out, when the reason is not plain to see (an empty field, or the file's own
    // name, need no word).
    QString why = ok ? QString() : NameRefusalText(NameRefusal(text));
    if (FSingle) {
        // A name used by another file is accepted only as a prefix, where numbering makes each
        // name distinct.
        const bool taken = ok && ExactNameTaken(FFile, text);
        if (taken) ok = PrefixChecked();
        // Typing the file's own name again gets no message.
        if (taken && !ok && text != FileBaseName(FFile))
            why =
                tr("Un autre fichier porte déjà ce nom : cochez la case pour en faire un préfixe suivi d'un "
                   "numéro.");
    }
    ui->Nbt_Ok->setEnabled(ok);
    // The status is rewritten only when the reason changes, so a hover hint is not overwritten on
    // every keystroke.
    if (why != FWhyOff) {
        FWhyOff = why;
        ShowStatus(QString());
    }
    // A complete indexed name was typed: it is the file's name, not a prefix (the rule runs again).
    if (FSingle && PrefixChecked() && StripIndexSuffix(text) != text) ui->Chp_OkIndice->setChecked(false);
}

void TFrm_Rename::Chp_NomChange()
{
    if (!FFilling) ApplyOkRule();
}

void TFrm_Rename::Chp_OkIndiceClick()
{
    // FReady stays false until the dialog runs, so Setup never moves the focus; a click sends it
    // back to the name field.
    if (FReady && ui->Chp_OkIndice->hasFocus()) ui->Chp_Nom->setFocus();
    ui->Lab_Nom->setText(PrefixChecked() ? tr("Préfixe pour renommer les fichiers") : FDesignedNomCaption);
    if (!FFilling) ApplyOkRule();
}

void TFrm_Rename::Dbg_1DblClick(const QModelIndex& index)
{
    // Setting the text fires textChanged, which re-checks the name.
    if (index.isValid()) ui->Chp_Nom->setText(FModel->Prefix(index.row()));
}

void TFrm_Rename::Dbg_1ChangeNode()
{
    ui->Nbt_Delete->setVisible(ui->Dbg_1->currentIndex().isValid());
}

void TFrm_Rename::Nbt_DeleteClick()
{
    const int row = ui->Dbg_1->currentIndex().row();
    const int tableRow = FModel->TableRow(row);
    if (tableRow < 0 || !ImgTools) return;
    const QString prefix = FModel->Prefix(row);
    // The value passed sits 100 pixels left of this dialog's frame, and is never below 1.
    const int left = std::max(1, frameGeometry().left() - 100);
    if (!AskYesNo(this, FormatText(tr("Confirmez la suppression du préfixe\n\" §0 \""), prefix), QString(), 0,
                  0, left))
        return;
    // Deleting the row resets the model, which clears the current row, so the list position is
    // chosen again below.
    ImgTools->DeletePrefix(tableRow);
    // The remembered last prefix must not name a deleted prefix.
    if (ReadLastPrefix().compare(prefix, Qt::CaseInsensitive) == 0) WriteLastPrefix(DefaultPrefix);
    const int count = FModel->rowCount();
    // Keeps the same list position, or the last row when the deleted one was last.
    if (count > 0) ui->Dbg_1->setCurrentIndex(FModel->index(std::min(row, count - 1), 0));
    Dbg_1ChangeNode();
}

int AskRename(QWidget* owner, QString& name, const QString& singleFile, int offset)
{
    TFrm_Rename dialog(owner);
    dialog.Setup(singleFile);
    PrepareDialog(&dialog, owner, 0, false);
    if (offset != 0 && owner) {
        const QRect frame = owner->window()->frameGeometry();
        if (frame.top() > 100 && frame.left() > 100) PlaceBesideOwner(&dialog, owner, offset, offset);
    }
    // Set only after Setup, so the focus rule in Chp_OkIndiceClick applies to user clicks alone.
    dialog.SetReady(true);
    int result = -1;
    if (dialog.exec() == QDialog::Accepted) {
        name = dialog.NameText();
        // 0 means the name is a prefix; 1 means it is the exact name.
        result = dialog.PrefixChecked() ? 0 : 1;
        if (result == 0) WriteLastPrefix(name);
    }
    QCoreApplication::processEvents();
    ReactivateOwner(owner);
    return result;
}
