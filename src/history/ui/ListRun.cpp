#include "ListRun.h"

#include "AppFolders.h"
#include "BusyHold.h"
#include "DirState.h"
#include "Dlg_Frm.h"
#include "ExFind_Frm.h"
#include "FormatText.h"
#include "HistoDirs_Frm.h"
#include "NameTools.h"
#include "New_Frm.h"
#include "ResultCheck.h"
#include "ResultList.h"
#include "ResultTable.h"
#include "WaitDelay.h"
#include "WinTools.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QTimer>

#include <cstdio>

namespace {
// A load that ends within TWaitDelay::DelayMs shows no wait window; one that runs longer shows it from
// then on, for at least this long so that its text can be read.
constexpr int MinimumWaitMs = 1000;

// Restores the cursor set for a load, whatever way the load ends.
struct TWaitCursor
{
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};
} // namespace

TListRun::TListRun(const TListHost& host, QObject* parent) : QObject(parent), FHost(host)
{
    Q_ASSERT(FHost.Window && FHost.Memd_F && FHost.Dbg_F && FHost.Busy && FHost.Ready);
    Q_ASSERT(FHost.RefreshListButtons && FHost.DropFocus && FHost.SelectedCount && FHost.FileCaption &&
             FHost.SetFileCaption);
    Q_ASSERT(FHost.ShowFirstFile && FHost.SelectSearchFolder && FHost.FocusTree);
}

QString TListRun::LoadWaitText()
{
    return tr("Chargement du résultat de l'historique de recherche\n\nCette liste est automatiquement "
              "contrôlée\nafin d'en retirer les fichiers supprimés ou déplacés");
}

QString TListRun::EmptyListNotice()
{
    return tr("Cet historique de recherche est vide...\nLes fichiers qui étaient référencés par cette "
              "liste\nont été déplacés ou supprimés...\n\n( Historique automatiquement supprimé par le "
              "programme )");
}

QString TListRun::UnreadLinesNotice()
{
    return tr("§0 ligne(s) de cette liste n'ont pas pu être lues et ne sont pas affichées.\nLe fichier de "
              "la liste est conservé tel quel.\n\n§1");
}

QString TListRun::LastResultCaption()
{
    return tr("Résultat de la recherche précédente");
}

QString TListRun::SaveCaption()
{
    return tr("Enregistrer la liste des fichiers...");
}

bool TListRun::Idle() const
{
    return FHost.Ready() && !*FHost.Busy;
}

QString TListRun::LastResultFile()
{
    return FindFileIgnoringCase(FindDir, LastResultFileName);
}

bool TListRun::HasSavedLists()
{
    if (FindDir.isEmpty()) return false;
    QDir dir(FindDir);
    dir.setNameFilters({u'*' + SavedListExtension});
    dir.setFilter(QDir::Files | QDir::Hidden);
    return !dir.entryList().isEmpty(); // name filters ignore case
}

bool TListRun::IsSearchResultCaption(const QString& caption)
{
    return caption.indexOf(tr("Fichiers trouvés")) == 1;
}

bool TListRun::ShowsSearchResult() const
{
    return FHost.Memd_F->RecordCount() > 0 && IsSearchResultCaption(FHost.FileCaption());
}

void TListRun::KeepLastResult()
{
    if (!ShowsSearchResult()) return;
    FHost.Memd_F->ResetTextFormat();
    // As when a new search starts, a failed write of this automatic copy does not stop the load.
    SaveResultList(*FHost.Memd_F, LastResultFile());
}

bool TListRun::LoadResultList(const QString& file, const QString& caption)
{
    KeepLastResult();
    return LoadList(file, caption).Rows > 0;
}

TListRun::TLoaded TListRun::LoadList(const QString& file, const QString& caption)
{
    TResultTable* table = FHost.Memd_F;
    int rows = 0;
    TResultListReadResult read;
    {
        TWaitCursor cursor;
        {
            TBusyHold busy(*FHost.Busy);
            TWaitDelay delay;
            delay.Start();
            if (FHost.Nbt_Rech) FHost.Nbt_Rech->setEnabled(false);
            if (FHost.Tmr_Sel) FHost.Tmr_Sel->stop();

            // A fresh table in the program's regional text form; the list neither repaints nor follows
            // the table until the check is done.
            table->Empty();
            if (FHost.ForgetLayout) FHost.ForgetLayout();
            SuspendRedraw(FHost.Dbg_F);
            table->DisableControls();
            // The reading and the check run away from the window, which stays alive meanwhile.
            bool waitShown = false;
            read = ReadCheckedResultList(*table, file, [&] {
                       QCoreApplication::processEvents();
                       if (!waitShown && delay.Due()) {
                           waitShown = true;
                           ShowWait(FHost.Window, LoadWaitText());
                       }
                   }).Read;
            table->EnableControls();

            rows = table->RecordCount();
            FHost.SetFileCaption(u' ' + (rows > 0 ? caption : tr("Fichiers trouvés")));
            FHost.ShowFirstFile();
            ResumeRedraw(FHost.Dbg_F);
        }
        CloseWait(FHost.Window, MinimumWaitMs);
        if (FHost.Tmr_Sel) FHost.Tmr_Sel->start();
        FHost.RefreshListButtons();
        if (FHost.Nbt_Rech) FHost.Nbt_Rech->setEnabled(true);
        FocusWithRetry(FHost.Dbg_F, 10);
    }
    // A file that is not a result list (anything but an empty one) is not an empty list either.
    const bool notAList = !read.IsResultList && QFileInfo(file).size() > 0;
    if (!read.Opened || (rows == 0 && read.LinesSkipped == 0 && notAList)) {
        // A list that could not be read is not an empty one: it stays on disk.
        ShowInfo(FHost.Window, FormatText(tr("Cette liste de fichiers n'a pas pu être lue...\n\n§0"), file));
    } else if (read.LinesSkipped > 0) {
        // Lines that could not be read may still name files: the list is kept as it is on disk.
        ShowInfo(FHost.Window, FormatText(UnreadLinesNotice(), QVariantList{QString::number(read.LinesSkipped), file}));
    } else if (rows == 0) {
        // Every row named a file that is gone: the list lies in the program's find folder and is removed
        // for good.
        DeleteFileSafe(file, false, true);
        ShowInfo(FHost.Window, EmptyListNotice(), 4);
    }
    return {read.Opened, rows};
}

