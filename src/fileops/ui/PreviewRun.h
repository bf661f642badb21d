// Showing the focused file of the results list as an image: `Dxb_PreviewClick` (the two menu items
// "Afficher l'image sélectionnée ( double clic sur son nom )" and the double click on a file row). A
// missing file gives a notice that closes by itself, a file that is not an image is offered to the
// open/execute action instead, an image opens full screen (ShowPreview). The window hands over its state
// and the open/execute action through TPreviewHost.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QWidget;

struct TPreviewHost
{
    QWidget* Window = nullptr; // owner of the messages and of the preview; its screen is covered
    std::function<bool()> Ready;
    std::function<bool()> Busy;
    std::function<void(bool)> SetBusy;
    // The full name of the focused row when it is a file row, empty otherwise.
    std::function<QString()> FocusedFile;
    // The open/execute action on the focused file (the window's `Dxb_ExecClick`).
    std::function<void()> ExecFile;
};

class TPreviewRun : public QObject
{
    Q_OBJECT
public:
    // Every member of `host` must be set.
    explicit TPreviewRun(const TPreviewHost& host, QObject* parent = nullptr);

    // "Ce fichier n'est pas accessible !\nIl a été supprimé ou déplacé..." (shown 2 seconds).
    static QString MissingText();
    // "Le fichier sélectionné n'est pas une image...\nVoulez-vous continuer et l'ouvrir ?"
    static QString NotImageQuestion();

    // Previews the focused file: nothing unless the window is ready and idle and the focus is on a file
    // row; the notice when the file is gone; the question, then the open/execute action on "Oui", when it
    // is not an image; otherwise the full-screen preview fitted to the screen. The window stays busy
    // while the image is read and shown.
    void Dxb_PreviewClick();

private:
    TPreviewHost FHost;
};
