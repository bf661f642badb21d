// The result-list commands in the real window: the list after a load (every folder expanded, the first
// file focused and selected, nothing carried over from the list before), Ctrl+S and Ctrl+H from the
// window, and the "Historiques" menu.
#include "AppFolders.h"
#include "DialogTestTools.h"
#include "ExFind_Frm.h"
#include "Language.h"
#include "MainFind_Frm.h"
#include "New_Frm.h"
#include "ResultList.h"
#include "ResultsGrid.h"
#include "ResultTable.h"

#include <memory>
#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

class TestMainLists : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> FDir;
    QString FApp;
    QString FFiles;
    std::unique_ptr<TFrm_MainFind> FWindow;

    // A saved list in the find folder naming files (created) in two folders.
    QString MakeList(const QString& fileName, const QStringList& names)
    {
        TResultTable t;
        for (const QString& n : names) {
            const QString full = FFiles + n;
            QDir().mkpath(QFileInfo(full).path());
            QFile f(full);
            f.open(QIODevice::WriteOnly);
            t.AppendFile(QFileInfo(full).path() + u'/', QFileInfo(full).fileName(), 1, QDate(2024, 1, 2),
                         QDate(2024, 1, 3));
        }
        SaveResultList(t, FindDir + fileName);
        return FindDir + fileName;
    }
    bool AllExpanded() const
    {
        TResultsGrid* grid = FWindow->Dbg_F;
        for (int g = 0; g < grid->Model()->GroupCount(); ++g)
            if (!grid->isExpanded(grid->Model()->GroupIndex(g))) return false;
        return true;
    }
    QAction* Action(const char* name) const
    {
        return FWindow->findChild<QAction*>(QString::fromLatin1(name));
    }

private slots:
    void init()
    {
        FDir = std::make_unique<QTemporaryDir>();
        FApp = FDir->path() + QStringLiteral("/VoskFind/");
        FFiles = FDir->path() + QStringLiteral("/files/");
        QDir().mkpath(FApp + QStringLiteral("Datas"));
        QDir().mkpath(FApp + QStringLiteral("Find"));
        InterfaceLanguage = QStringLiteral("NTV");
        FWindow = std::make_unique<TFrm_MainFind>(nullptr, FApp);
        FWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));
    }
    void cleanup()
    {
        FWindow.reset();
        FDir.reset();
    }

    void LoadedListComesBackExpandedOnItsFirstFile()
    {
        MakeList("LastRech.Txt", {"a/1.txt", "a/2.txt", "b/3.txt", "b/4.txt"});
        FWindow->Dxb_LastClick();
        TResultsGrid* grid = FWindow->Dbg_F;
        QCOMPARE(grid->RowCount(), 4);
        QCOMPARE(grid->FileCaption(), QStringLiteral(" Résultat de la recherche précédente"));
        QVERIFY(!FWindow->ListShowsSearchResult());
        // The user folds the first folder and moves to the last file.
        grid->collapse(grid->Model()->GroupIndex(0));
        const QModelIndex last = grid->Model()->FileIndex(3);
        grid->selectionModel()->setCurrentIndex(last, QItemSelectionModel::ClearAndSelect |
                                                          QItemSelectionModel::Rows);

        // Another list with the same folders, one file gone since it was saved.
        MakeList("other.Txf", {"a/1.txt", "a/2.txt", "b/3.txt", "b/5.txt"});
        QVERIFY(QFile::remove(FFiles + "a/1.txt"));
        DriveModal<TFrm_ExFind>([](TFrm_ExFind* d) { PressKey(d, Qt::Key_F12); });
        PressKey(FWindow.get(), Qt::Key_H, Qt::ControlModifier);
        QCOMPARE(FWindow->Memd_F->RecordCount(), 3);
        QCOMPARE(grid->FileCaption(), QStringLiteral(" other"));
        QVERIFY(AllExpanded());
        const int focused = grid->FocusedTableRow();
        QCOMPARE(focused, 0);
        QCOMPARE(FWindow->Memd_F->FullName(focused), FFiles + "a/2.txt");
        QCOMPARE(grid->SelectedTableRows(), QList<int>{0});
        QVERIFY(!FWindow->Busy);
    }

    void CtrlSSavesOnlyWithASelectedRow()
    {
        MakeList("LastRech.Txt", {"a/1.txt", "a/2.txt"});
        FWindow->Dxb_LastClick();
        // No row selected: the focus on a folder row (the selection timer keeps a focused file selected).
        TResultsGrid* grid = FWindow->Dbg_F;
        grid->selectionModel()->setCurrentIndex(grid->Model()->GroupIndex(0), QItemSelectionModel::NoUpdate);
        grid->selectionModel()->clearSelection();
        QTest::qWait(100);
        QCOMPARE(grid->SelectedCount(), 0);
        bool asked = false;
        // The driver that looks for no dialog must have let go before the next dialog opens: its time
        // counts in polls, which a loaded machine makes late, and left running it would take that dialog
        // and close it unconfirmed.
        const auto looked = DriveModal<TFrm_New>([](TFrm_New*) {}, &asked, 200);
        PressKey(FWindow.get(), Qt::Key_S, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(*looked, 20000);
        QVERIFY(!asked);

        FWindow->Nbt_SelallClick();
        // Flags of its own: a dialog closed by another driver does not pass for one this driver confirmed.
        bool saveAsked = false;
        bool confirmed = false;
        DriveModal<TFrm_New>(
            [&confirmed](TFrm_New* d) {
                QTest::keyClicks(Child<QLineEdit>(d, "Chp_Nom"), QStringLiteral("kept"));
                PressKey(d, Qt::Key_F12);
                confirmed = !d->isVisible() && d->result() == QDialog::Accepted;
            },
            &saveAsked);
        PressKey(FWindow.get(), Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
        QVERIFY(saveAsked);
        QVERIFY(confirmed);
        QVERIFY(QFileInfo(FindDir + "kept.Txf").isFile());
    }

    void HistoriesMenuFollowsTheFiles()
    {
        auto* menu = FWindow->findChild<QMenu*>(QStringLiteral("Dxb_Histo"));
        QVERIFY(menu);
        emit menu->aboutToShow();
        QVERIFY(!Action("Dxb_Last")->isEnabled());
        QVERIFY(!Action("Dxb_Ex")->isEnabled());
        QVERIFY(!Action("Nbt_SaveList")->isEnabled());
        QVERIFY(Action("Dxb_HistoDirRech")->isEnabled());
        MakeList("LastRech.Txt", {"a/1.txt"});
        MakeList("saved.Txf", {"a/1.txt"});
        FWindow->Dxb_LastClick();
        emit menu->aboutToShow();
        QVERIFY(Action("Dxb_Last")->isEnabled());
        QVERIFY(Action("Dxb_Ex")->isEnabled());
        QVERIFY(Action("Nbt_SaveList")->isEnabled());
    }
};

QTEST_MAIN(TestMainLists)
#include "tst_mainlists.moc"
