// The result-list commands of the window through a stand-in host: the load with its check, its wait
// window and its ending, the last result, saving under a name, reopening a saved list, the folder history
// and the enabling of the "Historiques" menu.
#include "AppFolders.h"
#include "DialogTestTools.h"
#include "DlgAnswers.h"
#include "ExFind_Frm.h"
#include "HistoDirs_Frm.h"
#include "IniFile.h"
#include "ListRun.h"
#include "New_Frm.h"
#include "ResultList.h"
#include "ResultTable.h"
#include "TextFile.h"
#include "WaitDelay.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

// What the window hands over, with a record of the calls.
struct Harness
{
    QWidget Window;
    QWidget* Dbg_F = new QWidget(&Window);
    QPushButton* Nbt_Rech = new QPushButton(&Window);
    QTimer* Tmr_Sel = new QTimer(&Window);
    TResultTable* Memd_F = new TResultTable(&Window);
    QAction Dxb_HistoDirRech{nullptr}, Dxb_Last{nullptr}, Nbt_SaveList{nullptr}, Dxb_Ex{nullptr};
    bool Busy = false;
    int Selected = 1;
    QString Caption;
    int ShownFirst = 0;
    int Refreshes = 0;
    int TreeFocus = 0;
    QStringList SelectedFolders;
    std::function<void()> OnCaptionAsked; // runs when the commands look at the caption
    TListRun* Run = nullptr;

    Harness()
    {
        TListHost host;
        host.Window = &Window;
        host.Memd_F = Memd_F;
        host.Dbg_F = Dbg_F;
        host.Nbt_Rech = Nbt_Rech;
        host.Tmr_Sel = Tmr_Sel;
        host.Dxb_HistoDirRech = &Dxb_HistoDirRech;
        host.Dxb_Last = &Dxb_Last;
        host.Nbt_SaveList = &Nbt_SaveList;
        host.Dxb_Ex = &Dxb_Ex;
        host.Busy = &Busy;
        host.Ready = [] { return true; };
        host.RefreshListButtons = [this] { ++Refreshes; };
        host.DropFocus = [] {};
        host.SelectedCount = [this] { return Selected; };
        host.FileCaption = [this] {
            if (OnCaptionAsked) OnCaptionAsked();
            return Caption;
        };
        host.SetFileCaption = [this](const QString& c) { Caption = c; };
        host.ShowFirstFile = [this] { ++ShownFirst; };
        host.SelectSearchFolder = [this](const QString& f) {
            SelectedFolders << f;
            return true;
        };
        host.FocusTree = [this] { ++TreeFocus; };
        Run = new TListRun(host, &Window);
        Window.resize(400, 300);
        Window.show();
    }
};

// Samples the message dialog while a load runs: the wait window's text and how long it stayed.
struct WaitWatch : QObject
{
    QString Text;
    QElapsedTimer Clock;
    qint64 FirstMs = -1; // first and last time it was seen up
    qint64 ShownMs = -1;
    QTimer Timer;
    WaitWatch()
    {
        Clock.start();
        Timer.setInterval(20);
        QObject::connect(&Timer, &QTimer::timeout, this, [this] {
            if (CurrentDialogKind() == dkWait) {
                if (auto* text = Child<QTextEdit>(CurrentDialog(), "Chp_Text")) Text = text->toPlainText();
                ShownMs = Clock.elapsed();
                if (FirstMs < 0) FirstMs = ShownMs;
            }
        });
        Timer.start();
    }
};

} // namespace

class TestListRun : public QObject
{
    Q_OBJECT
    QTemporaryDir FRoot;
    QString FFiles; // user files named by the lists

