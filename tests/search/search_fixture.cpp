/*
 * Builds real folder trees for search tests and records a search's callbacks as text. TTree
 * creates files, folders and times below a self-removing temporary root through POSIX calls on
 * encoded names. TRecorder sets handlers on a TFileGrep that append one line per event to Events,
 * and Found reads the FOUND lines back.
 */
#include "search_fixture.h"

#include "FileNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

TTree::TTree()
{
    FDir.setAutoRemove(true);
}

TTree::~TTree()
{
    // Names that are not valid UTF-8 cannot be removed through Qt: remove the tree by its bytes.
    nftw(
        EncodeFileName(Root()).constData(),
        [](const char* path, const struct stat*, int, struct FTW*) {
            // FTW_DEPTH visits a folder after its contents, so std::remove finds it already empty;
            // FTW_PHYS removes links without entering their targets.
            std::remove(path);
            return 0;
        },
        16, FTW_DEPTH | FTW_PHYS);
}

QString TTree::File(const QString& rel, const QByteArray& content)
{
    const QString path = Root() + QLatin1Char('/') + rel;
    QDir().mkpath(QFileInfo(path).path());
    const QByteArray raw = EncodeFileName(path);
    // O_TRUNC lets a second call on the same name replace the content; if open fails, no file is
    // made but the path is still returned.
    const int fd = open(raw.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        [[maybe_unused]] const ssize_t n = write(fd, content.constData(), size_t(content.size()));
        close(fd);
    }
    return path;
}

QString TTree::Dir(const QString& rel)
{
    const QString path = Root() + QLatin1Char('/') + rel;
    QDir().mkpath(path);
    return path;
}

void TTree::Touch(const QString& rel, const QDateTime& local)
{
    const qint64 ms = local.toMSecsSinceEpoch();
    struct timespec ts[2];
    ts[0].tv_sec = ts[1].tv_sec = time_t(ms / 1000);
    // 1234567 ms becomes 1234 s and 567000000 ns; the access and modification times get the same
    // value.
    ts[0].tv_nsec = ts[1].tv_nsec = long(ms % 1000) * 1000000L;
    utimensat(AT_FDCWD, EncodeFileName(Root() + QLatin1Char('/') + rel).constData(), ts, AT_SYMLINK_NOFOLLOW);
}

TRecorder::TRecorder(TFileGrep& grep, const QString& root, bool files)
{
    // Root text in reported paths becomes "<root>", so expected lines do not depend on the
    // temporary folder's name.
    auto rel = [root](QString s) { return s.replace(root, QStringLiteral("<root>")); };
    grep.OnDirChange = [this, rel](TFileGrep*, const QString& p) {
        Events << QStringLiteral("DIR ") + rel(p);
    };
    if (files)
        grep.OnFileChange = [this](TFileGrep*, const QString& n) { Events << QStringLiteral("FILE ") + n; };
    grep.OnFound = [this, rel](TFileGrep*, const QString& f) { Events << QStringLiteral("FOUND ") + rel(f); };
    grep.OnCancel = [this](TFileGrep*) { Events << QStringLiteral("CANCEL"); };
    grep.OnFinished = [this](TFileGrep*) { Events << QStringLiteral("FINISHED"); };
    grep.OnEnd = [this](TFileGrep*) { Events << QStringLiteral("END"); };
}

QStringList TRecorder::Found() const
{
    QStringList out;
    for (const QString& e : Events)
        if (e.startsWith(QLatin1String("FOUND "))) out << e.mid(6);
    return out;
}

bool RunningAsRoot()
{
    return geteuid() == 0;
}
