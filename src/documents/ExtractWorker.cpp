/*
 * Runs document extraction in separate helper processes, which talk over a Unix socket pair tied
 * to their standard input and output. The helper program is looked up beside the running
 * executable unless one is set. TPool keeps up to eight idle helpers for that program and starts
 * new ones on demand, each of which must first send a four-byte greeting. Exchange sends a fixed
 * header, then the file's bytes, and reads back a header, a reason and the text, all under one
 * deadline. ExtractWorkers::Extract returns false only when there is no helper program, and then
 * the caller extracts in-process.
 */
#include "ExtractWorker.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

// Values are little-endian: PutU32 of 0x0A0B0C0D writes the bytes 0D 0C 0B 0A, and GetU32 reads
// them back from the last byte to the first.
void ExtractProtocol::PutU32(char* at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        at[i] = char((v >> (8 * i)) & 0xFF);
}

void ExtractProtocol::PutU64(char* at, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        at[i] = char((v >> (8 * i)) & 0xFF);
}

std::uint32_t ExtractProtocol::GetU32(const char* at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | std::uint8_t(at[i]);
    return v;
}

std::uint64_t ExtractProtocol::GetU64(const char* at)
{
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | std::uint8_t(at[i]);
    return v;
}

namespace {

using TClock = std::chrono::steady_clock;

// How long a new helper may take to say it is ready (loading its libraries; slow under the sanitizers).
constexpr int kStartMs = 15000;
// Helpers kept waiting for work at most (one per search thread is enough).
constexpr std::size_t kKeptIdle = 8;
// What a helper may add to the text bound of a request (the separators it writes between pages and parts).
constexpr std::uint64_t kTextSlack = 1 << 20;

struct TWorker
{
    // Pid -1 and Fd -1 together mean no helper; Start returns this when a helper could not be
    // started or never greeted.
    pid_t Pid = -1;
    int Fd = -1;
};

// Late means the deadline passed. Broken means a socket error, the helper's end, or an answer that
// fails its checks.
enum class TIo
{
    Done,
    Late,
    Broken
};

int MsLeft(TClock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now()).count();
    // A deadline already past gives 0, so poll returns at once; a very distant deadline is clamped
    // to INT_MAX.
    return left <= 0 ? 0 : left > INT_MAX ? INT_MAX : int(left);
}

// Waits for `events` on fd until the deadline.
TIo Await(int fd, short events, TClock::time_point deadline)
{
    for (;;) {
        pollfd p{fd, events, 0};
        const int n = poll(&p, 1, MsLeft(deadline));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return TIo::Broken;
        if (n == 0) return TIo::Late;
        return TIo::Done; // ready, or hung up / in error: the read or write that follows tells which
    }
}

TIo SendAll(int fd, const char* p, std::size_t n, TClock::time_point deadline)
{
    while (n > 0) {
        // MSG_NOSIGNAL turns a write to a dead helper into an EPIPE error, which becomes Broken,
        // instead of a SIGPIPE. MSG_DONTWAIT leaves every wait to Await and its deadline.
        const ssize_t put = send(fd, p, n, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (put > 0) {
            p += put;
            n -= std::size_t(put);
            continue;
        }
        if (put < 0 && errno == EINTR) continue;
        if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const TIo w = Await(fd, POLLOUT, deadline);
            if (w != TIo::Done) return w;
            continue;
        }
        return TIo::Broken;
    }
    return TIo::Done;
}

TIo RecvAll(int fd, char* p, std::size_t n, TClock::time_point deadline)
{
    while (n > 0) {
        const ssize_t got = recv(fd, p, n, MSG_DONTWAIT);
        if (got > 0) {
            p += got;
            n -= std::size_t(got);
            continue;
        }
        if (got == 0) return TIo::Broken; // the helper ended
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            const TIo w = Await(fd, POLLIN, deadline);
            if (w != TIo::Done) return w;
            continue;
        }
        return TIo::Broken;
    }
    return TIo::Done;
}

