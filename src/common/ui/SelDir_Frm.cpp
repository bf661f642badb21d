/*
 * Runs the folder chooser: a modal dialog with a folder tree, a new-folder button and a button
 * opening the "WorkDir" history. SelectFolder gives the key and restore folder through Setup,
 * places the dialog and starts Timer1 before exec. The timer's slot selects the start folder (the
 * one remembered for the key, else a per-key default), sets FReady and hides the covering label;
 * until then the button handlers and tree changes do nothing. RefreshButtons enables "Ok" and "New
 * folder" only for a writable selected folder. On acceptance the folder is written under the key
 * in SectionPaths and added to the history, and the latest key stays readable through
 * CurrentFolderKey.
 */
#include "SelDir_Frm.h"

#include "ui_SelDir_Frm.h"

#include "AppFolders.h"
#include "CreaDos_Frm.h"
#include "DialogTools.h"
#include "DirState.h"
#include "FormTools.h"
#include "HistoDirs_Frm.h"
#include "IniFile.h"
#include "WinTools.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>

namespace {
// Set by SelectFolder before its dialog is made, and never cleared afterwards.
QString g_CurrentKey;
} // namespace

QString CurrentFolderKey()
{
    return g_CurrentKey;
}

TFrm_seldir::TFrm_seldir(QWidget* parent) : QDialog(parent), ui(new Ui::TFrm_seldir)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    TintPanel(ui->Pan_BB);
    // Mirrors the tooltip as status tip.
    ui->Dir_T->setStatusTip(ui->Dir_T->toolTip());

    // Covers the client area until the start folder is selected.
    Pan_Start = new QLabel(this);
    Pan_Start->setObjectName(QStringLiteral("Pan_Start"));
    Pan_Start->setAlignment(Qt::AlignCenter);
    Pan_Start->setAutoFillBackground(true);
    TintPanel(Pan_Start, 2, 8);
    // The label covers the whole client area and is raised above the designer's widgets.
    // resizeEvent keeps it matching the dialog's size.
    Pan_Start->setGeometry(rect());
    Pan_Start->raise();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    // Single shot after 50 ms. Started just before exec, it fires from the dialog's own event
    // loop, so the waiting text can be painted before the tree selects its folder.
    Timer1->setInterval(50);
    connect(Timer1, &QTimer::timeout, this, &TFrm_seldir::Timer1Timer);
    connect(ui->Dir_T, &TDirTree::FolderChanged, this, &TFrm_seldir::Dir_TChange);
    connect(ui->Nbt_Ok, &QPushButton::clicked, this, &TFrm_seldir::Nbt_OkClick);
    connect(ui->Nbt_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->Nbt_NewDir, &QPushButton::clicked, this, &TFrm_seldir::Nbt_NewDirClick);
    connect(ui->Nbt_HistoDir, &QPushButton::clicked, this, &TFrm_seldir::Nbt_HistoDirClick);
    // Nothing can be confirmed before the start folder is there and found writable.
    ui->Nbt_Ok->setEnabled(false);
    ui->Nbt_NewDir->setEnabled(false);
    RetranslateTexts();
    // Installed on the whole application for the shortcut keys, and removed in the destructor.
    qApp->installEventFilter(this);
}

TFrm_seldir::~TFrm_seldir()
{
    qApp->removeEventFilter(this);
    delete ui;
}

void TFrm_seldir::Setup(const QString& key, const QString& restoreFolder, bool showNewFolder)
{
    FKey = key;
    FRestoreFolder = restoreFolder;
    ui->Nbt_NewDir->setVisible(showNewFolder);
}

void TFrm_seldir::StartTimer()
{
    Timer1->start();
}

QString TFrm_seldir::SelectedFolder() const
{
    const QString folder = ui->Dir_T->SelectedFolder();
    // An empty selection stays empty and gets no trailing separator.
    return folder.isEmpty() ? QString() : AddBackslash(folder);
}

QString TFrm_seldir::StartFolder() const
{
    QString def;
    // Keys are compared upper-case, so "Restore" and "RESTORE" match. The default is the music
    // folder, a "Captures" folder in AppDir, or the restore folder while it still exists; any
    // other key has no default. def is then passed to IniReadFolder as the fallback for the key.
    const QString key = FKey.toUpper();
    if (key == QLatin1String("TOMP3"))
        def = MusicDir;
    else if (key == QLatin1String("CAPTURE"))
        def = AppDir.isEmpty() ? QString() : AppDir + QStringLiteral("Captures/");
    else if (key == QLatin1String("RESTORE") && !FRestoreFolder.isEmpty() &&
             QFileInfo(FRestoreFolder).isDir())
        def = AddBackslash(FRestoreFolder);
    return IniReadFolder(SectionPaths, key, def);
}

void TFrm_seldir::Timer1Timer()
{
    Timer1->stop();
    // FReady is set before selecting, so FolderChanged signals from here on refresh the buttons.
    // The explicit refresh below also covers a selection that emits no change.
    FReady = true;
    // Finally the home folder, when even the pictures folder is missing.
    if (!ui->Dir_T->SelectFolder(StartFolder())) ui->Dir_T->SelectFolder(QDir::homePath());
    RefreshButtons();
    Pan_Start->hide();
    ui->Dir_T->setFocus();
}

void TFrm_seldir::Dir_TChange()
{
    // Changes are ignored before the start folder is set and while a new folder is being selected.
    if (!FReady || FUpdating) return;
    RefreshButtons();
}

