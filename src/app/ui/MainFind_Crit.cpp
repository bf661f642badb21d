// The criteria panel of the main window: the rules that keep each optional criterion's check box and
// bold caption in step with its value.
#include "MainFind_Frm.h"

#include "ui_MainFind_Frm.h"

#include "BusyHold.h"
#include "SelDate_Frm.h"
#include "WinTools.h"

#include <QTimer>

// Leaves the font alone when its weight already matches, so an unchanged caption is never given
// its font again.
void TFrm_MainFind::SetCaptionBold(QWidget* control, bool bold)
{
    QFont font = control->font();
    if (font.bold() == bold) return;
    font.setBold(bold);
    control->setFont(font);
}

void TFrm_MainFind::FocusTree()
{
    FocusWithRetry(ui->Dir_T, 10);
}

// ----- Date criteria -----

void TFrm_MainFind::Chp_CreaClick()
{
    AskDate(0);
}

void TFrm_MainFind::Chp_ModifClick()
{
    AskDate(1);
}

// The kind chooses the pair: 0 for creation (Chp_Crea, CreaDay, CreaMode), 1 for modification. The
// day and the mode are taken by reference, so the dialog writes its answer straight into the
// window's fields.
void TFrm_MainFind::AskDate(int kind)
{
    // The click itself never toggles the box (TDateCheckBox): only the dialog's answer does.
    if (Busy) return;
    FocusTree();
    // Busy stays set while the dialog is open, so the other criterion handlers return at once
    // until it is answered.
    Busy = true;
    TDateCheckBox* box = kind == 0 ? ui->Chp_Crea : ui->Chp_Modif;
    QDate& day = kind == 0 ? CreaDay : ModifDay;
    int& mode = kind == 0 ? CreaMode : ModifMode;
    QString caption;
    if (AskDateCriterion(this, kind, day, mode, caption)) {
        // Only modes 1 and 2 make a criterion: the box gets the dialog's caption, is checked and
        // turns bold. Any other mode brings back the default caption, unchecked.
        if (mode == 1 || mode == 2) {
            box->setText(caption);
            box->setChecked(true);
            SetCaptionBold(box, true);
        } else {
            box->setText(kind == 0 ? tr("Date de création des fichiers")
                                   : tr("Date de modification des fichiers"));
            box->setChecked(false);
            SetCaptionBold(box, false);
        }
    }
    Busy = false;
}

// ----- Size criterion -----

void TFrm_MainFind::Chp_SizeClick()
{
    if (Busy) return;
    // The box's new state is not judged here: the timer's handler settles the check and the bold
    // captions once it fires.
    Tmr_Pds->start();
    FocusTree();
}

void TFrm_MainFind::Chp_PoidsChange()
{
    if (Busy) return;
    Busy = true;
    // The box follows the number, so 0 unchecks it and any other value checks it. Restarting the
    // timer lets the bold settle after the last change.
    ui->Chp_Size->setChecked(SizeNumber() != 0);
    Tmr_Pds->stop();
    Tmr_Pds->start();
    Busy = false;
}

void TFrm_MainFind::Rgr_SClick()
{
    if (Busy) return;
    Busy = true;
    // A bound chosen while the size is 0 changes nothing. Otherwise the criterion is checked and
    // settled at once rather than by the timer.
    if (SizeNumber() != 0) {
        ui->Chp_Size->setChecked(true);
        Tmr_PdsTimer();
    }
    Busy = false;
    FocusTree();
}

void TFrm_MainFind::Tmr_PdsTimer()
{
    Tmr_Pds->stop();
    TBusyHold hold(Busy);
    bool bold = false;
    // A size of 0 is never a criterion, so the box is unchecked whatever the user did. Otherwise
    // the box, the two bounds and their captions turn bold together when the box is checked.
    if (SizeNumber() == 0)
        ui->Chp_Size->setChecked(false);
    else
        bold = ui->Chp_Size->isChecked();
    SetCaptionBold(ui->Chp_Size, bold);
    SetCaptionBold(ui->Rgr_S0, bold);
    SetCaptionBold(ui->Rgr_S1, bold);
}

// ----- Recursion -----

void TFrm_MainFind::Chp_RecurseClick()
{
    if (Busy) return;
    Tmr_Rec->start();
    FocusTree();
}

void TFrm_MainFind::Tmr_RecTimer()
{
    Tmr_Rec->stop();
    SetCaptionBold(ui->Chp_Recurse, ui->Chp_Recurse->isChecked());
}

// ----- Content criterion -----

void TFrm_MainFind::Chp_InClick()
{
    if (Busy) return;
    Tmr_In->start();
    FocusTree();
}

void TFrm_MainFind::Chp_ContentChange()
{
    if (Busy) return;
    Busy = true;
    // Text of spaces alone counts as empty: "  " leaves the box unchecked.
    ui->Chp_In->setChecked(!ui->Chp_Content->text().trimmed().isEmpty());
    Tmr_In->stop();
    Tmr_In->start();
    Busy = false;
}

void TFrm_MainFind::Nbt_ClearInClick()
{
    if (Busy) return;
    Busy = true;
    ui->Chp_Content->clear();
    ui->Chp_In->setChecked(false);
    Tmr_InTimer();
    Busy = false;
    FocusTree();
}

void TFrm_MainFind::Tmr_InTimer()
{
    Tmr_In->stop();
    TBusyHold hold(Busy);
    // Checking the box with no content text undoes itself here, since the box is then unchecked.
    if (!ui->Chp_Content->text().trimmed().isEmpty()) {
        SetCaptionBold(ui->Chp_In, ui->Chp_In->isChecked());
    } else {
        ui->Chp_In->setChecked(false);
        SetCaptionBold(ui->Chp_In, false);
    }
}