    // A list file in FindDir naming `names` (relative to FFiles), each created on disk.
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
        const QString file = FindDir + fileName;
        SaveResultList(t, file);
        return file;
    }
    // The rows of a list file, as full names.
    static QStringList ListedFiles(const QString& file)
    {
        TResultTable t;
        ReadResultList(t, file);
        QStringList names;
        for (int i = 0; i < t.RecordCount(); ++i)
            names << t.FullName(i);
        return names;
    }
    // Puts a search result on display: `names` (relative to FFiles, created on disk) under the caption
    // a search gives.
    void ShowSearchResult(Harness& h, const QStringList& names)
    {
        for (const QString& n : names) {
            const QString full = FFiles + n;
            QDir().mkpath(QFileInfo(full).path());
            QFile f(full);
            QVERIFY(f.open(QIODevice::WriteOnly));
            h.Memd_F->AppendFile(QFileInfo(full).path() + u'/', QFileInfo(full).fileName(), 1,
                                 QDate(2024, 1, 2), QDate(2024, 1, 3));
        }
        h.Caption = QStringLiteral(" Fichiers trouvés");
    }
    QStringList Full(const QStringList& names) const
    {
        QStringList full;
        for (const QString& n : names)
            full << FFiles + n;
        return full;
    }
    static int LineCount(const QString& file)
    {
        QStringList lines;
        ReadTextLines(file, lines);
        return int(lines.size());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FRoot.isValid());
        QDir(FRoot.path()).mkpath(QStringLiteral("app/Find"));
        QDir(FRoot.path()).mkpath(QStringLiteral("app/Datas"));
        BuildAppFolders(FRoot.path() + QStringLiteral("/app/"));
        SetIniFileName(AppDir + QStringLiteral("Vosk.Ini"));
        FFiles = FRoot.path() + QStringLiteral("/files/");
    }

    void init()
    {
        for (const QString& f : QDir(FindDir).entryList(QDir::Files))
            QFile::remove(FindDir + f);
    }

    // A list read at once shows no wait window. One on a slow source (a pipe whose writer comes late)
    // shows it from the moment it is due, with its text, for at least a second.
    void LoadDropsMissingFilesAndKeepsTheListFile_data()
    {
        QTest::addColumn<int>("writerLateMs"); // -1: a plain file
        QTest::newRow("read at once") << -1;
        QTest::newRow("slow source") << 700;
    }
    void LoadDropsMissingFilesAndKeepsTheListFile()
    {
        QFETCH(int, writerLateMs);
        QString list = MakeList("photos.Txf", {"p/a.jpg", "p/b.jpg", "q/c.jpg"});
        QVERIFY(QFile::remove(FFiles + "p/b.jpg"));
        std::thread writer;
        if (writerLateMs >= 0) {
            QFile plain(list);
            QVERIFY(plain.open(QIODevice::ReadOnly));
            const QByteArray bytes = plain.readAll();
            plain.close();
            QVERIFY(plain.remove());
            QCOMPARE(::mkfifo(QFile::encodeName(list).constData(), 0600), 0);
            writer = std::thread([list, bytes, writerLateMs] {
                std::this_thread::sleep_for(std::chrono::milliseconds(writerLateMs));
                QFile pipe(list);
                if (pipe.open(QIODevice::WriteOnly)) pipe.write(bytes);
            });
        }
        Harness h;
        h.Tmr_Sel->setInterval(50);
        WaitWatch watch;
        const bool loaded = h.Run->LoadResultList(list, QStringLiteral("photos"));
        const qint64 endedMs = watch.Clock.elapsed();
        if (writer.joinable()) writer.join();
        QVERIFY(loaded);
        QCOMPARE(h.Memd_F->RecordCount(), 2);
        QCOMPARE(h.Memd_F->FullName(0), FFiles + "p/a.jpg");
        QCOMPARE(h.Memd_F->FullName(1), FFiles + "q/c.jpg");
        QCOMPARE(h.Caption, QStringLiteral(" photos"));
        if (writerLateMs < 0) {
            // The file on disk is not rewritten.
            QCOMPARE(LineCount(list), 4);
            QVERIFY2(watch.FirstMs < 0, "a list read at once shows no wait window");
        } else {
            QVERIFY(QFileInfo(list).exists()); // a list with rows left is kept
            QCOMPARE(watch.Text, TListRun::LoadWaitText());
            QVERIFY2(watch.FirstMs >= TWaitDelay::DelayMs - 20, qPrintable(QString::number(watch.FirstMs)));
            // Up from its first sighting until the load returned (the last part sleeps, unsampled).
            QVERIFY2(endedMs - watch.FirstMs >= 1000 - 60,
                     qPrintable(QString("%1 to %2").arg(watch.FirstMs).arg(endedMs)));
            QFile::remove(list);
        }
        QCOMPARE(CurrentDialogKind(), -1);
        // The window is back: idle, search enabled, selection timer running, list shown from its top.
        QVERIFY(!h.Busy);
        QVERIFY(h.Nbt_Rech->isEnabled());
        QVERIFY(h.Tmr_Sel->isActive());
        QCOMPARE(h.ShownFirst, 1);
        QVERIFY(h.Refreshes >= 1);
    }

    void ListLeftEmptyIsDeletedWithANotice_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: a list whose files are all gone
        QTest::newRow("all files gone") << QByteArray();
        QTest::newRow("empty file") << QByteArray("");
        QTest::newRow("header only") << QByteArray("Path;File;Size;Created;Modified\r\n");
    }

    void ListLeftEmptyIsDeletedWithANotice()
    {
        QFETCH(QByteArray, content);
        QString list;
        if (QTest::currentDataTag() == QByteArray("all files gone")) {
            list = MakeList("gone.Txf", {"g/a.txt", "g/b.txt"});
            QVERIFY(QDir(FFiles + "g").removeRecursively());
        } else {
            list = FindDir + "gone.Txf";
            QFile f(list);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        Harness h;
        h.Memd_F->AppendFile(u"/old/", u"row", 1, {}, {}); // the list shown before goes
        TNoticeSeen notice;
        CloseNextNotice(&notice);
        QVERIFY(!h.Run->LoadResultList(list, QStringLiteral("gone")));
        QCOMPARE(h.Memd_F->RecordCount(), 0);
        QCOMPARE(h.Caption, QStringLiteral(" Fichiers trouvés"));
        QVERIFY(!QFileInfo::exists(list));
        QVERIFY(notice.Shown);
        QCOMPARE(notice.Text, TListRun::EmptyListNotice());
        QCOMPARE(notice.DelayMs, 4000);
        QVERIFY(!h.Busy);
        QVERIFY(h.Nbt_Rech->isEnabled());
    }

    // A row stands on its folder and name: sizes and days written in another pattern (a list saved under
    // another language or locale) are read again from the disk, and lines that cannot be read at all are
    // said while the file stays as it was.
    void RowsStandOnTheirFolderAndName_data()
    {
        QTest::addColumn<QByteArray>("lines");   // after the header; "§" stands for the files' folder
        QTest::addColumn<QStringList>("shown");  // names of the rows shown
        QTest::addColumn<qint64>("unreadLines"); // lines said as unreadable (0: no notice)
        QTest::newRow("days year first") << QByteArray("§;a.txt;1;2024-01-02;2024-01-03\r\n"
                                                       "§;b.txt;1;2024-12-31;2024-12-31\r\n")
                                         << QStringList{"a.txt", "b.txt"} << qint64(0);
        QTest::newRow("days month first, size with a comma")
            << QByteArray("§;a.txt;0,5;12/31/2024;12/31/2024\r\n") << QStringList{"a.txt"} << qint64(0);
        QTest::newRow("garbage beside a row") << QByteArray("no;t;x;y;z\r\n§;b.txt;1;;\r\n")
                                              << QStringList{"b.txt"} << qint64(1);
        QTest::newRow("garbage only") << QByteArray("no;t;x;y;z\r\n;;;;\r\n") << QStringList{} << qint64(2);
    }

    void RowsStandOnTheirFolderAndName()
    {
        QFETCH(QByteArray, lines);
        QFETCH(QStringList, shown);
        QFETCH(qint64, unreadLines);
        const QString folder = FFiles + "other/";
        QVERIFY(QDir().mkpath(folder));
        for (const char* name : {"a.txt", "b.txt"}) {
            QFile f(folder + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(2048, 'x'));
        }
        const QByteArray content =
            "Path;File;Size;Created;Modified\r\n" + QByteArray(lines).replace("§", folder.toUtf8());
        const QString list = FindDir + "other.Txf";
        {
            QFile f(list);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        Harness h;
        TNoticeSeen notice;
        if (unreadLines > 0) CloseNextNotice(&notice);
        QCOMPARE(h.Run->LoadResultList(list, QStringLiteral("other")), !shown.isEmpty());
        QStringList names;
        for (int i = 0; i < h.Memd_F->RecordCount(); ++i) {
            names << h.Memd_F->File(i);
            // Size and days as the files are now.
            QCOMPARE(h.Memd_F->Path(i), folder);
            QCOMPARE(h.Memd_F->Size(i), 2.0);
            QCOMPARE(h.Memd_F->Modified(i), QDate::currentDate());
        }
        QCOMPARE(names, shown);
        QCOMPARE(notice.Shown, unreadLines > 0);
        if (unreadLines > 0) {
            QVERIFY2(notice.Text.startsWith(QString::number(unreadLines) + u' '), qPrintable(notice.Text));
            QVERIFY(notice.Text.contains(list));
        }
        // The file stays, untouched.
        QFile f(list);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), content);
        QCOMPARE(CurrentDialogKind(), -1);
        f.remove();
    }

    void UnreadableListStaysOnDisk()
    {
        // A folder in place of the list file: it cannot be read, and nothing is deleted.
        const QString list = FindDir + "odd.Txf";
        QVERIFY(QDir().mkpath(list));
        Harness h;
        TNoticeSeen notice;
        CloseNextNotice(&notice);
        QVERIFY(!h.Run->LoadResultList(list, QStringLiteral("odd")));
        QVERIFY(QFileInfo(list).isDir());
        QVERIFY(notice.Shown);
        QVERIFY(notice.Text.contains(list));
        QVERIFY(!h.Busy);
        QCOMPARE(CurrentDialogKind(), -1);
        QDir(list).removeRecursively();

        // A file that is not a result list is not an empty list: it is said and kept.
        {
            QFile f(list);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("Notes of the trip\r\nnothing;to;see\r\n");
        }
        TNoticeSeen other;
        CloseNextNotice(&other);
        QVERIFY(!h.Run->LoadResultList(list, QStringLiteral("odd")));
        QVERIFY(QFileInfo(list).isFile());
        QVERIFY(other.Shown);
        QVERIFY(other.Text.startsWith(QStringLiteral("Cette liste de fichiers n'a pas pu être lue")));
        QFile::remove(list);
    }

    void LastResultIsReloadedUnderItsCaption()
    {
        Harness h;
        h.Run->Dxb_LastClick(); // no last result: nothing
        QCOMPARE(h.ShownFirst, 0);
        MakeList("lastrech.txt", {"l/one.txt"}); // names compared ignoring case
        h.Run->Dxb_LastClick();
        QCOMPARE(h.Memd_F->RecordCount(), 1);
        QCOMPARE(h.Caption, QStringLiteral(" Résultat de la recherche précédente"));
        // Nothing while the window is busy.
        h.Busy = true;
        h.Memd_F->Empty();
        h.Run->Dxb_LastClick();
        QCOMPARE(h.Memd_F->RecordCount(), 0);
    }

    // While a list is read, the grid shows the emptied list, not the rows it showed before.
    void TheOldRowsLeaveTheScreenWhileAListIsRead()
    {
        Harness h;
        ShowSearchResult(h, {"o/old1.txt", "o/old2.txt"});
        MakeList("lastrech.txt", {"l/one.txt"});
        QTest::qWait(20);
        struct TPaintWatch : QObject
        {
            const TResultTable* Table = nullptr;
            QList<int> Rows; // the rows of the table at each paint of the grid
            bool eventFilter(QObject*, QEvent* e) override
            {
                if (e->type() == QEvent::Paint) Rows << Table->RecordCount();
                return false;
            }
        } watch;
        watch.Table = h.Memd_F;
        h.Dbg_F->installEventFilter(&watch);
        h.Run->Dxb_LastClick();
        h.Dbg_F->removeEventFilter(&watch);
        QCOMPARE(h.Memd_F->RecordCount(), 1);
        QVERIFY2(watch.Rows.contains(0), "the emptied list was not painted before the reading");
    }

    // Opening a saved list in the browser keeps a search result on display as the last result first,
    // as a new search does, also when the saved list turns out empty; any other list on display is not.
    void SavedListKeepsTheSearchResultShown_data()
    {
        QTest::addColumn<bool>("searchShown");
        QTest::addColumn<bool>("savedEmpty");
        QTest::newRow("search result, saved list") << true << false;
        QTest::newRow("search result, empty saved list") << true << true;
        QTest::newRow("reloaded list, saved list") << false << false;
    }
    void SavedListKeepsTheSearchResultShown()
    {
        QFETCH(bool, searchShown);
        QFETCH(bool, savedEmpty);
        const QString last = MakeList("LastRech.Txt", {"a/one.mp3"}); // search A
        const QString saved = MakeList("photos.Txf", {"s/x.png", "s/y.png"});
        if (savedEmpty) QVERIFY(QDir(FFiles + "s").removeRecursively());
        Harness h;
        ShowSearchResult(h, {"b/two.jpg", "b/three.jpg"}); // search B
        if (!searchShown) h.Caption = QStringLiteral(" photos");

        TNoticeSeen notice;
        if (savedEmpty) CloseNextNotice(&notice);
        DriveModal<TFrm_ExFind>([](TFrm_ExFind* d) { PressKey(d, Qt::Key_F12); });
        h.Run->Dxb_ExClick();
        QCOMPARE(h.Memd_F->RecordCount(), savedEmpty ? 0 : 2);
        QCOMPARE(notice.Shown, savedEmpty);
        QCOMPARE(QFileInfo::exists(saved), !savedEmpty);
        QCOMPARE(ListedFiles(last), searchShown ? Full({"b/two.jpg", "b/three.jpg"}) : Full({"a/one.mp3"}));
        QVERIFY(!h.Busy);
    }

    // "Afficher le résultat de la recherche précédente" with a search result on display: the previous
    // result is shown and the one on display takes its place as the last result once it has been read,
    // so the command brings it back next. Nothing is left beside the last result.
    void LastResultSwapsWithTheSearchResultShown_data()
    {
        QTest::addColumn<QString>("previous"); // what becomes of the previous result's files
        QTest::newRow("previous result readable") << "kept";
        QTest::newRow("previous result's files all gone") << "files gone";
        QTest::newRow("previous result gone before it is read") << "list gone";
    }
    void LastResultSwapsWithTheSearchResultShown()
    {
        QFETCH(QString, previous);
        const QString last = MakeList("LastRech.Txt", {"a/one.mp3"}); // search A
        const QStringList searchB = Full({"b/two.jpg", "b/three.jpg"});
        Harness h;
        ShowSearchResult(h, {"b/two.jpg", "b/three.jpg"});
        if (previous == "files gone") QVERIFY(QDir(FFiles + "a").removeRecursively());
        if (previous == "list gone") // the file disappears after the command found it
            h.OnCaptionAsked = [&] {
                QFile::remove(last);
                h.OnCaptionAsked = nullptr;
            };

        TNoticeSeen notice;
        if (previous != "kept") CloseNextNotice(&notice);
        h.Run->Dxb_LastClick();
        QCOMPARE(notice.Shown, previous != "kept");
        QVERIFY(!h.Busy);
        QCOMPARE(CurrentDialogKind(), -1);
        if (previous == "kept") {
            QCOMPARE(h.Memd_F->FullName(0), FFiles + "a/one.mp3");
            QCOMPARE(h.Caption, QStringLiteral(" Résultat de la recherche précédente"));
        } else if (previous == "files gone") {
            QCOMPARE(notice.Text, TListRun::EmptyListNotice());
            QCOMPARE(h.Memd_F->RecordCount(), 0);
        } else {
            // Nothing could be read: the search result is back on display, as it was.
            QVERIFY(notice.Text.contains(last));
            QCOMPARE(h.Memd_F->RecordCount(), 2);
            QCOMPARE(h.Caption, QStringLiteral(" Fichiers trouvés"));
            QCOMPARE(QDir(FindDir).entryList(QDir::Files | QDir::Hidden), QStringList{});
            return;
        }
        QCOMPARE(ListedFiles(last), searchB);
        QCOMPARE(QDir(FindDir).entryList(QDir::Files | QDir::Hidden), QStringList{"LastRech.Txt"});

        // Again: the search result comes back, and stays the last result.
        h.Run->Dxb_LastClick();
        QCOMPARE(h.Memd_F->RecordCount(), 2);
        QCOMPARE(h.Memd_F->FullName(0), searchB.at(0));
        QCOMPARE(ListedFiles(last), searchB);
    }

    void MenuEnabling_data()
    {
        QTest::addColumn<bool>("last");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("rows");
        QTest::newRow("nothing") << false << false << false;
        QTest::newRow("last result only") << true << false << false;
        QTest::newRow("saved list and rows") << false << true << true;
    }

    void MenuEnabling()
    {
        QFETCH(bool, last);
        QFETCH(bool, saved);
        QFETCH(bool, rows);
        if (last) MakeList("LastRech.Txt", {"m/x"});
        if (saved) MakeList("kept.TXF", {"m/x"});
        Harness h;
        if (rows) h.Memd_F->AppendFile(u"/m/", u"x", 1, {}, {});
        for (QAction* a : {&h.Dxb_Last, &h.Dxb_Ex, &h.Nbt_SaveList, &h.Dxb_HistoDirRech})
            a->setEnabled(!a->isEnabled());
        h.Run->Dxb_HistoPopup();
        QCOMPARE(h.Dxb_Last.isEnabled(), last);
        QCOMPARE(h.Dxb_Ex.isEnabled(), saved);
        QCOMPARE(h.Nbt_SaveList.isEnabled(), rows);
        QVERIFY(h.Dxb_HistoDirRech.isEnabled());
        // While busy the items keep their state.
        h.Busy = true;
        h.Dxb_Last.setEnabled(!last);
        h.Run->Dxb_HistoPopup();
        QCOMPARE(h.Dxb_Last.isEnabled(), !last);
    }

    void SaveListNamesTheFilesInTurn()
    {
        Harness h;
        h.Memd_F->AppendFile(u"/a/", u"one.jpg", 1, {}, {});
        h.Memd_F->AppendFile(u"/a/", u"two.jpg", 2, {}, {});
        // No selected row: no dialog, no file.
        h.Selected = 0;
        bool asked = false;
        const auto looked = DriveModal<TFrm_New>([](TFrm_New*) {}, &asked, 200);
        h.Run->Nbt_SaveListClick();
        QTRY_VERIFY_WITH_TIMEOUT(*looked, 20000);
        QVERIFY(!asked);
        QVERIFY(QDir(FindDir).entryList(QDir::Files).isEmpty());

        h.Selected = 1;
        const QStringList expected = {"photos.Txf", "photos ( 1 ) .Txf", "photos ( 2 ) .Txf"};
        for (const QString& name : expected) {
            DriveModal<TFrm_New>([](TFrm_New* d) {
                QCOMPARE(d->windowTitle(), QStringLiteral("Enregistrer la liste des fichiers..."));
                QTest::keyClicks(Child<QLineEdit>(d, "Chp_Nom"), QStringLiteral("photos"));
                PressKey(d, Qt::Key_F12);
            });
            h.Run->Nbt_SaveListClick();
            QVERIFY2(QFileInfo(FindDir + name).isFile(), qPrintable(name));
            // Every row, not only the selected one.
            QCOMPARE(LineCount(FindDir + name), 3);
        }
        // Cancelled: nothing more.
        DriveModal<TFrm_New>([](TFrm_New* d) { PressKey(d, Qt::Key_Escape); });
        h.Run->Nbt_SaveListClick();
        QCOMPARE(QDir(FindDir).entryList(QDir::Files).size(), 3);
        QVERIFY(!h.Busy);

        // A name holding a line break cannot be a line of the list: its row is left out, and said so.
        h.Memd_F->AppendFile(u"/a/", u"two\nlines.jpg", 3, {}, {});
        QStringList notices;
        const auto collect = CollectNotices(&notices);
        DriveModal<TFrm_New>([](TFrm_New* d) {
            QTest::keyClicks(Child<QLineEdit>(d, "Chp_Nom"), QStringLiteral("lines"));
            PressKey(d, Qt::Key_F12);
        });
        h.Run->Nbt_SaveListClick();
        QCOMPARE(LineCount(FindDir + "lines.Txf"), 3);
        QCOMPARE(notices.size(), 1);
        QVERIFY2(notices[0].startsWith("1 fichier(s) dont le nom contient un saut de ligne"),
                 qPrintable(notices[0]));
    }

    void SavedListIsReopenedUnderItsName()
    {
        Harness h;
        bool shown = false;
        const auto looked = DriveModal<TFrm_ExFind>([](TFrm_ExFind*) {}, &shown, 200);
        h.Run->Dxb_ExClick(); // no saved list: no dialog
        QTRY_VERIFY_WITH_TIMEOUT(*looked, 20000);
        QVERIFY(!shown);

        MakeList("photos ( 1 ) .Txf", {"s/a.jpg", "s/b.jpg"});
        DriveModal<TFrm_ExFind>([](TFrm_ExFind* d) { PressKey(d, Qt::Key_F12); }, &shown);
        h.Run->Dxb_ExClick();
        QVERIFY(shown);
        QCOMPARE(h.Memd_F->RecordCount(), 2);
        QCOMPARE(h.Caption, QStringLiteral(" photos ( 1 )"));
    }

    void FolderHistorySelectsTheSearchFolder()
    {
        Harness h;
        TNoticeSeen notice;
        CloseNextNotice(&notice);
        h.Run->Nbt_HistoClick(); // no history: the notice, the tree gets the focus
        QVERIFY(notice.Shown);
        QCOMPARE(h.TreeFocus, 1);
        QVERIFY(h.SelectedFolders.isEmpty());

        const QString folder = FRoot.path() + QStringLiteral("/searched/");
        QDir().mkpath(folder);
        QVERIFY(AddFolderHistory(QStringLiteral("VOSKFINDDIR"), folder));
        DriveModal<TFrm_HistoDirs>([](TFrm_HistoDirs* d) { PressKey(d, Qt::Key_F12); });
        h.Run->Nbt_HistoClick();
        QCOMPARE(h.SelectedFolders, QStringList{folder});
        QCOMPARE(h.TreeFocus, 2);
    }
};

QTEST_MAIN(TestListRun)
#include "tst_listrun.moc"
