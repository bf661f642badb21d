/*
 * Asks the user what to do when a copied or moved file meets a file of the same name: the dialog
 * shows both files' facts and a hint per choice, and returns the choice, plus ccForAll when the
 * box is checked. AskConflict drives it in a fixed order: SetFiles fills the texts, FitToText
 * sizes the dialog to them, then it is placed, kept on one monitor and given a default button
 * before exec. RetranslateTexts rebuilds every text from FFileName, FIncoming and FExisting, so
 * those fields must be set first. The status panel shows the hint of the hovered control, or the
 * caption when there is none.
 */
#include "QueFaire_Frm.h"

#include "ui_QueFaire_Frm.h"

#include "DateText.h"
#include "DialogTools.h"
#include "FileOpe.h"
#include "FormatText.h"
#include "TextTools.h"
#include "WinTools.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>

#include <algorithm>

namespace {
void CentreOnScreen(QWidget* dialog)
{
    QScreen* screen = dialog->screen() ? dialog->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect frame = dialog->frameGeometry();
    // The frame, not the client area, is centred, so the title bar counts in the placement.
    frame.moveCenter(screen->availableGeometry().center());
    dialog->move(frame.topLeft());
}

// Keeps the dialog whole on the monitor that holds its centre.
void KeepOnMonitor(QWidget* dialog)
{
    QScreen* screen = QGuiApplication::screenAt(dialog->frameGeometry().center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    const QRect frame = dialog->frameGeometry();
    // Clamps x into the available area; the left edge wins when the dialog is wider than the area.
    // Example: area 0..1919, width 500, x 1600 gives min(1600, 1420) = 1420.
    const int x = std::max(area.left(), std::min(frame.x(), area.right() + 1 - frame.width()));
    const int y = std::max(area.top(), std::min(frame.y(), area.bottom() + 1 - frame.height()));
    dialog->move(x, y);
}
} // namespace

TFrm_QueFaire::TFrm_QueFaire(QWidget* parent) : QDialog(parent), ui(new Ui::TFrm_QueFaire)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Each choice button stores its code in FAnswer and accepts; Cancel rejects and leaves FAnswer
    // at 0, so Answer() reports 0.
    connect(ui->Nbt_Sauter, &QPushButton::clicked, this, [this] { AnswerClick(ccSkip); });
    connect(ui->Nbt_Replace, &QPushButton::clicked, this, [this] { AnswerClick(ccReplace); });
    connect(ui->Nbt_Rename, &QPushButton::clicked, this, [this] { AnswerClick(ccCopy); });
    connect(ui->Nbt_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->Chp_Tous, &QCheckBox::clicked, this, &TFrm_QueFaire::Chp_TousClick);
    ui->Stb_1->setSizeGripEnabled(false);
    QPalette hint = ui->Stb_1->palette();
    // The status panel writes its text in red.
    hint.setColor(QPalette::WindowText, QColor(213, 0, 0));
    ui->Stb_1->setPalette(hint);
    RetranslateTexts();
}

TFrm_QueFaire::~TFrm_QueFaire()
{
    delete ui;
}

QString TFrm_QueFaire::CopyHint(const QString& fileName)
{
    // The name the copy gets, as the file operation makes it: the suffix before the extension.
    // A long base name is cut short in the example (the status panel gives the hint one or two lines).
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // A dot at position 0 (".profile") is not an extension, so the whole name is the base.
    QString base = dot > 0 ? fileName.left(dot) : fileName;
    constexpr int LongestBase = 24;
    // Cuts the base to 23 characters plus an ellipsis, 24 in all.
    if (base.size() > LongestBase) base = base.left(LongestBase - 1) + QChar(0x2026);
    const QString example = ExtCase(base + CopySuffix() + (dot > 0 ? fileName.mid(dot) : QString()));
    return FormatText(tr("Garde les deux fichiers : le nouveau fichier est renommé automatiquement en ajoutant "
                         "\"§0\" à son nom ( \" §1 \" )"),
                      QVariantList{CopySuffix(), example});
}

void TFrm_QueFaire::RetranslateTexts()
{
    ui->retranslateUi(this);
    // The carriage return of the text starts its second line.
    QString message = tr("Le fichier \" §0 \" \rexiste déjà dans le dossier de destination...");
    // The message is shown with an ordinary line break.
    message.replace(u'\r', u'\n');
    ui->Lab_Mess->setText(FormatText(message, FFileName));
    const struct
    {
        QWidget* Control;
        QString Hint;
    } hints[] = {
        {ui->Nbt_Rename, CopyHint(FFileName)},
        {ui->Nbt_Replace,
         tr("Mettre le fichier existant à la corbeille et le remplacer par le nouveau fichier")},
        {ui->Nbt_Sauter,
         tr("Ne rien faire. Ce fichier ne sera ni copié ni déplacé vers le dossier de destination")},
        {ui->Nbt_Cancel, tr("Abandonner tous les enregistrements restant à effectuer ( ESC )")},
        {ui->Chp_Tous, tr("Si vous cochez cette option le programme ne vous posera plus de question et "
                          "appliquera automatiquement le même choix au prochain conflit rencontré")},
    };
    for (const auto& h : hints) {
        h.Control->setStatusTip(h.Hint);
        // The check box's hint is also shown as a balloon.
        if (h.Control == ui->Chp_Tous) h.Control->setToolTip(h.Hint);
    }
    const QStringList existing = FactsOf(FExisting);
    const QStringList incoming = FactsOf(FIncoming);
    // FactsOf always returns two texts, so indexes 0 and 1 exist even for an unreadable file.
    ui->Lab_ExistingSize->setText(existing[0]);
    ui->Lab_ExistingDate->setText(existing[1]);
    ui->Lab_IncomingSize->setText(incoming[0]);
    ui->Lab_IncomingDate->setText(incoming[1]);
    // The caption is shown because no control is hovered yet.
    ui->Stb_1->showMessage(windowTitle());
}

