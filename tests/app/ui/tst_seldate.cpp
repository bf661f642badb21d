// The date dialog of the criteria panel: texts by kind, what it opens on, confirm and cancel.
#include "Language.h"
#include "SelDate_Frm.h"

#include <functional>
#include <QApplication>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

// Each slot opens the real date dialog through AskDateCriterion and drives it from a queued
// callback while the dialog's modal loop runs. Several slots are defined after QTEST_MAIN; they
// still run because they are declared here.
class TestSelDate : public QObject
{
    Q_OBJECT
private slots:
    void TextsFollowTheKind_data();
    void TextsFollowTheKind();
    void ConfirmGivesModeDayAndCaption_data();
    void ConfirmGivesModeDayAndCaption();
    void CancelLeavesTheCriterion();
    void OpensOnTheGivenDayOrToday();
    void CaptionHelper();
    void CalendarSpeaksTheInterfaceLanguage();
    void ClickedPartTakesTypedDigits();
    void KeysChooseTheBound();
    void TypedDateWithOrWithoutSeparators_data();
    void TypedDateWithOrWithoutSeparators();
};

namespace {
// findChild searches all descendants, not only direct children, so this finds widgets nested
// inside layouts. It returns null when no object has that name.
template <typename T> T* Child(QObject* parent, const char* name)
{
    return parent->findChild<T*>(QString::fromLatin1(name));
}

// Runs `act` on the dialog once it is shown modally; records what the dialog showed.
struct Shown
{
    QString Title;
    QStringList Items;
    // Stays -1 when the callback finds no modal dialog. QButtonGroup::checkedId also returns -1
    // when no button is checked.
    int Mode = -1;
    QDate Date;
    QLocale CalendarLocale;
};

// The zero-delay timer only fires once AskDateCriterion's modal loop is running, so the callback
// finds the dialog as the active modal widget. Shown is filled before `act` runs, so it records
// what the dialog opened on, not what `act` changed. The result is AskDateCriterion's own: true on
// confirm, false on cancel.
bool RunDialog(int kind, QDate& day, int& mode, QString& caption, Shown& shown,
               const std::function<void(TFrm_SelDate*)>& act)
{
    QTimer::singleShot(0, [&]() {
        auto* dialog = qobject_cast<TFrm_SelDate*>(QApplication::activeModalWidget());
        // With no modal dialog, Shown keeps its defaults and `act` is skipped.
        if (!dialog) return;
        shown.Title = dialog->windowTitle();
        shown.Items = {Child<QRadioButton>(dialog, "Rgr_D0")->text(),
                       Child<QRadioButton>(dialog, "Rgr_D1")->text(),
                       Child<QRadioButton>(dialog, "Rgr_D2")->text()};
        shown.Mode = dialog->Rgr_DGroup->checkedId();
        shown.Date = Child<QDateEdit>(dialog, "Chp_Date")->date();
        shown.CalendarLocale = Child<QDateEdit>(dialog, "Chp_Date")->calendarWidget()->locale();
        act(dialog);
    });
    return AskDateCriterion(nullptr, kind, day, mode, caption);
}
} // namespace

void TestSelDate::TextsFollowTheKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("items");
    // Kind 0 is the creation date and kind 1 the modification date. Only the title and the second
    // and third items change with the kind.
    QTest::newRow("creation") << 0 << "Date de création..."
                              << QStringList{"Pas de recherche sur la date", "Fichier créé avant le",
                                             "Fichier créé après le"};
    QTest::newRow("modification") << 1 << "Date de modification"
                                  << QStringList{"Pas de recherche sur la date", "Fichier modifié avant le",
                                                 "Fichier modifié après le"};
}

void TestSelDate::TextsFollowTheKind()
{
    QFETCH(int, kind);
    QFETCH(QString, title);
    QFETCH(QStringList, items);
    QDate day;
    int mode = 0;
    QString caption;
    Shown shown;
    // The dialog is rejected at once because only its texts matter here. A rejected dialog must
    // make AskDateCriterion return false.
    QVERIFY(!RunDialog(kind, day, mode, caption, shown, [](TFrm_SelDate* d) { d->reject(); }));
    QCOMPARE(shown.Title, title);
    QCOMPARE(shown.Items, items);
}

