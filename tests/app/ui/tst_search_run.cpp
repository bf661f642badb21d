// Running a search from the window on a fixture tree: the request from each criterion, the rows, the end
// of the search, abandoning with ESC, the last-result rule.
#include "AppFolders.h"
#include "Dlg_Frm.h"
#include "FileGrep.h"
#include "IniFile.h"
#include "ResultList.h"
#include "ResultsGrid.h"
#include "ResultTable.h"
#include "SearchRequest.h"
#include "SearchRun.h"
#include "WinTools.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QtTest>
#include <QVBoxLayout>

namespace {

void WriteFile(const QString& name, qint64 bytes, const QByteArray& content = {},
               const QDateTime& modified = {})
{
    QDir().mkpath(QFileInfo(name).path());
    QFile f(name);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QByteArray data = content;
    if (data.size() < bytes) data.append(QByteArray(bytes - data.size(), 'x'));
    f.write(data);
    f.close();
    if (modified.isValid())
        QVERIFY(f.open(QIODevice::ReadWrite) && f.setFileTime(modified, QFileDevice::FileModificationTime));
}

// The window's part of a search: its controls and state, as the main window hands them over.
struct Harness
{
    QWidget Window;
    QPushButton* Nbt_Rech = new QPushButton(QStringLiteral("Rechercher"), &Window);
    QPushButton* Nbt_Exit = new QPushButton(QStringLiteral("Quitter"), &Window);
    QLabel* Lab_Cpt = new QLabel(&Window);
    QLabel* Dxb_Dir = new QLabel(&Window);
    TResultTable* Memd_F = new TResultTable(&Window);
    TResultsGrid* Dbg_F = new TResultsGrid(Memd_F, &Window);
    QTimer* Tmr_Sel = new QTimer(&Window);
    bool Busy = false;
    bool Closed = false;
    int Refreshes = 0;
    TSearchCriteria Criteria;
    TSearchRun* Run = nullptr;

    Harness()
    {
        auto* lay = new QVBoxLayout(&Window);
        for (QWidget* w :
             {static_cast<QWidget*>(Dxb_Dir), static_cast<QWidget*>(Dbg_F), static_cast<QWidget*>(Nbt_Rech),
              static_cast<QWidget*>(Lab_Cpt), static_cast<QWidget*>(Nbt_Exit)})
            lay->addWidget(w);
        Lab_Cpt->hide();
        Tmr_Sel->setInterval(50);
        QObject::connect(Tmr_Sel, &QTimer::timeout, Dbg_F, &TResultsGrid::Tmr_SelTimer);
        Dbg_F->IsIdle = [this] { return !Busy; };
        TSearchHost host;
        host.Window = &Window;
        host.Memd_F = Memd_F;
        host.Dbg_F = Dbg_F;
        host.Nbt_Rech = Nbt_Rech;
        host.Nbt_Exit = Nbt_Exit;
        host.Lab_Cpt = Lab_Cpt;
        host.Dxb_Dir = Dxb_Dir;
        host.Tmr_Sel = Tmr_Sel;
        host.Ready = [] { return true; };
        host.Busy = [this] { return Busy; };
        host.SetBusy = [this](bool b) { Busy = b; };
        host.RefreshListButtons = [this] { ++Refreshes; };
        host.DropFocus = [this] { Window.setFocus(); };
        host.Criteria = [this] { return Criteria; };
        host.CloseWindow = [this] { Closed = true; };
        Run = new TSearchRun(host, &Window);
        Window.resize(700, 500);
        Window.show();
    }

    // The found files as paths relative to root.
    QSet<QString> Found(const QString& root) const
    {
        QSet<QString> out;
        for (int r = 0; r < Memd_F->RecordCount(); ++r)
            out << Memd_F->FullName(r).mid(root.size());
        return out;
    }
};

// Answers the next question of the message dialog by clicking "Oui" or "Non".
void AnswerNextQuestion(bool yes, bool* asked)
{
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, yes, asked] {
        auto* dlg = qobject_cast<TFrm_Dlg*>(QApplication::activeModalWidget());
        if (!dlg || dlg->Kind() != dkQuestion) return;
        for (QPushButton* b : dlg->findChildren<QPushButton*>())
            if (b->isVisible() &&
                b->text().remove(u'&') == (yes ? QStringLiteral("Oui") : QStringLiteral("Non"))) {
                *asked = true;
                timer->stop();
                timer->deleteLater();
                b->click();
                return;
            }
    });
    timer->start();
}

} // namespace

