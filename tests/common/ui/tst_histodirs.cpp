// The folder history dialog: existing folders only, the first one selected, confirm by F12, "Ok" or a
// double click, cancel, and the notice for an empty history.
#include "AppFolders.h"
#include "DialogTestTools.h"
#include "HistoDirs_Frm.h"
#include "TextFile.h"

#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

class TestHistoDirs : public QObject
{
    Q_OBJECT
    QTemporaryDir FRoot;
    // Both end with a slash; FB is written to the history without its slash yet is listed as FB,
    // with the slash.
    QString FA, FB;

private slots:
    void initTestCase()
    {
        QVERIFY(FRoot.isValid());
        QDir(FRoot.path()).mkpath(QStringLiteral("app/Datas"));
        FA = FRoot.path() + QStringLiteral("/a/");
        FB = FRoot.path() + QStringLiteral("/b/");
        QVERIFY(QDir().mkpath(FA) && QDir().mkpath(FB));
        BuildAppFolders(FRoot.path() + QStringLiteral("/app/"));
        // Most recent first; a folder that went away is not offered.
        QVERIFY(WriteTextLines(DatasDir + "VOSKFINDDIR.Txt", {FA, FRoot.path() + "/gone/", FB.chopped(1)}));
    }

    void ConfirmGivesTheChosenFolder_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("row");
        // F12 confirms the first, already selected folder; the other rows move to the second one
        // first.
        QTest::newRow("F12 on the first folder") << "F12" << 0;
        QTest::newRow("Ok on the second") << "Ok" << 1;
        QTest::newRow("double click on the second") << "double click" << 1;
    }

    void ConfirmGivesTheChosenFolder()
    {
        QFETCH(QString, how);
        QFETCH(int, row);
        QString folder;
        DriveModal<TFrm_HistoDirs>([&](TFrm_HistoDirs* d) {
            auto* list = Child<QListWidget>(d, "Lbx_Dir");
            QCOMPARE(d->windowTitle(), QStringLiteral(" Historique des dossiers de travail..."));
            QCOMPARE(list->count(), 2);
            QCOMPARE(list->item(0)->text(), FA);
            QCOMPARE(list->item(1)->text(), FB);
            QVERIFY(list->item(0)->isSelected());
            // Changing the current row moves the selection that the confirm then reads.
            list->setCurrentRow(row);
            if (how == "F12")
                PressKey(d, Qt::Key_F12);
            else if (how == "Ok")
                Child<QPushButton>(d, "Nbt_Ok")->click();
            else {
                // The item rectangle is valid only once the list is laid out; a click selects the
                // row, then a double click at the same point confirms it.
                QTRY_VERIFY(list->visualItemRect(list->item(row)).isValid());
                const QPoint at = list->visualItemRect(list->item(row)).center();
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
            }
        });
        // The list name matches the VOSKFINDDIR.Txt file written in DatasDir.
        QVERIFY(ShowFolderHistory(nullptr, QStringLiteral("VOSKFINDDIR"), folder));
        QCOMPARE(folder, row == 0 ? FA : FB);
    }

    void CancelLeavesTheFolder()
    {
        // Both Escape and the Cancel button are tried.
        for (const bool esc : {true, false}) {
            QString folder = QStringLiteral("kept");
            DriveModal<TFrm_HistoDirs>([&](TFrm_HistoDirs* d) {
                if (esc)
                    PressKey(d, Qt::Key_Escape);
                else
                    Child<QPushButton>(d, "Nbt_Cancel")->click();
            });
            // Cancelling returns false and leaves the caller's folder as it was.
            QVERIFY(!ShowFolderHistory(nullptr, QStringLiteral("VOSKFINDDIR"), folder));
            QCOMPARE(folder, QStringLiteral("kept"));
        }
    }

    void EmptyHistoryGivesTheNotice()
    {
        // "Empty" lists only a folder that does not exist, and "Missing" has no file at all; both
        // must give the same notice.
        QVERIFY(WriteTextLines(DatasDir + "Empty.Txt", {FRoot.path() + "/gone/"}));
        for (const char* name : {"Empty", "Missing"}) {
            QString folder = QStringLiteral("kept");
            TNoticeSeen seen;
            // Set up before the call, since ShowFolderHistory shows the notice itself and returns
            // only after it.
            CloseNextNotice(&seen);
            QVERIFY(!ShowFolderHistory(nullptr, QString::fromLatin1(name), folder));
            QVERIFY(seen.Shown);
            // The notice is of the dkNotice kind, as well as carrying the expected text.
            QCOMPARE(seen.Kind, int(dkNotice));
            QCOMPARE(seen.Text, QStringLiteral("Désolé...\nL'historique des dossiers est vide"));
            QCOMPARE(folder, QStringLiteral("kept"));
        }
    }
};

QTEST_MAIN(TestHistoDirs)
#include "tst_histodirs.moc"
