/*
 * Collects the name of a new folder and whether it goes under the base folder or beside it, and
 * turns them into a path with NewFolderName; nothing is created on disk here. OK is enabled only
 * while the trimmed name is not blank. Both OK and F12 run the same check, which refuses an
 * invalid name or a path already taken by any entry, shows a notice and puts the focus back on the
 * name. CreateFolder sets the base and the option, prepares and places the dialog, runs it modally
 * and copies the answer out only when it is accepted.
 */
#include "CreaDos_Frm.h"

#include "ui_CreaDos_Frm.h"

#include "AppFolders.h"
#include "DialogTools.h"
#include "Dlg_Frm.h"
#include "FormatText.h"
#include "FormTools.h"
#include "NameTools.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>

TFrm_CreaDos::TFrm_CreaDos(QWidget* parent) : QDialog(parent), ui(new Ui::TFrm_CreaDos)
{
    ui->setupUi(this);
    // Only a title and a close button: no minimize, maximize or help buttons.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    TintPanel(ui->Pan_BB);
    FilterNameField(ui->Chp_noM);
    auto* status = new QLabel(ui->Stb_CreaDos);
    status->setObjectName(QStringLiteral("Lab_Status"));
    ui->Stb_CreaDos->addWidget(status, 1);
    ui->Nbt_Ok->setEnabled(false);
    connect(ui->Chp_noM, &QLineEdit::textChanged, this, &TFrm_CreaDos::Chp_noMChange);
    connect(ui->Rgr_Tip0, &QRadioButton::clicked, this, &TFrm_CreaDos::Rgr_TipClick);
    connect(ui->Rgr_Tip1, &QRadioButton::clicked, this, &TFrm_CreaDos::Rgr_TipClick);
    connect(ui->Nbt_Ok, &QPushButton::clicked, this, &TFrm_CreaDos::Nbt_OkClick);
    connect(ui->Nbt_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    RetranslateTexts();
    // Filtering at the application level sees F12 whichever child has the focus; the destructor
    // removes the filter so the application never calls into a destroyed dialog.
    qApp->installEventFilter(this);
}

TFrm_CreaDos::~TFrm_CreaDos()
{
    qApp->removeEventFilter(this);
    delete ui;
}

void TFrm_CreaDos::SetBase(const QString& folder)
{
    FBase = AddBackslash(folder);
    ui->Chp_Dossier->setPlainText(FBase);
}

void TFrm_CreaDos::SetSelectOption(bool shown)
{
    FSelectShown = shown;
    ui->Chp_Select->setVisible(shown);
    // When hidden, the option is forced on, so SelectAfter answers true.
    if (!shown) ui->Chp_Select->setChecked(true);
    // The status text depends on FSelectShown, so it is rebuilt after the flag changes.
    RetranslateTexts();
    setFixedHeight(shown ? 305 : 280);
}

QString TFrm_CreaDos::NewFolder() const
{
    return NewFolderName(FBase, ui->Chp_noM->text(), ui->Rgr_Tip1->isChecked());
}

bool TFrm_CreaDos::SelectAfter() const
{
    return ui->Chp_Select->isChecked();
}

void TFrm_CreaDos::Chp_noMChange()
{
    // Only blank names are kept out here; full validity is checked on OK.
    ui->Nbt_Ok->setEnabled(!ui->Chp_noM->text().trimmed().isEmpty());
}

void TFrm_CreaDos::Rgr_TipClick()
{
    ui->Chp_noM->setFocus();
}

void TFrm_CreaDos::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Deferred to the event loop so the name field gets the focus after the show has been fully
    // handled.
    QTimer::singleShot(0, ui->Chp_noM, [this] { ui->Chp_noM->setFocus(); });
}

void TFrm_CreaDos::Nbt_OkClick()
{
    const QString folder = NewFolder();
    if (folder.isEmpty()) {
        ShowInfo(this, u'\n' + tr("Nom de fichier ou de dossier non valide..."), 5);
        ui->Chp_noM->setFocus();
        return;
    }
    // A file of that name takes the place as much as a folder does: the folder could not be made.
    QString bare = folder;
    // Trailing slashes are dropped, keeping a lone "/", so QFileInfo looks at the entry itself:
    // "/home/a/new/" becomes "/home/a/new".
    while (bare.size() > 1 && bare.endsWith(u'/'))
        bare.chop(1);
    const QFileInfo taken(bare);
    // isSymLink catches a dangling link, for which exists() is false because it follows the link.
    if (taken.exists() || taken.isSymLink()) {
        ShowInfo(this, FormatText(tr("§0\nCe dossier existe déjà..."), folder), 5);
        ui->Chp_noM->setFocus();
        return;
    }
    accept();
}

bool TFrm_CreaDos::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && IsFirstKeyReceiver(this, watched)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F12 && key->modifiers() == Qt::NoModifier) {
            if (ui->Nbt_Ok->isVisible() && ui->Nbt_Ok->isEnabled()) Nbt_OkClick();
            // F12 is swallowed even while OK is disabled, so it never reaches another handler.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFrm_CreaDos::RetranslateTexts()
{
    auto* status = ui->Stb_CreaDos->findChild<QLabel*>(QStringLiteral("Lab_Status"));
    if (status)
        status->setText(FSelectShown ? tr("Saisir le nom du dossier à créer ( F12 pour valider )")
                                     : windowTitle().trimmed());
    setToolTip(windowTitle());
}

void TFrm_CreaDos::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        // retranslateUi resets the form's texts, so RetranslateTexts must follow to restore the
        // status text and the tool tip.
        ui->retranslateUi(this);
        RetranslateTexts();
    }
    QDialog::changeEvent(event);
}

QString NewFolderName(const QString& base, const QString& name, bool sameLevel)
{
    const QString checked = ValidFileName(name);
    // A blank base also gives an empty result, which Nbt_OkClick refuses.
    if (checked.isEmpty() || base.trimmed().isEmpty()) return {};
    const QString b = AddBackslash(base);
    // For example, base "/home/a" and name "b" give "/home/a/b/".
    if (!sameLevel) return b + checked + u'/';
    if (IsDriveRoot(b)) return b;
    return ReplaceLastPathPart(b, checked);
}

bool CreateFolder(QWidget* owner, const QString& currentFolder, QString& newFolder, bool& selectAfter,
                  bool showSelectOption, int leftOffset, int topOffset)
{
    TFrm_CreaDos dialog(owner);
    dialog.SetBase(currentFolder);
    dialog.SetSelectOption(showSelectOption);
    // No F12 filter here: this dialog's own F12 handling checks the name before it accepts.
    PrepareDialog(&dialog, owner, 0, false);
    if (leftOffset == -1 || topOffset == -1 || (leftOffset == 0 && topOffset == 0))
        CentreOnMainWindow(&dialog, owner);
    else
        PlaceBesideOwner(&dialog, owner, leftOffset, topOffset);
    const bool ok = dialog.exec() == QDialog::Accepted;
    if (ok) {
        newFolder = dialog.NewFolder();
        selectAfter = dialog.SelectAfter();
    }
    // Lets the dialog finish closing before its owner is raised and activated.
    QCoreApplication::processEvents();
    ReactivateOwner(owner);
    return ok;
}
