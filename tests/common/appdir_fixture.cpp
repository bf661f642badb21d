/*
 * Gives each test its own application layout under a temporary root. SetUp checks the isolated
 * HOME, empties the installed layout's user folders, builds app/ and user/ with app/'s subfolders,
 * and points the folder layout and the ini file there. TearDown puts the layout back on the
 * executable's folder, detaches any mount and restores owner permissions so the root can be
 * deleted. ReadOnlyArea makes a folder that really refuses writes, and the remaining helpers
 * create and read files under the root and list the trash.
 */
#include "appdir_fixture.h"

#include <QDirIterator>
#include <QFile>

#include <QStandardPaths>
#include <sys/mount.h>
#include <unistd.h>

void AppDirTest::SetUp()
{
    // Never run outside tests/isolated.sh: deletions go to the trash of HOME.
    ASSERT_TRUE(qEnvironmentVariable("HOME").contains(QLatin1String("vosk-test")))
        << "run the tests through tests/isolated.sh";
    ASSERT_TRUE(Root.isValid());
    // Kept so TearDown can check that the test left no reset handler registered that it did not
    // remove.
    FResetHandlers = AppFoldersResetHandlerCount();
    // The user's folders of the installed layout start empty in every test.
    for (const auto location : {QStandardPaths::GenericConfigLocation, QStandardPaths::GenericDataLocation})
        QDir(QStandardPaths::writableLocation(location) + QStringLiteral("/vosk-find")).removeRecursively();
    App = MakeDir(QStringLiteral("app/"));
    User = MakeDir(QStringLiteral("user/"));
    for (const char* sub : {"Datas/", "Find/", "Help/", "Desktop/"})
        MakeDir(QStringLiteral("app/") + QLatin1String(sub));
    BuildAppFolders(App);
    SetIniFileName(AppDir + QStringLiteral("Vosk.Ini"));
}

void AppDirTest::TearDown()
{
    // A handler left registered would run in every later test, long after what it captured is gone.
    EXPECT_EQ(AppFoldersResetHandlerCount(), FResetHandlers) << "a layout reset handler was left registered";
    BuildAppFolders(); // back to the executable's own folder
    // MNT_DETACH lets the unmount go ahead even while something still uses the mount.
    if (!Mounted.isEmpty()) ::umount2(QFile::encodeName(Mounted).constData(), MNT_DETACH);
    QDirIterator it(Root.path(), QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    // Gives the owner full rights on every folder again, including those ReadOnlyArea made
    // read-only, so the temporary root can be removed.
    while (it.hasNext())
        QFile::setPermissions(it.next(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString AppDirTest::ReadOnlyArea(const QStringList& files)
{
    const QString area = MakeDir(QStringLiteral("readonly/"));
    const QByteArray name = QFile::encodeName(area);
    // Root ignores permission bits, so for root only a read-only mount refuses writes.
    const bool root = ::geteuid() == 0;
    if (root) {
        // An empty return tells the caller no read-only area could be made.
        if (::mount("tmpfs", name.constData(), "tmpfs", 0, "size=64k") != 0) return {};
        Mounted = area;
    }
    for (const QString& f : files) {
        if (f.endsWith(QLatin1Char('/')))
            QDir().mkpath(area + f);
        else
            MakeFile(QStringLiteral("readonly/") + f, "[FIND]\r\nA=1\r\n");
    }
    if (root) {
        // The files are written first, then the mount is turned read-only.
        if (::mount(nullptr, name.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) return {};
    } else {
        QDirIterator it(area, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        QStringList dirs{area};
        while (it.hasNext())
            dirs << it.next();
        // Takes write permission from the area and each folder below it; the files keep theirs.
        for (const QString& d : dirs)
            QFile::setPermissions(d, QFile::ReadOwner | QFile::ExeOwner);
    }
    // Only a real refusal counts: check that nothing can be created there.
    QFile check(area + QStringLiteral("check.tmp"));
    // A file that can still be created means the area refuses nothing, so it is reported as
    // unavailable.
    if (check.open(QIODevice::WriteOnly)) {
        check.remove();
        return {};
    }
    return area;
}

QString AppDirTest::MakeDir(const QString& relative) const
{
    const QString path = Root.path() + QLatin1Char('/') + relative;
    QDir().mkpath(path);
    // Always ends with a slash: "readonly" gives "<root>/readonly/".
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

QString AppDirTest::MakeFile(const QString& relative, const QByteArray& bytes) const
{
    const QString path = Root.path() + QLatin1Char('/') + relative;
    QDir().mkpath(path.left(path.lastIndexOf(QLatin1Char('/'))));
    QFile f(path);
    // A file that cannot be opened is not written, but its path is still returned.
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
    return path;
}

QByteArray AppDirTest::ReadAll(const QString& file)
{
    QFile f(file);
    // A file that cannot be read comes back as an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList AppDirTest::TrashedNames()
{
    const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                          QStringLiteral("/Trash/files");
    return QDir(trash).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}
