// The message dialog driven for real on the offscreen platform: a timer answers each modal dialog
// through the active modal widget.
#include "Dlg_Frm.h"
#include "ElidedLabel.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>

#include <functional>

namespace {
// Runs `act` on the modal dialog once it is up.
void WhenModal(std::function<void(TFrm_Dlg*)> act, int afterMs = 30)
{
    // The dialog functions block in their own event loop, so this single-shot timer fires inside
    // that loop; act is copied into the lambda, and the check repeats every 20 ms for as long as
    // no dialog is up.
    QTimer::singleShot(afterMs, [act] {
        // qobject_cast yields null both when no modal widget is active and when the active one is
        // another type.
        auto* dlg = qobject_cast<TFrm_Dlg*>(QApplication::activeModalWidget());
        if (dlg)
            act(dlg);
        else
            WhenModal(act, 20); // not up yet
    });
}

// A control of the dialog by its name.
template <typename T = QWidget> T* Ctl(TFrm_Dlg* d, const char* name)
{
    T* w = d->findChild<T*>(QString::fromLatin1(name));
    // qFatal aborts the whole run, so a missing control stops every test at once rather than
    // failing just one.
    if (!w) qFatal("no control %s", name);
    return w;
}

QFont MessageFont()
{
    QFont f;
    // Arial first, with Liberation Sans as a fallback, 13 px bold; widths measured with this font
    // are compared to the dialog's, so it must match the message font.
    f.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    f.setPixelSize(13);
    f.setBold(true);
    return f;
}

// A line of "W" measuring at least `px` in the message font.
QString LineOfWidth(int px)
{
    const QFontMetrics fm(MessageFont());
    QString s;
    // One "W" is added at a time until the width reaches px, so the result can exceed px by up to
    // one letter.
    while (fm.horizontalAdvance(s) < px)
        s += u'W';
    return s;
}
} // namespace

class TstDlg : public QObject
{
    Q_OBJECT
    QMainWindow* Main = nullptr;
    QWidget* Owner = nullptr;

private slots:
    void initTestCase()
    {
        Main = new QMainWindow;
        Main->setGeometry(50, 50, 700, 500);
        Main->show();
        // Main is registered as the main window; the "main" position rows centre the dialog on it.
        SetDlgMainWindow(Main);
        Owner = new QWidget;
        Owner->setGeometry(100, 100, 600, 400);
        Owner->show();
        // The owner must be exposed for its geometry to be real before the dialogs are centred on
        // it.
        QVERIFY(QTest::qWaitForWindowExposed(Owner));
    }
    void cleanupTestCase()
    {
        delete Owner;
        delete Main;
    }
    void cleanup()
    {
        // Closing any leftover window after each test lets the next one start with no current
        // dialog, which kind -1 confirms.
        CloseWait(nullptr, 0);
        QCOMPARE(CurrentDialogKind(), -1);
    }

