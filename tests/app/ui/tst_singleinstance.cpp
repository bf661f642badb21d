// One running program per user: the second start finds the first one and asks it to show itself; a
// socket left behind by a crash does not stop the next start; a running instance that is slow to
// answer keeps its socket. The socket lives in a folder private to the user, and sockets, folders and
// processes of other users neither stop a start nor are asked or answered.
#include "EnvSet.h"
#include "SingleInstance.h"

#include <future>
#include <poll.h>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

class TestSingleInstance : public QObject
{
    Q_OBJECT
private slots:
    void SecondStartFindsTheFirstAndAsksItToShow();
    void StaleSocketOfACrashedInstanceIsReplaced();
    void OtherUsersKeyIsNotFound();
    void SlowInstanceKeepsItsSocket();
    void SocketLivesInThePrivateRuntimeFolder();
    void SocketOfAnotherUserAtTheOldPlaceDoesNotStopTheStart();
    void RuntimeFolderThatIsNotPrivateIsPassedOver();
    void LinkAtTheFallbackFolderIsPassedOver();
    void FoldersAndSocketsOfAnotherUserArePassedOver();
    void ProcessOfAnotherUserIsNeitherAskedNorAnswered();
};

namespace {
// Runs a later start on another thread while this thread keeps the first instance answering.
bool StartAnotherInstance(const QString& key)
{
    std::future<bool> second = std::async(std::launch::async, [key]() {
        TSingleInstance other(key);
        return other.FindInstance(3000);
    });
    while (second.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        QCoreApplication::processEvents();
    return second.get();
}
const uid_t Nobody = 65534;

QString Uid()
{
    return QString::number(qulonglong(::getuid()));
}

QByteArray Native(const QString& path)
{
    return QFile::encodeName(path);
}

// A process of another user ("nobody"), forked, that runs `body` in the folder `where` and reports a
// number through a pipe. The folder is entered before the user changes: the folders above it need not be
// open to that user.
struct TStranger
{
    pid_t Pid = -1;
    int Report = -1;
    template <typename F> bool Start(const QByteArray& where, F body)
    {
        int fds[2];
        if (::pipe(fds) != 0) return false;
        Pid = ::fork();
        if (Pid == 0) {
            ::close(fds[0]);
            int value = -1;
            if (::chdir(where.constData()) == 0 && ::setgid(Nobody) == 0 && ::setuid(Nobody) == 0)
                value = body();
            (void)!::write(fds[1], &value, sizeof(value));
            ::_exit(0);
        }
        ::close(fds[1]);
        Report = fds[0];
        return Pid > 0;
    }
    // The number reported (-1 when none came), once the process has ended; events keep running meanwhile.
    int Wait()
    {
        int value = -1;
        pollfd p{Report, POLLIN, 0};
        for (int i = 0; i < 1000 && ::poll(&p, 1, 10) == 0; ++i)
            QCoreApplication::processEvents();
        if (::read(Report, &value, sizeof(value)) != sizeof(value)) value = -1;
        ::close(Report);
        ::waitpid(Pid, nullptr, 0);
        return value;
    }
};

// Waits up to ms for fd to have data (or an end); true when it has.
bool Readable(int fd, int ms)
{
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, ms) == 1;
}

sockaddr_un Address(const QByteArray& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    memcpy(address.sun_path, path.constData(), std::min(size_t(path.size()), sizeof(address.sun_path) - 1));
    return address;
}
} // namespace

void TestSingleInstance::SecondStartFindsTheFirstAndAsksItToShow()
{
    TSingleInstance first(QStringLiteral("VoskFindTest"));
    QVERIFY(!first.FindInstance());
    QVERIFY(first.IsListening());
    QVERIFY(QFileInfo(first.ServerName()).fileName().startsWith(QStringLiteral("VoskFindTest")));
    QSignalSpy shown(&first, &TSingleInstance::ShowRequested);

    QVERIFY(StartAnotherInstance(QStringLiteral("VoskFindTest")));
    QTRY_COMPARE(shown.count(), 1);
    QVERIFY(StartAnotherInstance(QStringLiteral("VoskFindTest")));
    QTRY_COMPARE(shown.count(), 2);
}

