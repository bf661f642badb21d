// The rules of the criteria panel: each optional criterion is checked and bold exactly when it will
// take part in the search; the date boxes only change through their dialog; the mask field's history.
#include "CritWidgets.h"
#include "FileGrep.h"
#include "MainFind_Frm.h"
#include "ResultsGrid.h"
#include "ResultTable.h"
#include "SearchRequest.h"
#include "SelDate_Frm.h"

#include <functional>
#include <memory>
#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

class TestCritPanel : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void SizeFollowsTheNumber_data();
    void SizeFollowsTheNumber();
    void SizeCheckedByHandWithZeroIsUndone();
    void SizeBoundChoice();
    void SizeBoundsStayInPlaceWhenBold();
    void ContentCriterion();
    void RecursionCaption();
    void DateCriterionThroughItsDialog();
    void FutureDayKeptWhenReopenedAndCancelled();
    void HandlersAreInertWhileBusy();
    void MaskFieldHistory();
    void MaskPopupShowsWholeLines_data();
    void MaskPopupShowsWholeLines();
    void SpinFieldValues();
    void TextFieldsKeepDeleteAndSelectAll_data();
    void TextFieldsKeepDeleteAndSelectAll();
    void SelectAllElsewhereSelectsTheList();

private:
    template <typename T> T* Child(const char* name) const
    {
        return FWindow->findChild<T*>(QString::fromLatin1(name));
    }
    static bool Bold(QWidget* w) { return w->font().bold(); }
    // Answers the next date dialog with `act`.
    void AnswerDateDialog(std::function<void(TFrm_SelDate*)> act);

    std::unique_ptr<QTemporaryDir> FDir;
    std::unique_ptr<TFrm_MainFind> FWindow;
};

void TestCritPanel::init()
{
    FDir = std::make_unique<QTemporaryDir>();
    FWindow = std::make_unique<TFrm_MainFind>(nullptr, FDir->path() + QStringLiteral("/"));
    FWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));
}

void TestCritPanel::cleanup()
{
    FWindow.reset();
    FDir.reset();
}

void TestCritPanel::AnswerDateDialog(std::function<void(TFrm_SelDate*)> act)
{
    // The handler may let events run before it opens the dialog: wait for the dialog to show.
    auto* poll = new QTimer(FWindow.get());
    connect(poll, &QTimer::timeout, poll, [poll, act]() {
        if (auto* dialog = qobject_cast<TFrm_SelDate*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            act(dialog);
        }
    });
    poll->start(5);
}

void TestCritPanel::SizeFollowsTheNumber_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("checked");
    QTest::newRow("25 checks and bolds") << "25" << true;
    QTest::newRow("0 unchecks") << "0" << false;
    QTest::newRow("blank counts as 0") << "" << false;
    QTest::newRow("0.4 rounds to 0") << "0.4" << false;
    QTest::newRow("0.5 rounds to even 0") << "0.5" << false;
    QTest::newRow("1.5 rounds to even 2") << "1.5" << true;
}

void TestCritPanel::SizeFollowsTheNumber()
{
    QFETCH(QString, typed);
    QFETCH(bool, checked);
    auto* size = Child<QCheckBox>("Chp_Size");
    auto* spin = Child<TSpinEditZQ>("Chp_Poids");
    // Start from the opposite state so that the rule has something to change.
    spin->findChild<QLineEdit*>()->setText(checked ? QStringLiteral("0") : QStringLiteral("7"));
    QTRY_COMPARE(Bold(size), !checked);
    spin->findChild<QLineEdit*>()->setText(typed);
    QCOMPARE(size->isChecked(), checked); // at once
    QTRY_COMPARE(Bold(size), checked);    // 50 ms later
    QCOMPARE(Bold(Child<QRadioButton>("Rgr_S0")), checked);
    QCOMPARE(Bold(Child<QRadioButton>("Rgr_S1")), checked);
    QCOMPARE(size->isChecked(), checked);
}