void TFrm_seldir::RefreshButtons()
{
    const QString folder = SelectedFolder();
    // A folder is usable only when it is both selected and writable according to GetDirState. Both
    // buttons follow that single rule.
    const bool writable = !folder.isEmpty() && GetDirState(folder).Writable;
    ui->Nbt_NewDir->setEnabled(writable);
    ui->Nbt_Ok->setEnabled(writable);
}

void TFrm_seldir::Nbt_OkClick()
{
    // Both conditions hold whichever way the slot is reached: button click, F12 filter or
    // otherwise.
    if (!FReady || !ui->Nbt_Ok->isEnabled()) return;
    accept();
}

void TFrm_seldir::Nbt_NewDirClick()
{
    if (!FReady || !ui->Nbt_NewDir->isVisible() || !ui->Nbt_NewDir->isEnabled()) return;
    QString folder;
    bool selectAfter = true;
    if (CreateFolder(this, SelectedFolder(), folder, selectAfter, false, 200, 50)) {
        // FUpdating mutes Dir_TChange while the tree changes with its redraw suspended. The
        // buttons are refreshed once, after pending events have run.
        FUpdating = true;
        SuspendRedraw(ui->Dir_T);
        // A folder that cannot be made leaves the tree where it was; the buttons then follow the folder
        // that stays selected.
        if (ForceFolder(folder)) ui->Dir_T->SelectFolder(folder);
        ResumeRedraw(ui->Dir_T);
        FUpdating = false;
        QCoreApplication::processEvents();
        RefreshButtons();
    }
    ui->Dir_T->setFocus();
}

void TFrm_seldir::Nbt_HistoDirClick()
{
    if (!FReady) return;
    QString folder;
    // The tree moves only when a folder was chosen in the history. Cancelling leaves the selection
    // and the buttons as they were.
    if (ShowFolderHistory(this, QStringLiteral("WorkDir"), folder)) {
        ui->Dir_T->SelectFolder(folder);
        RefreshButtons();
    }
    ui->Dir_T->setFocus();
}

bool TFrm_seldir::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses meant first for this dialog are handled here.
    if (event->type() != QEvent::KeyPress || !IsFirstKeyReceiver(this, watched))
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    auto canTakeFocus = [](QWidget* w) { return w->isVisible() && w->isEnabled(); };
    QPushButton* button = nullptr;
    if (key->key() == Qt::Key_Insert && key->modifiers() == Qt::NoModifier)
        button = ui->Nbt_NewDir;
    else if (key->key() == Qt::Key_F12 && key->modifiers() == Qt::NoModifier)
        button = ui->Nbt_Ok;
    else if (key->key() == Qt::Key_H && key->modifiers() == Qt::ControlModifier)
        button = ui->Nbt_HistoDir;
    else if (key->key() == Qt::Key_Escape) {
        ui->Nbt_Cancel->click();
        return true;
    }
    // A hidden or disabled button lets the key pass on. For example, Insert when "New folder" is
    // hidden reaches the focused control.
    if (!button || !canTakeFocus(button)) return QDialog::eventFilter(watched, event);
    button->click();
    return true;
}

void TFrm_seldir::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    Pan_Start->setGeometry(rect());
}

void TFrm_seldir::RetranslateTexts()
{
    Pan_Start->setText(tr("Chargement de la liste des dossiers..."));
    // Each button's status tip is copied from its freshly translated tooltip.
    for (QPushButton* b : findChildren<QPushButton*>())
        b->setStatusTip(b->toolTip());
}

void TFrm_seldir::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        // The title is kept because it comes from the caller, and retranslateUi would replace it.
        const QString title = windowTitle();
        ui->retranslateUi(this);
        setWindowTitle(title);
        RetranslateTexts();
    }
    QDialog::changeEvent(event);
}

bool SelectFolder(QWidget* owner, QString& folder, const QString& caption, const QString& key, int offset,
                  bool showNewFolder)
{
    // The key is trimmed, and a blank key becomes "CopyMove".
    const QString k = key.trimmed().isEmpty() ? QStringLiteral("CopyMove") : key.trimmed();
    g_CurrentKey = k;
    TFrm_seldir dialog(owner);
    // The caller's folder is passed on only for the key "RESTORE", and only when it names an
    // existing directory.
    const bool restore = k.toUpper() == QLatin1String("RESTORE") && QFileInfo(folder).isDir();
    dialog.Setup(k, restore ? folder : QString(), showNewFolder);
    const QString title =
        u' ' + (caption.trimmed().isEmpty() ? TFrm_seldir::tr("Sélectionner un dossier...") : caption);
    dialog.setWindowTitle(title);
    dialog.setToolTip(title);
    PrepareDialog(&dialog, owner, 0, false);
    dialog.resize(440, 480);
    const QRect ownerFrame = owner ? owner->window()->frameGeometry() : QRect();
    if (offset != 0 && owner && ownerFrame.top() > 100 && ownerFrame.left() > 100)
        PlaceBesideOwner(&dialog, owner, offset, offset);
    else
        CentreOnMainWindow(&dialog, owner);
    dialog.StartTimer();
    const bool ok = dialog.exec() == QDialog::Accepted;
    if (ok) {
        QCoreApplication::processEvents();
        const QString chosen = dialog.SelectedFolder();
        // Written under the upper-case key, the same form StartFolder reads it back with.
        IniWriteFolder(SectionPaths, k.toUpper(), chosen);
        // The "Historique" button offers the folders chosen before, the latest first.
        AddFolderHistory(QStringLiteral("WorkDir"), chosen);
        folder = chosen;
    }
    ReactivateOwner(owner);
    return ok;
}
