// The file commands on a list of real files: menu enabling by folder state, the batch frame (no progress
// window for a quick batch, abandon with "Oui" and "Non", a missing file, the one-second minimum), copy
// and move with scripted conflict answers, failures reported at the end; rows leave the list only for
// the files that left their folder.
#include "AppFolders.h"
#include "BatchFrame.h"
#include "Dlg_Frm.h"
#include "DlgAnswers.h"
#include "FileOpsRun.h"
#include "QtTestTools.h"
#include "QueFaire_Frm.h"
#include "ResultTable.h"
#include "WaitDelay.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

namespace {

QString TrashFiles()
{
    return qEnvironmentVariable("XDG_DATA_HOME") + "/Trash/files/";
}

QStringList Names(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

// The window's part of the file commands: a list of rows, a selection, a folder in the tree.
struct Harness
{
    QWidget Window;
    QWidget* Grid = new QWidget(&Window);
    TResultTable* Memd_F = new TResultTable(&Window);
    QTimer* Tmr_Sel = new QTimer(&Window);
    QMenu* Dxb_Tool = new QMenu(&Window);
    QAction *Dxb_Copy, *Dxb_Move, *Dxb_Rename, *Dxb_Delete, *Dxb_Exec, *Dxb_Preview;
    bool Busy = false;
    QList<int> Selected; // table rows
    int Focused = -1;
    QString TreeFolder;
    QString Destination;
    int Choosings = 0;
    QString Caption;  // of the last chooser
    QStringList Done; // the status lines that told what a batch did
    TFileOpsRun* Run = nullptr;

    Harness()
    {
        Dxb_Copy = Dxb_Tool->addAction("copy");
        Dxb_Move = Dxb_Tool->addAction("move");
        Dxb_Rename = Dxb_Tool->addAction("rename");
        Dxb_Delete = Dxb_Tool->addAction("delete");
        Dxb_Exec = Dxb_Tool->addAction("exec");
        Dxb_Preview = Dxb_Tool->addAction("preview");
        Grid->setFocusPolicy(Qt::StrongFocus);
        TFileOpsHost host;
        host.Window = &Window;
        host.Memd_F = Memd_F;
        host.Grid = Grid;
        host.Tmr_Sel = Tmr_Sel;
        host.Ready = [] { return true; };
        host.Busy = [this] { return Busy; };
        host.SetBusy = [this](bool b) { Busy = b; };
        host.RefreshListButtons = [] {};
        host.ShowDone = [this](const QString& text) { Done << text; };
        host.SelectedCount = [this] { return int(Selected.size()); };
        host.SelectedRows = [this] { return Selected; };
        host.FocusedRow = [this] { return Focused; };
        host.RemoveRows = [this](const QList<int>& rows) {
            Memd_F->DeleteRows(rows);
            Selected.clear();
        };
        host.ShowsSearchResult = [] { return true; };
        host.TreeFolder = [this] { return TreeFolder; };
        host.StoreDirState = [](const TDirState&) {};
        host.SelectFolder = [this](QWidget*, QString& folder, const QString& caption, const QString& key, int,
                                   bool newFolder) {
            ++Choosings;
            Caption = caption;
            if (key != "VOSKFINDGES" || !newFolder) return false;
            folder = Destination;
            return !Destination.isEmpty();
        };
        host.Dxb_Tool = Dxb_Tool;
        host.Dxb_Copy = Dxb_Copy;
        host.Dxb_Move = Dxb_Move;
        host.Dxb_Rename = Dxb_Rename;
        host.Dxb_Delete = Dxb_Delete;
        host.Dxb_Exec = Dxb_Exec;
        host.Dxb_Preview = Dxb_Preview;
        Run = new TFileOpsRun(host, &Window);
        Window.resize(400, 300);
        Window.show();
    }

    // One row per file, all selected, the focus on the first.
    void List(const QStringList& files)
    {
        Memd_F->Empty();
        Selected.clear();
        for (const QString& f : files) {
            const QFileInfo info(f);
            Selected << Memd_F->AppendFile(info.path() + '/', info.fileName(), 1.0, QDate(2020, 1, 1),
                                           QDate(2020, 1, 1));
        }
        Focused = files.isEmpty() ? -1 : 0;
    }
    QStringList ListedNames() const
    {
        QStringList out;
        for (int r = 0; r < Memd_F->RecordCount(); ++r)
            out << Memd_F->File(r);
        return out;
    }
};

// Watches the progress window: every bar value seen, and a key pressed in it once `when` holds.
struct ProgressWatch
{
    QTimer Timer;
    QList<int> Values;
    QStringList Items; // the file names the window showed, in turn
    std::function<bool()> When;
    bool Pressed = false;
    QElapsedTimer FirstShown;
    int Openings = 0; // progress windows seen, a reopened one counted again
    QPointer<TFrm_Dlg> Last;

    ProgressWatch()
    {
        Timer.setInterval(0);
        QObject::connect(&Timer, &QTimer::timeout, [this] {
            if (CurrentDialogKind() != dkProgress) return;
            if (!FirstShown.isValid()) FirstShown.start();
            if (Last != CurrentDialog()) ++Openings;
            Last = CurrentDialog();
            const int v = Child<QProgressBar>(CurrentDialog(), "gge_1")->value();
            if (Values.isEmpty() || Values.last() != v) Values << v;
            const QString item = CurrentDialog()->ItemText();
            if (Items.isEmpty() || Items.last() != item) Items << item;
            if (When && !Pressed && When()) {
                Pressed = true;
                QTest::keyClick(CurrentDialog(), Qt::Key_Escape);
            }
        });
        Timer.start();
    }
};

} // namespace

class TestFileOps : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir Tmp;
    QString Root, Src, Dst;