void Reap(pid_t pid)
{
    // waitpid is retried when a signal interrupts it, so the ended child is always collected.
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

// Ends a helper at once and collects it.
void Kill(TWorker& w)
{
    if (w.Pid > 0) {
        // SIGKILL, because a helper that is busy or out of step may never read its input again;
        // waiting for it to end first is what lets Reap return.
        kill(w.Pid, SIGKILL);
        Reap(w.Pid);
    }
    if (w.Fd >= 0) close(w.Fd);
    w = TWorker();
}

std::string DirOfRunningProgram()
{
    char buf[PATH_MAX];
    // readlink adds no terminating NUL, so the path is built from the returned length; an
    // unreadable link means no helper.
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return std::string();
    std::string path(buf, std::size_t(n));
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string LookUpProgram()
{
    const std::string dir = DirOfRunningProgram();
    if (dir.empty()) return std::string();
    // The three places are tried in order, and the first executable one wins.
    for (const char* rel : {"/vosk-extract", "/../lib/vosk-find/vosk-extract", "/../libexec/vosk-find/vosk-extract"}) {
        const std::string candidate = dir + rel;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::string();
}

class TPool
{
public:
    void SetProgram(const std::string& path)
    {
        // An empty path clears FLookedUp, so the next Program() searches again. Idle helpers of
        // the old program are taken out under the lock but ended after it is released, because End
        // waits for each one to exit.
        std::vector<TWorker> old;
        {
            std::lock_guard<std::mutex> lock(FLock);
            FProgram = path;
            FLookedUp = !path.empty();
            old.swap(FIdle);
        }
        for (TWorker& w : old)
            End(w);
    }

    std::string Program()
    {
        std::lock_guard<std::mutex> lock(FLock);
        // The search runs at most once until the next SetProgram, and an empty result is kept as
        // well.
        if (!FLookedUp) {
            FProgram = LookUpProgram();
            FLookedUp = true;
        }
        return FProgram;
    }

    // A helper waiting for work (`reused` true), or a new one (Pid -1 when it could not be started).
    TWorker Take(const std::string& program, bool& reused)
    {
        {
            std::lock_guard<std::mutex> lock(FLock);
            // An idle helper is reused only when the caller's program is still the current one;
            // after a SetProgram, the caller gets a fresh helper.
            if (!FIdle.empty() && program == FProgram) {
                TWorker w = FIdle.back();
                FIdle.pop_back();
                reused = true;
                return w;
            }
        }
        reused = false;
        return Start(program);
    }

    void Give(TWorker w, const std::string& program)
    {
        {
            std::lock_guard<std::mutex> lock(FLock);
            // A helper is kept only while fewer than kKeptIdle wait and its program is still
            // current; otherwise it is ended.
            if (FIdle.size() < kKeptIdle && program == FProgram) {
                FIdle.push_back(w);
                return;
            }
        }
        End(w);
    }

    void Shutdown()
    {
        std::vector<TWorker> old;
        {
            std::lock_guard<std::mutex> lock(FLock);
            old.swap(FIdle);
        }
        for (TWorker& w : old)
            End(w);
    }

private:
    // A helper waiting for work ends when its input closes.
    static void End(TWorker& w)
    {
        // Closing comes before reaping: the helper exits only once its input closes, so waiting
        // for it first would block.
        close(w.Fd);
        Reap(w.Pid);
        w = TWorker();
    }

    static TWorker Start(const std::string& program)
    {
        TWorker w;
        int sv[2];
        // CLOEXEC keeps both ends out of other programs this process starts. dup2 onto descriptors
        // 0 and 1 makes copies without the flag, so only those survive in the helper.
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return w;
        posix_spawn_file_actions_t fa;
        posix_spawnattr_t attr;
        posix_spawn_file_actions_init(&fa);
        posix_spawnattr_init(&attr);
        posix_spawn_file_actions_adddup2(&fa, sv[1], 0);
        posix_spawn_file_actions_adddup2(&fa, sv[1], 1);
        // No signal blocked or ignored by this program's threads passes on to the helper.
        sigset_t none, deflt;
        sigemptyset(&none);
        sigemptyset(&deflt);
        for (int s : {SIGPIPE, SIGALRM, SIGTERM, SIGINT, SIGHUP, SIGCHLD})
            sigaddset(&deflt, s);
        // The helper starts with no signal blocked, and the listed signals start with their
        // default handling.
        posix_spawnattr_setsigmask(&attr, &none);
        posix_spawnattr_setsigdefault(&attr, &deflt);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        std::string arg0 = program;
        char* argv[] = {arg0.data(), nullptr};
        pid_t pid = -1;
        const int rc = posix_spawn(&pid, program.c_str(), &fa, &attr, argv, environ);
        posix_spawn_file_actions_destroy(&fa);
        posix_spawnattr_destroy(&attr);
        // The parent drops the helper's end, so reads on sv[0] see end of stream once the helper
        // exits.
        close(sv[1]);
        if (rc != 0) {
            close(sv[0]);
            return w;
        }
        w.Pid = pid;
        w.Fd = sv[0];
        char hello[4];
        // The greeting must arrive within kStartMs. Otherwise Kill resets w to Pid -1, and the
        // caller reports "helper not started".
        if (RecvAll(w.Fd, hello, 4, TClock::now() + std::chrono::milliseconds(kStartMs)) != TIo::Done ||
            std::memcmp(hello, "VXOK", 4) != 0)
            Kill(w);
        return w;
    }

    std::mutex FLock;
    std::string FProgram;
    bool FLookedUp = false;
    std::vector<TWorker> FIdle;
};

TPool& Pool()
{
    // Never destroyed: search threads may still use it while the program ends. Helpers waiting for work
    // end by themselves when the program is gone (their input closes).
    static TPool* pool = new TPool;
    return *pool;
}

TExtracted Failure(const char* reason)
{
    TExtracted r;
    r.Status = TExtracted::Failed;
    r.Reason = QString::fromLatin1(reason);
    r.Lasting = false;
    return r;
}

// One request on a helper: Done with its answer in `result`, Late, or Broken (the helper is unusable).
TIo Exchange(const TWorker& w, TDocumentKind kind, const std::string& data, const TExtractLimits& limits,
             TExtracted& result)
{
    using namespace ExtractProtocol;
    // Header layout: bytes 0-3 the magic, 4 the kind, 8-11 the time bound, 12-19 the XML bound,
    // 20-27 the data length. The remaining bytes are zero-initialised.
    char head[kRequestHead] = {'V', 'X', 'R', 'Q'};
    head[4] = char(kind);
    PutU32(head + 8, std::uint32_t(std::max(limits.TimeoutMs, 0)));
    PutU64(head + 12, std::uint64_t(std::max<qint64>(limits.MaxXmlBytes, 0)));
    PutU64(head + 20, data.size());
    // One deadline covers sending the request, the helper's work and receiving the answer.
    const TClock::time_point deadline = TClock::now() + std::chrono::milliseconds(std::max(limits.TimeoutMs, 0));
    TIo io = SendAll(w.Fd, head, sizeof head, deadline);
    if (io == TIo::Done) io = SendAll(w.Fd, data.data(), data.size(), deadline);
    char answer[kAnswerHead];
    if (io == TIo::Done) io = RecvAll(w.Fd, answer, sizeof answer, deadline);
    if (io != TIo::Done) return io;
    const std::uint8_t status = std::uint8_t(answer[4]);
    const std::uint32_t reasonLen = GetU32(answer + 8);
    const std::uint64_t textLen = GetU64(answer + 12);
    // The answer is checked before anything is allocated: a known status, a reason of at most 4096
    // bytes, and text of at most the XML bound plus 1 MiB (65 MiB with the default limits).
    // Otherwise the exchange is Broken.
    if (std::memcmp(answer, "VXRS", 4) != 0 || status > TExtracted::Failed || reasonLen > 4096 ||
        textLen > std::uint64_t(std::max<qint64>(limits.MaxXmlBytes, 0)) + kTextSlack)
        return TIo::Broken;
    std::string reason(reasonLen, '\0');
    TExtracted r;
    r.Text.resize(std::size_t(textLen));
    io = RecvAll(w.Fd, reason.data(), reason.size(), deadline);
    if (io == TIo::Done) io = RecvAll(w.Fd, r.Text.data(), r.Text.size(), deadline);
    if (io != TIo::Done) return io;
    r.Status = TExtracted::TStatus(status);
    // Byte 5 of the answer carries the Lasting flag.
    r.Lasting = answer[5] != 0;
    r.Reason = QString::fromUtf8(reason);
    result = std::move(r);
    return TIo::Done;
}

} // namespace

void ExtractWorkers::SetProgram(const QString& path)
{
    // An empty path restarts the lookup; any other is turned into the local file-name encoding.
    Pool().SetProgram(path.isEmpty() ? std::string() : QFile::encodeName(path).toStdString());
}

QString ExtractWorkers::Program()
{
    return QFile::decodeName(QByteArray::fromStdString(Pool().Program()));
}

bool ExtractWorkers::Extract(TDocumentKind kind, const std::string& data, const TExtractLimits& limits,
                             TExtracted& result)
{
    TPool& pool = Pool();
    // The program is read once, so Take and Give compare against the same string for this whole
    // request.
    const std::string program = pool.Program();
    if (program.empty()) return false;
    // A helper kept from before may have ended meanwhile: then the request goes once to a new one.
    for (int attempt = 0; attempt < 2; ++attempt) {
        bool reused = false;
        TWorker w = pool.Take(program, reused);
        // A failed start still returns true, so the caller does not fall back to in-process
        // extraction.
        if (w.Pid < 0) {
            result = Failure("helper not started");
            return true;
        }
        const TIo io = Exchange(w, kind, data, limits, result);
        if (io == TIo::Done) {
            // Only a helper that answered in full goes back to the pool; any other is killed,
            // because its place in the stream is unknown.
            pool.Give(w, program);
            return true;
        }
        Kill(w);
        // A timeout is never retried, since a second helper would meet the same slow document.
        if (io == TIo::Late) {
            result = Failure("too slow");
            return true;
        }
        // Only a reused helper gets a second attempt; a failure on a fresh one is taken as final.
        if (!reused) break;
    }
    result = Failure("helper ended");
    return true;
}

void ExtractWorkers::Shutdown()
{
    Pool().Shutdown();
}
