// The saved results browser: its rows (name with number suffix, day, newest first), sorting by a header
// click, deleting with the question (button and Delete key), the last deletion closing it, choosing.
#include "AppFolders.h"
#include "DialogTestTools.h"
#include "ExFind_Frm.h"
#include "MemData.h"

#include <QDir>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

// Drives the saved-results dialog against list files written into a temporary application folder.
class TestExFind : public QObject
{
    Q_OBJECT
    QTemporaryDir FRoot;

    // Saved lists with their modification times, oldest first in `names`.
    void MakeLists(const QStringList& names)
    {
        // Every file in FindDir is removed first, so each test sees only the lists it makes.
        for (const QString& f : QDir(FindDir).entryList(QDir::Files))
            QFile::remove(FindDir + f);
        // Each list gets a modification time one day after the one before, starting 1 March 2024
        // at 10:00. The last name given is the newest.
        QDateTime when(QDate(2024, 3, 1), QTime(10, 0));
        for (const QString& name : names) {
            QFile f(FindDir + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("Path;File;Size;Created;Modified\r\n");
            f.close(); // the written bytes first, then the time
            QVERIFY(f.open(QIODevice::ReadWrite) && f.setFileTime(when, QFileDevice::FileModificationTime));
            when = when.addDays(1);
        }
    }
    static QStringList Shown(TFrm_ExFind* d, int column = 0)
    {
        // Reads one column of the Dbg_Ex grid's model, in the order the rows are shown.
        auto* grid = Child<QTreeView>(d, "Dbg_Ex");
        QStringList out;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            out << grid->model()->index(r, column).data().toString();
        return out;
    }
    static QStringList Trashed()
    {
        // Lists the files in the trash folder under the home folder, so deletions can be counted
        // by the growth of this list.
        return QDir(QDir::homePath() + QStringLiteral("/.local/share/Trash/files")).entryList(QDir::Files);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FRoot.isValid());
        // The app/Find folder is made before BuildAppFolders is given app/ as its root.
        QDir(FRoot.path()).mkpath(QStringLiteral("app/Find"));
        BuildAppFolders(FRoot.path() + QStringLiteral("/app/"));
    }

    void ListsNewestFirstAndSortsByAHeaderClick()
    {
        MakeLists({"b.Txf", "photos ( 1 ) .Txf", "A.txf"});
        QString file = QStringLiteral("x");
        // The steps given to DriveModal act on the TFrm_ExFind dialog that the AskSavedResult call
        // after it shows.
        DriveModal<TFrm_ExFind>([&](TFrm_ExFind* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral(" Historiques..."));
            // Names are shown without their extension, whatever its case. A.txf is the newest and
            // is shown first, and it is also the focused file.
            QCOMPARE(Shown(d), (QStringList{"A", "photos ( 1 )", "b"}));
            auto* grid = Child<QTreeView>(d, "Dbg_Ex");
            QCOMPARE(grid->model()->columnCount(), 2); // the path stays hidden
            QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral(" Nom"));
            QCOMPARE(Shown(d, 1), (QStringList{"03/03/2024", "02/03/2024", "01/03/2024"}));
            QCOMPARE(d->FocusedFile(), FindDir + "A.txf");
            // A click on the name header sorts by name, letter case ignored; a second click reverses.
            const int x = grid->header()->sectionViewportPosition(0) + 10;
            QTest::mouseClick(grid->header()->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
            QCOMPARE(Shown(d), (QStringList{"A", "b", "photos ( 1 )"}));
            QTest::mouseClick(grid->header()->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
            QCOMPARE(Shown(d), (QStringList{"photos ( 1 )", "b", "A"}));
            PressKey(d, Qt::Key_Escape);
        });
        // Escape closes the dialog with nothing chosen, and the file text that came in as "x" is
        // cleared.
        QVERIFY(!AskSavedResult(nullptr, file));
        QCOMPARE(file, QString());
    }

