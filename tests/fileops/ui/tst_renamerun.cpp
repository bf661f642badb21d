// Renaming the selected rows through a stand-in window: the dialog is scripted, the batch frame, the
// message dialog and the files on disk are real.
#include "AppFolders.h"
#include "Dlg_Frm.h"
#include "DlgAnswers.h"
#include "FileOpe.h"
#include "IniFile.h"
#include "QtTestTools.h"
#include "RenameRun.h"
#include "ResultTable.h"
#include "TestFiles.h"
#include "ToolsImg.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {
// Answers the next message dialog of that kind once it is up: "Oui" (or "Ok") when `yes`, else
// "Non"; records its text.
void AnswerDialog(int kind, bool yes, QString* text = nullptr, int timeoutMs = 10000)
{
    // The timer has no parent and polls every 10 ms, so it can answer while Dxb_RenameClick is
    // running the dialog. It deletes itself once it has clicked or given up.
    auto* timer = new QTimer;
    // The counter is shared through the copied lambda so every tick adds to one total. Each tick
    // counts 10 ms, so the default 10000 ms allows about 1000 polls.
    auto waited = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [=] {
        TFrm_Dlg* d = CurrentDialog();
        const bool up = d && d->Kind() == kind && d->isVisible();
        // Polling goes on until a visible dialog of that kind is current. If the wait runs out,
        // the timer stops without clicking and leaves `text` untouched.
        if (!up && (*waited += 10) < timeoutMs) return;
        timer->stop();
        timer->deleteLater();
        if (!up) return;
        if (text) *text = Child<QTextEdit>(d, "Chp_Text")->toPlainText();
        // When "Nbt_1" is hidden the dialog has a single button, so "Nbt_0" is clicked whether
        // `yes` is true or false.
        const bool oneButton = !Child<QPushButton>(d, "Nbt_1")->isVisible();
        QTest::mouseClick(Child<QPushButton>(d, yes && !oneButton ? "Nbt_1" : "Nbt_0"), Qt::LeftButton);
    });
    timer->start(10);
}
} // namespace

// init() gives each test a fresh window, table, selection timer and TRenameRun. The host and frame
// lambdas route the run's questions and callbacks into the fields below, which the tests then
// inspect.
class TstRenameRun : public QObject
{
    Q_OBJECT
    QTemporaryDir FApp;
    // Root of the test files, with a trailing slash. Rows and OnDisk cut it off to give relative
    // names such as "sub/c.png".
    QString FFiles;
    std::unique_ptr<TImgTools> FTools;
    std::unique_ptr<QWidget> FWindow;
    // FGrid, FTable and FTmrSel are children of FWindow and are destroyed when cleanup resets it.
    QWidget* FGrid = nullptr;
    TResultTable* FTable = nullptr;
    QTimer* FTmrSel = nullptr;
    std::unique_ptr<TRenameRun> FRun;
    // The frame's SetBusy writes this and host.Busy reads it back. A test can therefore set it
    // true beforehand to present a busy window.
    bool FBusy = false;
    // Row indexes reported as selected. List selects every row it adds, and a test may narrow the
    // selection afterwards.
    QList<int> FSelected;
    int FRefreshed = 0;
    QStringList FDone; // the status lines that told what a rename did
    // The scripted dialog: what it was given, and what it answers.
    int FAsked = 0;
    QString FSingleGiven;
    std::function<int(QString&)> FAnswer;