void TestCritPanel::SizeCheckedByHandWithZeroIsUndone()
{
    auto* size = Child<QCheckBox>("Chp_Size");
    QCOMPARE(FWindow->SizeNumber(), 0);
    size->click();
    QVERIFY(size->isChecked());
    QTRY_VERIFY(!size->isChecked());
    QVERIFY(!Bold(size));

    // With a number, unchecking by hand keeps the number but makes the caption regular.
    Child<TSpinEditZQ>("Chp_Poids")->findChild<QLineEdit*>()->setText(QStringLiteral("12"));
    QTRY_VERIFY(Bold(size));
    size->click();
    QTRY_VERIFY(!Bold(size));
    QVERIFY(!size->isChecked());
    QCOMPARE(FWindow->SizeNumber(), 12);
}

void TestCritPanel::SizeBoundChoice()
{
    auto* size = Child<QCheckBox>("Chp_Size");
    auto* minimum = Child<QRadioButton>("Rgr_S1");
    // With 0, choosing a bound changes nothing.
    minimum->click();
    QVERIFY(minimum->isChecked());
    QVERIFY(!size->isChecked());
    QVERIFY(!Bold(minimum));
    // With a number and the box unchecked, choosing a bound checks it and applies the rule at once.
    Child<TSpinEditZQ>("Chp_Poids")->findChild<QLineEdit*>()->setText(QStringLiteral("40"));
    size->click(); // unchecks it by hand
    QTRY_VERIFY(!Bold(size));
    Child<QRadioButton>("Rgr_S0")->click();
    QVERIFY(size->isChecked());
    QVERIFY(Bold(size));
    QVERIFY(Bold(minimum));
    QVERIFY(!FWindow->Busy);
}

// Turning bold with the size criterion, the two bound items keep their place and show their whole
// captions.
void TestCritPanel::SizeBoundsStayInPlaceWhenBold()
{
    auto* maximum = Child<QRadioButton>("Rgr_S0");
    auto* minimum = Child<QRadioButton>("Rgr_S1");
    QApplication::processEvents();
    const QRect before[] = {maximum->geometry(), minimum->geometry()};
    Child<TSpinEditZQ>("Chp_Poids")->SetValue(25);
    FWindow->Tmr_PdsTimer();
    QVERIFY(Bold(maximum) && Bold(minimum));
    QApplication::processEvents();
    QCOMPARE(maximum->pos(), before[0].topLeft());
    QCOMPARE(minimum->pos(), before[1].topLeft());
    for (QRadioButton* item : {maximum, minimum})
        QVERIFY2(item->width() >= item->sizeHint().width(), qPrintable(item->text()));
    QVERIFY(maximum->geometry().right() < minimum->x());
}

void TestCritPanel::ContentCriterion()
{
    auto* in = Child<QCheckBox>("Chp_In");
    auto* content = Child<QLineEdit>("Chp_Content");
    content->setText(QStringLiteral("   "));
    QVERIFY(!in->isChecked());
    in->click(); // checking by hand with blanks only is undone
    QTRY_VERIFY(!in->isChecked());
    QVERIFY(!Bold(in));

    content->setText(QStringLiteral(" Bonjour "));
    QVERIFY(in->isChecked());
    QTRY_VERIFY(Bold(in));
    in->click(); // the user may leave the text out of the search
    QTRY_VERIFY(!Bold(in));
    QVERIFY(!in->isChecked());
    QCOMPARE(content->text(), QStringLiteral(" Bonjour "));

    in->click();
    QTRY_VERIFY(Bold(in));
    Child<QToolButton>("Nbt_ClearIn")->click();
    QVERIFY(content->text().isEmpty());
    QVERIFY(!in->isChecked());
    QVERIFY(!Bold(in));
    QVERIFY(!FWindow->Busy);
}

void TestCritPanel::RecursionCaption()
{
    auto* recurse = Child<QCheckBox>("Chp_Recurse");
    recurse->click();
    QVERIFY(recurse->isChecked());
    QTRY_VERIFY(Bold(recurse));
    recurse->click();
    QTRY_VERIFY(!Bold(recurse));
}