    QStringList MakeFiles(int n, const QString& folder)
    {
        QDir().mkpath(folder);
        QStringList out;
        for (int i = 0; i < n; ++i) {
            const QString name = folder + QStringLiteral("f%1.txt").arg(i, 2, 10, QChar('0'));
            QFile f(name);
            f.open(QIODevice::WriteOnly);
            f.write(name.toUtf8());
            out << name;
        }
        return out;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(Tmp.isValid());
        Root = Tmp.path() + "/";
        QDir().mkpath(Root + "app");
        BuildAppFolders(Root + "app/");
    }
    void init()
    {
        Src = Root + "user/src/";
        Dst = Root + "user/dst/";
        QDir(Root + "user").removeRecursively();
        QDir(qEnvironmentVariable("XDG_DATA_HOME") + "/Trash").removeRecursively();
        QDir().mkpath(Src);
        QDir().mkpath(Dst);
    }

    // ---- Menus

    void MenuEnablingFollowsFolderState_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("move");
        QTest::addColumn<bool>("rename");
        QTest::addColumn<QString>("why"); // the reason the items that are off give as their tip
        QTest::addColumn<QString>("keys"); // the keys that act all the same, named by that tip
        QTest::newRow("drive root") << "/" << false << false << "n'accepte pas de modifications"
                                    << "Suppr, CTRL + D et CTRL + N agissent quand même";
        QTest::newRow("read-only folder") << "READONLY" << false << false << "n'accepte pas de modifications"
                                          << "Suppr, CTRL + D et CTRL + N agissent quand même";
        QTest::newRow("documents folder (protected)")
            << "DOCUMENTS" << false << true << "est protégé" << "Suppr et CTRL + D agissent quand même";
        QTest::newRow("ordinary folder") << "SRC" << true << true << "" << "";
    }
    void MenuEnablingFollowsFolderState()
    {
        QFETCH(QString, folder);
        QFETCH(bool, move);
        QFETCH(bool, rename);
        QFETCH(QString, why);
        QFETCH(QString, keys);
        QString mounted;
        if (folder == "READONLY") {
            mounted = Root + "user/ro/";
            QDir().mkpath(mounted);
            if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "ro,size=64k", "tmpfs", mounted}) != 0)
                QSKIP("no read-only file system can be mounted here");
            folder = mounted;
        } else if (folder == "SRC") {
            folder = Src;
        } else if (folder == "DOCUMENTS") {
            folder = DocumentsDir;
        }
        Harness h;
        h.TreeFolder = folder;
        h.List(MakeFiles(2, Src));
        h.Run->Dxb_ToolPopup();
        if (!mounted.isEmpty()) QProcess::execute("umount", {mounted});
        QVERIFY(h.Dxb_Copy->isEnabled());
        QCOMPARE(h.Dxb_Move->isEnabled(), move);
        QCOMPARE(h.Dxb_Rename->isEnabled(), rename);
        QCOMPARE(h.Dxb_Delete->isEnabled(), move);
        QVERIFY(!h.Dxb_Exec->isEnabled()); // two rows selected
        QVERIFY(!h.Dxb_Preview->isEnabled());
        QVERIFY(h.Run->Pop_DbgPopup());
        QCOMPARE(h.Run->Dxb_Move2->isEnabled(), move);
        QCOMPARE(h.Run->Dxb_Rename2->isEnabled(), rename);
        QCOMPARE(h.Run->Dxb_Delete2->isEnabled(), move);
        QVERIFY(!h.Run->Dxb_Exec2->isVisible() && !h.Run->Dxb_Preview2->isVisible() &&
                !h.Run->Dxb_Cap->isVisible());
        // An item that is off says why as its tip, in both menus; one that is on keeps its own hint.
        for (QAction* a :
             {h.Dxb_Move, h.Dxb_Delete, h.Dxb_Rename, static_cast<QAction*>(h.Run->Dxb_Move2),
              static_cast<QAction*>(h.Run->Dxb_Delete2), static_cast<QAction*>(h.Run->Dxb_Rename2)}) {
            if (a->isEnabled()) {
                QVERIFY2(!a->toolTip().contains(QStringLiteral("arborescence")), qPrintable(a->toolTip()));
            } else {
                QVERIFY(!why.isEmpty());
                QVERIFY2(a->toolTip().contains(why), qPrintable(a->objectName() + ": " + a->toolTip()));
                QVERIFY2(a->toolTip().contains(keys), qPrintable(a->objectName() + ": " + a->toolTip()));
                QVERIFY(!a->toolTip().contains(QStringLiteral("sous-dossiers")));
            }
        }
        QCOMPARE(h.Run->Dxb_Delete2->toolTip().contains(QStringLiteral("corbeille")), move);
    }

    void MenusOnOneRowAndEmptyList()
    {
        Harness h;
        h.TreeFolder = Src;
        h.List(MakeFiles(1, Src));
        QVERIFY(h.Run->Pop_DbgPopup());
        QVERIFY(h.Run->Dxb_Exec2->isVisible() && h.Run->Dxb_Preview2->isVisible() &&
                h.Run->Dxb_Cap->isVisible());
        QVERIFY(h.Run->Dxb_SaveList2->isVisible() && h.Run->N2->isVisible());
        h.Run->Dxb_ToolPopup();
        QVERIFY(h.Dxb_Exec->isEnabled() && h.Dxb_Preview->isEnabled());
        h.Focused = -1; // the focus on a folder row
        h.Run->Dxb_ToolPopup();
        QVERIFY(!h.Dxb_Exec->isEnabled());
        h.List({});
        QVERIFY(!h.Run->Pop_DbgPopup()); // no menu on an empty list
        h.Run->Dxb_ToolPopup();
        QVERIFY(!h.Dxb_Copy->isEnabled() && !h.Dxb_Delete->isEnabled());
        // While busy the items keep their last state and the right-click menu does not appear.
        h.List(MakeFiles(1, Src));
        h.Busy = true;
        h.Run->Dxb_ToolPopup();
        QVERIFY(!h.Dxb_Copy->isEnabled());
        QVERIFY(!h.Run->Pop_DbgPopup());
    }

    // ---- The batch frame through delete

    void AbandonAfterFirstOfTen_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Oui") << true;
        QTest::newRow("Non") << false;
    }
    void AbandonAfterFirstOfTen()
    {
        QFETCH(bool, yes);
        Harness h;
        const QStringList files = MakeFiles(10, Src);
        h.List(files);
        ProgressWatch watch;
        watch.When = [&] { return !QFile::exists(files[0]); };
        // The first file takes long: the window comes right after it.
        TSlowDown slow([&] { return !QFile::exists(files[0]); });
        bool confirmed = false, abandonAsked = false;
        AnswerNextQuestion(true, &confirmed);
        // The abandon question comes once the key was pressed in the progress window.
        QTimer second;
        second.setInterval(0);
        QObject::connect(&second, &QTimer::timeout, [&] {
            if (!watch.Pressed || abandonAsked) return;
            auto* dlg = qobject_cast<TFrm_Dlg*>(QApplication::activeModalWidget());
            if (!dlg || dlg->Kind() != dkQuestion) return;
            QCOMPARE(DialogText(dlg), TBatchFrame::AbandonQuestion());
            abandonAsked = true;
            AnswerNextQuestion(yes);
        });
        second.start();
        h.Run->Dxb_DeleteClick();
        QVERIFY(confirmed && abandonAsked);
        QVERIFY(!h.Busy);
        // The window came after the first file, its bar there from its first paint.
        QVERIFY(!watch.Values.isEmpty());
        QCOMPARE(watch.Values.first(), 10);
        if (yes) {
            QCOMPARE(Names(TrashFiles()), QStringList({"f00.txt"}));
            QCOMPARE(Names(Src).size(), 9);
            // Only the row of the file put in the trash leaves the list; the nine not reached stay.
            QCOMPARE(h.ListedNames(), Names(Src));
        } else {
            QCOMPARE(Names(TrashFiles()).size(), 10);
            QCOMPARE(h.Memd_F->RecordCount(), 0);
            QCOMPARE(watch.Openings, 2); // the window came back after "Non"
            QCOMPARE(watch.Values.last(), 100);
        }
    }

    // The progress window names each file as its turn comes, from its first paint on.
    void ProgressNamesTheFileBeingHandled_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("copy") << int(bkCopy);
        QTest::newRow("move") << int(bkMove);
        QTest::newRow("delete") << int(bkDelete);
    }
    void ProgressNamesTheFileBeingHandled()
    {
        QFETCH(int, kind);
        Harness h;
        const QStringList files = MakeFiles(5, Src);
        h.List(files);
        h.Destination = Dst;
        TBatchFrame::SetPumpEveryMs(0);
        ProgressWatch watch;
        // Slow once the first file is done: the window opens after it.
        TSlowDown slow(
            [&] { return kind == bkCopy ? QFile::exists(Dst + "f00.txt") : !QFile::exists(files[0]); });
        if (kind == bkDelete) AnswerNextQuestion(true);
        if (kind == bkCopy) h.Run->Dxb_CopyClick();
        if (kind == bkMove) h.Run->Dxb_MoveClick();
        if (kind == bkDelete) h.Run->Dxb_DeleteClick();
        TBatchFrame::SetPumpEveryMs(40);
        QCOMPARE(watch.Items, QStringList({"f00.txt", "f01.txt", "f02.txt", "f03.txt", "f04.txt"}));
        QCOMPARE(h.Run->LastResult().Count(ioDone), 5);
    }

    // A batch that ends at once shows no progress window; a slow one shows it from the moment it is
    // due, for at least the minimum time.
    void MissingFileAmongThreeAndMinimumShow_data()
    {
        QTest::addColumn<bool>("slow");
        QTest::newRow("fast") << false;
        QTest::newRow("slow") << true;
    }
    void MissingFileAmongThreeAndMinimumShow()
    {
        QFETCH(bool, slow);
        Harness h;
        const QStringList files = MakeFiles(3, Src);
        QFile::remove(files[1]);
        h.List(files);
        ProgressWatch watch;
        std::unique_ptr<TSlowDown> slowDown;
        if (slow) slowDown = std::make_unique<TSlowDown>([&] { return !QFile::exists(files[0]); });
        AnswerNextQuestion(true);
        h.Run->Dxb_DeleteClick();
        QCOMPARE(Names(TrashFiles()), QStringList({"f00.txt", "f02.txt"}));
        QCOMPARE(h.Done, QStringList{"2 fichier(s) mis dans la corbeille"});
        QCOMPARE(h.Memd_F->RecordCount(), 0);
        QCOMPARE(CurrentDialogKind(), -1);
        QVERIFY(!h.Busy);
        if (!slow) {
            QVERIFY2(!watch.FirstShown.isValid(), "a batch that ends at once shows no progress window");
            return;
        }
        QVERIFY(watch.FirstShown.isValid());
        QVERIFY2(watch.FirstShown.elapsed() >= TBatchFrame::MinimumShowMs - 60,
                 qPrintable(QString::number(watch.FirstShown.elapsed())));
        QCOMPARE(watch.Values.last(), 100);
        QCOMPARE(h.Memd_F->RecordCount(), 0);
        QCOMPARE(h.Run->LastResult().Count(ioMissing), 1);
        QCOMPARE(CurrentDialogKind(), -1);
    }

    void DeleteQuestionCountsTheFiles()
    {
        QCOMPARE(TFileOpsRun::DeleteQuestion(1).section(u'\n', 0, 0),
                 QString("Confirmez la suppression du fichier sélectionné"));
        QCOMPARE(TFileOpsRun::DeleteQuestion(3).section(u'\n', 0, 0),
                 QString("Confirmez la suppression des \" 3 \" fichiers sélectionnés"));
    }

    void DeleteAnsweredNonDoesNothing()
    {
        Harness h;
        h.List(MakeFiles(2, Src));
        bool asked = false;
        AnswerNextQuestion(false, &asked);
        h.Run->Dxb_DeleteClick();
        QVERIFY(asked);
        QCOMPARE(Names(Src).size(), 2);
        QCOMPARE(h.Memd_F->RecordCount(), 2);
        QVERIFY(h.Done.isEmpty());
    }

    // A long name and, beside it, a file named by its first 128 characters; a file below a path longer than
    // 255 characters: each command acts on the file listed, never on another.
    void LongNamesAndDeepPaths()
    {
        Harness h;
        const QString longName = Src + QString(200, u'x') + ".txt";
        const QString decoy = Src + QString(128, u'x');
        QString deep = Src;
        while (deep.size() < 600)
            deep += QString(60, u'd') + u'/';
        QVERIFY(QDir().mkpath(deep));
        deep += "deep.txt";
        for (const QString& f : {longName, decoy, deep}) {
            QFile file(f);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(f.right(8).toUtf8());
        }
        h.List({longName});
        AnswerNextQuestion(true);
        h.Run->Dxb_DeleteClick();
        QCOMPARE(Names(TrashFiles()), QStringList{QFileInfo(longName).fileName()});
        QCOMPARE(Names(Src), QStringList{QFileInfo(decoy).fileName()});
        QCOMPARE(h.Done.last(), "1 fichier(s) mis dans la corbeille");

        h.List({deep});
        h.Destination = Dst;
        h.Run->Dxb_CopyClick();
        QCOMPARE(h.Done.last(), "1 fichier(s) copié(s)");
        QCOMPARE(Names(Dst), QStringList{"deep.txt"});
        QCOMPARE(h.Memd_F->FullName(0), deep);
    }

    // A link that leads nowhere is listed by a search, but the trash takes only what a link leads to; a name
    // too long for the trash's record would make it try ever longer names. Both are said to be refused,
    // with the reason, and their rows stay; the other file goes.
    void LinkLeadingNowhereAndNameTooLongForTheTrash()
    {
        Harness h;
        const QString link = Src + "dangling.txt";
        QVERIFY(QFile::link(Src + "nothing-here", link));
        const QString longName = Src + QString(246, u'y') + ".txt";
        const QString plain = Src + "plain.txt";
        for (const QString& f : {longName, plain}) {
            QFile file(f);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        h.List({link, longName, plain});
        AnswerNextQuestion(true);
        QStringList notices;
        const auto collect = CollectNotices(&notices);
        h.Run->Dxb_DeleteClick();
        QVERIFY(QFileInfo(link).isSymLink());
        QVERIFY(QFile::exists(longName));
        QCOMPARE(Names(TrashFiles()), QStringList{"plain.txt"});
        QCOMPARE(h.Done.last(), "1 fichier(s) mis dans la corbeille");
        QCOMPARE(notices.size(), 1);
        for (const QString& name : {QStringLiteral("dangling.txt"), QFileInfo(longName).fileName()})
            QVERIFY2(notices[0].contains(name + " ( refusé par la corbeille )"), qPrintable(notices[0]));
        QCOMPARE(h.ListedNames(), QStringList({"dangling.txt", QFileInfo(longName).fileName()}));

        // It has nothing to copy: said so with the reason, not passed over as gone.
        h.List({link});
        h.Destination = Dst;
        h.Run->Dxb_CopyClick();
        QCOMPARE(h.Done.last(), "0 fichier(s) copié(s)");
        QCOMPARE(notices.size(), 2);
        QVERIFY2(notices[1].contains("dangling.txt ( illisible ou verrouillé )"), qPrintable(notices[1]));
    }

    // ---- Copy and move

    // Copying into the files' own folder, named as it is or through a link to it: every file is a
    // conflict, and replacing a file by itself leaves it as it is.
    void CopyIntoSourceFolder_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("viaLink");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("skip") << 1 << false << QStringList({"f00.txt"});
        QTest::newRow("replace") << 2 << false << QStringList({"f00.txt"});
        QTest::newRow("copy") << 3 << false << QStringList({"f00 - Copie.txt", "f00.txt"});
        QTest::newRow("replace, through a link") << 2 << true << QStringList({"f00.txt"});
        QTest::newRow("copy, through a link") << 3 << true << QStringList({"f00 - Copie.txt", "f00.txt"});
    }
    void CopyIntoSourceFolder()
    {
        QFETCH(int, answer);
        QFETCH(bool, viaLink);
        QFETCH(QStringList, names);
        Harness h;
        h.List(MakeFiles(1, Src));
        h.Destination = Src;
        if (viaLink) {
            QVERIFY(QFile::link(Src, Root + "user/link"));
            h.Destination = Root + "user/link/";
        }
        QList<int> incoming;
        h.Run->AskConflictHook = [&](QWidget*, const QString&, const QString&, int& choice) {
            incoming << choice;
            choice = answer;
            return true;
        };
        QStringList notices;
        auto collect = CollectNotices(&notices);
        h.Run->Dxb_CopyClick();
        QCOMPARE(incoming, QList<int>({3}));
        QCOMPARE(Names(Src), names);
        QVERIFY(Names(TrashFiles()).isEmpty());
        QVERIFY2(notices.isEmpty(),
                 qPrintable(notices.join('|'))); // replacing a file by itself is no failure
        QCOMPARE(h.Memd_F->RecordCount(), 1);    // a copy keeps the rows
    }

    // Three files, the second taken in the destination and skipped; later questions still start from
    // "Créer une copie de...".
    void ThreeFilesOneConflictSkipped()
    {
        Harness h;
        const QStringList files = MakeFiles(3, Src);
        MakeFiles(3, Dst);
        QFile::remove(Dst + "f00.txt");
        h.List(files);
        h.Destination = Dst;
        QList<int> incoming;
        QStringList existing;
        h.Run->AskConflictHook = [&](QWidget*, const QString& file, const QString& inPlace, int& choice) {
            incoming << choice;
            existing << inPlace;
            choice = file.endsWith("f01.txt") ? 1 : 3;
            return true;
        };
        h.Run->Dxb_CopyClick();
        QCOMPARE(incoming, QList<int>({3, 3}));
        QCOMPARE(existing, QStringList({Dst + "f01.txt", Dst + "f02.txt"}));
        QCOMPARE(Names(Dst), QStringList({"f00.txt", "f01.txt", "f02 - Copie.txt", "f02.txt"}));
        QCOMPARE(h.Run->LastResult().Count(ioSkipped), 1);
        QCOMPARE(h.Done, QStringList{"2 fichier(s) copié(s)"});
    }

    void ApplyToAllSkipping()
    {
        Harness h;
        const QStringList files = MakeFiles(4, Src);
        QDir().mkpath(Dst);
        QFile::copy(files[0], Dst + "f00.txt");
        QFile::copy(files[2], Dst + "f02.txt");
        QFile(Dst + "f02.txt").resize(0);
        h.List(files);
        h.Destination = Dst;
        int questions = 0;
        h.Run->AskConflictHook = [&](QWidget*, const QString&, const QString&, int& choice) {
            ++questions;
            choice = 11;
            return true;
        };
        h.Run->Dxb_CopyClick();
        QCOMPARE(questions, 1);
        QCOMPARE(Names(Dst), QStringList({"f00.txt", "f01.txt", "f02.txt", "f03.txt"}));
        QCOMPARE(QFileInfo(Dst + "f02.txt").size(), 0); // skipped without a question
    }

    void MoveWithCopyNameAndVanishedDestination()
    {
        Harness h;
        const QStringList files = MakeFiles(2, Src);
        QDir().mkpath(Dst);
        QFile::copy(files[0], Dst + "f00.txt");
        h.List(files);
        h.Destination = Dst;
        QDir(Dst).removeRecursively(); // removed after being chosen: made again
        QDir().mkpath(Dst);
        QFile::copy(files[0], Dst + "f00.txt");
        h.Run->AskConflictHook = [&](QWidget*, const QString&, const QString&, int& choice) {
            return (choice = 3), true;
        };
        h.Run->Dxb_MoveClick();
        QCOMPARE(Names(Dst), QStringList({"f00 - Copie.txt", "f00.txt", "f01.txt"}));
        QVERIFY(Names(Src).isEmpty());
        QCOMPARE(h.Done, QStringList{"2 fichier(s) déplacé(s)"});
        QCOMPARE(h.Memd_F->RecordCount(), 0);

        h.List(MakeFiles(1, Src));
        h.Destination = Root + "user/new/deeper/";
        h.Run->Dxb_MoveClick();
        QCOMPARE(Names(h.Destination), QStringList({"f00.txt"}));
    }

    void AbandonAfterTwoOfFiveMoves()
    {
        Harness h;
        const QStringList files = MakeFiles(5, Src);
        h.List(files);
        h.Destination = Dst;
        // Events after every item, so that the key lands exactly after the second one.
        TBatchFrame::SetPumpEveryMs(0);
        ProgressWatch watch;
        watch.When = [&] { return !QFile::exists(files[1]); };
        TSlowDown slow([&] { return !QFile::exists(files[1]); });
        bool asked = false;
        QTimer answer;
        answer.setInterval(0);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            if (watch.Pressed && !asked) AnswerNextQuestion(true, &asked);
            if (watch.Pressed) answer.stop();
        });
        answer.start();
        h.Run->Dxb_MoveClick();
        TBatchFrame::SetPumpEveryMs(40);
        QVERIFY(asked);
        QCOMPARE(Names(Dst), QStringList({"f00.txt", "f01.txt"}));
        QCOMPARE(Names(Src), QStringList({"f02.txt", "f03.txt", "f04.txt"}));
        QCOMPARE(h.ListedNames(), Names(Src)); // the rows of the files not reached stay
    }

    // Abandoning in the conflict dialog ends a move at once; the rows of the file in conflict and of the
    // files after it stay, as after any abandon.
    void AbandonInConflictDialog()
    {
        Harness h;
        const QStringList files = MakeFiles(3, Src);
        QFile::copy(files[1], Dst + "f01.txt");
        h.List(files);
        h.Destination = Dst;
        h.Run->AskConflictHook = [](QWidget*, const QString&, const QString&, int&) { return false; };
        h.Run->Dxb_MoveClick();
        QCOMPARE(Names(Dst), QStringList({"f00.txt", "f01.txt"}));
        QCOMPARE(Names(Src), QStringList({"f01.txt", "f02.txt"}));
        QCOMPARE(h.ListedNames(), Names(Src));
    }

    // A move removes only the rows of the files that left their folder: a file skipped at a conflict
    // (once or for all) or moved onto itself (the files' own folder as destination) keeps its row and
    // its content.
    void MoveKeepsRowsOfFilesLeftInPlace_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("taken"); // names already in the destination
        QTest::addColumn<bool>("ownFolder");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("rows"); // the rows left in the list
        QTest::newRow("skip one") << 3 << QStringList({"f01.txt"}) << false << int(ccSkip)
                                  << QStringList({"f01.txt"});
        QTest::newRow("skip for all") << 4 << QStringList({"f00.txt", "f02.txt"}) << false
                                      << int(ccSkip + ccForAll) << QStringList({"f00.txt", "f02.txt"});
        QTest::newRow("own folder, skip")
            << 2 << QStringList() << true << int(ccSkip) << QStringList({"f00.txt", "f01.txt"});
        QTest::newRow("own folder, replace for all")
            << 2 << QStringList() << true << int(ccReplace + ccForAll) << QStringList({"f00.txt", "f01.txt"});
    }
    void MoveKeepsRowsOfFilesLeftInPlace()
    {
        QFETCH(int, count);
        QFETCH(QStringList, taken);
        QFETCH(bool, ownFolder);
        QFETCH(int, answer);
        QFETCH(QStringList, rows);
        Harness h;
        const QStringList files = MakeFiles(count, Src);
        for (const QString& name : taken)
            QFile::copy(Src + name, Dst + name);
        h.List(files);
        h.Destination = ownFolder ? Src : Dst;
        h.Run->AskConflictHook = [&](QWidget*, const QString&, const QString&, int& choice) {
            return (choice = answer), true;
        };
        QStringList notices;
        auto collect = CollectNotices(&notices);
        h.Run->Dxb_MoveClick();
        QVERIFY2(notices.isEmpty(), qPrintable(notices.join('|')));
        QCOMPARE(Names(Src), rows);
        QCOMPARE(h.ListedNames(), rows);
        for (const QString& name : rows) {
            QFile f(Src + name);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), (Src + name).toUtf8()); // untouched
        }
        if (ownFolder) return;
        QStringList all; // the skipped names were there already, the others moved in
        for (const QString& f : files)
            all << QFileInfo(f).fileName();
        QCOMPARE(Names(Dst), all);
    }

    // The chooser says which of the two commands runs; cancelled, it leaves files and rows as they were.
    // A listed file that a copy or move replaces shows the new file's size and days; the other rows of
    // the list keep theirs.
    void ReplacedFileRowShowsTheNewFile_data()
    {
        QTest::addColumn<bool>("move");
        QTest::newRow("copy") << false;
        QTest::newRow("move") << true;
    }
    void ReplacedFileRowShowsTheNewFile()
    {
        QFETCH(bool, move);
        Harness h;
        const QString source = Src + "photo.jpg", target = Dst + "photo.jpg", other = Dst + "other.jpg";
        for (const auto& [name, bytes] :
             {std::pair{source, 5120}, std::pair{target, 11}, std::pair{other, 7}}) {
            QFile f(name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(bytes, 'x'));
        }
        h.List({source, target, other});
        h.Selected = {0};
        h.Destination = Dst;
        h.Run->AskConflictHook = [](QWidget*, const QString&, const QString&, int& choice) {
            return (choice = 2), true;
        };
        const QDate today = QFileInfo(source).lastModified().date();
        move ? h.Run->Dxb_MoveClick() : h.Run->Dxb_CopyClick();
        QCOMPARE(QFileInfo(target).size(), 5120);
        const int row = h.ListedNames().indexOf("photo.jpg", move ? 0 : 1);
        QCOMPARE(h.Memd_F->FullName(row), target);
        QCOMPARE(h.Memd_F->Size(row), 5.0);
        QCOMPARE(h.Memd_F->Modified(row), today);
        QCOMPARE(h.Memd_F->RecordCount(), move ? 2 : 3);
        const int otherRow = h.ListedNames().indexOf("other.jpg");
        QCOMPARE(h.Memd_F->Size(otherRow), 1.0); // as listed: not written by the batch
        if (!move) QCOMPARE(h.Memd_F->Size(0), 1.0);
    }

    void CancelledChooserDoesNothing_data()
    {
        QTest::addColumn<bool>("move");
        QTest::addColumn<QString>("caption");
        QTest::newRow("copy") << false << "Copier dans le dossier...";
        QTest::newRow("move") << true << "Déplacer dans le dossier...";
    }
    void CancelledChooserDoesNothing()
    {
        QFETCH(bool, move);
        QFETCH(QString, caption);
        Harness h;
        h.List(MakeFiles(2, Src));
        if (move)
            h.Run->Dxb_MoveClick();
        else
            h.Run->Dxb_CopyClick();
        QCOMPARE(h.Choosings, 1);
        QCOMPARE(h.Caption, caption);
        QVERIFY(Names(Dst).isEmpty());
        QCOMPARE(Names(Src).size(), 2);
        QCOMPARE(h.Memd_F->RecordCount(), 2);
        QCOMPARE(CurrentDialogKind(), -1);
        QVERIFY(h.Done.isEmpty());
    }

    // A file another program holds locked is neither copied nor moved; the notice at the end names it,
    // and after a move its row stays in the list.
    void LockedFileReported_data()
    {
        QTest::addColumn<bool>("move");
        QTest::newRow("copy") << false;
        QTest::newRow("move") << true;
    }
    void LockedFileReported()
    {
        QFETCH(bool, move);
        Harness h;
        const QStringList files = MakeFiles(3, Src);
        h.List(files);
        h.Destination = Dst;
        const int fd = ::open(QFile::encodeName(files[1]).constData(), O_RDWR);
        QVERIFY(fd >= 0);
        struct flock fl = {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        QCOMPARE(::fcntl(fd, F_OFD_SETLK, &fl), 0);
        QStringList notices;
        auto collect = CollectNotices(&notices);
        if (move)
            h.Run->Dxb_MoveClick();
        else
            h.Run->Dxb_CopyClick();
        ::close(fd);
        QCOMPARE(notices.size(), 1);
        QVERIFY2(notices[0].startsWith("1 fichier(s)"), qPrintable(notices[0]));
        QVERIFY2(notices[0].contains("f01.txt") && notices[0].contains("verrouillé"), qPrintable(notices[0]));
        QCOMPARE(Names(Dst), QStringList({"f00.txt", "f02.txt"}));
        QCOMPARE(h.ListedNames(),
                 move ? QStringList({"f01.txt"}) : QStringList({"f00.txt", "f01.txt", "f02.txt"}));
    }

    // The real conflict dialog inside a copy. Asked before the progress window is due, it comes at once
    // over the main window; the window stays away while the question is open (however long) and, the
    // rest of the batch being quick, after it too. Once the window is up, the dialog belongs to it. ESC
    // abandons.
    void ConflictDialogInsideTheFrame_data()
    {
        QTest::addColumn<bool>("slow");
        QTest::newRow("before the window") << false;
        QTest::newRow("inside the window") << true;
    }
    void ConflictDialogInsideTheFrame()
    {
        QFETCH(bool, slow);
        Harness h;
        const QStringList files = MakeFiles(3, Src);
        QFile::copy(files[1], Dst + "f01.txt");
        h.List(files);
        h.Destination = Dst;
        std::unique_ptr<TSlowDown> slowDown;
        if (slow) slowDown = std::make_unique<TSlowDown>([&] { return QFile::exists(Dst + "f00.txt"); });
        // Events after every item: the window is due right after the first one.
        TBatchFrame::SetPumpEveryMs(0);
        ProgressWatch watch;
        QString owner;
        int kindDuringQuestion = -2;
        WhenModal<TFrm_QueFaire>([&](TFrm_QueFaire* dlg) {
            QVERIFY(dlg);
            owner = dlg->parentWidget() ? dlg->parentWidget()->metaObject()->className() : "";
            const bool shownBefore = watch.FirstShown.isValid();
            QTest::qWait(TWaitDelay::DelayMs + 200); // the user thinks it over
            kindDuringQuestion = CurrentDialogKind();
            if (!shownBefore) QVERIFY(!watch.FirstShown.isValid());
            QTest::keyClick(dlg, Qt::Key_Escape);
        });
        QStringList notices;
        auto collect = CollectNotices(&notices);
        h.Run->Dxb_CopyClick();
        TBatchFrame::SetPumpEveryMs(40);
        QCOMPARE(owner, slow ? QString("TFrm_Dlg") : QString("QWidget"));
        QCOMPARE(kindDuringQuestion, slow ? int(dkProgress) : -1);
        QCOMPARE(watch.FirstShown.isValid(), slow);
        QCOMPARE(Names(Dst), QStringList({"f00.txt", "f01.txt"}));
        QVERIFY(h.Run->LastResult().Stopped);
        QVERIFY(!h.Busy);
        QCOMPARE(CurrentDialogKind(), -1);
    }

    // A question answered part-way does not bring the progress window the moment it closes: the delay
    // counts again from the answer, and the rest of this batch is quick.
    void AnsweredConflictLeavesAQuickBatchWithoutWindow()
    {
        Harness h;
        const QStringList files = MakeFiles(3, Src);
        QFile::copy(files[0], Dst + "f00.txt");
        h.List(files);
        h.Destination = Dst;
        ProgressWatch watch;
        h.Run->AskConflictHook = [&](QWidget* owner, const QString&, const QString&, int& choice) {
            QTest::qWait(TWaitDelay::DelayMs + 200);
            [&] { QCOMPARE(owner, &h.Window); }();
            choice = 1; // skip
            return true;
        };
        h.Run->Dxb_CopyClick();
        QVERIFY2(!watch.FirstShown.isValid(), "no progress window after the answer");
        QCOMPARE(Names(Dst), QStringList({"f00.txt", "f01.txt", "f02.txt"}));
        QCOMPARE(h.Run->LastResult().Count(ioSkipped), 1);
    }
};

QTEST_MAIN(TestFileOps)
#include "tst_fileops.moc"
