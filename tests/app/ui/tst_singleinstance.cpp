// One running program per user: the second start finds the first one and asks it to show itself; a
// socket left behind by a crash does not stop the next start; a running instance that is slow to
// answer keeps its socket.
#include "SingleInstance.h"

#include <future>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QtTest>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

class TestSingleInstance : public QObject
{
    Q_OBJECT
private slots:
    void SecondStartFindsTheFirstAndAsksItToShow();
    void StaleSocketOfACrashedInstanceIsReplaced();
    void OtherUsersKeyIsNotFound();
    void SlowInstanceKeepsItsSocket();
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
} // namespace

void TestSingleInstance::SecondStartFindsTheFirstAndAsksItToShow()
{
    TSingleInstance first(QStringLiteral("VoskFindTest"));
    QVERIFY(!first.FindInstance());
    QVERIFY(first.IsListening());
    QVERIFY(first.ServerName().startsWith(QStringLiteral("VoskFindTest-")));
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

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