void TestCritPanel::DateCriterionThroughItsDialog()
{
    auto* crea = Child<TDateCheckBox>("Chp_Crea");
    // Choosing "after" and a day: checked, bold, caption telling the choice.
    AnswerDateDialog([](TFrm_SelDate* d) {
        d->Rgr_DGroup->button(2)->click();
        d->findChild<QDateEdit*>(QStringLiteral("Chp_Date"))->setDate(QDate(2009, 5, 31));
        d->accept();
    });
    crea->click();
    QVERIFY(crea->isChecked());
    QVERIFY(Bold(crea));
    QCOMPARE(crea->text(), QStringLiteral("Fichier créé après le : 31/05/2009"));
    QCOMPARE(FWindow->CreaMode, 2);
    QCOMPARE(FWindow->CreaDay, QDate(2009, 5, 31));
    QVERIFY(!FWindow->Busy);

    // Reopening shows that choice; cancelling leaves the criterion checked.
    int shownMode = -1;
    QDate shownDay;
    AnswerDateDialog([&](TFrm_SelDate* d) {
        shownMode = d->Rgr_DGroup->checkedId();
        shownDay = d->findChild<QDateEdit*>(QStringLiteral("Chp_Date"))->date();
        d->Rgr_DGroup->button(0)->click();
        d->reject();
    });
    crea->click();
    QCOMPARE(shownMode, 2);
    QCOMPARE(shownDay, QDate(2009, 5, 31));
    QVERIFY(crea->isChecked());
    QCOMPARE(FWindow->CreaMode, 2);

    // "No date" confirmed: the default caption, unchecked and regular.
    AnswerDateDialog([](TFrm_SelDate* d) {
        d->Rgr_DGroup->button(0)->click();
        d->accept();
    });
    crea->click();
    QVERIFY(!crea->isChecked());
    QVERIFY(!Bold(crea));
    QCOMPARE(crea->text(), QStringLiteral("Date de création des fichiers"));

    // The modification box has its own dialog texts and state.
    QString title;
    AnswerDateDialog([&](TFrm_SelDate* d) {
        title = d->windowTitle();
        d->Rgr_DGroup->button(1)->click();
        d->findChild<QDateEdit*>(QStringLiteral("Chp_Date"))->setDate(QDate(2010, 12, 1));
        d->accept();
    });
    auto* modif = Child<TDateCheckBox>("Chp_Modif");
    modif->click();
    QCOMPARE(title, QStringLiteral("Date de modification"));
    QCOMPARE(modif->text(), QStringLiteral("Fichier modifié avant le : 01/12/2010"));
    QCOMPARE(FWindow->ModifMode, 1);
    QCOMPARE(FWindow->CreaMode, 0);
}

void TestCritPanel::FutureDayKeptWhenReopenedAndCancelled()
{
    auto* crea = Child<TDateCheckBox>("Chp_Crea");
    const QDate future = QDate::currentDate().addDays(5);
    AnswerDateDialog([future](TFrm_SelDate* d) {
        d->Rgr_DGroup->button(1)->click();
        d->findChild<QDateEdit*>(QStringLiteral("Chp_Date"))->setDate(future);
        d->accept();
    });
    crea->click();
    QVERIFY(crea->isChecked());

    QDate shownDay;
    AnswerDateDialog([&](TFrm_SelDate* d) {
        shownDay = d->findChild<QDateEdit*>(QStringLiteral("Chp_Date"))->date();
        d->reject();
    });
    crea->click();
    QCOMPARE(shownDay, QDate::currentDate()); // the picker opens on today
    // What the panel shows is what the search uses: still checked and bold, with the same day.
    QVERIFY(crea->isChecked());
    QVERIFY(Bold(crea));
    const TSearchCriteria c = FWindow->SearchCriteria();
    QVERIFY(c.CreaChecked);
    QCOMPARE(c.CreaMode, 1);
    QCOMPARE(c.CreaDay, future);
    TFileGrep grep;
    BuildSearchRequest(c, grep);
    QVERIFY(grep.LookForDates().contains(lfCreateBefore));
    QCOMPARE(grep.CreatedBefore().DateTime(), QDateTime(future, QTime(0, 0)));
}

