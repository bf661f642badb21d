#include "IndexRun.h"

#include "FileNames.h"
#include "FolderIndex.h"
#include "FolderWatch.h"
#include "IndexFile.h"
#include "IndexSaveSchedule.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTimer>

#include <algorithm>

namespace {
// The layout that holds `w` directly, searched from its parent's layout down.
QBoxLayout* LayoutOf(QLayout* layout, QWidget* w, int& at)
{
    if (!layout) return nullptr;
    const int i = layout->indexOf(w);
    if (i >= 0) {
        at = i;
        return qobject_cast<QBoxLayout*>(layout);
    }
    for (int k = 0; k < layout->count(); ++k)
        if (QBoxLayout* found = LayoutOf(layout->itemAt(k)->layout(), w, at)) return found;
    return nullptr;
}
} // namespace

TIndexRun::TIndexRun(const TIndexHost& host, QObject* parent)
    : QObject(parent), FHost(host), FIndex(std::make_unique<TFolderIndex>())
{
    Q_ASSERT(FHost.Beside && FHost.Tools && FHost.Mask && FHost.Folder && FHost.Idle && FHost.TypedSearch);
    // A damaged, foreign or old cache file is dropped: it is written anew by the next save.
    if (LoadIndexFile(CacheFile(), *FIndex) == ilRejected) RemoveRejectedIndexFile(CacheFile());
    FWatch = std::make_unique<TFolderWatch>(*FIndex);

    Lab_Index = new QLabel(FHost.Beside->parentWidget());
    Lab_Index->setObjectName(QStringLiteral("Lab_Index"));
    Lab_Index->setStyleSheet(QStringLiteral("color: rgb(0, 0, 111);"));
    int at = -1;
    if (QBoxLayout* layout = LayoutOf(FHost.Beside->parentWidget()->layout(), FHost.Beside, at))
        layout->insertWidget(at + 1, Lab_Index);

    Dxb_Forget = new QAction(this);
    Dxb_Forget->setObjectName(QStringLiteral("Dxb_Forget"));
    // A group of its own after the file commands: the items below it (and the closing command, last)
    // keep their places.
    QAction* before = nullptr;
    for (QAction* item : FHost.Tools->actions())
        if (item->isSeparator()) {
            before = item;
            break;
        }
    FHost.Tools->insertSeparator(before);
    FHost.Tools->insertAction(before, Dxb_Forget);
    connect(Dxb_Forget, &QAction::triggered, this, &TIndexRun::Dxb_ForgetClick);

    Tmr_Type = new QTimer(this);
    Tmr_Type->setObjectName(QStringLiteral("Tmr_Type"));
    Tmr_Type->setSingleShot(true);
    Tmr_Type->setInterval(150);
    connect(Tmr_Type, &QTimer::timeout, this, &TIndexRun::Tmr_TypeTimer);
    connect(FHost.Mask, &QComboBox::editTextChanged, this, &TIndexRun::Chp_CritChange);

    Tmr_Index = new QTimer(this);
    Tmr_Index->setObjectName(QStringLiteral("Tmr_Index"));
    Tmr_Index->setInterval(500);
    connect(Tmr_Index, &QTimer::timeout, this, &TIndexRun::Tmr_IndexTimer);
    Tmr_Index->start();

    // What was loaded needs no saving; what searches and the watcher record from now on does.
    FSchedule = std::make_unique<TIndexSaveSchedule>(
        FIndex->Changes(), FHost.SaveDelayMs < 0 ? TIndexSaveSchedule::KDefaultDelayMs : FHost.SaveDelayMs);
    FClock.start();
    Tmr_Save = new QTimer(this);
    Tmr_Save->setObjectName(QStringLiteral("Tmr_Save"));
    Tmr_Save->setInterval(int(std::clamp<qint64>(FSchedule->DelayMs() / 4, 10, 500)));
    connect(Tmr_Save, &QTimer::timeout, this, &TIndexRun::Tmr_SaveTimer);
    Tmr_Save->start();
    RetranslateTexts();
}

TIndexRun::~TIndexRun()
{
    // The save under way and the watcher go before the index they read and write.
    JoinSaver();
    FWatch.reset();
}

QString TIndexRun::CacheFile() const
{
    return FHost.CacheFile.isEmpty() ? IndexFilePath() : FHost.CacheFile;
}

void TIndexRun::RetranslateTexts()
{
    Dxb_Forget->setText(tr("Oublier les dossiers indexés"));
    Lab_Index->setToolTip(
        tr("indexé : la liste du dossier choisi est à jour en mémoire, la recherche suit la saisie du masque"));
    Tmr_IndexTimer();
}

QString TIndexRun::StateText(const QString& folder) const
{
    switch (folder.isEmpty() ? TFolderWatch::wsNone : FWatch->State(EncodeFileName(folder))) {
    case TFolderWatch::wsCurrent:
        return tr("indexé");
    case TFolderWatch::wsPending:
        return tr("en cours");
    default:
        return tr("non indexé");
    }
}

void TIndexRun::Tmr_IndexTimer()
{
    const QString text = StateText(FHost.Folder());
    if (Lab_Index->text() != text) Lab_Index->setText(text);
}

void TIndexRun::Chp_CritChange()
{
    if (FWatch->State(EncodeFileName(FHost.Folder())) == TFolderWatch::wsCurrent) Tmr_Type->start();
}

void TIndexRun::Tmr_TypeTimer()
{
    if (FWatch->State(EncodeFileName(FHost.Folder())) != TFolderWatch::wsCurrent) return;
    // A search or another command running: the list follows once it is over.
    if (!FHost.Idle()) {
        Tmr_Type->start();
        return;
    }
    FHost.TypedSearch();
}

void TIndexRun::Dxb_ForgetClick()
{
    JoinSaver();
    FWatch->Clear();
    FIndex->Clear();
    // Emptied rather than removed: the forgetting time it keeps tells a command-line run that loaded the
    // listings before now not to write them back. A file that cannot be written is removed.
    if (!ForgetIndexFile(CacheFile())) QFile::remove(CacheFile());
    FSchedule->Done(FIndex->Changes());
    Tmr_IndexTimer();
}

void TIndexRun::JoinSaver()
{
    if (!FSaver.joinable()) return;
    FSaver.join();
    FSchedule->Ended();
}

bool TIndexRun::Saving() const
{
    return FSaver.joinable();
}

void TIndexRun::Tmr_SaveTimer()
{
    if (FSaver.joinable() && FSaverDone) JoinSaver();
    const quint64 changes = FIndex->Changes();
    if (!FSchedule->Tick(changes, FClock.elapsed(), FHost.Idle())) return;
    FSchedule->Began(changes);
    FSaverDone = false;
    // A save that fails is tried again after the next change, and at close.
    FSaver = std::thread([this, path = CacheFile()] {
        SaveIndexFile(path, *FIndex);
        FSaverDone = true;
    });
}

bool TIndexRun::Save()
{
    JoinSaver();
    const quint64 changes = FIndex->Changes();
    const bool ok = SaveIndexFile(CacheFile(), *FIndex);
    FSchedule->Done(changes);
    return ok;
}
