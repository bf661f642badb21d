/*
 * Shows one folder history list in a small modal dialog and hands back the folder the user
 * confirms. ShowFolderHistory loads the list. When the list is empty it shows a timed notice
 * instead of the dialog. Otherwise it fills TFrm_HistoDirs through SetFolders, runs it modally and
 * reads SelectedFolder once the dialog is accepted. A double click accepts only when a row is
 * selected. The status-bar label made in the constructor has no member and is found again by its
 * object name each time the texts are retranslated.
 */
#include "HistoDirs_Frm.h"

#include "ui_HistoDirs_Frm.h"

#include "DialogTools.h"
#include "Dlg_Frm.h"
#include "FormTools.h"
#include "IniFile.h"
#include "RowHeights.h"
#include "WinTools.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QListWidget>

TFrm_HistoDirs::TFrm_HistoDirs(QWidget* parent) : QDialog(parent), ui(new Ui::TFrm_HistoDirs)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // One folder per line, 18 pixels high or what the font needs, the text a little away from the edge.
    ui->Lbx_Dir->setStyleSheet(QStringLiteral("QListWidget::item { padding-left: 4px; }"));
    FitRowsToFont(ui->Lbx_Dir, 18);
    TintPanel(ui->Pan_BB);
    connect(ui->Nbt_Ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->Nbt_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->Lbx_Dir, &QListWidget::itemDoubleClicked, this, [this] { Lbx_DirDblClick(); });
    auto* status = new QLabel(ui->Stb_Histo);
    // The name is how RetranslateTexts finds this label again, since no member keeps it.
    status->setObjectName(QStringLiteral("Lab_Status"));
    ui->Stb_Histo->addWidget(status, 1);
    // Called once here so the status text and tooltip exist before any language change.
    RetranslateTexts();
    resize(492, 330);
}

TFrm_HistoDirs::~TFrm_HistoDirs()
{
    delete ui;
}

void TFrm_HistoDirs::SetFolders(const QStringList& folders)
{
    ui->Lbx_Dir->clear();
    ui->Lbx_Dir->addItems(folders);
    // Row 0 is selected so that "Ok" pressed at once returns the first folder. An empty list
    // leaves nothing selected, and SelectedFolder then returns empty.
    if (!folders.isEmpty()) ui->Lbx_Dir->setCurrentRow(0);
}

QString TFrm_HistoDirs::SelectedFolder() const
{
    const QList<QListWidgetItem*> selected = ui->Lbx_Dir->selectedItems();
    // Only the first selected item counts. With no selection, the empty string tells callers that
    // no folder was chosen.
    return selected.isEmpty() ? QString() : selected.first()->text();
}

void TFrm_HistoDirs::Lbx_DirDblClick()
{
    if (!SelectedFolder().isEmpty()) accept();
}

void TFrm_HistoDirs::RetranslateTexts()
{
    if (auto* status = ui->Stb_Histo->findChild<QLabel*>(QStringLiteral("Lab_Status")))
        status->setText(tr("Double clic sur un dossier pour quitter l'historique en validant ce dossier"));
    setToolTip(windowTitle());
}

void TFrm_HistoDirs::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        // retranslateUi resets only the designer texts. The status label is not one of them, so
        // RetranslateTexts sets it again.
        ui->retranslateUi(this);
        RetranslateTexts();
    }
    QDialog::changeEvent(event);
}

bool ShowFolderHistory(QWidget* owner, const QString& name, QString& folder)
{
    const QStringList folders = LoadFolderHistory(name);
    bool chosen = false;
    if (folders.isEmpty()) {
        ShowInfo(
            owner,
            QCoreApplication::translate("TFrm_HistoDirs", "Désolé...\nL'historique des dossiers est vide"),
            5);
    } else {
        TFrm_HistoDirs dialog(owner);
        dialog.SetFolders(folders);
        PrepareDialog(&dialog, owner, 0, true);
        dialog.resize(492, 330);
        CentreOnMainWindow(&dialog, owner);
        // Accepted alone is not enough, because "Ok" can be pressed with no row selected. In that
        // case `folder` is left as it was.
        if (dialog.exec() == QDialog::Accepted && !dialog.SelectedFolder().isEmpty()) {
            folder = dialog.SelectedFolder();
            chosen = true;
        }
    }
    // Pending events run before the owner is reactivated, in both branches.
    QCoreApplication::processEvents();
    ReactivateOwner(owner);
    return chosen;
}
