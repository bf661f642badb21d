#include "SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <vector>

namespace {
const QByteArray ShowCommand = "show\n";
const QByteArray ShowAnswer = "ok\n";

// Whether the process at the other end of the connected socket fd runs as this user.
bool PeerIsThisUser(qintptr fd)
{
    struct ucred cred
    {
    };
    socklen_t length = sizeof(cred);
    return fd >= 0 && getsockopt(int(fd), SOL_SOCKET, SO_PEERCRED, &cred, &length) == 0 &&
           length == sizeof(cred) && cred.uid == getuid();
}

// Whether a file is at path (not followed) and belongs to another user.
bool OwnedByOther(const QString& path)
{
    struct stat st;
    return lstat(QFile::encodeName(path).constData(), &st) == 0 && st.st_uid != getuid();
}

// Makes `path` a folder of this user with mode 0700 when it is missing (its parents made as needed). True
// when it is then a private folder: an existing folder of this user that others could enter is closed to
// them; one of another user, or a link, is refused.
bool MakePrivateFolder(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    const QByteArray native = QFile::encodeName(path);
    if (mkdir(native.constData(), 0700) != 0 && errno != EEXIST) return false;
    // Checked and closed through one handle: the name cannot be swapped in between.
    const int fd = open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    const bool ok = fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() &&
                    ((st.st_mode & 077) == 0 || fchmod(fd, 0700) == 0);
    close(fd);
    return ok;
}

// The socket's path in the first folder that is private to this user and where its name and its lock
// file's name are free or this user's; empty when there is none.
QString SocketPath(const QString& key)
{
    struct TFolder
    {
        QString Path;
        bool Made; // made (or closed) when needed; $XDG_RUNTIME_DIR is only taken as it is
    };
    std::vector<TFolder> folders;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(runtime)) folders.push_back({runtime, false});
    const QString uid = QString::number(qulonglong(getuid()));
    folders.push_back({QDir::tempPath() + u'/' + key + u'-' + uid + QStringLiteral(".run"), true});
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (QDir::isAbsolutePath(cache)) folders.push_back({cache + u'/' + key + QStringLiteral("-run"), true});
    for (const TFolder& f : folders) {
        const QString folder = QDir::cleanPath(f.Path);
        if (!(f.Made ? MakePrivateFolder(folder) : IsPrivateFolder(folder))) continue;
        const QString socket = folder + u'/' + key + QStringLiteral(".sock");
        if (size_t(QFile::encodeName(socket).size()) >= sizeof(sockaddr_un::sun_path)) continue;
        if (OwnedByOther(socket) || OwnedByOther(folder + u'/' + key + QStringLiteral(".lock"))) continue;
        return socket;
    }
    return {};
}
} // namespace

bool IsPrivateFolder(const QString& path)
{
    struct stat st;
    return lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == getuid() && (st.st_mode & 077) == 0;
}

TSingleInstance::TSingleInstance(const QString& key, QObject* parent) : QObject(parent)
{
    FServerName = SocketPath(key);
}

TSingleInstance::~TSingleInstance()
{
    if (FServer) FServer->close();
}

bool TSingleInstance::IsListening() const
{
    return FServer && FServer->isListening();
}

TSingleInstance::TAnswer TSingleInstance::AskRunningInstance(int timeoutMs)
{
    if (OwnedByOther(FServerName)) return Stranger;
    QLocalSocket socket;
    socket.connectToServer(FServerName);
    if (!socket.waitForConnected(timeoutMs)) {
        // Only a refused connection or a missing socket prove that nobody runs; a connection that
        // merely takes long (a full backlog) belongs to a live instance.
        const QLocalSocket::LocalSocketError error = socket.error();
        return error == QLocalSocket::ConnectionRefusedError || error == QLocalSocket::ServerNotFoundError
                   ? Nobody
                   : Slow;
    }
    // The request goes only to a process of this user.
    if (!PeerIsThisUser(socket.socketDescriptor())) {
        socket.abort();
        return Stranger;
    }
    socket.write(ShowCommand);
    if (!socket.waitForBytesWritten(timeoutMs)) return Slow;
    // Wait for the answer so that the running instance has really received the request. The request
    // stays queued on the connection when the answer is late: the instance still handles it once its
    // event loop runs.
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(timeoutMs)) return Slow;
    }
    return socket.readLine() == ShowAnswer ? Answered : Slow;
}

bool TSingleInstance::Listen()
{
    FServer = new QLocalServer(this);
    FServer->setSocketOptions(QLocalServer::UserAccessOption);
    connect(FServer, &QLocalServer::newConnection, this, &TSingleInstance::OnNewConnection);
    if (FServer->listen(FServerName)) return true;
    // Nobody accepted connections on that name: what is left is the socket file of an instance that
    // crashed, removed only when it is this user's.
    if (OwnedByOther(FServerName)) return false;
    QFile::remove(FServerName);
    return FServer->listen(FServerName);
}

bool TSingleInstance::FindInstance(int timeoutMs)
{
    // Without a private folder the program runs on its own.
    if (FServerName.isEmpty()) return false;
    FLock = std::make_unique<QLockFile>(QFileInfo(FServerName).path() + u'/' +
                                        QFileInfo(FServerName).completeBaseName() + QStringLiteral(".lock"));
    FLock->setStaleLockTime(10000);
    // Waiting longer than a start takes means the holder is stuck: carry on without the lock.
    const bool locked = FLock->tryLock(timeoutMs * 2);
    const TAnswer answer = AskRunningInstance(timeoutMs);
    const bool found = answer == Answered || answer == Slow;
    // A socket of another user stays where it is: this process runs without listening.
    if (answer == Nobody) Listen();
    if (locked) FLock->unlock();
    FLock.reset();
    return found;
}

void TSingleInstance::OnNewConnection()
{
    while (QLocalSocket* socket = FServer->nextPendingConnection()) {
        // A process of another user is not answered.
        if (!PeerIsThisUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        auto serve = [this, socket]() {
            while (socket->canReadLine()) {
                if (socket->readLine() == ShowCommand) {
                    socket->write(ShowAnswer);
                    socket->flush();
                    emit ShowRequested();
                }
            }
        };
        connect(socket, &QLocalSocket::readyRead, this, serve);
        // A request sent while this instance was busy may already be waiting.
        serve();
    }
}
