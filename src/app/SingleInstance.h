#pragma once
// One running program per user session.
//
// The first instance listens on a local socket in a folder private to the user. A later start connects
// to it, sends "show" and ends; the running instance then brings its window back. A socket left behind
// by a crashed instance (nobody accepts connections on it) is removed before listening; a socket whose
// instance accepts the connection but is slow to answer is never removed.
//
// The socket and its lock file live in $XDG_RUNTIME_DIR when it is a private folder of the user (owned by
// the user, not a symbolic link, closed to everyone else); else in a folder of the user's own with mode
// 0700 in the temporary folder, else in the user's cache folder (each made when missing). A folder that
// does not pass these checks, or where the socket's name is taken by a file of another user, is passed
// over: another user can neither make a start end as if the program ran nor keep it from listening.
// Another user's socket is never connected to, answered or removed: the process at the other end of a
// connection must run as this user (its credentials are asked of the connection), else the connection is
// dropped unanswered.
#include <memory>
#include <QLockFile>
#include <QObject>
#include <QString>

class QLocalServer;

// Whether `path` is a folder private to this user: owned by the user, not a symbolic link, and with no
// permission for the group or others.
bool IsPrivateFolder(const QString& path);

class TSingleInstance : public QObject
{
    Q_OBJECT
public:
    // key: the program's name, which names the socket and its lock file.
    explicit TSingleInstance(const QString& key = QStringLiteral("VoskFind"), QObject* parent = nullptr);
    ~TSingleInstance() override;

    // The full path of the socket used by this user's instances; empty when no private folder could be
    // found or made (the program then runs without looking for another instance).
    QString ServerName() const { return FServerName; }

    // True when another instance of this user runs: it answered and was asked to show its window, or
    // it accepted the connection but did not answer in time (its window is still being built, or it is
    // busy); this process should then end. False when no instance runs: this process becomes the one
    // (it listens from now on, when it can). Holding a lock file around the check and the listen keeps
    // two simultaneous starts from both believing they are the first one.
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
        Stranger, // the socket or the process behind it belongs to another user
    };
    TAnswer AskRunningInstance(int timeoutMs);
    // Listens on the name; called only once nobody accepts connections on it, so a socket file of this
    // user left there is dead and replaced.
    bool Listen();
    void OnNewConnection();

    QString FServerName;
    std::unique_ptr<QLockFile> FLock;
    QLocalServer* FServer = nullptr;
};