void TestSingleInstance::StaleSocketOfACrashedInstanceIsReplaced()
{
    TSingleInstance probe(QStringLiteral("VoskFindStale"));
    const QString path = QDir::temp().filePath(probe.ServerName());
    // A socket file that nobody listens on any more, as a killed instance leaves it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(fd >= 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    QVERIFY(size_t(native.size()) < sizeof(address.sun_path));
    memcpy(address.sun_path, native.constData(), size_t(native.size()));
    QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
    QVERIFY(QFile::exists(path));

    TSingleInstance next(QStringLiteral("VoskFindStale"));
    QVERIFY(!next.FindInstance(500));
    QVERIFY(next.IsListening());
    QSignalSpy shown(&next, &TSingleInstance::ShowRequested);
    QVERIFY(StartAnotherInstance(QStringLiteral("VoskFindStale")));
    QTRY_COMPARE(shown.count(), 1);
}

void TestSingleInstance::OtherUsersKeyIsNotFound()
{
    TSingleInstance first(QStringLiteral("VoskFindOne"));
    QVERIFY(!first.FindInstance());
    // A program of another name (or another user: the name carries the user id) is not this one.
    TSingleInstance other(QStringLiteral("VoskFindTwo"));
    QVERIFY(!other.FindInstance(500));
    QVERIFY(other.IsListening());
}

void TestSingleInstance::SlowInstanceKeepsItsSocket()
{
    // A running instance still building its window: it listens, but its event loop does not run yet,
    // so connections wait in the backlog and nobody answers.
    TSingleInstance probe(QStringLiteral("VoskFindSlow"));
    QLocalServer busy;
    QVERIFY(busy.listen(probe.ServerName()));

    TSingleInstance second(QStringLiteral("VoskFindSlow"));
    QVERIFY(second.FindInstance(200)); // an instance runs: this start ends
    QVERIFY(!second.IsListening());

    // The busy instance still owns the name, and the request of the second start waits for it.
    QVERIFY(busy.waitForNewConnection(2000));
    QLocalSocket* request = busy.nextPendingConnection();
    QVERIFY(request);
    QTRY_VERIFY(request->bytesAvailable() > 0 || request->waitForReadyRead(100));
    QCOMPARE(request->readAll(), QByteArray("show\n"));
    // A later start reaches the same instance too.
    std::future<bool> third = std::async(std::launch::async, []() {
        TSingleInstance other(QStringLiteral("VoskFindSlow"));
        return other.FindInstance(200);
    });
    QVERIFY(third.get());
    QVERIFY(busy.waitForNewConnection(2000));
}

void TestSingleInstance::SocketLivesInThePrivateRuntimeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QVERIFY2(IsPrivateFolder(runtime), "tests/isolated.sh makes a private runtime folder");
    TSingleInstance first(QStringLiteral("VoskFindRuntime"));
    QVERIFY(!first.FindInstance());
    QCOMPARE(QFileInfo(first.ServerName()).path(), runtime);
    QVERIFY(QFileInfo(first.ServerName()).exists());
    QVERIFY(StartAnotherInstance(QStringLiteral("VoskFindRuntime")));
}

void TestSingleInstance::SocketOfAnotherUserAtTheOldPlaceDoesNotStopTheStart()
{
    // Where every user's temporary folder is shared: a socket under the name the program once used, made
    // first by someone else. Its process is busy: whoever connects waits for an answer in vain.
    const QString oldPlace = QDir::temp().filePath(QStringLiteral("VoskFindSquat-") + Uid());
    QLocalServer squatter;
    squatter.setSocketOptions(QLocalServer::WorldAccessOption);
    QVERIFY(squatter.listen(oldPlace));
    if (::geteuid() == 0) QCOMPARE(::lchown(Native(oldPlace).constData(), Nobody, Nobody), 0);

    TSingleInstance start(QStringLiteral("VoskFindSquat"));
    QVERIFY(!start.FindInstance(300)); // the program starts
    QVERIFY(start.IsListening());
    QVERIFY(!squatter.waitForNewConnection(100)); // and never knocked at that socket
    QVERIFY(QFileInfo::exists(oldPlace));
    QVERIFY(StartAnotherInstance(QStringLiteral("VoskFindSquat")));
}