    // Any write failure aborts the whole run, since a missing file would make every later
    // comparison meaningless.
    QString Make(const QString& name, const QByteArray& content = "x")
    {
        const QString path = FFiles + name;
        QDir().mkpath(QFileInfo(path).path());
        if (!WriteAll(path, content)) qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    // One row per name (the file need not exist), all selected.
    void List(const QStringList& names)
    {
        // Each name is split into a folder with a trailing slash and a file name, with size 0 and
        // empty dates. The row index returned by AppendFile becomes part of the selection.
        FTable->Empty();
        FSelected.clear();
        for (const QString& name : names) {
            const QFileInfo info(FFiles + name);
            FSelected << FTable->AppendFile(info.path() + u'/', info.fileName(), 0, {}, {});
        }
    }
    QStringList Rows() const
    {
        QStringList rows;
        for (int r = 0; r < FTable->RecordCount(); ++r)
            rows << FTable->FullName(r).mid(FFiles.size());
        return rows;
    }
    // The list is sorted so comparisons do not depend on the order in which directories are
    // walked.
    QStringList OnDisk() const
    {
        QStringList names;
        QDirIterator it(FFiles, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            names << it.next().mid(FFiles.size());
        names.sort();
        return names;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FApp.isValid());
        // Datas is created under the temporary folder before BuildAppFolders runs. The prefix file
        // is then read from and written to DatasDir.
        QDir(FApp.path()).mkpath("Datas");
        BuildAppFolders(FApp.path() + u'/');
        SetIniFileName(AppDir + "Vosk.Ini");
        SetExtCaseMode(2);
        FFiles = FApp.path() + "/files/";
    }
    void init()
    {
        // Removing the ini and Prefix.txt makes numbering restart. The first test expects indexes
        // from 00001 and "Vacances;3" afterwards.
        QFile::remove(AppDir + "Vosk.Ini");
        QFile::remove(DatasDir + "Prefix.txt");
        QDir(FFiles).removeRecursively();
        QDir().mkpath(FFiles);
        FTools = std::make_unique<TImgTools>(DatasDir, QString());
        FWindow = std::make_unique<QWidget>();
        FWindow->resize(600, 400);
        FGrid = new QWidget(FWindow.get());
        FTable = new TResultTable(FWindow.get());
        FTmrSel = new QTimer(FWindow.get());
        // The timer is started so a test can check that the frame leaves it active when it ends.
        FTmrSel->start(50);
        FWindow->show();
        FBusy = false;
        FRefreshed = 0;
        FDone.clear();
        FAsked = 0;
        FSingleGiven = "<not asked>";

        TRenameHost host;
        host.Window = FWindow.get();
        host.Memd_F = FTable;
        host.Ready = [] { return true; };
        // These lambdas read the fields at call time, so changes a test makes after init still
        // take effect.
        host.Busy = [this] { return FBusy; };
        host.SelectedCount = [this] { return int(FSelected.size()); };
        host.SelectedRows = [this] { return FSelected; };
        // Each call builds a new frame host wired to the same fields.
        host.FrameHost = [this] {
            TBatchFrameHost frame;
            frame.Window = FWindow.get();
            frame.Grid = FGrid;
            frame.Tmr_Sel = FTmrSel;
            frame.SetBusy = [this](bool busy) { FBusy = busy; };
            // Rows leave the table only through this callback, which is why Rows() shrinks after a
            // successful rename.
            frame.RemoveRows = [this](const QList<int>& rows) { FTable->DeleteRows(rows); };
            frame.RefreshListButtons = [this] { ++FRefreshed; };
            frame.ShowDone = [this](const QString& text) { FDone << text; };
            return frame;
        };
        FRun = std::make_unique<TRenameRun>(host);
        // The hook takes the place of the rename dialog: it counts the call, records the
        // single-file path and lets FAnswer choose the name and result.
        FRun->AskRenameHook = [this](QWidget*, QString& name, const QString& single, int) {
            ++FAsked;
            FSingleGiven = single;
            return FAnswer(name);
        };
    }
    void cleanup()
    {
        // The run is released before the window its host points to.
        FRun.reset();
        FWindow.reset();
        FTools.reset();
    }

    void SeveralFilesTakeThePrefixAndLeaveTheList()
    {
        Make("a.jpg", "A");
        Make("b.JPG", "B");
        Make("sub/c.png", "C");
        List({"a.jpg", "b.JPG", "sub/c.png"});
        FAnswer = [](QString& name) {
            name = "Vacances";
            return 0;
        };
        bool progressSeen = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout,
                         [&] { progressSeen = progressSeen || CurrentDialogKind() == dkProgress; });
        // With a zero interval the watch timer samples the dialog kind on every event-loop pass
        // during the run.
        watch.start(0);
        FRun->Dxb_RenameClick();
        QCOMPARE(FSingleGiven, QString()); // several files: no single file for the dialog
        // Numbering runs across folders: c.png stays in sub and takes index 3, and b.JPG ends as
        // .jpg.
        QCOMPARE(OnDisk(),
                 (QStringList{"Vacances_00001.jpg", "Vacances_00002.jpg", "sub/Vacances_00003.png"}));
        QCOMPARE(ReadAll(FFiles + "Vacances_00002.jpg"), QByteArray("B"));
        QCOMPARE(ReadAll(DatasDir + "Prefix.txt"), QByteArray("Pref;Idx\r\nVacances;3\r\n"));
        QVERIFY(Rows().isEmpty());
        // The frame ran, quickly enough to show no progress window, and gave everything back.
        QVERIFY(!progressSeen);
        QVERIFY(!FBusy);
        QVERIFY(FTmrSel->isActive());
        QCOMPARE(FRefreshed, 1);
        QCOMPARE(CurrentDialogKind(), -1);
        QCOMPARE(FDone, QStringList{"3 fichier(s) renommé(s)"});
    }