    void questionSize_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("width"); // 0: W + 50 of the widest line
        // Short texts give a 390-pixel width; the 700 px line wraps once at the 650-pixel cap,
        // giving two lines.
        QTest::newRow("one line") << QString("Voulez-vous continuer ?") << 1 << 390;
        QTest::newRow("trailing line feeds dropped") << QString("Supprimer ?\n\n\n") << 1 << 390;
        QTest::newRow("leading line feed kept") << QString("\nSupprimer ?") << 2 << 390;
        QTest::newRow("empty line inside kept") << QString("a\n\nb") << 3 << 390;
        QTest::newRow("medium line") << LineOfWidth(450) << 1 << 0;
        QTest::newRow("700 px line") << LineOfWidth(700) << 2 << 650; // wraps once at 650
        QTest::newRow("CR LF") << QString("a\r\nb\r\n") << 2 << 390;
    }
    void questionSize()
    {
        QFETCH(QString, text);
        QFETCH(int, lines);
        QFETCH(int, width);
        // For the medium row, the expected width is the measured advance of the line, which is at
        // least 450, plus 50.
        if (width == 0) width = QFontMetrics(MessageFont()).horizontalAdvance(text) + 50;
        QSize size;
        int lineCount = -1;
        QString shown;
        WhenModal([&](TFrm_Dlg* d) {
            size = d->size();
            lineCount = d->LineCount();
            shown = Ctl<QTextEdit>(d, "Chp_Text")->toPlainText();
            QTest::keyClick(d, Qt::Key_Escape);
        });
        // Escape answers "no", so AskYesNo returns false.
        QVERIFY(!AskYesNo(Owner, text));
        QCOMPARE(lineCount, lines);
        // Each line adds 15 pixels to 45 + 20, so one line gives 80 and two lines give 95.
        QCOMPARE(size, QSize(width, lines * 15 + 45 + 20));
        // Trailing line feeds are dropped and carriage returns removed, which is why "a\r\nb\r\n"
        // shows as two lines.
        QVERIFY(!shown.endsWith(u'\n'));
        QVERIFY(!shown.contains(u'\r'));
    }

    void questionAnswers_data()
    {
        QTest::addColumn<int>("defaultButton");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("expected");
        // defaultButton 1 puts the focus on Oui (Nbt_1) and 0 on Non (Nbt_0), as the Enter rows
        // show.
        QTest::newRow("ESC") << 1 << "esc" << false;
        QTest::newRow("close box") << 1 << "close" << false;
        QTest::newRow("click Oui") << 0 << "oui" << true;
        QTest::newRow("click Non") << 1 << "non" << false;
        QTest::newRow("Enter on default Oui") << 1 << "enter" << true;
        QTest::newRow("Enter on default Non") << 0 << "enter" << false;
        // The mnemonics answer whichever button has the focus.
        QTest::newRow("Alt+O, focus on Non") << 0 << "alt+o" << true;
        QTest::newRow("Alt+N, focus on Oui") << 1 << "alt+n" << false;
        QTest::newRow("Alt+O, focus on Oui") << 1 << "alt+o" << true;
        QTest::newRow("Alt+N, focus on Non") << 0 << "alt+n" << false;
    }
    void questionAnswers()
    {
        QFETCH(int, defaultButton);
        QFETCH(QString, action);
        QFETCH(bool, expected);
        QString title, oui, non;
        bool closedByKey = false;
        WhenModal([&](TFrm_Dlg* d) {
            title = d->windowTitle();
            oui = Ctl<QPushButton>(d, "Nbt_1")->text();
            non = Ctl<QPushButton>(d, "Nbt_0")->text();
            if (action == "esc") QTest::keyClick(d, Qt::Key_Escape);
            if (action == "close") d->close();
            if (action == "oui") QTest::mouseClick(Ctl<QPushButton>(d, "Nbt_1"), Qt::LeftButton);
            if (action == "non") QTest::mouseClick(Ctl<QPushButton>(d, "Nbt_0"), Qt::LeftButton);
            // Keys go to the focused button once the dialog is the active window (a loaded machine
            // may show it a moment before activating it).
            const auto focused = [d] {
                QTest::qWaitForWindowActive(d);
                QWidget* w = QApplication::focusWidget();
                return w ? w : (d->focusWidget() ? d->focusWidget() : static_cast<QWidget*>(d));
            };
            if (action == "enter") QTest::keyClick(focused(), Qt::Key_Return);
            if (action.startsWith("alt+")) {
                const Qt::Key key = action == "alt+o" ? Qt::Key_O : Qt::Key_N;
                QTest::keyClick(focused(), key, Qt::AltModifier);
                // A mnemonic presses its button visibly: the click follows a moment later.
                QPointer<TFrm_Dlg> dialog(d);
                closedByKey = QTest::qWaitFor([&] { return !dialog || !dialog->isVisible(); }, 2000);
                if (!dialog) return;
                if (!closedByKey) d->close(); // never left waiting for an answer
            }
        });
        // The answer is read only after the callback has driven the dialog, so the title and
        // button captions were taken while it was up.
        QCOMPARE(AskYesNo(Owner, "Supprimer les fichiers ?", QString(), defaultButton), expected);
        QCOMPARE(title, QString("  Confirmation..."));
        QCOMPARE(oui, QString("&Oui"));
        QCOMPARE(non, QString("&Non"));
        if (action.startsWith("alt+")) QVERIFY(closedByKey);
        QCOMPARE(CurrentDialogKind(), -1);
    }

    void positions_data()
    {
        QTest::addColumn<QRect>("owner");
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("left");
        QTest::addColumn<QString>("where");
        // Top -1 and left -2 pick the main window and the desktop; an owner squeezed in the corner
        // also falls back to the main window.
        QTest::newRow("over the owner") << QRect(100, 100, 600, 400) << 0 << 0 << "owner";
        QTest::newRow("owner near the corner: main window") << QRect(0, 0, 200, 100) << 0 << 0 << "main";
        QTest::newRow("-1: main window") << QRect(100, 100, 600, 400) << -1 << 0 << "main";
        QTest::newRow("-2: desktop") << QRect(100, 100, 600, 400) << 0 << -2 << "desktop";
        QTest::newRow("given top and left") << QRect(100, 100, 600, 400) << 120 << 140 << "given";
        QTest::newRow("kept inside the screen") << QRect(100, 100, 600, 400) << 5000 << 5000 << "inside";
    }
    void positions()
    {
        QFETCH(QRect, owner);
        QFETCH(int, top);
        QFETCH(int, left);
        QFETCH(QString, where);
        QWidget form;
        form.setGeometry(owner);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QRect got;
        WhenModal([&](TFrm_Dlg* d) {
            got = d->frameGeometry();
            QTest::keyClick(d, Qt::Key_Escape);
        });
        AskYesNo(&form, "Position ?", QString(), 0, top, left);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // Halves are taken in integers: an owner at 100,100 sized 600x400 with a 390-wide dialog
        // gives x = 100 + 105 = 205.
        auto centredOn = [&](const QRect& r) {
            return QPoint(r.left() + (r.width() - got.width()) / 2,
                          r.top() + (r.height() - got.height()) / 2);
        };
        if (where == "owner") QCOMPARE(got.topLeft(), centredOn(form.frameGeometry()));
        if (where == "main") QCOMPARE(got.topLeft(), centredOn(Main->frameGeometry()));
        if (where == "desktop") QCOMPARE(got.topLeft(), centredOn(screen));
        // The "given" row passes top 120 and left 140, hence the point (140, 120).
        if (where == "given") QCOMPARE(got.topLeft(), QPoint(140, 120));
        // Every row, including the one at 5000, 5000, must end up wholly inside the available
        // screen area.
        QVERIFY2(
            screen.contains(got),
            qPrintable(QString("%1,%2 %3x%4").arg(got.x()).arg(got.y()).arg(got.width()).arg(got.height())));
    }

    void anyText()
    {
        QString text;
        // 400 repetitions of markup, a tab, right-to-left script, an emoji and an entity, followed
        // by a 3000-character line and 200 line feeds.
        for (int i = 0; i < 400; ++i)
            text += QString::fromUtf8("§0 <b>gras</b> \t مرحبا 😀 &amp; ");
        text += "\n" + QString(3000, u'x') + "\n" + QString(200, u'\n') + "fin";
        QRect got;
        QString shown;
        int clientWidth = 0;
        WhenModal([&](TFrm_Dlg* d) {
            clientWidth = d->width();
            got = d->frameGeometry();
            shown = Ctl<QTextEdit>(d, "Chp_Text")->toPlainText();
            QTest::keyClick(d, Qt::Key_Escape);
        });
        AskYesNo(Owner, text);
        // However wide the text, the dialog stops at the 650-pixel width cap.
        QCOMPARE(clientWidth, 650);
        QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().contains(got));
        QVERIFY(shown.contains("<b>gras</b>")); // shown as text, never as markup
        QVERIFY(shown.endsWith("fin"));
    }

    void noticeClosing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("by itself") << "timer";
        QTest::newRow("key") << "key";
        QTest::newRow("click on the text") << "click";
        QTest::newRow("click on the band") << "band";
    }
    void noticeClosing()
    {
        QFETCH(QString, how);
        // The "timer" row closes by itself after 1 s, as the check of at least 950 ms shows; the
        // other rows give 30 s and are closed by the callback.
        const int delay = how == "timer" ? 1 : 30;
        QString title, band;
        bool okShown = true;
        WhenModal([&](TFrm_Dlg* d) {
            title = d->windowTitle();
            band = Ctl<QLabel>(d, "Lab_Continue")->text();
            // A notice given a delay hides its Ok button and shows the band asking for a click or
            // a key.
            okShown = Ctl<QPushButton>(d, "Nbt_0")->isVisible();
            if (how == "key") QTest::keyClick(d, Qt::Key_A);
            if (how == "click") QTest::mouseClick(Ctl<QTextEdit>(d, "Chp_Text")->viewport(), Qt::LeftButton);
            if (how == "band") QTest::mouseClick(Ctl<QLabel>(d, "Lab_Continue"), Qt::LeftButton);
        });
        QElapsedTimer clock;
        clock.start();
        ShowInfo(Owner, "Dossier invalide...", delay);
        // The elapsed time is measured around ShowInfo, which returns only once the notice has
        // closed.
        const qint64 took = clock.elapsed();
        QCOMPARE(title, QString("Une touche pour continuer..."));
        QCOMPARE(band, QString("Clic ou pressez une touche pour continuer..."));
        QVERIFY(!okShown);
        if (how == "timer")
            QVERIFY2(took >= 950, qPrintable(QString::number(took)));
        else
            QVERIFY2(took < 20000, qPrintable(QString::number(took))); // long before its 30 s
        QCOMPARE(CurrentDialogKind(), -1);
    }

    void noticeWithOk()
    {
        bool okShown = false;
        QString band;
        int okCentre = -1, width = 0;
        WhenModal([&](TFrm_Dlg* d) {
            okShown = Ctl<QPushButton>(d, "Nbt_0")->isVisible();
            band = Ctl<QLabel>(d, "Lab_Continue")->text();
            okCentre = Ctl<QPushButton>(d, "Nbt_0")->geometry().center().x();
            width = d->width();
            QTest::keyClick(d, Qt::Key_Shift); // a modifier alone keeps it up
            // The notice is still current after Shift; only the click on Ok closes it.
            QCOMPARE(CurrentDialogKind(), int(dkNotice));
            QTest::mouseClick(Ctl<QPushButton>(d, "Nbt_0"), Qt::LeftButton);
        });
        ShowInfo(Owner, "Historique vide");
        QVERIFY(okShown);
        QVERIFY(band.isEmpty());
        // One pixel of slack allows for rounding when Ok is centred.
        QVERIFY(qAbs(okCentre - width / 2) <= 1);
    }

    void waitWindow()
    {
        QElapsedTimer clock;
        clock.start();
        // ShowWait returns with its window still shown, so the checks below run while it is up.
        ShowWait(Owner, "Recherche en cours...");
        QCOMPARE(CurrentDialogKind(), int(dkWait));
        QVERIFY(DialogShown());
        QVERIFY(!Owner->isEnabled());
        QVERIFY(QApplication::overrideCursor());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        TFrm_Dlg* d = CurrentDialog();
        QCOMPARE(d->windowTitle(), QString("  Merci de votre patience..."));
        QVERIFY(d->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!(d->windowFlags() & Qt::WindowCloseButtonHint));
        QCOMPARE(d->height(), 70);          // one line: 15 + 15 + 20, at least 70
        QTest::keyClick(d, Qt::Key_Escape); // keys do nothing
        // A close request is ignored: the kind stays dkWait and the window stays visible.
        d->close();
        QCOMPARE(CurrentDialogKind(), int(dkWait));
        QVERIFY(d->isVisible());
        QVERIFY2(clock.elapsed() >= 500, "the opening waits 500 ms so the window is painted");

        const qint64 sinceOpen = clock.elapsed();
        QElapsedTimer closing;
        closing.start();
        CloseWait(Owner, 1000);
        const qint64 slept = closing.elapsed();
        QVERIFY2(clock.elapsed() >= 1000, qPrintable(QString::number(clock.elapsed())));
        // CloseWait sleeps until 1000 ms have passed since the opening, with 20 ms of slack;
        // opened 520 ms before, it must sleep at least 460 ms.
        QVERIFY2(slept >= 1000 - sinceOpen - 20,
                 qPrintable(QString("%1 after %2").arg(slept).arg(sinceOpen)));
        QCOMPARE(CurrentDialogKind(), -1);
        QVERIFY(Owner->isEnabled());
        QVERIFY(!QApplication::overrideCursor());
    }

    void closeWaitWithoutMinimum()
    {
        ShowWait(Owner, "Chargement...");
        QTest::qWait(1100);
        QElapsedTimer closing;
        closing.start();
        CloseWait(Owner, 1000); // already shown long enough: no sleep
        QVERIFY2(closing.elapsed() < 500, qPrintable(QString::number(closing.elapsed())));
        QVERIFY(Owner->isEnabled());
    }

    void closeWaitIgnoresClockSteps_data()
    {
        QTest::addColumn<int>("stepSeconds");
        QTest::newRow("clock set back an hour") << -3600;
        QTest::newRow("clock set forward an hour") << 3600;
    }
    void closeWaitIgnoresClockSteps()
    {
        QFETCH(int, stepSeconds);
        QElapsedTimer clock;
        clock.start();
        ShowWait(Owner, "Recherche en cours...");
        // The wall clock jumps while the wait is shown: seen from now, the opening moment moved.
        CurrentDialog()->SetCreated(QDateTime::currentDateTime().addSecs(-stepSeconds));
        const qint64 sinceOpen = clock.elapsed();
        QElapsedTimer closing;
        closing.start();
        CloseWait(Owner, 1000);
        const qint64 slept = closing.elapsed();
        // Neither frozen for the hour nor cut short: the minimum counts from the real opening.
        QVERIFY2(slept < 5000, qPrintable(QString::number(slept)));
        QVERIFY2(clock.elapsed() >= 1000 - 20, qPrintable(QString("%1 after %2").arg(slept).arg(sinceOpen)));
        QCOMPARE(CurrentDialogKind(), -1);
        QVERIFY(Owner->isEnabled());
    }

    void progress()
    {
        QVERIFY(!SetProgress(10)); // no dialog
        ShowWait(Owner, "Attente");
        QVERIFY(!SetProgress(10)); // a wait window has no bar
        ShowProgress(Owner, "Copie des fichiers...", "Copie");
        QCOMPARE(CurrentDialogKind(), int(dkProgress));
        // On screen before the caller starts its work.
        QVERIFY(CurrentDialog()->windowHandle() && CurrentDialog()->windowHandle()->isExposed());
        // The flag reads true while no abandon has been asked; the Space key below turns it false.
        QVERIFY(AbandonFlag());
        TFrm_Dlg* d = CurrentDialog();
        QCOMPARE(d->windowTitle(), QString("  Copie"));
        // Title band, bar panel and margin: 15 + 46 + 20 = 81 pixels without an item line.
        QCOMPARE(d->height(), 15 + 46 + 20);
        QVERIFY(SetProgress(42));
        QCOMPARE(Ctl<QProgressBar>(d, "gge_1")->value(), 42);
        const QRect bar = Ctl<QProgressBar>(d, "gge_1")->geometry();
        // The bar is 241x18 and centred in Pan_GGE to within one pixel.
        QCOMPARE(bar.size(), QSize(241, 18));
        QVERIFY(qAbs(bar.center().x() - Ctl<QFrame>(d, "Pan_GGE")->width() / 2) <= 1);
        QTest::keyClick(d, Qt::Key_Space);
        QVERIFY(!AbandonFlag()); // a key asks to abandon
        QCOMPARE(CurrentDialogKind(), int(dkProgress));
        CloseWait(Owner, 0);
        QVERIFY(!SetProgress(50));
        // Opened part-way, it shows the value reached from its first paint.
        ShowProgress(Owner, "Copie des fichiers...", QString(), 0, 0, false, 70);
        QCOMPARE(Ctl<QProgressBar>(CurrentDialog(), "gge_1")->value(), 70);
        CloseWait(Owner, 0);
    }

    // The item line: laid out with the window when given at the opening, added (the window growing by
    // it) when named later; a name too long for the window is cut in its middle.
    void progressItemLine()
    {
        QVERIFY(!SetProgressItem("a.txt")); // no dialog
        ShowProgress(Owner, "Copie des fichiers...", QString(), 0, 0, false, 0, "IMG_0001.JPG");
        TFrm_Dlg* d = CurrentDialog();
        // An item line given at the opening adds 18 pixels: 15 + 46 + 18 + 20 = 99.
        QCOMPARE(d->height(), 15 + 46 + 18 + 20);
        auto* item = Ctl<TElidedLabel>(d, "Lab_Item");
        QVERIFY(item->isVisible());
        QCOMPARE(item->ShownText(), QString("IMG_0001.JPG"));
        const QRect bar = Ctl<QProgressBar>(d, "gge_1")->geometry();
        QVERIFY(item->geometry().bottom() < bar.top());
        QVERIFY(bar.bottom() < Ctl<QFrame>(d, "Pan_GGE")->height());
        const QString longName = QString(300, u'x') + "_end.jpg";
        QVERIFY(SetProgressItem(longName));
        QCOMPARE(d->ItemText(), longName);
        // The full name is kept in ItemText while the label shows it cut in the middle with
        // U+2026, keeping the "_end.jpg" ending; the height does not change.
        QVERIFY(item->ShownText().endsWith("_end.jpg") && item->ShownText().contains(QChar(0x2026)));
        QCOMPARE(d->height(), 15 + 46 + 18 + 20);
        CloseWait(Owner, 0);

        ShowProgress(Owner, "Suppression...");
        d = CurrentDialog();
        QCOMPARE(d->height(), 15 + 46 + 20);
        // Without an item at the opening, no item label exists until one is named.
        QCOMPARE(d->findChild<TElidedLabel*>("Lab_Item"), nullptr);
        QVERIFY(SetProgressItem("b.txt"));
        // Naming an item later grows the window by the 18-pixel line and places the bar below it.
        QCOMPARE(d->height(), 15 + 46 + 18 + 20);
        QCOMPARE(Ctl<TElidedLabel>(d, "Lab_Item")->ShownText(), QString("b.txt"));
        QVERIFY(Ctl<QProgressBar>(d, "gge_1")->geometry().top() >
                Ctl<TElidedLabel>(d, "Lab_Item")->geometry().bottom());
        CloseWait(Owner, 0);
        ShowWait(Owner, "Attente");
        QVERIFY(!SetProgressItem("c.txt")); // a wait window names no item
        CloseWait(Owner, 0);
    }

    void openingDiscardsTheShownOne()
    {
        QWidget other;
        other.setGeometry(150, 150, 500, 300);
        other.show();
        ShowWait(Owner, "Recherche...");
        QVERIFY(!Owner->isEnabled());
        // -2 is not a kind value, so it still being there would show the callback never ran.
        int kindDuring = -2;
        bool ownerEnabled = false;
        WhenModal([&](TFrm_Dlg* d) {
            kindDuring = CurrentDialogKind();
            ownerEnabled = Owner->isEnabled();
            QTest::keyClick(d, Qt::Key_Escape);
        });
        // Opening the question on another widget discards the wait window and re-enables its owner
        // while the question is still up.
        QVERIFY(!AskYesNo(&other, "Abandonner la recherche ?", QString(), 1));
        QCOMPARE(kindDuring, int(dkQuestion));
        QVERIFY(ownerEnabled);
        QVERIFY(Owner->isEnabled());
        QCOMPARE(CurrentDialogKind(), -1);

        // A wait window replaced by another keeps its owner disabled once only.
        ShowProgress(Owner, "1");
        ShowWait(Owner, "2");
        QCOMPARE(CurrentDialogKind(), int(dkWait));
        // AbandonFlag is false once the wait window has replaced the progress one.
        QVERIFY(!AbandonFlag());
        QVERIFY(!Owner->isEnabled());
        CloseWait(nullptr, 0); // the disabled owner comes back even when not given
        QVERIFY(Owner->isEnabled());
    }
};

QTEST_MAIN(TstDlg)
#include "tst_dlg.moc"