void TestSelDate::ConfirmGivesModeDayAndCaption_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("choice");
    QTest::addColumn<int>("key"); // how the dialog is confirmed: 0 the OK button, else a key
    QTest::addColumn<QString>("caption");
    // Captions are the chosen item's text, then " : ", then the date as dd/MM/yyyy. For example,
    // 31 May 2009 gives 31/05/2009.
    QTest::newRow("created before, OK") << 0 << 1 << 0 << "Fichier créé avant le : 31/05/2009";
    QTest::newRow("created after, Enter")
        << 0 << 2 << int(Qt::Key_Return) << "Fichier créé après le : 31/05/2009";
    QTest::newRow("modified after, F12")
        << 1 << 2 << int(Qt::Key_F12) << "Fichier modifié après le : 31/05/2009";
    // From the dialog, mode 0 still gives a caption with the date. By contrast,
    // DateCriterionCaption with mode 0 returns an empty string (see CaptionHelper).
    QTest::newRow("no date") << 0 << 0 << 0 << "Pas de recherche sur la date : 31/05/2009";
}

void TestSelDate::ConfirmGivesModeDayAndCaption()
{
    QFETCH(int, kind);
    QFETCH(int, choice);
    QFETCH(int, key);
    QFETCH(QString, caption);
    QDate day;
    int mode = 0;
    QString text;
    Shown shown;
    const bool ok = RunDialog(kind, day, mode, text, shown, [&](TFrm_SelDate* d) {
        // Button ids match the modes 0 to 2, which is why `mode` is compared with `choice` below.
        d->Rgr_DGroup->button(choice)->click();
        Child<QDateEdit>(d, "Chp_Date")->setDate(QDate(2009, 5, 31));
        if (key == 0)
            Child<QPushButton>(d, "Nbt_Ok")->click();
        else
            QTest::keyClick(d, Qt::Key(key));
    });
    QVERIFY(ok);
    QCOMPARE(mode, choice);
    QCOMPARE(day, QDate(2009, 5, 31));
    QCOMPARE(text, caption);
}

void TestSelDate::CancelLeavesTheCriterion()
{
    // Way 0 cancels with the Cancel button; way 1 cancels with Escape.
    for (int way = 0; way < 2; ++way) {
        QDate day(2020, 1, 15);
        int mode = 2;
        QString caption = QStringLiteral("unchanged?");
        Shown shown;
        const bool ok = RunDialog(0, day, mode, caption, shown, [way](TFrm_SelDate* d) {
            d->Rgr_DGroup->button(1)->click();
            Child<QDateEdit>(d, "Chp_Date")->setDate(QDate(2001, 2, 3));
            if (way == 0)
                Child<QPushButton>(d, "Nbt_Cancel")->click();
            else
                QTest::keyClick(d, Qt::Key_Escape);
        });
        QVERIFY(!ok);
        // On cancel, mode and day keep what the caller passed in, even though the dialog changed
        // them, but the caption is always emptied.
        QCOMPARE(mode, 2);
        QCOMPARE(day, QDate(2020, 1, 15));
        QVERIFY(caption.isEmpty());
    }
}

void TestSelDate::OpensOnTheGivenDayOrToday()
{
    struct Case
    {
        const char* Name;
        QDate Day;
        int Mode;
        QDate ShownDate;
        int ShownMode;
    };
    const QDate today = QDate::currentDate();
    // A future day opens on today yet keeps its mode. A mode outside 0 to 2 is shown as 0, but
    // after a reject the caller still gets the original value back (for example 7).
    const Case cases[] = {
        {"earlier choice shown again", QDate(2009, 5, 31), 2, QDate(2009, 5, 31), 2},
        {"no day: today", QDate(), 0, today, 0},
        {"day in the future: opens on today, mode kept", today.addDays(3), 1, today, 1},
        {"mode out of range becomes none", QDate(2009, 5, 31), 7, QDate(2009, 5, 31), 0},
        {"negative mode becomes none", QDate(2009, 5, 31), -1, QDate(2009, 5, 31), 0},
    };
    for (const Case& c : cases) {
        QDate day = c.Day;
        int mode = c.Mode;
        QString caption;
        Shown shown;
        RunDialog(0, day, mode, caption, shown, [](TFrm_SelDate* d) { d->reject(); });
        QCOMPARE(shown.Date, c.ShownDate);
        QVERIFY2(shown.Mode == c.ShownMode, c.Name);
        // Cancelled: the criterion is left exactly as it was.
        QVERIFY2(day == c.Day, c.Name);
        QVERIFY2(mode == c.Mode, c.Name);
    }
}