    void OneFileTakesTheExactNameWithoutProgressWindow()
    {
        const QString file = Make("Vacances_00012.jpg", "V");
        Make("other.jpg");
        List({"Vacances_00012.jpg", "other.jpg"});
        // Narrowing the selection to row 0 makes this a single-file rename, so the dialog receives
        // that file's full path.
        FSelected = {0};
        FAnswer = [](QString& name) {
            name = "Plage";
            return 1;
        };
        QElapsedTimer clock;
        clock.start();
        FRun->Dxb_RenameClick();
        QCOMPARE(FSingleGiven, file);
        QCOMPARE(OnDisk(), (QStringList{"Plage.jpg", "other.jpg"}));
        QCOMPARE(Rows(), QStringList{"other.jpg"});
        QVERIFY(clock.elapsed() < 900);
        QVERIFY(!FBusy);
        QCOMPARE(FRefreshed, 1);
        // An exact name never touches the prefix file.
        QVERIFY(!QFile::exists(DatasDir + "Prefix.txt"));
    }

    void OneFileGoneSinceTheSearchIsSaidToBeGone()
    {
        // No name is asked for a file that is no longer there; nothing changes.
        Make("gone.jpg");
        Make("other.jpg");
        List({"gone.jpg", "other.jpg"});
        // The file is removed after it is listed, so its row names a file that no longer exists.
        QVERIFY(QFile::remove(FFiles + "gone.jpg"));
        FSelected = {0};
        QStringList notices;
        {
            const auto collect = CollectNotices(&notices);
            FRun->Dxb_RenameClick();
        }
        QCOMPARE(notices, QStringList{"Ce fichier n'est pas accessible !\nIl a été supprimé ou déplacé..."});
        QCOMPARE(FAsked, 0);
        QCOMPARE(Rows(), (QStringList{"gone.jpg", "other.jpg"}));
        QVERIFY(FDone.isEmpty());
        QVERIFY(!FBusy);
    }

