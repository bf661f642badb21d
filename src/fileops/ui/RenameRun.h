// Renaming the files selected in the results list (`Dxb_RenameClick`: the "Outils" item, the
// right-click item and Ctrl+N): the rename dialog, then several files renamed with a prefix inside the
// batch frame, or one file renamed to an exact name; the renamed rows leave the list, and the files
// that kept their name are reported at the end and keep their rows.
#pragma once

#include "BatchFrame.h"
#include "RenameBatch.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QWidget;
class TResultTable;

struct TRenameHost
{
    QWidget* Window = nullptr; // owner of the dialogs
    TResultTable* Memd_F = nullptr;
    std::function<bool()> Ready;
    std::function<bool()> Busy;
    std::function<int()> SelectedCount;       // selected file rows
    std::function<QList<int>()> SelectedRows; // their table rows, in a stable order
    // The batch frame of the window (busy flag, selection timer, list, row removal, list buttons).
    std::function<TBatchFrameHost()> FrameHost;
};

class TRenameRun : public QObject
{
    Q_OBJECT
public:
    explicit TRenameRun(const TRenameHost& host, QObject* parent = nullptr);

    // Seam for tests: the rename dialog (defaults to AskRename).
    std::function<int(QWidget* owner, QString& name, const QString& singleFile, int offset)> AskRenameHook;

    // The outcome of the last rename (for tests).
    const TRenameResult& LastResult() const { return FLastResult; }

    // The notice for the files that kept their name; empty when there are none.
    static QString FailureReport(const TRenameResult& result);

    void Dxb_RenameClick();

private:
    bool Idle() const;

    TRenameHost FHost;
    TRenameResult FLastResult;
};