void TestCritPanel::HandlersAreInertWhileBusy()
{
    FWindow->Busy = true;
    bool opened = false;
    AnswerDateDialog([&](TFrm_SelDate* d) {
        opened = true;
        d->reject();
    });
    Child<TDateCheckBox>("Chp_Crea")->click();
    QTest::qWait(50);
    QVERIFY(!opened);
    QVERIFY(!Child<TDateCheckBox>("Chp_Crea")->isChecked());

    Child<TSpinEditZQ>("Chp_Poids")->findChild<QLineEdit*>()->setText(QStringLiteral("30"));
    QVERIFY(!Child<QCheckBox>("Chp_Size")->isChecked());
    Child<QLineEdit>("Chp_Content")->setText(QStringLiteral("texte"));
    QVERIFY(!Child<QCheckBox>("Chp_In")->isChecked());
    QTest::qWait(120);
    QVERIFY(!Bold(Child<QCheckBox>("Chp_Size")));
    QVERIFY(FWindow->Busy); // the timers leave the flag as they found it
    FWindow->Busy = false;
}

void TestCritPanel::MaskPopupShowsWholeLines_data()
{
    QTest::addColumn<int>("items");
    QTest::addColumn<QString>("typed"); // the field's text as the list drops down
    QTest::newRow("one, typed text listed") << 1 << "*.e0;*.PNG";
    QTest::newRow("one and a new typed text") << 1 << "*.doc";
    QTest::newRow("three and a new typed text") << 3 << "*.doc";
    QTest::newRow("fourteen and a new typed text") << 14 << "*.doc";
    QTest::newRow("fifteen and a new typed text") << 15 << "*.doc";
    QTest::newRow("forty") << 40 << "*.e0;*.PNG";
}

// The drop-down of the mask field is as tall as its lines, up to 15 whole lines; more lines scroll. A
// typed text that is not in the list yet is on top of it.
void TestCritPanel::MaskPopupShowsWholeLines()
{
    QFETCH(int, items);
    QFETCH(QString, typed);
    auto* crit = Child<TMaskCombo>("Chp_Crit");
    QStringList masks;
    for (int i = 0; i < items; ++i)
        masks << QStringLiteral("*.e%1;*.PNG").arg(i);
    crit->SetItems(masks);
    FWindow->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(FWindow.get()));
    crit->setFocus();
    QTRY_VERIFY(crit->hasFocus());
    crit->setEditText(typed);
    crit->showPopup();
    QAbstractItemView* view = crit->view();
    QTRY_VERIFY(view->isVisible());
    QCoreApplication::processEvents();
    const int rows = crit->count();
    QCOMPARE(rows, masks.contains(typed) ? items : items + 1);
    QCOMPARE(crit->itemText(0), typed);
    const int shown = std::min(rows, 15);
    QCOMPARE(view->viewport()->height(), shown * view->sizeHintForRow(0));
    QCOMPARE(view->verticalScrollBar()->maximum(), rows - shown);
    crit->hidePopup();
}

void TestCritPanel::MaskFieldHistory()
{
    auto* crit = Child<TMaskCombo>("Chp_Crit");
    crit->SetItems({"*.*", "*.txt", "*.doc"});
    FWindow->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(FWindow.get()));

    // Enter puts a new text on top and moves the focus on.
    crit->setFocus();
    QTRY_VERIFY(crit->hasFocus());
    crit->setEditText(QString());
    QTest::keyClicks(crit, QStringLiteral("*.jpg;*.png"));
    QTest::keyClick(crit, Qt::Key_Return);
    QCOMPARE(crit->Items(), (QStringList{"*.jpg;*.png", "*.*", "*.txt", "*.doc"}));
    QCOMPARE(crit->currentText(), QStringLiteral("*.jpg;*.png"));
    QVERIFY(!crit->hasFocus());

    // Leaving the field with a known text (other letter case) moves that item up, text as typed.
    crit->setFocus();
    QTRY_VERIFY(crit->hasFocus());
    crit->setEditText(QStringLiteral("*.DOC"));
    Child<QCheckBox>("Chp_Recurse")->setFocus();
    QTRY_VERIFY(!crit->hasFocus());
    QCOMPARE(crit->Items(), (QStringList{"*.doc", "*.jpg;*.png", "*.*", "*.txt"}));
    QCOMPARE(crit->currentText(), QStringLiteral("*.DOC"));

    // The context-menu command removes the item equal to the text and empties the field.
    crit->setEditText(QStringLiteral("*.txt"));
    QTimer::singleShot(0, []() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* menu = qobject_cast<QMenu*>(w);
            if (!menu || !menu->isVisible()) continue;
            for (QAction* a : menu->actions()) {
                if (a->text() == QStringLiteral("&Remove item from history list")) a->trigger();
            }
            menu->close();
        }
    });
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(5, 5),
                                crit->lineEdit()->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(crit->lineEdit(), &menuEvent);
    QTRY_VERIFY(crit->currentText().isEmpty());
    QCOMPARE(crit->Items(), (QStringList{"*.doc", "*.jpg;*.png", "*.*"}));

    // An empty text is never added.
    crit->ConfirmText();
    QCOMPARE(crit->count(), 3);
}