void TestSingleInstance::RuntimeFolderThatIsNotPrivateIsPassedOver()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString open = dir.filePath(QStringLiteral("open"));
    const QString priv = dir.filePath(QStringLiteral("private"));
    const QString link = dir.filePath(QStringLiteral("link"));
    QVERIFY(QDir().mkpath(open));
    QVERIFY(QDir().mkpath(priv));
    QCOMPARE(::chmod(Native(open).constData(), 0755), 0);
    QCOMPARE(::chmod(Native(priv).constData(), 0700), 0);
    QCOMPARE(::symlink(Native(priv).constData(), Native(link).constData()), 0);
    const struct
    {
        const char* name;
        QByteArray value; // of XDG_RUNTIME_DIR; null: not set
    } cases[] = {
        {"not set", QByteArray()},
        {"relative", "run"},
        {"missing", Native(dir.filePath(QStringLiteral("missing")))},
        {"open to others", Native(open)},
        {"a link to a private folder", Native(link)},
    };
    int n = 0;
    for (const auto& c : cases) {
        const TEnvSet runtime("XDG_RUNTIME_DIR", c.value);
        const QString key = QStringLiteral("VoskFindFallback") + QString::number(++n);
        TSingleInstance first(key);
        QVERIFY2(!first.FindInstance(300), c.name);
        QVERIFY2(first.IsListening(), c.name);
        const QString folder = QFileInfo(first.ServerName()).path();
        QVERIFY2(IsPrivateFolder(folder), c.name);
        QVERIFY2(QFileInfo(folder).canonicalFilePath() != QFileInfo(open).canonicalFilePath(), c.name);
        QVERIFY2(QFileInfo(folder).canonicalFilePath() != QFileInfo(priv).canonicalFilePath(), c.name);
        struct stat st;
        QCOMPARE(::lstat(Native(folder).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 07777), 0700);
        // Every start of this user takes the same folder.
        QVERIFY2(StartAnotherInstance(key), c.name);
    }
}

void TestSingleInstance::LinkAtTheFallbackFolderIsPassedOver()
{
    const TEnvSet runtime("XDG_RUNTIME_DIR", QByteArray());
    const QString key = QStringLiteral("VoskFindLinked");
    const QString fallback = QFileInfo(TSingleInstance(key).ServerName()).path();
    QVERIFY(fallback.startsWith(QDir::tempPath()));
    QVERIFY(QDir(fallback).removeRecursively());
    // Someone put a link there, to a folder open to all where a socket of the same name listens.
    QTemporaryDir elsewhere;
    QCOMPARE(::chmod(Native(elsewhere.path()).constData(), 0777), 0);
    QLocalServer squatter;
    squatter.setSocketOptions(QLocalServer::WorldAccessOption);
    QVERIFY(squatter.listen(elsewhere.filePath(key + QStringLiteral(".sock"))));
    QCOMPARE(::symlink(Native(elsewhere.path()).constData(), Native(fallback).constData()), 0);

    TSingleInstance start(key);
    QVERIFY(!start.FindInstance(300));
    QVERIFY(start.IsListening());
    QVERIFY(!start.ServerName().startsWith(fallback + u'/'));
    QVERIFY(IsPrivateFolder(QFileInfo(start.ServerName()).path()));
    QVERIFY(!squatter.waitForNewConnection(100));
    QVERIFY(QFileInfo(fallback).isSymLink()); // left as it was
    QVERIFY(StartAnotherInstance(key));
    QFile::remove(fallback);
}

void TestSingleInstance::FoldersAndSocketsOfAnotherUserArePassedOver()
{
    if (::geteuid() != 0) QSKIP("making files of another user needs root");
    const QString key = QStringLiteral("VoskFindForeign");
    // 1. The socket's name in the runtime folder taken by another user's socket.
    {
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        const QString taken = runtime + u'/' + key + QStringLiteral(".sock");
        QLocalServer squatter;
        QVERIFY(squatter.listen(taken));
        QCOMPARE(::lchown(Native(taken).constData(), Nobody, Nobody), 0);
        TSingleInstance start(key);
        QVERIFY(start.ServerName() != taken);
        QVERIFY(!start.FindInstance(300));
        QVERIFY(start.IsListening());
        QVERIFY(!squatter.waitForNewConnection(100));
        QVERIFY(QFileInfo::exists(taken));
        QVERIFY(StartAnotherInstance(key));
    }
    // 2. The fallback folder made first by another user, open to all, a socket of theirs inside.
    {
        const TEnvSet runtime("XDG_RUNTIME_DIR", QByteArray());
        const QString key2 = key + QStringLiteral("2");
        const QString fallback = QFileInfo(TSingleInstance(key2).ServerName()).path();
        QVERIFY(QDir(fallback).removeRecursively());
        QVERIFY(QDir().mkpath(fallback));
        QCOMPARE(::chmod(Native(fallback).constData(), 0777), 0);
        QLocalServer squatter;
        squatter.setSocketOptions(QLocalServer::WorldAccessOption);
        QVERIFY(squatter.listen(fallback + u'/' + key2 + QStringLiteral(".sock")));
        QCOMPARE(::chown(Native(fallback).constData(), Nobody, Nobody), 0);
        TSingleInstance start(key2);
        QVERIFY(!start.ServerName().startsWith(fallback + u'/'));
        QVERIFY(!start.FindInstance(300));
        QVERIFY(start.IsListening());
        QVERIFY(!squatter.waitForNewConnection(100));
        struct stat st;
        QCOMPARE(::lstat(Native(fallback).constData(), &st), 0);
        QCOMPARE(st.st_uid, Nobody); // left as it was
        QCOMPARE(int(st.st_mode & 0777), 0777);
        QVERIFY(StartAnotherInstance(key2));
        QVERIFY(QDir(fallback).removeRecursively());
    }
}