QStringList TFrm_QueFaire::FactsOf(const QString& fileName)
{
    const QFileInfo info(fileName);
    // An empty name, a folder or a missing file gives two empty texts, leaving the labels blank.
    if (fileName.isEmpty() || !info.isFile()) return {QString(), QString()};
    const TFormatSettings& fs = FormatSettings();
    const QString date =
        FormatDateTime(fs.ShortDateFormat + u' ' + fs.ShortTimeFormat, info.lastModified().toLocalTime(), fs);
    // Size in kilobytes with two decimals: 2048 bytes gives 2.00.
    return {FormatText(tr("§0 Ko"), GroupedNumber(double(info.size()) / 1024.0, 2)),
            FormatText(tr("modifié le §0"), date)};
}

void TFrm_QueFaire::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        // retranslateUi resets the title to its designed text, so a caption set by AskConflict is
        // saved here and put back afterwards.
        const QString caption = windowTitle();
        RetranslateTexts();
        setWindowTitle(caption);
        ui->Stb_1->showMessage(caption);
    }
    QDialog::changeEvent(event);
}

bool TFrm_QueFaire::event(QEvent* event)
{
    // The status panel shows the hint of the control under the mouse, and the caption when there is none.
    if (event->type() == QEvent::StatusTip) {
        const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
        ui->Stb_1->showMessage(tip.isEmpty() ? windowTitle() : tip);
        // The event is consumed, so the default handling never replaces this message.
        return true;
    }
    return QDialog::event(event);
}

void TFrm_QueFaire::SetFileName(const QString& fileName)
{
    // Keeps the text after the last '/'; a name without one is kept whole, since -1 + 1 = 0.
    FFileName = fileName.mid(fileName.lastIndexOf(u'/') + 1);
    RetranslateTexts();
}

void TFrm_QueFaire::SetFiles(const QString& incoming, const QString& existing)
{
    FIncoming = incoming;
    FExisting = existing;
    SetFileName(incoming);
}

void TFrm_QueFaire::SetChoice(int choice)
{
    QPushButton* button = choice == ccSkip      ? ui->Nbt_Sauter
                          : choice == ccReplace ? ui->Nbt_Replace
                                                : ui->Nbt_Rename;
    // The default button answers Enter; the focus also puts it under Space.
    button->setDefault(true);
    button->setFocus(Qt::OtherFocusReason);
}

int TFrm_QueFaire::Answer() const
{
    // Example: Replace with the box checked gives 2 + 10 = 12.
    return FAnswer == 0 ? 0 : FAnswer + (ui->Chp_Tous->isChecked() ? ccForAll : 0);
}

void TFrm_QueFaire::AnswerClick(int answer)
{
    FAnswer = answer;
    accept();
}

void TFrm_QueFaire::Chp_TousClick()
{
    // Clicking the box only takes the focus away from it: Enter then still answers with the default.
    for (QPushButton* b : {ui->Nbt_Rename, ui->Nbt_Replace, ui->Nbt_Sauter})
        if (b->isDefault()) {
            b->setFocus(Qt::OtherFocusReason);
            return;
        }
    ui->Nbt_Rename->setFocus(Qt::OtherFocusReason);
}

void TFrm_QueFaire::FitToText()
{
    // adjustSize lets the layout settle before the size hint is read.
    adjustSize();
    const QSize hint = sizeHint();
    const int width = std::max(hint.width(), 470);
    // The size hint counts the wrapped message at its own preferred width, not at this one.
    const int height = layout() && layout()->hasHeightForWidth()
                           ? std::max(hint.height(), layout()->totalHeightForWidth(width))
                           : hint.height();
    // A fixed size keeps the user from resizing the dialog.
    setFixedSize(width, height);
}

bool AskConflict(QWidget* owner, const QString& fileName, const QString& existingName, int& choice,
                 const QString& caption, int top, int left)
{
    TFrm_QueFaire dialog(owner);
    // Sets the texts before sizing, since the message's length decides the height.
    dialog.SetFiles(fileName, existingName);
    dialog.FitToText();
    FitControlsToForm(&dialog, 4);
    CentreOnScreen(&dialog);
    // A caption of only spaces counts as blank.
    if (!caption.trimmed().isEmpty()) dialog.setWindowTitle(caption);
    // 0 means "not given" for top and left, so the dialog cannot be asked for at exactly 0 on an
    // axis.
    if (left != 0 || top != 0) {
        QPoint at = dialog.pos();
        if (left != 0) at.setX(left);
        if (top != 0) at.setY(top);
        dialog.move(at);
        // A position more than 3 pixels off the left or top edge falls back to the centre.
        if (dialog.x() < -3 || dialog.y() < -3) CentreOnScreen(&dialog);
    }
    // Runs last so that any placement, centred or given, ends whole on one monitor.
    KeepOnMonitor(&dialog);
    dialog.SetChoice(choice);
    dialog.setToolTip(QString());
    // Shows the caption as it is now, after any caption passed in replaced the one
    // RetranslateTexts showed.
    dialog.findChild<QStatusBar*>(QStringLiteral("Stb_1"))->showMessage(dialog.windowTitle());
    // Accepted alone is not enough: the answer must also be a choice, not 0.
    const bool ok = dialog.exec() == QDialog::Accepted && dialog.Answer() != 0;
    if (ok) choice = dialog.Answer();
    QCoreApplication::processEvents();
    ReactivateOwner(owner);
    return ok;
}
