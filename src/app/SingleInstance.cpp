#include "SingleInstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <unistd.h>

namespace {
const QByteArray ShowCommand = "show\n";
const QByteArray ShowAnswer = "ok\n";
} // namespace

TSingleInstance::TSingleInstance(const QString& key, QObject* parent) : QObject(parent)
{
    FServerName = key + QStringLiteral("-") + QString::number(static_cast<qulonglong>(::getuid()));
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
    // crashed.
    QLocalServer::removeServer(FServerName);
    return FServer->listen(FServerName);
}

bool TSingleInstance::FindInstance(int timeoutMs)
{
    FLock = std::make_unique<QLockFile>(QDir::temp().filePath(FServerName + QStringLiteral(".lock")));
    FLock->setStaleLockTime(10000);
    // Waiting longer than a start takes means the holder is stuck: carry on without the lock.
    const bool locked = FLock->tryLock(timeoutMs * 2);
    const TAnswer answer = AskRunningInstance(timeoutMs);
    const bool found = answer != Nobody;
    if (!found) Listen();
    if (locked) FLock->unlock();
    FLock.reset();
    return found;
}

void TSingleInstance::OnNewConnection()
{
    while (QLocalSocket* socket = FServer->nextPendingConnection()) {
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
