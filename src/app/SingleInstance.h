#pragma once
// One running program per user session.
//
// The first instance listens on a local socket whose name carries the user id. A later start connects
// to it, sends "show" and ends; the running instance then brings its window back. A socket left behind
// by a crashed instance (nobody accepts connections on it) is removed before listening; a socket whose
// instance accepts the connection but is slow to answer is never removed.
#include <memory>
#include <QLockFile>
#include <QObject>
#include <QString>

class QLocalServer;

class TSingleInstance : public QObject
{
    Q_OBJECT
public:
    // key: the program's name; the socket name adds the user id to it.
    explicit TSingleInstance(const QString& key = QStringLiteral("VoskFind"), QObject* parent = nullptr);
    ~TSingleInstance() override;

    // The socket name used by this user's instances.
    QString ServerName() const { return FServerName; }

    // True when another instance of this user runs: it answered and was asked to show its window, or
    // it accepted the connection but did not answer in time (its window is still being built, or it is
    // busy); this process should then end. False when no instance runs: this process becomes the one
    // (it listens from now on). Holding a lock file around the check and the listen keeps two
    // simultaneous starts from both believing they are the first one.
    bool FindInstance(int timeoutMs = 2000);

    // True once this process listens as the running instance.
    bool IsListening() const;

signals:
    // A later start asked this instance to bring its window back.
    void ShowRequested();

private:
    enum TAnswer
    {
        Answered, // the running instance confirmed the request
        Slow,     // someone listens but did not answer (or accept) in time
        Nobody,   // no socket, or nobody listening on it
    };
    TAnswer AskRunningInstance(int timeoutMs);
    // Listens on the name; called only once nobody accepts connections on it, so a socket file left
    // there is dead and replaced.
    bool Listen();
    void OnNewConnection();

    QString FServerName;
    std::unique_ptr<QLockFile> FLock;
    QLocalServer* FServer = nullptr;
};
