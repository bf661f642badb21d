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

bool TSingleInstance::AskRunningInstance(int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(FServerName);
    if (!socket.waitForConnected(timeoutMs)) return false;
    socket.write(ShowCommand);
    if (!socket.waitForBytesWritten(timeoutMs)) return false;
    // Wait for the answer so that the running instance has really received the request; an instance
    // that hangs is not counted as running.
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(timeoutMs)) return false;
    }
    return socket.readLine() == ShowAnswer;
}

bool TSingleInstance::Listen()
{
    FServer = new QLocalServer(this);
    FServer->setSocketOptions(QLocalServer::UserAccessOption);
    connect(FServer, &QLocalServer::newConnection, this, &TSingleInstance::OnNewConnection);
    if (FServer->listen(FServerName)) return true;
    // Nobody answered on that name, so what is left is the socket file of an instance that crashed.
    QLocalServer::removeServer(FServerName);
    return FServer->listen(FServerName);
}

bool TSingleInstance::FindInstance(int timeoutMs)
{
    FLock = std::make_unique<QLockFile>(QDir::temp().filePath(FServerName + QStringLiteral(".lock")));
    FLock->setStaleLockTime(10000);
    // Waiting longer than a start takes means the holder is stuck: carry on without the lock.
    const bool locked = FLock->tryLock(timeoutMs * 2);
    bool found = AskRunningInstance(timeoutMs);
    if (!found) Listen();
    if (locked) FLock->unlock();
    FLock.reset();
    return found;
}

void TSingleInstance::OnNewConnection()
{
    while (QLocalSocket* socket = FServer->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket]() {
            while (socket->canReadLine()) {
                if (socket->readLine() == ShowCommand) {
                    socket->write(ShowAnswer);
                    socket->flush();
                    emit ShowRequested();
                }
            }
        });
    }
}
