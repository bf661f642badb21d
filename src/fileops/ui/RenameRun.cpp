#include "RenameRun.h"

#include "BatchFrame.h"
#include "Dlg_Frm.h"
#include "FormatText.h"
#include "PreviewRun.h"
#include "Rename_Frm.h"
#include "ResultTable.h"
#include "ToolsImg.h"

#include <algorithm>

#include <QCoreApplication>
#include <QFileInfo>

namespace {
constexpr int NamedFailures = 5; // the report names this many files at most
}

TRenameRun::TRenameRun(const TRenameHost& host, QObject* parent) : QObject(parent), FHost(host)
{
    Q_ASSERT(FHost.Window && FHost.Memd_F && FHost.Ready && FHost.Busy && FHost.SelectedCount &&
             FHost.SelectedRows && FHost.FrameHost);
    AskRenameHook = &AskRename;
}

bool TRenameRun::Idle() const
{
    return FHost.Ready() && !FHost.Busy();
}

QString TRenameRun::FailureReport(const TRenameResult& result)
{
    const QStringList kept = result.NotRenamed();
    if (kept.isEmpty()) return {};
    QString text = FormatText(tr("§0 fichier(s) n'ont pas pu être renommés (ils restent dans la liste) :"),
                              int(kept.size()));
    int named = 0;
    for (const TRenameItem& item : result.Items) {
        if (item.Outcome != roTaken && item.Outcome != roFailed) continue;
        if (named++ == NamedFailures) {
            text += QStringLiteral("\n   ...");
            break;
        }
        QString reason;
        if (item.Outcome == roTaken)
            reason = FormatText(tr("le nom \" §0 \" existe déjà"), QFileInfo(item.Target).fileName());
        else if (item.Reason == frUnreadable)
            reason = tr("illisible ou verrouillé");
        else if (item.Reason == frNoRights)
            reason = tr("droits insuffisants");
        else
            reason = tr("refusé par le système");
        text += QStringLiteral("\n   ") + QFileInfo(item.Source).fileName() + QStringLiteral(" ( ") + reason +
                QStringLiteral(" )");
    }
    return text;
}

void TRenameRun::Dxb_RenameClick()
{
    if (!Idle() || FHost.Memd_F->RecordCount() == 0 || FHost.SelectedCount() <= 0) return;
    QCoreApplication::processEvents();
    const QList<int> rows = FHost.SelectedRows();
    if (rows.isEmpty()) return;
    TRenameRequest request;
    for (int row : rows)
        request.Files << FHost.Memd_F->FullName(row);
    const QString single = request.Files.size() == 1 ? request.Files.first() : QString();
    if (!single.isEmpty() && !QFileInfo(single).isFile()) {
        // One file, gone since the search: said as the preview says it, rather than asking for a name.
        ShowInfo(FHost.Window, TPreviewRun::MissingText(), 2);
        return;
    }

    QString name;
    const int answer = AskRenameHook(FHost.Window, name, single, 0);
    if (answer < 0 || !Idle() || !ImgTools) return;
    request.Name = name;
    // Several files always take the prefix; one file may take the prefix or the exact name.
    request.Mode = answer == 0 ? rmPrefix : rmExactName;

    // A prefix runs with the progress window and its abandon question; one exact name without it.
    const bool withProgress = request.Mode == rmPrefix;
    TBatchFrame frame(FHost.FrameHost(), withProgress);
    TRenameProgress progress;
    if (withProgress)
        progress = [&frame](int done, int total, const QString&) { return frame.Step(done, total); };
    FLastResult = RenameFiles(request, *ImgTools, progress);

    // The rows of renamed files and of files already gone leave the list; a file that kept its name
    // (the rename failed, or the batch was stopped before it) keeps its row.
    QList<int> gone;
    for (int i = 0; i < rows.size(); ++i) {
        const TRenameOutcome outcome = FLastResult.Items.value(i).Outcome;
        if (outcome == roRenamed || outcome == roMissing) gone << rows[i];
    }
    frame.RemoveRows(gone);
    frame.Finish();
    const int renamed = int(std::count_if(FLastResult.Items.begin(), FLastResult.Items.end(),
                                          [](const TRenameItem& item) { return item.Outcome == roRenamed; }));
    frame.TellDone(FormatText(tr("§0 fichier(s) renommé(s)"), renamed));
    const QString report = FailureReport(FLastResult);
    if (!report.isEmpty()) ShowInfo(FHost.Window, report);
}
