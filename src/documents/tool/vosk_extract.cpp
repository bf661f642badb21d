// vosk-extract: the helper process that parses documents for the search (see ExtractWorker.h for the
// exchange). It serves requests one after the other until its input closes. Each request runs under an
// alarm well past its time bound, so that a helper whose program has gone away does not parse forever.
//
// Built a second time as vosk-extract-test for the tests only (VOSK_EXTRACT_TEST_HOOKS): a document
// holding "%vosk-test-hang" then never ends, one holding "%vosk-test-crash" kills the helper.
#include "DocumentText.h"
#include "ExtractWorker.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

bool ReadAll(int fd, char* p, std::size_t n)
{
    while (n > 0) {
        const ssize_t got = read(fd, p, n);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        p += got;
        n -= std::size_t(got);
    }
    return true;
}

bool WriteAll(int fd, const char* p, std::size_t n)
{
    while (n > 0) {
        const ssize_t put = write(fd, p, n);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        p += put;
        n -= std::size_t(put);
    }
    return true;
}

#ifdef VOSK_EXTRACT_TEST_HOOKS
void TestHooks(const std::string& data)
{
    if (data.find("%vosk-test-hang") != std::string::npos)
        for (;;)
            pause();
    if (data.find("%vosk-test-crash") != std::string::npos) raise(SIGKILL);
}
#endif

} // namespace

int main()
{
    using namespace ExtractProtocol;
    // The exchange keeps its own descriptor; anything a library prints goes to the standard error.
    const int io = fcntl(0, F_DUPFD_CLOEXEC, 3);
    if (io < 0) return 2;
    dup2(2, 1);
    const int devNull = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (devNull >= 0) {
        dup2(devNull, 0);
        close(devNull);
    }
    if (!WriteAll(io, "VXOK", 4)) return 2;
    const TExtractLimits defaults;
    for (;;) {
        char head[kRequestHead];
        if (!ReadAll(io, head, sizeof head)) return 0; // the program is done with this helper
        if (std::memcmp(head, "VXRQ", 4) != 0) return 2;
        const auto kind = TDocumentKind(std::uint8_t(head[4]));
        TExtractLimits limits;
        limits.TimeoutMs = int(std::min<std::uint32_t>(GetU32(head + 8), 24u * 3600 * 1000));
        limits.MaxXmlBytes = qint64(std::min<std::uint64_t>(GetU64(head + 12), std::uint64_t(1) << 40));
        const std::uint64_t len = GetU64(head + 20);
        if (len > std::uint64_t(defaults.MaxFileBytes)) return 2;
        std::string data(std::size_t(len), '\0');
        if (!ReadAll(io, data.data(), data.size())) return 0;
        // The program kills a helper past the bound; this alarm only ends one left without its program.
        alarm(unsigned(limits.TimeoutMs / 1000) * 2 + 30);
#ifdef VOSK_EXTRACT_TEST_HOOKS
        TestHooks(data);
#endif
        TExtracted r;
        if (const TTextExtractor* ex = kind == TDocumentKind::Pdf || kind == TDocumentKind::Zip ? ExtractorFor(kind) : nullptr) {
            const std::atomic<bool> cancel{false};
            r = ex->Extract(data.data(), data.size(), limits, cancel);
        } else {
            r.Status = TExtracted::Failed;
            r.Reason = QStringLiteral("unknown kind");
        }
        alarm(0);
        const std::string reason = r.Reason.toStdString();
        char answer[kAnswerHead] = {'V', 'X', 'R', 'S'};
        answer[4] = char(r.Status);
        answer[5] = char(r.Lasting ? 1 : 0);
        PutU32(answer + 8, std::uint32_t(reason.size()));
        PutU64(answer + 12, r.Text.size());
        if (!WriteAll(io, answer, sizeof answer) || !WriteAll(io, reason.data(), reason.size()) ||
            !WriteAll(io, r.Text.data(), r.Text.size()))
            return 0;
    }
}