void TestSelDate::CaptionHelper()
{
    // The first argument picks the wording (creation or modification) and the second picks the
    // bound: 1 is "before", 2 is "after". Mode 0 or an invalid date gives an empty string.
    QCOMPARE(DateCriterionCaption(0, 1, QDate(2009, 5, 31)),
             QStringLiteral("Fichier créé avant le : 31/05/2009"));
    QCOMPARE(DateCriterionCaption(1, 2, QDate(2010, 12, 1)),
             QStringLiteral("Fichier modifié après le : 01/12/2010"));
    QVERIFY(DateCriterionCaption(0, 0, QDate(2009, 5, 31)).isEmpty());
    QVERIFY(DateCriterionCaption(0, 1, QDate()).isEmpty());
}

void TestSelDate::CalendarSpeaksTheInterfaceLanguage()
{
    // The tests run in the C locale: the calendar follows the interface language, not the system.
    const QString saved = InterfaceLanguage;
    // Each case sets the interface language code and expects the calendar's QLocale language plus
    // its standalone name for month 1 (January).
    const struct
    {
        const char* Language;
        QLocale::Language Expected;
        const char* January;
    } cases[] = {{"NTV", QLocale::French, "janvier"}, {"ENG", QLocale::English, "January"}};
    for (const auto& c : cases) {
        InterfaceLanguage = QString::fromLatin1(c.Language);
        QDate day;
        int mode = 0;
        QString caption;
        Shown shown;
        RunDialog(0, day, mode, caption, shown, [](TFrm_SelDate* d) { d->reject(); });
        QCOMPARE(shown.CalendarLocale.language(), c.Expected);
        QCOMPARE(shown.CalendarLocale.standaloneMonthName(1), QString::fromUtf8(c.January));
    }
    // The global language is restored so that later tests see the language they started with.
    InterfaceLanguage = saved;
}

