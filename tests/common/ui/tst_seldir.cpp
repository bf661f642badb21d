// The folder chooser driven for real: where it opens, which folders it remembers, the buttons that
// follow the selected folder, its keys, the folder history and the new folder.
#include "AppFolders.h"
#include "CreaDos_Frm.h"
#include "DialogTestTools.h"
#include "DirTree.h"
#include "HistoDirs_Frm.h"
#include "IniFile.h"
#include "SelDir_Frm.h"
#include "TextFile.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

// Each test drives the real folder chooser through Run, which queues the user's actions and then
// calls SelectFolder. Remembered folders are read back from the PATHS section of the ini file, and
// the history from WorkDir.Txt.
class TestSelDir : public QObject
{
    Q_OBJECT
    QTemporaryDir FRoot;
    // Passed to BuildAppFolders as the program folder. Folders under it, such as Datas, disable
    // "Ok", and a chosen one, such as Captures, is not remembered.
    QString FApp;  // the program folder
    // initTestCase creates Photos, Photos/2024 and Other under it.
    QString FUser; // a user's folder with a few subfolders

    // Returns empty when the key was never saved, so a test can check that a folder was not
    // remembered.
    QString Remembered(const QString& key) const
    {
        return ProfileReadString(IniFileName(), QStringLiteral("PATHS"), key, {});
    }

    // Runs the chooser; `act` gets the dialog once its start folder is selected.
    bool Run(QString& folder, const QString& key, const std::function<void(TFrm_seldir*)>& act,
             bool showNewFolder = true, QString* opened = nullptr)
    {
        // DriveModal sets it once the chooser shows; if it is still false after SelectFolder
        // returns, there is only a warning, and the result is returned as usual.
        bool appeared = false;
        DriveModal<TFrm_seldir>(
            [&](TFrm_seldir* d) {
                // QTRY_VERIFY keeps processing events until Ready holds, and by then the Pan_Start
                // label must be hidden.
                QTRY_VERIFY(d->Ready());
                QVERIFY(!Child<QLabel>(d, "Pan_Start")->isVisible());
                // The tree may still be settling on the start folder.
                QTest::qWait(50);
                // opened records the start folder before act can move the selection.
                if (opened) *opened = d->SelectedFolder();
                act(d);
            },
            &appeared);
        // The title is passed without a leading blank, yet the window title checked in the first
        // test starts with one.
        const bool ok =
            SelectFolder(nullptr, folder, QStringLiteral("Copier dans le dossier..."), key, 0, showNewFolder);
        if (!appeared) qWarning("the chooser did not show");
        return ok;
    }