void TListRun::Dxb_LastClick()
{
    if (!Idle()) return;
    const QString file = LastResultFile();
    if (!QFileInfo(file).isFile()) return;
    if (!ShowsSearchResult()) {
        LoadList(file, LastResultCaption());
        return;
    }

    // A search result on display becomes the last result in place of the one about to be shown, but
    // only once that one has been read: until then it waits in a file beside it, so that neither is lost
    // and the command brings the other one back next time.
    const QString shownCaption = FHost.FileCaption();
    QString aside;
    TTextSaveResult kept;
    {
        QTemporaryFile reserved(file + QStringLiteral(".XXXXXX"));
        reserved.setAutoRemove(false);
        if (reserved.open())
            aside = reserved.fileName();
        else
            kept.Error = reserved.errorString();
    }
    if (!aside.isEmpty()) {
        FHost.Memd_F->ResetTextFormat();
        kept = SaveResultList(*FHost.Memd_F, aside);
    }
    if (!kept.Ok) {
        // The list on display could not be put aside: it stays on display rather than being lost.
        if (!aside.isEmpty()) QFile::remove(aside);
        ShowInfo(FHost.Window,
                 FormatText(tr("La liste des fichiers n'a pas pu être enregistrée...\n\n§0"), kept.Error));
        return;
    }

    const TLoaded loaded = LoadList(file, LastResultCaption());
    if (loaded.Read) {
        // Shown (or found empty and removed): the search result takes its place.
        if (std::rename(QFile::encodeName(aside).constData(), QFile::encodeName(file).constData()) != 0)
            QFile::remove(aside);
    } else {
        // The previous result could not be read and stays on disk; the search result comes back on display.
        LoadList(aside, shownCaption.mid(1));
        QFile::remove(aside);
    }
}

void TListRun::Nbt_SaveListClick()
{
    if (!Idle() || FHost.Memd_F->RecordCount() == 0 || FHost.SelectedCount() == 0) return;
    FHost.DropFocus();
    QCoreApplication::processEvents();
    QString name;
    if (AskName(FHost.Window, name, SaveCaption(), 0, true)) {
        TTextSaveResult saved;
        {
            TBusyHold busy(*FHost.Busy);
            TWaitCursor cursor;
            saved = SaveResultList(*FHost.Memd_F, SavedListFileName(FindDir, name));
        }
        // A list that could not be written, or not whole, is said so: the user would count on it later.
        if (!saved.Ok)
            ShowInfo(
                FHost.Window,
                FormatText(tr("La liste des fichiers n'a pas pu être enregistrée...\n\n§0"), saved.Error));
        else if (saved.RowsLeftOut > 0)
            ShowInfo(FHost.Window,
                     FormatText(tr("§0 fichier(s) dont le nom contient un saut de ligne ne figurent pas dans "
                                   "la liste enregistrée."),
                                QString::number(saved.RowsLeftOut)));
    }
    FocusWithRetry(FHost.Dbg_F, 10);
}

void TListRun::Dxb_ExClick()
{
    if (!Idle() || !HasSavedLists()) return;
    QString file;
    if (!AskSavedResult(FHost.Window, file)) return;
    LoadResultList(file, FileBaseName(file));
}

void TListRun::Dxb_HistoPopup()
{
    if (!Idle()) return;
    if (FHost.Dxb_HistoDirRech) FHost.Dxb_HistoDirRech->setEnabled(true);
    if (FHost.Dxb_Last) FHost.Dxb_Last->setEnabled(QFileInfo(LastResultFile()).isFile());
    if (FHost.Dxb_Ex) FHost.Dxb_Ex->setEnabled(HasSavedLists());
    if (FHost.Nbt_SaveList) FHost.Nbt_SaveList->setEnabled(FHost.Memd_F->RecordCount() > 0);
    QCoreApplication::processEvents();
}

void TListRun::Nbt_HistoClick()
{
    if (!Idle()) return;
    FHost.DropFocus();
    QString folder;
    if (ShowFolderHistory(FHost.Window, QStringLiteral("VOSKFINDDIR"), folder))
        FHost.SelectSearchFolder(folder);
    FHost.FocusTree();
}