void TestCritPanel::SpinFieldValues()
{
    auto* spin = Child<TSpinEditZQ>("Chp_Poids");
    struct Case
    {
        const char* Text;
        bool Accepted;
    };
    const Case cases[] = {{"", true},     {"0", true},   {"9999999999", true}, {"10000000000", false},
                          {"12.5", true}, {"-1", false}, {"abc", false},       {"1e5", false}};
    for (const Case& c : cases) {
        QString text = QString::fromLatin1(c.Text);
        int pos = 0;
        QCOMPARE(spin->validate(text, pos) == QValidator::Acceptable, c.Accepted);
    }
    spin->SetValue(9999999999.0);
    spin->stepBy(1);
    QCOMPARE(spin->WholeNumber(), Q_INT64_C(9999999999));
    spin->SetValue(0);
    spin->stepBy(-1);
    QCOMPARE(spin->WholeNumber(), 0);
    spin->stepBy(3);
    QCOMPARE(spin->WholeNumber(), 3);
}

void TestCritPanel::TextFieldsKeepDeleteAndSelectAll_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::newRow("mask") << "Chp_Crit"
                          << "*.txt";
    QTest::newRow("content text") << "Chp_Content"
                                  << "texte";
    QTest::newRow("size") << "Chp_Poids"
                          << "123";
}

void TestCritPanel::TextFieldsKeepDeleteAndSelectAll()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QVERIFY(QTest::qWaitForWindowActive(FWindow.get()));
    // A row in the list: the list keys would have something to act on.
    FWindow->Memd_F->AppendFile(QStringLiteral("/data/"), QStringLiteral("f.txt"), 1, QDate(2020, 1, 2),
                                QDate(2021, 3, 4));
    auto* control = FWindow->findChild<QWidget*>(field);
    QVERIFY(control);
    auto* edit = qobject_cast<QLineEdit*>(control);
    if (!edit) edit = control->findChild<QLineEdit*>();
    QVERIFY(edit);
    control->setFocus();
    QTRY_VERIFY(control->hasFocus() || edit->hasFocus());
    edit->setText(text);
    edit->setCursorPosition(0);
    QWidget* target = QApplication::focusWidget();
    QTest::keyClick(target, Qt::Key_Delete);
    QCOMPARE(edit->text(), text.mid(1));
    QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(edit->selectedText(), text.mid(1));
    QCOMPARE(FWindow->Dbg_F->SelectedCount(), 0); // the list was left alone
}

void TestCritPanel::SelectAllElsewhereSelectsTheList()
{
    QVERIFY(QTest::qWaitForWindowActive(FWindow.get()));
    for (int i = 0; i < 3; ++i)
        FWindow->Memd_F->AppendFile(QStringLiteral("/data/"), QStringLiteral("f%1.txt").arg(i), 1,
                                    QDate(2020, 1, 2), QDate(2021, 3, 4));
    auto* recurse = Child<QCheckBox>("Chp_Recurse");
    recurse->setFocus();
    QTRY_VERIFY(recurse->hasFocus());
    QTest::keyClick(recurse, Qt::Key_A, Qt::ControlModifier);
    QTRY_COMPARE(FWindow->Dbg_F->SelectedCount(), 3);
}

QTEST_MAIN(TestCritPanel)
#include "tst_critpanel.moc"