    void FilesThatKeepTheirNameAreReportedAndKeepTheirRows()
    {
        Make("a.jpg");
        const QString locked = Make("b.jpg", "held");
        Make("c.jpg");
        List({"a.jpg", "gone.jpg", "b.jpg", "c.jpg"});
        // An open-file-description write lock is held on b.jpg during the run. The test expects
        // that rename to fail with "illisible ou verrouillé".
        const int fd = ::open(QFile::encodeName(locked).constData(), O_RDWR);
        QVERIFY(fd >= 0);
        struct flock fl = {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        QCOMPARE(::fcntl(fd, F_OFD_SETLK, &fl), 0);
        FAnswer = [](QString& name) {
            name = "P";
            return 0;
        };
        QString report;
        // The report dialog is modal and appears inside the click, so its answer must be scheduled
        // before the click.
        AnswerDialog(dkNotice, true, &report);
        FRun->Dxb_RenameClick();
        ::close(fd);
        // a takes 00001 and c takes 00003, not 00002.
        QCOMPARE(OnDisk(), (QStringList{"P_00001.jpg", "P_00003.jpg", "b.jpg"}));
        // The missing file's row goes, yet FDone counts only the two real renames.
        QCOMPARE(Rows(), QStringList{"b.jpg"}); // the missing file's row left too
        QCOMPARE(FDone, QStringList{"2 fichier(s) renommé(s)"});
        QCOMPARE(report, QString("1 fichier(s) n'ont pas pu être renommés (ils restent dans la liste) :\n"
                                 "   b.jpg ( illisible ou verrouillé )"));
        QVERIFY(!FBusy);
    }

    // The name chosen in the dialog was taken by another file before the rename ran.
    void AnExactNameTakenMeanwhileIsReported()
    {
        Make("photo.jpg", "mine");
        List({"photo.jpg"});
        FAnswer = [this](QString& name) {
            name = "Plage";
            // Creating Plage.jpg after the name is chosen but before the rename runs makes the
            // exact name already taken at rename time.
            Make("Plage.jpg", "theirs");
            return 1;
        };
        QString report;
        AnswerDialog(dkNotice, true, &report);
        FRun->Dxb_RenameClick();
        QCOMPARE(ReadAll(FFiles + "photo.jpg"), QByteArray("mine"));
        QCOMPARE(ReadAll(FFiles + "Plage.jpg"), QByteArray("theirs"));
        QCOMPARE(Rows(), QStringList{"photo.jpg"});
        QCOMPARE(report, QString("1 fichier(s) n'ont pas pu être renommés (ils restent dans la liste) :\n"
                                 "   photo.jpg ( le nom \" Plage.jpg \" existe déjà )"));
    }

    void AbandonAfterTheFirstFile_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QStringList>("disk");
        QTest::addColumn<QStringList>("rows");
        // "Oui" abandons after the first file; "Non" carries on, so all three files are renamed
        // and every row leaves.
        QTest::newRow("Oui") << true << QStringList{"P_00001.jpg", "b.jpg", "c.jpg"}
                             << QStringList{"b.jpg", "c.jpg"};
        QTest::newRow("Non") << false << QStringList{"P_00001.jpg", "P_00002.jpg", "P_00003.jpg"}
                             << QStringList{};
    }
    void AbandonAfterTheFirstFile()
    {
        QFETCH(bool, yes);
        QFETCH(QStringList, disk);
        QFETCH(QStringList, rows);
        Make("a.jpg");
        Make("b.jpg");
        Make("c.jpg");
        List({"a.jpg", "b.jpg", "c.jpg"});
        FAnswer = [](QString& name) {
            name = "P";
            // A key pressed in the progress window as soon as it is up (at the first events it lets run).
            auto* key = new QTimer;
            QObject::connect(key, &QTimer::timeout, [key] {
                if (CurrentDialogKind() != dkProgress || !AbandonFlag()) return;
                SetAbandonFlag(false);
                key->deleteLater();
            });
            key->start(0);
            return 0;
        };
        QString question;
        AnswerDialog(dkQuestion, yes, &question);
        // The first file takes long: the progress window comes right after it.
        TSlowDown slow([this] { return QFile::exists(FFiles + "P_00001.jpg"); });
        FRun->Dxb_RenameClick();
        QCOMPARE(question.trimmed(), QString("Abandonner le travail en cours ?..."));
        QCOMPARE(OnDisk(), disk);
        QCOMPARE(Rows(), rows); // files not reached keep their names and their rows
        // Stopped is true only when the abandon question was answered "Oui".
        QCOMPARE(FRun->LastResult().Stopped, yes);
        QVERIFY(!FBusy);
    }

    void NothingHappensWhenCancelledOrNotIdle_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("asked");
        // Cancelling reaches the dialog once. A busy window or an empty selection returns before
        // any dialog is asked.
        QTest::newRow("cancelled") << "cancel" << 1;
        QTest::newRow("busy") << "busy" << 0;
        QTest::newRow("nothing selected") << "none" << 0;
    }
    void NothingHappensWhenCancelledOrNotIdle()
    {
        QFETCH(QString, state);
        QFETCH(int, asked);
        Make("a.jpg");
        Make("b.jpg");
        List({"a.jpg", "b.jpg"});
        if (state == "busy") FBusy = true;
        if (state == "none") FSelected.clear();
        FAnswer = [](QString& name) {
            name = "ignored";
            return -1;
        };
        FRun->Dxb_RenameClick();
        QCOMPARE(FAsked, asked);
        QCOMPARE(OnDisk(), (QStringList{"a.jpg", "b.jpg"}));
        QCOMPARE(Rows(), (QStringList{"a.jpg", "b.jpg"}));
        QCOMPARE(FRefreshed, 0);
        // FBusy stays true in the busy case because the frame never ran to reset it, which
        // FRefreshed being 0 also shows.
        QCOMPARE(FBusy, state == "busy");
    }
};

QTEST_MAIN(TstRenameRun)
#include "tst_renamerun.moc"
