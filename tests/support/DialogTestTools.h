// Helpers of the Qt Test programs that drive the program's modal dialogs: a driver that always closes
// the dialog it was given, keys sent where the dialog's own key handling sees them first, and the
// message dialog's notices read and closed.
#pragma once

#include "Dlg_Frm.h"
#include "QtTestTools.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

// Like WhenModal, but the dialog is rejected after `act` when it is still open (a failed check inside
// `act` returns early: the test then fails instead of hanging on the open dialog). `act` is not run
// when no such dialog appeared within `timeoutMs`; the test then fails on `appeared`. A test that
// expects no dialog passes a short timeout and waits for the flag returned (WhenModal).
template <typename T>
std::shared_ptr<const bool> DriveModal(const std::function<void(T*)>& act, bool* appeared = nullptr,
                                       int timeoutMs = 5000)
{
    if (appeared) *appeared = false;
    return WhenModal<T>(
        [act, appeared](T* dialog) {
            if (!dialog) return;
            if (appeared) *appeared = true;
            QPointer<T> guard(dialog);
            act(dialog);
            if (guard && guard->isVisible()) guard->reject();
        },
        timeoutMs);
}

// A key press and release sent to the focused control of `window` (or to the window itself), as the
// window system would deliver it.
inline void PressKey(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* focused = QApplication::focusWidget();
    QWidget* target = focused && focused->window() == window->window() ? focused : window;
    QTest::keyClick(target, key, modifiers);
}

// Waits for the next message dialog, records its text and kind, and closes it.
struct TNoticeSeen
{
    bool Shown = false;
    QString Text;
    int Kind = -1;
    int DelayMs = -1; // the delay of a notice that closes by itself, -1 for none
};
inline void RecordNotice(TFrm_Dlg* dialog, TNoticeSeen* seen)
{
    seen->Shown = true;
    seen->Kind = dialog->Kind();
    if (auto* text = Child<QTextEdit>(dialog, "Chp_Text")) seen->Text = text->toPlainText();
    if (dialog->Tmr_Delai && dialog->Tmr_Delai->isActive()) seen->DelayMs = dialog->Tmr_Delai->interval();
}
inline void CloseNextNotice(TNoticeSeen* seen)
{
    WhenModal<TFrm_Dlg>([seen](TFrm_Dlg* dialog) {
        if (!dialog) return;
        RecordNotice(dialog, seen);
        dialog->ForceClose();
    });
}

// Waits for the next question of the message dialog, records it and answers "Oui" or "Non" with its
// button.
inline void AnswerNextQuestion(bool yes, TNoticeSeen* seen)
{
    WhenModal<TFrm_Dlg>([yes, seen](TFrm_Dlg* dialog) {
        if (!dialog) return;
        RecordNotice(dialog, seen);
        const QString answer = yes ? QStringLiteral("Oui") : QStringLiteral("Non");
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->isVisible() && b->text().remove(u'&') == answer) {
                b->click();
                return;
            }
        dialog->ForceClose();
    });
}
