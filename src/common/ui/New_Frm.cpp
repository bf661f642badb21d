/*
 * Asks for a file name in a one-field dialog. AskName fills TFrm_New through SetName, which stores
 * the initial name and the must-differ flag and then applies the "Ok" rule. Each edit of the field
 * reruns that rule through Chp_NomChange: "Ok" is enabled only for a valid name, and a red reason
 * line shows when the cleaned name is empty. Unmodified F12 is caught by an application-wide event
 * filter and acts as "Ok". On acceptance the caller receives Name(), the typed text passed through
 * ValidFileName.
 */
#include "New_Frm.h"

#include "ui_New_Frm.h"

#include "DialogTools.h"
#include "FormTools.h"
#include "NameTools.h"

#include <QApplication>
#include <QKeyEvent>

TFrm_New::TFrm_New(QWidget* parent) : QDialog(parent), ui(new Ui::TFrm_New)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    TintPanel(ui->Pan_BB);
    setMinimumWidth(420);
    FilterNameField(ui->Chp_Nom);
    ui->Lab_Why->setStyleSheet(QStringLiteral("color: rgb(213, 0, 0);"));
    // Stays hidden until Chp_NomChange has a reason to show.
    ui->Lab_Why->hide();
    connect(ui->Chp_Nom, &QLineEdit::textChanged, this, &TFrm_New::Chp_NomChange);
    connect(ui->Nbt_Ok, &QPushButton::clicked, this, &TFrm_New::Nbt_OkClick);
    connect(ui->Nbt_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The form sees the keys before its controls.
    qApp->installEventFilter(this);
}

TFrm_New::~TFrm_New()
{
    // The filter was installed on the whole application, so it is taken off with the dialog and
    // keys stop passing through it.
    qApp->removeEventFilter(this);
    delete ui;
}

void TFrm_New::SetName(const QString& name, bool mustDiffer)
{
    FMustDiffer = mustDiffer;
    FInitialName = name;
    ui->Chp_Nom->setText(name);
    ui->Chp_Nom->setFocus();
    // FReady is set only here. The textChanged caused by setText above is therefore ignored, and
    // the rule runs once, explicitly, with FInitialName and FMustDiffer already in place.
    FReady = true;
    Chp_NomChange();
}

QString TFrm_New::Name() const
{
    return ValidFileName(ui->Chp_Nom->text());
}

void TFrm_New::Chp_NomChange()
{
    if (!FReady) return;
    const QString cleaned = Name();
    bool ok = !cleaned.isEmpty();
    // Example: with initial name "List" and mustDiffer, typing "LIST" keeps "Ok" disabled, while
    // "List2" enables it.
    if (ok && FMustDiffer) ok = cleaned.compare(FInitialName, Qt::CaseInsensitive) != 0;
    ui->Nbt_Ok->setEnabled(ok);
    // Why "Ok" is off, when a character or the length is the reason.
    const QString why = cleaned.isEmpty() ? NameRefusalText(NameRefusal(ui->Chp_Nom->text())) : QString();
    ui->Lab_Why->setText(why);
    // The dialog is resized only when the line's visibility changes, so that adjustSize fits it to
    // the shown or hidden reason.
    if (ui->Lab_Why->isHidden() != why.isEmpty()) {
        ui->Lab_Why->setVisible(!why.isEmpty());
        adjustSize();
    }
}

void TFrm_New::Nbt_OkClick()
{
    // Checked again here, so an empty cleaned name never closes the dialog.
    if (!Name().isEmpty()) accept();
}

bool TFrm_New::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && IsFirstKeyReceiver(this, watched)) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Only unmodified F12 is handled. It is swallowed even when "Ok" is hidden or disabled, so
        // no control sees it.
        if (key->key() == Qt::Key_F12 && key->modifiers() == Qt::NoModifier) {
            if (ui->Nbt_Ok->isVisible() && ui->Nbt_Ok->isEnabled()) Nbt_OkClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFrm_New::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        const QString title = windowTitle();
        ui->retranslateUi(this);
        setWindowTitle(title); // the caller's text
    }
    QDialog::changeEvent(event);
}

bool AskName(QWidget* owner, QString& name, const QString& caption, int offset, bool mustDiffer)
{
    TFrm_New dialog(owner);
    dialog.SetName(name, mustDiffer);
    dialog.setWindowTitle(caption);
    dialog.setToolTip(caption);
    PrepareDialog(&dialog, owner, 0, false);
    const QRect ownerFrame = owner ? owner->window()->frameGeometry() : QRect();
    // Beside-owner placement needs a nonzero offset and an owner frame whose top and left are both
    // more than 3 pixels in. For example, an owner window at (0,0) gets a centred dialog.
    if (offset != 0 && owner && ownerFrame.top() > 3 && ownerFrame.left() > 3)
        PlaceBesideOwner(&dialog, owner, offset, offset);
    else
        CentreOnMainWindow(&dialog, owner);
    const bool ok = dialog.exec() == QDialog::Accepted;
    if (ok) {
        QCoreApplication::processEvents();
        name = dialog.Name();
    }
    ReactivateOwner(owner);
    return ok;
}
