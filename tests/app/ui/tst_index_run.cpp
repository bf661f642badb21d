// The search index in the window: the state word of the chosen folder, the typed search that follows the
// mask field only over a current folder, forgetting the recorded trees, and the cache file while the
// program runs and at close.
#include "FolderIndex.h"
#include "FolderWatch.h"
#include "IndexFile.h"
#include "IndexRun.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>
#include <QVBoxLayout>

#include <sys/stat.h>

namespace {
struct Harness
{
    QWidget Panel;
    QLabel* Lab_Dossier = new QLabel(QStringLiteral("Dossier de recherche..."), &Panel);
    QComboBox* Chp_Crit = new QComboBox(&Panel);
    QMenu Tools;
    QString Folder;
    bool Idle = true;
    int Typed = 0;
    std::unique_ptr<TIndexRun> Run;

    explicit Harness(const QString& cache, qint64 saveDelayMs = -1)
    {
        auto* layout = new QVBoxLayout(&Panel);
        layout->addWidget(Lab_Dossier);
        layout->addWidget(Chp_Crit);
        Chp_Crit->setEditable(true);
        Tools.addAction(QStringLiteral("Copier"));
        Tools.addSeparator();
        Tools.addAction(QStringLiteral("Quitter"));
        TIndexHost host;
        host.Beside = Lab_Dossier;
        host.Tools = &Tools;
        host.Mask = Chp_Crit;
        host.Folder = [this] { return Folder; };
        host.Idle = [this] { return Idle; };
        host.TypedSearch = [this] { ++Typed; };
        host.CacheFile = cache;
        host.SaveDelayMs = saveDelayMs;
        Run = std::make_unique<TIndexRun>(host);
    }
};

// The folders a cache file holds; -1 when it is missing or does not load.
qint64 FoldersIn(const QString& cache)
{
    TFolderIndex index;
    return LoadIndexFile(cache, index) == ilLoaded ? qint64(index.Stats().Folders) : -1;
}

// The file's identity: a save replaces it by a new file.
quint64 InodeOf(const QString& path)
{
    struct stat st;
    return stat(QFile::encodeName(path).constData(), &st) == 0 ? quint64(st.st_ino) : 0;
}

// A listing of a made-up folder, read now.
TFolderIndex::TRecord MadeUpListing(quint64 ino)
{
    TFolderIndex::TRecord r;
    r.Stamp = TFolderStamp{1, ino, WallClockNs() - 10'000'000'000LL};
    r.ReadNs = WallClockNs();
    r.Block.Add(8, "name", 4);
    return r;
}
} // namespace

class TestIndexRun : public QObject
{
    Q_OBJECT
private slots:
    void StateWordFollowsTheChosenFolder();
    void TypingSearchesOnlyOverACurrentFolder();
    void ForgettingDropsTreesAndTheCacheFile();
    void SavedListingsComeBackAtTheNextStart();
    void ListingsAreSavedOnceStillWithNothingRunning();
};

void TestIndexRun::StateWordFollowsTheChosenFolder()
{
    QTemporaryDir dir;
    QDir().mkpath(dir.path() + QStringLiteral("/a/b"));
    Harness h(dir.path() + QStringLiteral("/cache.bin"));
    QLabel* word = h.Panel.findChild<QLabel*>(QStringLiteral("Lab_Index"));
    QVERIFY(word);
    QCOMPARE(h.Panel.layout()->indexOf(word), 1); // right below the folder caption
    h.Folder = dir.path() + QStringLiteral("/a/");
    h.Run->Tmr_IndexTimer();
    QCOMPARE(word->text(), QStringLiteral("non indexé"));
    h.Run->Watch()->Keep(QFile::encodeName(dir.path()));
    h.Run->Watch()->WaitIdle();
    h.Run->Tmr_IndexTimer();
    QCOMPARE(word->text(), QStringLiteral("indexé"));
    h.Folder = QDir::tempPath();
    QTRY_COMPARE(word->text(), QStringLiteral("non indexé")); // by its own timer
}

void TestIndexRun::TypingSearchesOnlyOverACurrentFolder()
{
    QTemporaryDir dir;
    Harness h(dir.path() + QStringLiteral("/cache.bin"));
    h.Folder = dir.path();
    h.Chp_Crit->setEditText(QStringLiteral("*.txt"));
    QTest::qWait(300);
    QCOMPARE(h.Typed, 0); // not indexed: Enter or F5 only
    h.Run->Watch()->Keep(QFile::encodeName(dir.path()));
    h.Run->Watch()->WaitIdle();
    // Several keys in a row: one search, after the last.
    for (const char* text : {"a", "ab", "abc"})
        h.Chp_Crit->setEditText(QString::fromLatin1(text));
    QTRY_COMPARE(h.Typed, 1);
    QTest::qWait(300);
    QCOMPARE(h.Typed, 1);
    // While the window is busy, the search waits for it.
    h.Idle = false;
    h.Chp_Crit->setEditText(QStringLiteral("abcd"));
    QTest::qWait(400);
    QCOMPARE(h.Typed, 1);
    h.Idle = true;
    QTRY_COMPARE(h.Typed, 2);
}

void TestIndexRun::ForgettingDropsTreesAndTheCacheFile()
{
    QTemporaryDir dir;
    const QString cache = dir.path() + QStringLiteral("/cache.bin");
    Harness h(cache);
    QAction* forget = h.Tools.findChild<QAction*>(QStringLiteral("Dxb_Forget"), Qt::FindChildrenRecursively);
    if (!forget)
        for (QAction* a : h.Tools.actions())
            if (a->objectName() == QLatin1String("Dxb_Forget")) forget = a;
    QVERIFY(forget);
    QCOMPARE(forget->text(), QStringLiteral("Oublier les dossiers indexés"));
    // Its own group after the first one: the items from the next group on keep their places from the end.
    const QList<QAction*> items = h.Tools.actions();
    QCOMPARE(items.indexOf(forget), 2);
    QVERIFY(items.at(1)->isSeparator() && items.at(3)->isSeparator());
    QCOMPARE(items.last()->text(), QStringLiteral("Quitter"));
    h.Folder = dir.path();
    h.Run->Watch()->Keep(QFile::encodeName(dir.path()));
    h.Run->Watch()->WaitIdle();
    QVERIFY(h.Run->Index()->Stats().Folders > 0);
    QVERIFY(h.Run->Save());
    QVERIFY(QFile::exists(cache));
    TFolderIndex before; // loaded by a command-line run before the forgetting, saved after it
    QCOMPARE(LoadIndexFile(cache, before), ilLoaded);
    forget->trigger();
    QCOMPARE(h.Run->Index()->Stats().Folders, 0u);
    QCOMPARE(h.Run->Watch()->State(QFile::encodeName(dir.path())), TFolderWatch::wsNone);
    // The file holds nothing any more, and what was loaded before does not come back through it.
    QCOMPARE(FoldersIn(cache), 0);
    QVERIFY(SaveIndexFile(cache, before));
    QCOMPARE(FoldersIn(cache), 0);
}

void TestIndexRun::SavedListingsComeBackAtTheNextStart()
{
    QTemporaryDir dir;
    QDir().mkpath(dir.path() + QStringLiteral("/tree/x"));
    const QString cache = dir.path() + QStringLiteral("/cache.bin");
    quint64 folders = 0;
    {
        Harness first(cache);
        first.Run->Watch()->Keep(QFile::encodeName(dir.path() + QStringLiteral("/tree")));
        first.Run->Watch()->WaitIdle();
        folders = first.Run->Index()->Stats().Folders;
        QCOMPARE(folders, 2u);
        QVERIFY(first.Run->Save());
    }
    Harness second(cache);
    QCOMPARE(second.Run->Index()->Stats().Folders, folders);
    // A damaged file is dropped at start, to be written anew.
    QFile f(cache);
    QVERIFY(f.open(QIODevice::ReadWrite));
    f.resize(f.size() - 1);
    f.close();
    Harness third(cache);
    QCOMPARE(third.Run->Index()->Stats().Folders, 0u);
    QVERIFY(!QFile::exists(cache));
}

// A crash or a kill loses little: once the recorded listings have been still for the delay (short here),
// with nothing running, they are saved while the program runs, shown or not (this panel is never shown,
// as the window hidden in the tray); nothing is written while a search or command runs, nor when nothing
// changed.
void TestIndexRun::ListingsAreSavedOnceStillWithNothingRunning()
{
    QTemporaryDir dir;
    QDir().mkpath(dir.path() + QStringLiteral("/tree/x"));
    const QString cache = dir.path() + QStringLiteral("/cache.bin");
    Harness h(cache, 100);
    QTest::qWait(400);
    QVERIFY(!QFile::exists(cache)); // nothing recorded yet
    h.Idle = false;
    h.Run->Watch()->Keep(QFile::encodeName(dir.path() + QStringLiteral("/tree")));
    h.Run->Watch()->WaitIdle();
    QCOMPARE(h.Run->Index()->Stats().Folders, 2u);
    QTest::qWait(600);
    QVERIFY(!QFile::exists(cache)); // a search or command runs
    h.Idle = true;
    QTRY_COMPARE(FoldersIn(cache), 2);
    QTRY_VERIFY(!h.Run->Saving());
    const quint64 saved = InodeOf(cache);
    QTest::qWait(600);
    QCOMPARE(InodeOf(cache), saved); // nothing changed: not written again
    // Changes made later are saved in their turn, once they stop.
    for (quint64 i = 1; i <= 4; ++i) {
        h.Run->Index()->AddRecord(MadeUpListing(1000 + i));
        QTest::qWait(30);
    }
    QTRY_COMPARE(FoldersIn(cache), 6);
    // The save at close after one on the helper thread: both hold everything.
    h.Run->Index()->AddRecord(MadeUpListing(2000));
    QVERIFY(h.Run->Save());
    QCOMPARE(FoldersIn(cache), 7);
    QVERIFY(!h.Run->Saving());
}

QTEST_MAIN(TestIndexRun)
#include "tst_index_run.moc"