void TestSingleInstance::ProcessOfAnotherUserIsNeitherAskedNorAnswered()
{
    if (::geteuid() != 0) QSKIP("running a process as another user needs root");
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QByteArray where = Native(runtime);
    // 1. A running instance: a process of another user that reaches its socket is not answered.
    {
        TSingleInstance first(QStringLiteral("VoskFindPeer"));
        QVERIFY(!first.FindInstance(300));
        QSignalSpy shown(&first, &TSingleInstance::ShowRequested);
        // Opened for the test only: another user could not reach the socket in the private folder.
        QCOMPARE(::chmod(where.constData(), 0711), 0);
        QCOMPARE(::chmod(Native(first.ServerName()).constData(), 0777), 0);
        const QByteArray name = Native(QFileInfo(first.ServerName()).fileName());
        TStranger stranger;
        QVERIFY(stranger.Start(where, [name]() {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address = Address(name);
            if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
                return -2;
            if (::write(fd, "show\n", 5) != 5) return -3;
            // The bytes of an answer: none when the connection ends (or is reset) unanswered.
            char answer[16];
            return Readable(fd, 3000) ? int(std::max<ssize_t>(::read(fd, answer, sizeof(answer)), 0)) : -4;
        }));
        const int answered = stranger.Wait();
        QCOMPARE(::chmod(where.constData(), 0700), 0);
        QCOMPARE(answered, 0); // connected, then dropped without an answer
        QCOMPARE(shown.count(), 0);
        // This user's later start is still answered.
        QVERIFY(StartAnotherInstance(QStringLiteral("VoskFindPeer")));
        QTRY_COMPARE(shown.count(), 1);
    }
    // 2. A socket file of this user whose listening process runs as another user is not asked.
    {
        const QString key = QStringLiteral("VoskFindPeer2");
        const QString taken = runtime + u'/' + key + QStringLiteral(".sock");
        const QByteArray name = Native(key + QStringLiteral(".sock"));
        int ready[2];
        QCOMPARE(::pipe(ready), 0);
        QCOMPARE(::chmod(where.constData(), 0733), 0); // opened for the test only
        TStranger stranger;
        QVERIFY(stranger.Start(where, [name, ready]() {
            ::close(ready[0]);
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address = Address(name);
            if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
                ::listen(fd, 4) != 0)
                return -2;
            (void)!::write(ready[1], "r", 1);
            if (!Readable(fd, 5000)) return -3; // nobody came
            const int client = ::accept(fd, nullptr, nullptr);
            // The bytes of a request: none when the connection ends unasked.
            char request[16];
            return Readable(client, 1000)
                       ? int(std::max<ssize_t>(::read(client, request, sizeof(request)), 0))
                       : -4;
        }));
        ::close(ready[1]);
        char r = 0;
        const bool listening = Readable(ready[0], 5000) && ::read(ready[0], &r, 1) == 1;
        ::close(ready[0]);
        QCOMPARE(::chmod(where.constData(), 0700), 0);
        QVERIFY(listening);
        QCOMPARE(::lchown(Native(taken).constData(), 0, 0), 0); // the file looks like this user's
        TSingleInstance start(key);
        QCOMPARE(start.ServerName(), taken);
        QVERIFY(!start.FindInstance(300)); // the program starts
        QVERIFY(!start.IsListening());     // alone: the name is not this user's to take
        QCOMPARE(stranger.Wait(), 0);      // connected, then dropped without a request
        QVERIFY(QFileInfo::exists(taken));
        QFile::remove(taken);
    }
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
