#include "PreviewRun.h"

#include "Dlg_Frm.h"
#include "FsPreview_Frm.h"
#include "ImageView.h"

#include <QApplication>
#include <QFileInfo>
#include <QScreen>

TPreviewRun::TPreviewRun(const TPreviewHost& host, QObject* parent) : QObject(parent), FHost(host)
{
    Q_ASSERT(FHost.Window && FHost.Ready && FHost.Busy && FHost.SetBusy && FHost.FocusedFile &&
             FHost.ExecFile && FHost.FocusNeighbourFile);
}

bool TPreviewRun::IsPreviewable(const QString& fileName)
{
    return IsImageFile(fileName) && QFileInfo(fileName).isFile();
}

QString TPreviewRun::MissingText()
{
    return tr("Ce fichier n'est pas accessible !\nIl a été supprimé ou déplacé...");
}

QString TPreviewRun::NotImageQuestion()
{
    return tr("Le fichier sélectionné n'est pas une image...\nVoulez-vous continuer et l'ouvrir ?");
}

void TPreviewRun::Dxb_PreviewClick()
{
    if (!FHost.Ready() || FHost.Busy()) return;
    const QString fileName = FHost.FocusedFile();
    if (fileName.isEmpty()) return;
    if (!QFileInfo(fileName).isFile()) {
        ShowInfo(FHost.Window, MissingText(), 2);
        return;
    }
    if (!IsImageFile(fileName)) {
        if (AskYesNo(FHost.Window, NotImageQuestion(), QString(), 0)) FHost.ExecFile();
        return;
    }
    // The window is busy from the reading until the preview has closed.
    struct TBusyScope
    {
        const TPreviewHost& Host;
        bool Was;
        explicit TBusyScope(const TPreviewHost& host) : Host(host), Was(host.Busy()) { Host.SetBusy(true); }
        ~TBusyScope() { Host.SetBusy(Was); }
    } busy(FHost);

    QApplication::setOverrideCursor(Qt::WaitCursor);
    // A view without a window, the size of the screen the preview will cover, so that the reading can be
    // reduced to what the fitted image needs.
    TImageView source;
    QScreen* screen = FHost.Window->window()->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    source.resize(screen ? screen->geometry().size() : QSize(1280, 1024));
    ResetImageView(&source);
    LoadImage(&source, fileName, true); // a failed reading leaves the view empty: the preview says so
    QApplication::restoreOverrideCursor();
    ShowPreview(FHost.Window, source, pmFit,
                [this](int step) { return FHost.FocusNeighbourFile(step, &TPreviewRun::IsPreviewable); });
}