    void ChoosingGivesTheFile_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Ok") << "Ok";
        QTest::newRow("Enter") << "Enter";
        QTest::newRow("F12") << "F12";
        QTest::newRow("double click") << "double click";
    }

    void ChoosingGivesTheFile()
    {
        QFETCH(QString, how);
        MakeLists({"old.Txf", "new.Txf"});
        QString file;
        DriveModal<TFrm_ExFind>([&](TFrm_ExFind* d) {
            auto* grid = Child<QTreeView>(d, "Dbg_Ex");
            // Lists show newest first, so row 1 is old.Txf, and each way of choosing must give
            // that file.
            grid->setCurrentIndex(grid->model()->index(1, 0));
            if (how == "Ok")
                Child<QPushButton>(d, "Nbt_Ok")->click();
            else if (how == "double click") {
                // A single click sets the row before the double click, which is how the grid
                // receives a real double click.
                const QPoint at = grid->visualRect(grid->model()->index(1, 0)).center();
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
            } else
                PressKey(d, how == "F12" ? Qt::Key_F12 : Qt::Key_Return);
        });
        QVERIFY(AskSavedResult(nullptr, file));
        QCOMPARE(file, FindDir + "old.Txf");
    }

    void ListGoneMeanwhileGivesNothing()
    {
        MakeLists({"gone.Txf"});
        QString file;
        DriveModal<TFrm_ExFind>([&](TFrm_ExFind* d) {
            // The list is removed while the dialog is open. Choosing it then gives no file.
            QFile::remove(FindDir + "gone.Txf");
            PressKey(d, Qt::Key_F12);
        });
        QVERIFY(!AskSavedResult(nullptr, file));
        QCOMPARE(file, QString());
    }

    void DeleteAsksThenTrashes()
    {
        // a.Txf is made last and so shown first: a, b, c.
        MakeLists({"c.Txf", "b.Txf", "a.Txf"}); // shown a, b, c
        const int trashedBefore = int(Trashed().size());
        QString file;
        DriveModal<TFrm_ExFind>([&](TFrm_ExFind* d) {
            auto* grid = Child<QTreeView>(d, "Dbg_Ex");
            // "Non" keeps the list.
            TNoticeSeen question;
            AnswerNextQuestion(false, &question);
            PressKey(d, Qt::Key_Delete);
            QVERIFY(question.Shown);
            QCOMPARE(question.Kind, int(dkQuestion));
            QCOMPARE(question.Text,
                     QStringLiteral("Confirmez la suppression de l'historique de recherche\n\" a \""));
            QCOMPARE(Shown(d), (QStringList{"a", "b", "c"}));
            QVERIFY(QFileInfo::exists(FindDir + "a.Txf"));
            // "Oui" on the middle row: to the trash, the focus on the next row.
            grid->setCurrentIndex(grid->model()->index(1, 0));
            AnswerNextQuestion(true, &question);
            Child<QPushButton>(d, "Nbt_Delete")->click();
            QCOMPARE(Shown(d), (QStringList{"a", "c"}));
            QVERIFY(!QFileInfo::exists(FindDir + "b.Txf"));
            QCOMPARE(d->FocusedFile(), FindDir + "c.Txf");
            // The last row: the focus goes to the previous one.
            AnswerNextQuestion(true, &question);
            PressKey(d, Qt::Key_Delete);
            QCOMPARE(Shown(d), QStringList{"a"});
            QCOMPARE(d->FocusedFile(), FindDir + "a.Txf");
            // The only list left: the dialog closes as cancelled.
            AnswerNextQuestion(true, &question);
            PressKey(d, Qt::Key_Delete);
            QVERIFY(!d->isVisible());
        });
        QVERIFY(!AskSavedResult(nullptr, file));
        // All three deleted lists must have gone to the trash, leaving FindDir empty.
        QCOMPARE(Trashed().size(), trashedBefore + 3);
        QVERIFY(QDir(FindDir).entryList(QDir::Files).isEmpty());
    }
};

QTEST_MAIN(TestExFind)
#include "tst_exfind.moc"