class TestSearchRun : public QObject
{
    Q_OBJECT
    QTemporaryDir FApp;
    QTemporaryDir FTree;
    QString FRoot;

private slots:
    void initTestCase()
    {
        QVERIFY(FApp.isValid() && FTree.isValid());
        QDir(FApp.path()).mkpath(QStringLiteral("Datas"));
        QDir(FApp.path()).mkpath(QStringLiteral("Find"));
        BuildAppFolders(FApp.path() + u'/');
        SetIniFileName(AppDir + QStringLiteral("Vosk.Ini"));
        InstallKeyStateTracker();
        FRoot = FTree.path() + u'/';
        const QDateTime old(QDate(2001, 1, 1), QTime(12, 0));
        WriteFile(FRoot + "a/one.jpg", 1536);
        WriteFile(FRoot + "a/two.txt", 2560);
        WriteFile(FRoot + "a/empty.jpg", 0);
        WriteFile(FRoot + "a/old.log", 10, {}, old);
        WriteFile(FRoot + "b/big.dat", 102400);
        WriteFile(FRoot + "b/bigger.dat", 102401);
        WriteFile(FRoot + "b/hello.txt", 40, "Say HeLLo to the world");
        WriteFile(FRoot + "b/c/deep.jpg", 10);
        WriteFile(FRoot + "b/semi;colon;name.txt", 5);
    }

