// Answering the program's message dialog from a test: the next question, and notices as they come.
#pragma once

#include "Dlg_Frm.h"

#include <functional>
#include <memory>
#include <QApplication>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

// Clicks "Oui" or "Non" on the next question of the message dialog; `asked` (if given) turns true then.
inline void AnswerNextQuestion(bool yes, bool* asked = nullptr)
{
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, yes, asked] {
        auto* dlg = qobject_cast<TFrm_Dlg*>(QApplication::activeModalWidget());
        if (!dlg || dlg->Kind() != dkQuestion) return;
        for (QPushButton* b : dlg->findChildren<QPushButton*>())
            if (b->isVisible() &&
                b->text().remove(u'&') == (yes ? QStringLiteral("Oui") : QStringLiteral("Non"))) {
                if (asked) *asked = true;
                timer->stop();
                timer->deleteLater();
                b->click();
                return;
            }
    });
    timer->start();
}

// The text of a message dialog.
inline QString DialogText(TFrm_Dlg* dlg)
{
    auto* text = dlg ? dlg->findChild<QTextEdit*>(QStringLiteral("Chp_Text")) : nullptr;
    return text ? text->toPlainText() : QString();
}

// Closes every notice of the message dialog as it appears, keeping its text in `texts`, while the
// returned object lives.
inline std::shared_ptr<QTimer> CollectNotices(QStringList* texts)
{
    auto timer = std::make_shared<QTimer>();
    timer->setInterval(20);
    QObject::connect(timer.get(), &QTimer::timeout, [texts] {
        auto* dlg = qobject_cast<TFrm_Dlg*>(QApplication::activeModalWidget());
        if (!dlg || dlg->Kind() != dkNotice) return;
        texts->append(DialogText(dlg));
        dlg->done(0);
    });
    timer->start();
    return timer;
}
