// "Ouvrir le dossier contenant" and "Copier les chemins": their menu items, the file manager call with
// its fallback, and the clipboard text.
#include "Dlg_Frm.h"
#include "FileManager.h"
#include "LocateRun.h"
#include "QtTestTools.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QKeyEvent>
#include <QMenu>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

class TestLocate : public QObject
{
    Q_OBJECT

    struct Harness
    {
        // `Window` is declared first, so it exists before `Tool` and `Pop` take it as their
        // parent. All three are freed together with it.
        QWidget Window;
        QMenu* Tool = new QMenu(&Window);
        QMenu* Pop = new QMenu(&Window);
        QStringList Selected;
        bool Idle = true;
        TLocateRun* Run = nullptr;
        // The host's lambdas capture `this`, so a test can change `Selected` or `Idle` after
        // construction and the run sees the new values the next time it asks. `Run` is parented to
        // `Window` and goes with it.
        Harness()
        {
            TLocateHost host;
            host.Window = &Window;
            host.Idle = [this] { return Idle; };
            host.SelectedFiles = [this] { return Selected; };
            host.Dxb_Tool = Tool;
            host.Pop_Dbg = Pop;
            Run = new TLocateRun(host, &Window);
        }
    };

private slots:
    // Runs after each test function. Clearing the hooks stops lambdas that captured a finished
    // test's locals by reference from being called later.
    void cleanup() { SetFileManagerHooks({}, {}); }

    void ItemsInBothMenus()
    {
        Harness h;
        // Both menus must carry the same two items in the same order, separators aside.
        for (QMenu* menu : {h.Tool, h.Pop}) {
            QStringList texts;
            for (QAction* a : menu->actions())
                if (!a->isSeparator()) texts << a->text();
            QCOMPARE(texts, (QStringList{"Ouvrir le dossier contenant", "Copier les chemins"}));
        }
        QCOMPARE(h.Run->Dxb_OpenFolder->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
        QCOMPARE(h.Run->Dxb_CopyPaths2->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
        // Enabled only with a selection while the window is idle.
        emit h.Pop->aboutToShow();
        // Enabling is decided when a menu is about to show, so the test emits `aboutToShow` before
        // each check. With no selection the item stays disabled.
        QVERIFY(!h.Run->Dxb_CopyPaths2->isEnabled());
        h.Selected = {QStringLiteral("/a/b.txt")};
        emit h.Pop->aboutToShow();
        QVERIFY(h.Run->Dxb_CopyPaths2->isEnabled());
        // The selection is still set here, so only the busy state turns the item off.
        h.Idle = false;
        emit h.Tool->aboutToShow();
        QVERIFY(!h.Run->Dxb_OpenFolder->isEnabled());
    }

    void OpenFolderAsksTheFileManagerThenOpensTheFolder_data()
    {
        QTest::addColumn<bool>("managerAnswers");
        QTest::addColumn<bool>("folderOpens");
        // Rows: the file manager shows the files; it fails but opening the folder works; both fail
        // and a message dialog appears.
        QTest::newRow("file manager shows the files") << true << false;
        QTest::newRow("no file manager: the folder opens") << false << true;
        QTest::newRow("neither: a message") << false << false;
    }

    void OpenFolderAsksTheFileManagerThenOpensTheFolder()
    {
        QFETCH(bool, managerAnswers);
        QFETCH(bool, folderOpens);
        QTemporaryDir dir;
        const QString a = dir.path() + QStringLiteral("/one file.txt");
        const QString b = dir.path() + QStringLiteral("/sub/two.txt");
        QDir(dir.path()).mkpath(QStringLiteral("sub"));
        QStringList uris, opened;
        // The two hooks record what they were asked for and give the row's answers instead of
        // calling the desktop.
        SetFileManagerHooks(
            [&](const QStringList& u) {
                uris = u;
                return managerAnswers;
            },
            [&](const QString& folder) {
                opened << folder;
                return folderOpens;
            });
        Harness h;
        h.Selected = {a, b};
        QString message;
        // Only when both hooks fail is a modal dialog expected. `WhenModal` reads its text and
        // closes it, so it does not wait for a user.
        if (!managerAnswers && !folderOpens)
            WhenModal<TFrm_Dlg>([&](TFrm_Dlg* d) {
                QVERIFY(d);
                message = d->findChild<QTextEdit*>(QStringLiteral("Chp_Text"))->toPlainText();
                d->done(QDialog::Rejected);
            });
        // Through the shortcut, as the window's key handler passes it on.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
        // The key press must be claimed by `KeyDown` as the open-folder shortcut.
        QVERIFY(h.Run->KeyDown(&key));
        QCOMPARE(uris, (QStringList{QUrl::fromLocalFile(a).toString(QUrl::FullyEncoded),
                                    QUrl::fromLocalFile(b).toString(QUrl::FullyEncoded)}));
        // Fully encoded URIs turn the space in "one file.txt" into %20.
        QVERIFY(uris.first().contains(QStringLiteral("one%20file.txt")));
        // After a failed file-manager call, exactly one folder is opened: the first file's folder,
        // not the sub folder of the second.
        QCOMPARE(opened, managerAnswers ? QStringList() : QStringList{dir.path()});
        QCOMPARE(message.isEmpty(), managerAnswers || folderOpens);
    }

    void CopyPathsPutsOnePathALine()
    {
        Harness h;
        h.Selected = {QStringLiteral("/x/a b.txt"), QStringLiteral("/y/c;d.txt")};
        QGuiApplication::clipboard()->clear();
        h.Run->Dxb_CopyPaths2->trigger();
        // Paths are joined by a newline with no trailing one, and spaces and semicolons are left
        // unquoted.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("/x/a b.txt\n/y/c;d.txt"));
        // Nothing selected, or busy: the clipboard stays as it was.
        h.Selected.clear();
        // The handler is called directly rather than through the action, with an empty selection.
        h.Run->Dxb_CopyPathsClick();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("/x/a b.txt\n/y/c;d.txt"));
    }
};

QTEST_MAIN(TestLocate)
#include "tst_locate.moc"