void TestSelDate::KeysChooseTheBound()
{
    // Shift+Tab from the picker lands on the chosen bound, whatever its place; the arrows then choose,
    // keeping the focus for the next key; Enter confirms.
    QDate day(2020, 1, 15);
    int mode = 0;
    QString caption;
    Shown shown;
    QString landed, focusAfterDown;
    int afterDown = -1;
    // The day is 15 Jan 2020 and mode 0, so Rgr_D0 is the checked bound that Shift+Tab must reach.
    const bool ok = RunDialog(0, day, mode, caption, shown, [&](TFrm_SelDate* d) {
        d->activateWindow();
        // QTRY_VERIFY keeps processing events until the dialog is active and has a focus widget,
        // because key clicks need a target.
        QTRY_VERIFY(d->isActiveWindow());
        QTRY_VERIFY(d->focusWidget());
        QTest::keyClick(d->focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        landed = d->focusWidget()->objectName();
        QTest::keyClick(d->focusWidget(), Qt::Key_Down);
        afterDown = d->Rgr_DGroup->checkedId();
        focusAfterDown = d->focusWidget() ? d->focusWidget()->objectName() : QString();
        // The second Down moves from "before" (1) to "after" (2). Return then confirms, so the
        // expected mode is 2.
        QTest::keyClick(d->focusWidget(), Qt::Key_Down);
        QTest::keyClick(d, Qt::Key_Return);
    });
    QVERIFY(ok);
    QCOMPARE(landed, QStringLiteral("Rgr_D0"));
    QCOMPARE(afterDown, 1);
    QCOMPARE(focusAfterDown, QStringLiteral("Rgr_D1"));
    QCOMPARE(mode, 2);
    // 21 characters is exactly "Fichier créé après le", so the date part of the caption is
    // ignored.
    QCOMPARE(caption.left(21), QStringLiteral("Fichier créé après le"));
}

// QTEST_MAIN builds main() around TestSelDate. The .moc include supplies the meta-object that
// lists the slots.
QTEST_MAIN(TestSelDate)
#include "tst_seldate.moc"

// Digits typed after a click in a part of the date replace that part (a full part took none).
void TestSelDate::ClickedPartTakesTypedDigits()
{
    // 5 Jan 2021 is shown as "05/01/2021": the day comes first, then the month, then the year.
    QDate day(2021, 1, 5);
    int mode = 1;
    QString caption;
    Shown shown;
    QString failure;
    const bool ok = RunDialog(0, day, mode, caption, shown, [&](TFrm_SelDate* d) {
        // The line edit inside the QDateEdit is what receives the mouse clicks and typed keys.
        auto* text = Child<QDateEdit>(d, "Chp_Date")->findChild<QLineEdit*>();
        // The point of the text where the cursor lands between characters `at` and `at` + 1.
        const auto pointAt = [text](int at) {
            // This scans left to right for the first x where the cursor would fall after character
            // `at`, then steps back one pixel. The click therefore lands inside character `at`:
            // index 3 is in "01" and index 0 is in "05".
            for (int x = 0; x < text->width(); ++x)
                if (text->cursorPositionAt(QPoint(x, text->height() / 2)) == at + 1)
                    return QPoint(x - 1, text->height() / 2);
            // A null point means the character was never reached. The failure is recorded, but the
            // clicks still run so the dialog closes normally.
            return QPoint();
        };
        const QPoint month = pointAt(3), dayPart = pointAt(0); // "05/01/2021": in "01", in "05"
        if (month.isNull() || dayPart.isNull()) failure = "the parts of the date were not found";
        QTest::mouseClick(text, Qt::LeftButton, {}, month);
        // Typing "12" into the month part and then "27" into the day part must give 27 Dec 2021.
        QTest::keyClicks(text, "12");
        QTest::mouseClick(text, Qt::LeftButton, {}, dayPart);
        QTest::keyClicks(text, "27");
        Child<QPushButton>(d, "Nbt_Ok")->click();
    });
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QVERIFY(ok);
    QCOMPARE(day, QDate(2021, 12, 27));
}

void TestSelDate::TypedDateWithOrWithoutSeparators_data()
{
    QTest::addColumn<QString>("typed");
    // All three rows must display as "01/06/2025" and give 1 June 2025.
    QTest::newRow("digits and separators") << "01/06/2025";
    QTest::newRow("digits only") << "01062025";
    // Here the separators end the short parts, so "1" is read as day 01 and "6" as month 06.
    QTest::newRow("short parts ended by separators") << "1/6/2025";
}

// The dialog opens with the day part chosen; a date typed whole, as the user writes it, is the date taken.
void TestSelDate::TypedDateWithOrWithoutSeparators()
{
    QFETCH(QString, typed);
    QDate day(2021, 1, 5);
    int mode = 1;
    QString caption;
    Shown shown;
    QString seen;
    const bool ok = RunDialog(0, day, mode, caption, shown, [&](TFrm_SelDate* d) {
        auto* picker = Child<QDateEdit>(d, "Chp_Date");
        // Typing goes to the focus widget with no click first. This relies on the dialog opening
        // with the day part already chosen.
        QTest::keyClicks(d->focusWidget(), typed);
        // The displayed text is read before Return confirms, so the test checks both what is shown
        // and the day that is taken.
        seen = picker->text();
        QTest::keyClick(d->focusWidget(), Qt::Key_Return);
    });
    QVERIFY(ok);
    QCOMPARE(seen, "01/06/2025");
    QCOMPARE(day, QDate(2025, 6, 1));
}