    static void Choose(TFrm_seldir* d, const QString& folder)
    {
        // SelectFolder on the tree must succeed, and the dialog's own SelectedFolder follows only
        // after events run, hence QTRY_COMPARE.
        auto* tree = Child<TDirTree>(d, "Dir_T");
        QVERIFY(tree->SelectFolder(folder));
        QTRY_COMPARE(d->SelectedFolder(), folder);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FRoot.isValid());
        FApp = FRoot.path() + QStringLiteral("/app/");
        FUser = FRoot.path() + QStringLiteral("/user/");
        // mkpath creates the parents, which builds app/Datas, app/Find and app/Captures for the
        // program and a user tree two levels deep.
        for (const char* d : {"app/Datas", "app/Find", "app/Captures", "user/Photos/2024", "user/Other"})
            QVERIFY(QDir(FRoot.path()).mkpath(QString::fromLatin1(d)));
    }

    void init()
    {
        // Runs before each test. Deleting the ini file and WorkDir.Txt leaves every test with no
        // remembered folder and an empty folder history.
        BuildAppFolders(FApp);
        SetIniFileName(AppDir + QStringLiteral("Vosk.Ini"));
        QFile::remove(IniFileName());
        QFile::remove(DatasDir + QStringLiteral("WorkDir.Txt"));
    }

    void FirstUseOpensOnThePicturesFolderAndRemembersTheChoice()
    {
        // A marker value that the confirmed folder must replace.
        QString folder = QStringLiteral("unchanged");
        QString opened;
        const bool ok = Run(
            folder, QStringLiteral("VOSKFINDGES"),
            [&](TFrm_seldir* d) {
                QCOMPARE(d->windowTitle(), QStringLiteral(" Copier dans le dossier..."));
                Choose(d, FUser + "Photos/");
                QVERIFY(Child<QPushButton>(d, "Nbt_Ok")->isEnabled());
                Child<QPushButton>(d, "Nbt_Ok")->click();
            },
            true, &opened);
        // With no ini file, the chooser for key VOSKFINDGES starts on the pictures folder.
        QCOMPARE(opened, PicturesDir);
        QVERIFY(ok);
        QCOMPARE(folder, FUser + "Photos/");
        // The confirmed folder is stored under the key, and that key becomes the current one.
        QCOMPARE(Remembered("VOSKFINDGES"), FUser + "Photos/");
        QCOMPARE(CurrentFolderKey(), QStringLiteral("VOSKFINDGES"));

        // The next chooser of that purpose opens there; a folder that went away gives the default.
        QString again;
        // The key in lower case finds the same entry. The act does nothing, so the chooser ends
        // unconfirmed and again stays empty.
        Run(
            again, QStringLiteral("voskfindges"), [](TFrm_seldir*) {}, true, &opened);
        QCOMPARE(opened, FUser + "Photos/");
        QCOMPARE(again, QString()); // cancelled: untouched
        // A remembered folder that no longer exists makes the chooser fall back to the pictures
        // folder.
        IniWriteString(QStringLiteral("PATHS"), QStringLiteral("VOSKFINDGES"), FUser + "Gone/");
        Run(
            again, QStringLiteral("VOSKFINDGES"), [](TFrm_seldir*) {}, true, &opened);
        QCOMPARE(opened, PicturesDir);
    }

    void StartFolderFollowsTheKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("expected"); // relative to the test root, or a special folder name
        // Each key has its own default start: music for TOMP3, the program's captures folder for
        // CAPTURE, and the passed folder for RESTORE when that folder exists.
        QTest::newRow("music for TOMP3") << "TOMP3"
                                         << ""
                                         << "<music>";
        QTest::newRow("captures for CAPTURE") << "CAPTURE"
                                              << ""
                                              << "app/Captures/";
        QTest::newRow("the given folder for RESTORE") << "RESTORE"
                                                      << "user/Other/"
                                                      << "user/Other/";
        QTest::newRow("RESTORE on a missing folder") << "RESTORE"
                                                     << "user/Nowhere/"
                                                     << "<pictures>";
        // A key of blanks is treated as empty: the chooser starts on pictures and the current key
        // becomes CopyMove.
        QTest::newRow("blank key") << "  "
                                   << ""
                                   << "<pictures>";
    }

    void StartFolderFollowsTheKey()
    {
        QFETCH(QString, key);
        QFETCH(QString, given);
        QFETCH(QString, expected);
        // An empty given passes a null folder; any other value is made absolute under the test
        // root.
        QString folder = given.isEmpty() ? QString() : FRoot.path() + u'/' + given;
        const QString original = folder;
        QString opened;
        // Escape cancels, so Run must return false and leave the passed folder unchanged.
        QVERIFY(!Run(
            folder, key, [](TFrm_seldir* d) { PressKey(d, Qt::Key_Escape); }, true, &opened));
        QCOMPARE(folder, original);
        // The markers stand for the special folders; any other expected value is relative to the
        // test root.
        const QString want = expected == "<music>"      ? MusicDir
                             : expected == "<pictures>" ? PicturesDir
                                                        : FRoot.path() + u'/' + expected;
        QCOMPARE(opened, want);
        // A key that is not blank is kept as given, case included.
        QCOMPARE(CurrentFolderKey(), key.trimmed().isEmpty() ? QStringLiteral("CopyMove") : key);
    }

    void OnlyFoldersOutsideTheProgramAreRemembered()
    {
        // The captures folder inside the program folder may be chosen, but it is not remembered.
        QString folder;
        // The captures folder can be confirmed with F12 and is returned, yet no entry is written
        // for it.
        QVERIFY(Run(folder, QStringLiteral("CopyMove"), [&](TFrm_seldir* d) {
            Choose(d, FApp + "Captures/");
            PressKey(d, Qt::Key_F12);
        }));
        QCOMPARE(folder, FApp + "Captures/");
        // The entry is read as COPYMOVE, though the run used CopyMove.
        QCOMPARE(Remembered("COPYMOVE"), QString());
        // An empty key falls back to CopyMove, so a folder outside the program folder is
        // remembered under that key.
        QVERIFY(Run(folder, QString(), [&](TFrm_seldir* d) {
            Choose(d, FUser + "Other/");
            PressKey(d, Qt::Key_F12);
        }));
        QCOMPARE(Remembered("COPYMOVE"), FUser + "Other/");
    }

    void ButtonsFollowTheSelectedFolder_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("writable");
        // A folder in the user tree is writable; the file-system root and the program's Datas
        // folder are not.
        QTest::newRow("user folder") << "user/Photos/2024/" << true;
        QTest::newRow("drive root") << "/" << false;
        QTest::newRow("program folder") << "app/Datas/" << false;
    }

    void ButtonsFollowTheSelectedFolder()
    {
        QFETCH(QString, folder);
        QFETCH(bool, writable);
        // The root row is already absolute; the others are joined to the test root.
        const QString full = folder.startsWith(u'/') ? folder : FRoot.path() + u'/' + folder;
        QString chosen;
        const bool ok = Run(chosen, QStringLiteral("CopyMove"), [&](TFrm_seldir* d) {
            Choose(d, full);
            // "Ok" may change only after the selection settles, hence the retrying compare; the
            // new-folder button must agree with it.
            QTRY_COMPARE(Child<QPushButton>(d, "Nbt_Ok")->isEnabled(), writable);
            QCOMPARE(Child<QPushButton>(d, "Nbt_NewDir")->isEnabled(), writable);
            // F12 confirms only an enabled "Ok"; Insert opens no creation dialog on a disabled button.
            bool creation = false;
            if (!writable) {
                // A CreaDos callback is queued before Insert. The test waits until *looked is set,
                // and only then checks that the callback never ran.
                const auto looked =
                    DriveModal<TFrm_CreaDos>([&](TFrm_CreaDos*) { creation = true; }, nullptr, 200);
                PressKey(d, Qt::Key_Insert);
                QTRY_VERIFY_WITH_TIMEOUT(*looked, 20000);
                QVERIFY(!creation);
            }
            // F12 on a disabled "Ok" does nothing, so for those rows the chooser ends unconfirmed
            // and chosen stays empty.
            PressKey(d, Qt::Key_F12);
        });
        QCOMPARE(ok, writable);
        QCOMPARE(chosen, writable ? full : QString());
    }

    void VanishedFolderGivesTheSelectionToItsParent()
    {
        // The folder model drops a folder removed from the disk; the selection must go up to the folder
        // that held it, not sideways to the next one in the list.
        const QString parent = FUser + QStringLiteral("Vanish/");
        // Three siblings, so that the middle one, once removed, has a neighbour on each side.
        QVERIFY(QDir().mkpath(parent + QStringLiteral("B gone")));
        QVERIFY(QDir().mkpath(parent + QStringLiteral("C stays")));
        QVERIFY(QDir().mkpath(parent + QStringLiteral("A stays")));
        QString chosen;
        Run(chosen, QStringLiteral("CopyMove"), [&](TFrm_seldir* d) {
            Choose(d, parent + QStringLiteral("B gone/"));
            // The folder is removed while it is selected, and the selection must reach parent
            // within 15 seconds.
            QVERIFY(QDir(parent + QStringLiteral("B gone")).removeRecursively());
            QTRY_COMPARE_WITH_TIMEOUT(d->SelectedFolder(), parent, 15000);
            // Nothing moves it on afterwards.
            QTest::qWait(300);
            // After the pause, the selection must still be on parent.
            QCOMPARE(d->SelectedFolder(), parent);
            PressKey(d, Qt::Key_Escape);
        });
        // Removes the added folders, so the user tree is as initTestCase made it for later tests.
        QVERIFY(QDir(parent).removeRecursively());
    }

    void NewFolderIsCreatedAndSelected()
    {
        QString folder;
        QString created;
        const bool ok = Run(folder, QStringLiteral("CopyMove"), [&](TFrm_seldir* d) {
            Choose(d, FUser + "Photos/");
            bool shown = false;
            // Queued before Insert, so the creation dialog is handled as soon as Insert opens it.
            DriveModal<TFrm_CreaDos>(
                [&](TFrm_CreaDos* c) {
                    // Offered without the select option: the shorter dialog, "select" implied.
                    QVERIFY(!Child<QWidget>(c, "Chp_Select")->isVisible());
                    QCOMPARE(c->height(), 280);
                    // Typing "Summer" and pressing F12 creates Photos/Summer under the selected
                    // folder.
                    QTest::keyClicks(Child<QLineEdit>(c, "Chp_noM"), QStringLiteral("Summer"));
                    PressKey(c, Qt::Key_F12);
                },
                &shown);
            PressKey(d, Qt::Key_Insert);
            // Insert alone opens the creation dialog when the new-folder button is offered.
            QVERIFY(shown);
            created = FUser + "Photos/Summer/";
            // The new folder must exist on disk, become the selection, enable "Ok" and give the
            // focus back to the tree.
            QVERIFY(QFileInfo(created).isDir());
            QTRY_COMPARE(d->SelectedFolder(), created);
            QVERIFY(Child<QPushButton>(d, "Nbt_Ok")->isEnabled());
            QVERIFY(Child<TDirTree>(d, "Dir_T")->hasFocus());
            // F12 then confirms the new folder, and SelectFolder returns it.
            PressKey(d, Qt::Key_F12);
        });
        QVERIFY(ok);
        QCOMPARE(folder, created);
    }

    void NewFolderButtonOnlyWhenOffered()
    {
        QString folder;
        Run(
            folder, QStringLiteral("CopyMove"),
            [&](TFrm_seldir* d) {
                // With showNewFolder false the button is hidden, and Insert must not open the
                // creation dialog either.
                QVERIFY(!Child<QPushButton>(d, "Nbt_NewDir")->isVisible());
                bool creation = false;
                const auto looked =
                    DriveModal<TFrm_CreaDos>([&](TFrm_CreaDos*) { creation = true; }, nullptr, 200);
                PressKey(d, Qt::Key_Insert);
                QTRY_VERIFY_WITH_TIMEOUT(*looked, 20000);
                QVERIFY(!creation);
            },
            false);
    }

    void HistoryButtonSelectsTheChosenFolder()
    {
        // An empty "WorkDir" history: the notice, and the tree stays where it was.
        QString folder;
        Run(folder, QStringLiteral("CopyMove"), [&](TFrm_seldir* d) {
            const QString before = d->SelectedFolder();
            // notice is filled in by the next notice shown, which must report the empty history.
            TNoticeSeen notice;
            CloseNextNotice(&notice);
            PressKey(d, Qt::Key_H, Qt::ControlModifier);
            QTRY_VERIFY(notice.Shown);
            QCOMPARE(notice.Text, QStringLiteral("Désolé...\nL'historique des dossiers est vide"));
            // The empty history leaves the selection where it was.
            QCOMPARE(d->SelectedFolder(), before);
        });

        // Other is written first, so it is the entry that F12 picks in the history dialog.
        QVERIFY(WriteTextLines(DatasDir + "WorkDir.Txt", {FUser + "Other/", FUser + "Photos/"}));
        QVERIFY(Run(folder, QStringLiteral("CopyMove"), [&](TFrm_seldir* d) {
            // Queued before Ctrl+H; F12 confirms the entry the history dialog offers by default.
            DriveModal<TFrm_HistoDirs>([](TFrm_HistoDirs* h) { PressKey(h, Qt::Key_F12); });
            PressKey(d, Qt::Key_H, Qt::ControlModifier);
            // The chosen history entry becomes the selection, and F12 returns it.
            QTRY_COMPARE(d->SelectedFolder(), FUser + "Other/");
            PressKey(d, Qt::Key_F12);
        }));
        QCOMPARE(folder, FUser + "Other/");
    }

    // Every confirmed chooser puts its folder at the top of the history the button offers, once; a
    // cancelled one adds nothing.
    void ConfirmedFoldersEnterTheHistory()
    {
        // Confirms chosen through a full chooser run with key VOSKFINDGES.
        const auto confirm = [&](const QString& chosen) {
            QString folder;
            QVERIFY(Run(folder, QStringLiteral("VOSKFINDGES"), [&](TFrm_seldir* d) {
                Choose(d, chosen);
                PressKey(d, Qt::Key_F12);
            }));
        };
        confirm(FUser + "Photos/");
        QCOMPARE(LoadFolderHistory(QStringLiteral("WorkDir")), QStringList({FUser + "Photos/"}));
        confirm(FUser + "Other/");
        QCOMPARE(LoadFolderHistory(QStringLiteral("WorkDir")),
                 QStringList({FUser + "Other/", FUser + "Photos/"}));
        QString folder;
        Run(folder, QStringLiteral("VOSKFINDGES"), [&](TFrm_seldir* d) {
            Choose(d, FUser + "Photos/2024/");
            PressKey(d, Qt::Key_Escape);
        });
        // Confirming Photos again moves it to the top instead of adding it twice; the cancelled
        // Photos/2024 never appears.
        confirm(FUser + "Photos/");
        QCOMPARE(LoadFolderHistory(QStringLiteral("WorkDir")),
                 QStringList({FUser + "Photos/", FUser + "Other/"}));

        // The button lists them in that order.
        QStringList listed;
        Run(folder, QStringLiteral("VOSKFINDGES"), [&](TFrm_seldir* d) {
            // Copies the listed texts before closing the history dialog with Escape.
            DriveModal<TFrm_HistoDirs>([&](TFrm_HistoDirs* h) {
                auto* list = Child<QListWidget>(h, "Lbx_Dir");
                for (int i = 0; i < list->count(); ++i)
                    listed << list->item(i)->text();
                PressKey(h, Qt::Key_Escape);
            });
            PressKey(d, Qt::Key_H, Qt::ControlModifier);
            PressKey(d, Qt::Key_Escape);
        });
        QCOMPARE(listed.size(), 2);
        // Entries are compared by prefix only, so a listed text need not equal the path; on
        // failure the joined list is printed.
        QVERIFY2(listed[0].startsWith(FUser + "Photos") && listed[1].startsWith(FUser + "Other"),
                 qPrintable(listed.join('|')));
    }
};

QTEST_MAIN(TestSelDir)
#include "tst_seldir.moc"
