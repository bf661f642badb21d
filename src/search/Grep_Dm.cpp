#include "Grep_Dm.h"

#include "FileGrep.h"

#include <QFileInfo>

TDm_Grep::TDm_Grep(QObject* parent) : QObject(parent)
{
    DataModuleCreate();
}

TDm_Grep::~TDm_Grep() = default;

void TDm_Grep::DataModuleCreate()
{
    Grep_1 = new TFileGrep(this);
    Grep_1->setObjectName(QStringLiteral("Grep_1"));
    Grep_1->SetThreadedSearch(false);
    Grep_1->SetThreadPriority(tpIdle);
    Grep_1->SetInternalFoundList(false);
    Grep_1->OnFound = [this](TFileGrep* sender, const QString& found) { Grep_1Found(sender, found); };
    FListing.clear();
}

bool TDm_Grep::ListFiles(QStringList& list, const QString& folder, const QString& masks, bool withSubfolders)
{
    FListing.clear();
    list.clear();
    try {
        const QString maskText = masks.isEmpty() ? QStringLiteral("*.*") : masks;
        QString dir = folder.trimmed().isEmpty() ? QString() : folder;
        if (!dir.isEmpty()) {
            const QFileInfo info(dir);
            if (info.exists() && !info.isDir()) dir = info.absolutePath();
            if (!dir.endsWith(u'/')) dir += u'/';
        }
        Grep_1->SetDirs(dir);
        Grep_1->SetFileMasks(maskText);
        Grep_1->SetRecurseSubDirs(withSubfolders);
        Grep_1->Start();
    } catch (...) {
        // The entries listed before the error are still handed over.
    }
    list = FListing;
    return !list.isEmpty();
}

// The found string is "folder/;name;". The folder field is everything up to its last "/" (a name
// never holds one), so names and folders that contain the delimiter still give their true path.
void TDm_Grep::Grep_1Found(TFileGrep* sender, const QString& found)
{
    const qsizetype slash = found.lastIndexOf(u'/');
    if (slash < 0) return;
    const QChar delim = sender ? sender->ReturnDelimiter() : QChar(u';');
    QString name = found.mid(slash + 2); // after "/" and its delimiter
    if (name.endsWith(delim)) name.chop(1);
    if (name.isEmpty() || name == u"." || name == u"..") return;
    FListing << found.left(slash + 1) + name;
}

void TDm_Grep::ReleaseListing()
{
    FListing.clear();
    FListing.squeeze();
}
