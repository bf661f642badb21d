// The search index in the window: the state word of the chosen folder, the typed search that follows the
// mask field only over a current folder, forgetting the recorded trees, and the cache file at close.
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

    Harness(const QString& cache)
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
        Run = std::make_unique<TIndexRun>(host);
    }
};
} // namespace

class TestIndexRun : public QObject
{
    Q_OBJECT
private slots:
    void StateWordFollowsTheChosenFolder();
    void TypingSearchesOnlyOverACurrentFolder();
    void ForgettingDropsTreesAndTheCacheFile();
    void SavedListingsComeBackAtTheNextStart();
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
    forget->trigger();
    QCOMPARE(h.Run->Index()->Stats().Folders, 0u);
    QCOMPARE(h.Run->Watch()->State(QFile::encodeName(dir.path())), TFolderWatch::wsNone);
    QVERIFY(!QFile::exists(cache));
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

QTEST_MAIN(TestIndexRun)
#include "tst_index_run.moc"
