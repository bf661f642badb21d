// The index cache file's reader on any bytes, as they come and sealed (owner, size and checksum made
// right, so that the record checks are reached); whatever it takes in saves and reads back the same.
#include "FolderIndex.h"
#include "IndexFile.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <map>
#include <string>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {
// Every record, in folder order (the index keeps no order of its own).
std::map<std::pair<quint64, quint64>, std::string> Dump(const TFolderIndex& index)
{
    std::map<std::pair<quint64, quint64>, std::string> m;
    index.ForEachRecord([&m](const TFolderIndex::TRecord& r) {
        m[{r.Stamp.Dev, r.Stamp.Ino}] =
            std::to_string(r.Stamp.ChangeNs) + "/" + std::to_string(r.ReadNs) + "/" + r.Block.Bytes();
    });
    return m;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    TFolderIndex raw;
    ParseIndexFile(bytes, getuid(), raw);
    if (size_t(bytes.size()) < KIndexHeaderSize) return 0;
    const quint32 uid = getuid();
    const quint64 payload = quint64(bytes.size()) - KIndexHeaderSize;
    const quint64 sum = IndexFileChecksum(bytes.constData() + KIndexHeaderSize, size_t(payload));
    std::memcpy(bytes.data() + KIndexOwnerAt, &uid, 4);
    std::memcpy(bytes.data() + KIndexPayloadSizeAt, &payload, 8);
    std::memcpy(bytes.data() + KIndexChecksumAt, &sum, 8);
    TFolderIndex sealed;
    if (!ParseIndexFile(bytes, uid, sealed)) {
        if (sealed.Stats().Folders != 0) std::abort(); // taken whole or not at all
        return 0;
    }
    QByteArray name = QFile::encodeName(QDir::tempPath()) + "/fuzz-index-XXXXXX";
    char* path = name.data();
    const int fd = mkstemp(path);
    if (fd < 0) return 0;
    close(fd);
    if (!SaveIndexFile(QString::fromLocal8Bit(path), sealed)) {
        std::fprintf(stderr, "not saved\n");
        std::abort();
    }
    TFolderIndex again;
    const bool loaded = LoadIndexFile(QString::fromLocal8Bit(path), again) == ilLoaded;
    unlink(path);
    unlink((std::string(path) + ".lock").c_str());
    if (!loaded || Dump(again) != Dump(sealed)) {
        std::fprintf(stderr, "loaded %d, %zu vs %zu\n", int(loaded), Dump(again).size(), Dump(sealed).size());
        std::abort();
    }
    return 0;
}