    void criteria_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("recurse");
        QTest::addColumn<int>("sizeNumber"); // 0: no size criterion
        QTest::addColumn<int>("sizeBound");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QStringList>("expected");
        const QStringList all = {"a/one.jpg",    "a/two.txt",   "a/old.log",    "b/big.dat",
                                 "b/bigger.dat", "b/hello.txt", "b/c/deep.jpg", "b/semi;colon;name.txt"};
        QTest::newRow("empty mask, all non-empty files") << ""
                                                         << "" << true << 0 << 0 << "" << all;
        QTest::newRow("spaces only") << "   "
                                     << "a" << false << 0 << 0 << ""
                                     << QStringList{"a/one.jpg", "a/two.txt", "a/old.log"};
        QTest::newRow(".jpg gets a star")
            << ".jpg"
            << "" << true << 0 << 0 << "" << QStringList{"a/one.jpg", "b/c/deep.jpg"};
        QTest::newRow(" .jpg is used as typed") << " .jpg"
                                                << "" << true << 0 << 0 << "" << QStringList{};
        QTest::newRow("no subfolders") << "*.jpg"
                                       << "b" << false << 0 << 0 << "" << QStringList{};
        QTest::newRow("size maximum 100") << "*.dat"
                                          << "" << true << 100 << 0 << "" << QStringList{"b/big.dat"};
        QTest::newRow("size minimum 100")
            << ""
            << "" << true << 100 << 1 << "" << QStringList{"b/big.dat", "b/bigger.dat"};
        QTest::newRow("content, case ignored")
            << "*.txt"
            << "" << true << 0 << 0 << "hello" << QStringList{"b/hello.txt"};
        QTest::newRow("content with spaces kept") << ""
                                                  << "" << true << 0 << 0 << "hello  to" << QStringList{};
    }

    void criteria()
    {
        QFETCH(QString, mask);
        QFETCH(QString, folder);
        QFETCH(bool, recurse);
        QFETCH(int, sizeNumber);
        QFETCH(int, sizeBound);
        QFETCH(QString, content);
        QFETCH(QStringList, expected);
        Harness h;
        h.Criteria.MaskText = mask;
        h.Criteria.Folder = folder.isEmpty() ? FTree.path() : FRoot + folder;
        h.Criteria.Recurse = recurse;
        h.Criteria.SizeChecked = sizeNumber != 0;
        h.Criteria.SizeNumber = sizeNumber;
        h.Criteria.SizeBound = sizeBound;
        h.Criteria.ContentChecked = !content.isEmpty();
        h.Criteria.ContentText = content;
        h.Run->Nbt_RechClick();
        QCOMPARE(h.Found(FRoot), QSet<QString>(expected.begin(), expected.end()));
        QCOMPARE(h.Run->FoundCount(), expected.size());
        QCOMPARE(h.Run->Grep_1->FileMasks(), mask.trimmed().isEmpty() ? QStringLiteral("*.*")
                                             : mask.startsWith(u'.')  ? u'*' + mask
                                                                      : mask);
    }

    void bothDateBounds()
    {
        Harness h;
        h.Criteria.Folder = FTree.path();
        h.Criteria.Recurse = true;
        h.Criteria.CreaChecked = true;
        h.Criteria.CreaMode = 2; // created on or after yesterday: every fixture file
        h.Criteria.CreaDay = QDate::currentDate().addDays(-1);
        h.Criteria.ModifChecked = true;
        h.Criteria.ModifMode = 1; // last written before 2005
        h.Criteria.ModifDay = QDate(2005, 1, 1);
        h.Run->Nbt_RechClick();
        QCOMPARE(h.Found(FRoot), QSet<QString>({"a/old.log"}));
        QCOMPARE(h.Memd_F->Modified(0), QDate(2001, 1, 1));
    }

    // The rows come from the facts the search hands over with each found string: they are the rows read
    // back from those strings, for odd names and dates at the edges of days.
    void rowsEqualTheRowsOfTheFoundStrings()
    {
        QTemporaryDir tree;
        const QString root = tree.path() + u'/';
        const QDate day(2021, 3, 27);
        const QList<QPair<QString, QDateTime>> files = {
            {"a;b;.txt", QDateTime(day, QTime(0, 0))},
            {"été n°1 — résumé.jpg", QDateTime(day, QTime(23, 59, 59, 999))},
            {"sub;x/;", QDateTime(day.addDays(1), QTime(0, 0, 0, 1))},
            {"sub;x/deep/big.bin", QDateTime(QDate(1969, 12, 31), QTime(23, 0))},
            {"sub;x/deep/\u2603 snow", QDateTime(QDate(2050, 1, 1), QTime(12, 0))},
        };
        for (int i = 0; i < files.size(); ++i)
            WriteFile(root + files[i].first, i == 3 ? 5 * 1024 * 1024 + 3 : i + 1, {}, files[i].second);
        Harness h;
        h.Criteria.Folder = tree.path();
        h.Criteria.Recurse = true;
        TResultTable fromStrings;
        int withFacts = 0;
        const auto found = h.Run->Grep_1->OnFound;
        h.Run->Grep_1->OnFound = [&](TFileGrep* s, const QString& f) {
            if (s->FoundFacts()) ++withFacts;
            AppendFoundString(fromStrings, f);
            found(s, f);
        };
        h.Run->Nbt_RechClick();
        QCOMPARE(withFacts, files.size());
        QCOMPARE(h.Memd_F->RecordCount(), files.size());
        QCOMPARE(fromStrings.RecordCount(), files.size());
        for (int r = 0; r < files.size(); ++r) {
            QCOMPARE(h.Memd_F->Path(r), fromStrings.Path(r));
            QCOMPARE(h.Memd_F->File(r), fromStrings.File(r));
            QCOMPARE(h.Memd_F->Size(r), fromStrings.Size(r));
            QCOMPARE(h.Memd_F->Created(r), fromStrings.Created(r));
            QCOMPARE(h.Memd_F->Modified(r), fromStrings.Modified(r));
        }
        QCOMPARE(h.Found(root), QSet<QString>({"a;b;.txt", "été n°1 — résumé.jpg", "sub;x/;",
                                               "sub;x/deep/big.bin", "sub;x/deep/\u2603 snow"}));
        QVERIFY(!h.Run->Grep_1->FoundFacts());
    }

    void rowsAndTheEndOfTheSearch()
    {
        Harness h;
        h.Criteria.Folder = FTree.path();
        h.Criteria.Recurse = true;
        h.Criteria.MaskText = QStringLiteral("*.jpg;*.txt");
        // A search this short never brings up the wait window (no flash, no forced wait).
        bool waitSeen = false;
        const auto dirChange = h.Run->Grep_1->OnDirChange;
        h.Run->Grep_1->OnDirChange = [&](TFileGrep* s, const QString& d) {
            dirChange(s, d);
            waitSeen = waitSeen || CurrentDialogKind() != -1;
        };
        h.Run->Nbt_RechClick();
        QVERIFY(!waitSeen);
        QCOMPARE(CurrentDialogKind(), -1);
        // Rows and sizes: 1536 bytes show 1.50, 2560 bytes 2.50; grouped by folder in ascending order.
        TResultsModel* m = h.Dbg_F->Model();
        QCOMPARE(m->GroupCount(), 3);
        QCOMPARE(m->GroupPath(0), FRoot + "a/");
        QCOMPARE(m->GroupPath(1), FRoot + "b/");
        QCOMPARE(m->GroupPath(2), FRoot + "b/c/");
        const QModelIndex a = m->GroupIndex(0);
        QCOMPARE(m->data(m->index(0, TResultsModel::ColFile, a)).toString(), "one.jpg");
        QCOMPARE(m->data(m->index(0, TResultsModel::ColSize, a)).toString(), "1.50");
        QCOMPARE(m->data(m->index(1, TResultsModel::ColFile, a)).toString(), "two.txt");
        QCOMPARE(m->data(m->index(1, TResultsModel::ColSize, a)).toString(), "2.50");
        QCOMPARE(m->data(m->index(2, TResultsModel::ColFile, a)).toString(), "2 Fichier(s)");
        QCOMPARE(m->data(m->index(2, TResultsModel::ColSize, a)).toString(), "4.00");
        // A name holding ";" comes through whole.
        QVERIFY(h.Found(FRoot).contains("b/semi;colon;name.txt"));
        // The window is idle again, every folder open, the first file focused and selected.
        QVERIFY(!h.Busy);
        QVERIFY(h.Nbt_Rech->isEnabled());
        QVERIFY(h.Nbt_Exit->isVisible());
        QVERIFY(!h.Lab_Cpt->isVisible());
        QCOMPARE(h.Lab_Cpt->text(), QString::number(h.Memd_F->RecordCount()));
        QCOMPARE(h.Dxb_Dir->text(), "");
        QVERIFY(h.Tmr_Sel->isActive());
        QVERIFY(!h.Run->Tmr_Esc->isActive());
        QVERIFY(h.Refreshes >= 2);
        for (int g = 0; g < m->GroupCount(); ++g)
            QVERIFY(h.Dbg_F->isExpanded(m->GroupIndex(g)));
        QCOMPARE(h.Dbg_F->currentIndex(), m->index(0, 0, a));
        QCOMPARE(h.Dbg_F->SelectedCount(), 1);
        QCOMPARE(h.Dbg_F->Footer()->CellText(TResultsModel::ColFile),
                 QStringLiteral("%1 Fichiers ( 1 sélectionné )").arg(h.Memd_F->RecordCount()));
        QCOMPARE(h.Dbg_F->FileCaption(), " Fichiers trouvés");
        QVERIFY(!h.Dbg_F->Model()->FileHeaderBold());
        // The folder was recorded in the folder history.
        QCOMPARE(LoadFolderHistory(QStringLiteral("VOSKFINDDIR")).value(0), FRoot);
    }

    // A complete search that finds nothing says so in the list; the next search that finds files does not.
    void noMatchIsSaidInTheList()
    {
        Harness h;
        h.Criteria.Folder = FTree.path();
        h.Criteria.Recurse = true;
        h.Criteria.MaskText = QStringLiteral("*.nothing-has-this");
        h.Run->Nbt_RechClick();
        QCOMPARE(h.Memd_F->RecordCount(), 0);
        QVERIFY(h.Dbg_F->ShowsNoMatchNote());
        const QImage noted = h.Dbg_F->viewport()->grab().toImage();
        h.Dbg_F->SetNoMatchNote(false);
        QVERIFY(h.Dbg_F->viewport()->grab().toImage() != noted); // the note is drawn
        h.Dbg_F->SetNoMatchNote(true);
        QCOMPARE(h.Dbg_F->NoMatchNoteText(), "Aucun fichier ne correspond aux critères de recherche.");

        // A starting folder that cannot be read (here it has gone since it was chosen) finds nothing for
        // another reason: the note says so rather than blaming the criteria.
        h.Criteria.Folder = FTree.path() + QStringLiteral("/gone");
        h.Criteria.MaskText = QStringLiteral("*.*");
        h.Run->Nbt_RechClick();
        QCOMPARE(h.Memd_F->RecordCount(), 0);
        QCOMPARE(h.Dbg_F->NoMatchNoteText(),
                 "Le dossier de départ ne peut pas être lu : aucun fichier n'a été examiné.");

        h.Criteria.Folder = FTree.path();
        h.Criteria.MaskText = QStringLiteral("*.jpg");
        h.Run->Nbt_RechClick();
        QVERIFY(h.Memd_F->RecordCount() > 0);
        QVERIFY(!h.Dbg_F->ShowsNoMatchNote());
        // Emptied by the file commands, the list of a search that found files stays blank.
        h.Dbg_F->SelectAllFiles();
        h.Dbg_F->RemoveTableRows(h.Dbg_F->SelectedTableRows());
        QCOMPARE(h.Memd_F->RecordCount(), 0);
        QVERIFY(!h.Dbg_F->ShowsNoMatchNote());
    }

    // While a new search runs, the list on screen is the emptied one, never the rows of the last search:
    // the grid paints itself before it stops drawing, even when the window system has not yet let the
    // updates asked for through.
    void theOldRowsLeaveTheScreenWhenASearchStarts()
    {
        Harness h;
        h.Criteria.Folder = FTree.path();
        h.Criteria.Recurse = true;
        h.Criteria.MaskText = QStringLiteral("*.*");
        h.Run->Nbt_RechClick();
        QVERIFY(h.Memd_F->RecordCount() > 0);
        QTest::qWait(50);
        struct TWatch : QObject
        {
            TResultsGrid* Grid = nullptr;
            bool HoldUpdates = true;
            QList<int> Painted; // rows of the list at each paint of the grid
            bool eventFilter(QObject* o, QEvent* e) override
            {
                // Held back: the updates asked for while the search sets itself up (until the wait cursor
                // is up), as a window system may let them through only later.
                if (e->type() == QEvent::UpdateRequest && HoldUpdates && !QApplication::overrideCursor())
                    return true;
                if (o == Grid->viewport() && e->type() == QEvent::Paint) Painted << Grid->Model()->rowCount();
                return false;
            }
        } watch;
        watch.Grid = h.Dbg_F;
        h.Window.installEventFilter(&watch);
        h.Dbg_F->viewport()->installEventFilter(&watch);
        QList<int> atFirstFolder;
        bool first = true;
        const auto dirChange = h.Run->Grep_1->OnDirChange;
        h.Run->Grep_1->OnDirChange = [&](TFileGrep* s, const QString& d) {
            if (first) atFirstFolder = watch.Painted;
            first = false;
            watch.HoldUpdates = false;
            dirChange(s, d);
        };
        h.Run->Nbt_RechClick();
        h.Window.removeEventFilter(&watch);
        h.Dbg_F->viewport()->removeEventFilter(&watch);
        QVERIFY2(!atFirstFolder.isEmpty() && atFirstFolder.last() == 0,
                 "the emptied list was not painted before the walk");
    }

    void abandonWithEsc_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Oui ends the search") << true;
        QTest::newRow("Non lets it go on") << false;
    }

    void abandonWithEsc()
    {
        QFETCH(bool, yes);
        QTemporaryDir tree;
        for (int i = 0; i < 40; ++i) {
            const QString dir = tree.path() + QStringLiteral("/d%1/").arg(i, 2, 10, QLatin1Char('0'));
            WriteFile(dir + "x.txt", 3);
            WriteFile(dir + "y.txt", 3);
        }
        Harness h;
        h.Criteria.Folder = tree.path();
        h.Criteria.Recurse = true;
        // At the first file found, ESC goes down and up in the wait window; the next folder entered lets
        // the watch see it.
        bool pressed = false, asked = false;
        int waitShownAfterNo = -1;
        const auto found = h.Run->Grep_1->OnFound;
        h.Run->Grep_1->OnFound = [&](TFileGrep* s, const QString& f) {
            found(s, f);
            if (!pressed && CurrentDialogKind() != dkWait) {
                QThread::msleep(20); // the wait window comes once the search has run a little
            } else if (!pressed) {
                pressed = true;
                QTest::keyClick(CurrentDialog(), Qt::Key_Escape);
                QThread::msleep(60);
                AnswerNextQuestion(yes, &asked);
            } else if (asked && waitShownAfterNo < 0) {
                waitShownAfterNo = CurrentDialogKind();
            }
        };
        h.Run->Nbt_RechClick();
        QVERIFY(asked);
        QCOMPARE(h.Run->Abandoned(), yes);
        QCOMPARE(CurrentDialogKind(), -1);
        QVERIFY(!h.Busy);
        if (yes) {
            QVERIFY(h.Memd_F->RecordCount() > 0);
            QVERIFY(h.Memd_F->RecordCount() < 80);
            QCOMPARE(h.Dbg_F->FileCaption(), " Fichiers trouvés avant abandon");
            QVERIFY(h.Dbg_F->Model()->FileHeaderBold());
        } else {
            QCOMPARE(h.Memd_F->RecordCount(), 80);
            QCOMPARE(waitShownAfterNo, int(dkWait));
            QCOMPARE(h.Dbg_F->FileCaption(), " Fichiers trouvés");
        }
    }

    void stopButtonOfTheWaitWindow_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Oui ends the search") << true;
        QTest::newRow("Non lets it go on") << false;
    }

    void stopButtonOfTheWaitWindow()
    {
        QFETCH(bool, yes);
        QTemporaryDir tree;
        for (int i = 0; i < 40; ++i)
            WriteFile(tree.path() + QStringLiteral("/d%1/x.txt").arg(i, 2, 10, QLatin1Char('0')), 3);
        Harness h;
        h.Criteria.Folder = tree.path();
        h.Criteria.Recurse = true;
        // Each folder takes a while: the wait window comes up, and its button is clicked with the mouse.
        bool clicked = false, asked = false;
        QString waitText;
        const auto dirChange = h.Run->Grep_1->OnDirChange;
        h.Run->Grep_1->OnDirChange = [&](TFileGrep* s, const QString& d) {
            dirChange(s, d);
            QThread::msleep(20);
            if (clicked || CurrentDialogKind() != dkWait) return;
            auto* stop = CurrentDialog()->findChild<QPushButton*>(QStringLiteral("Nbt_Stop"));
            QVERIFY(stop && stop->isVisible());
            QCOMPARE(stop->text(), QStringLiteral("Arrêter la recherche"));
            QVERIFY(stop->width() >= stop->sizeHint().width());
            waitText = CurrentDialog()->findChild<QTextEdit*>(QStringLiteral("Chp_Text"))->toPlainText();
            clicked = true;
            AnswerNextQuestion(yes, &asked);
            QTest::mouseClick(stop, Qt::LeftButton);
        };
        h.Run->Nbt_RechClick();
        QVERIFY(clicked);
        QVERIFY(asked);
        QCOMPARE(h.Run->Abandoned(), yes);
        QCOMPARE(h.Memd_F->RecordCount() < 40, yes);
        QCOMPARE(CurrentDialogKind(), -1);
        // No tray icon here: the wait text does not mention one.
        QCOMPARE(waitText, QStringLiteral("Recherche en cours... ( ESC pour abandonner )"));
    }

    // The wait window of a search comes up without holding the walk: it is painted while the walk goes
    // on letting events run between folders, never with a pause of its own.
    void waitWindowDoesNotHoldTheWalk()
    {
        QTemporaryDir tree;
        for (int i = 0; i < 60; ++i)
            WriteFile(tree.path() + QStringLiteral("/d%1/x.txt").arg(i, 2, 10, QLatin1Char('0')), 3);
        Harness h;
        h.Criteria.Folder = tree.path();
        h.Criteria.Recurse = true;
        QElapsedTimer clock;
        qint64 last = -1, longest = 0;
        bool waitSeen = false;
        const auto dirChange = h.Run->Grep_1->OnDirChange;
        h.Run->Grep_1->OnDirChange = [&](TFileGrep* s, const QString& d) {
            dirChange(s, d);
            if (last >= 0) longest = std::max(longest, clock.elapsed() - last);
            waitSeen = waitSeen || CurrentDialogKind() == dkWait;
            QThread::msleep(10);
            last = clock.elapsed();
        };
        clock.start();
        h.Run->Nbt_RechClick();
        QVERIFY(waitSeen);
        QCOMPARE(h.Memd_F->RecordCount(), 60);
        QVERIFY2(longest < 400, qPrintable(QStringLiteral("the walk stood still %1 ms").arg(longest)));
    }

    void lastResultWhenTheNextSearchStarts()
    {
        const QString last = FindDir + LastResultFileName;
        QFile::remove(last);
        Harness h;
        h.Criteria.Folder = FRoot + "a";
        h.Criteria.MaskText = QStringLiteral("*.jpg");
        h.Run->Nbt_RechClick();
        QVERIFY(!QFile::exists(last)); // never written at the end of a search
        h.Criteria.MaskText = QStringLiteral("*.txt");
        h.Run->Nbt_RechClick();
        TResultTable read;
        QCOMPARE(ReadResultList(read, last).RowsRead, 1);
        QCOMPARE(read.FullName(0), FRoot + "a/one.jpg");
        // A loaded list is not a search result: the next search leaves the last result alone.
        h.Dbg_F->SetFileCaption(QStringLiteral(" photos"));
        h.Criteria.MaskText = QStringLiteral("*.log");
        h.Run->Nbt_RechClick();
        TResultTable again;
        QCOMPARE(ReadResultList(again, last).RowsRead, 1);
        QCOMPARE(again.FullName(0), FRoot + "a/one.jpg");
        // An abandoned result counts as a search result.
        h.Dbg_F->SetFileCaption(TSearchRun::AbandonedCaption());
        h.Run->Nbt_RechClick();
        TResultTable third;
        QCOMPARE(ReadResultList(third, last).RowsRead, 1);
        QCOMPARE(third.FullName(0), FRoot + "a/old.log");
    }

    void busyWindowIgnoresTheSearchAndExit()
    {
        Harness h;
        h.Criteria.Folder = FRoot + "a";
        int nested = -1;
        const auto found = h.Run->Grep_1->OnFound;
        h.Run->Grep_1->OnFound = [&](TFileGrep* s, const QString& f) {
            found(s, f);
            if (nested < 0) {
                // F5 and "Quitter" during the search do nothing.
                h.Run->Nbt_RechClick();
                h.Run->Nbt_ExitClick();
                nested = h.Memd_F->RecordCount();
            }
        };
        h.Run->Nbt_RechClick();
        QCOMPARE(nested, 1);
        QCOMPARE(h.Memd_F->RecordCount(), 3);
        QVERIFY(!h.Closed);
        h.Run->Nbt_ExitClick();
        QVERIFY(h.Closed);
    }
};

QTEST_MAIN(TestSearchRun)
#include "tst_search_run.moc"
