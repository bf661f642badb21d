// Showing the focused file of the results list as an image: `Dxb_PreviewClick` (the two menu items
// "Afficher l'image sélectionnée ( double clic sur son nom )" and the double click on a file row). A
// missing file gives a notice that closes by itself, a file that is not an image is offered to the
// open/execute action instead, an image opens full screen (ShowPreview). The window hands over its state,
// the open/execute action and the way through the list's other files through TPreviewHost.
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
    // Moves the list's focus from the focused file row to the first file row `step` rows on (1 down, -1
    // up, in the list's order) whose full name `take` accepts, and returns that name; empty, with the
    // focus unchanged, when there is none.
    std::function<QString(int step, const std::function<bool(const QString&)>& take)> FocusNeighbourFile;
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
    // is not an image; otherwise the full-screen preview fitted to the screen, in which the arrow and
    // page keys go through the list's other images (files that are not images or no longer exist passed
    // over), the list's focus following. The window stays busy while the image is read and shown.
    void Dxb_PreviewClick();
    // Whether the preview's arrow keys stop at the file: an image (IsImageFile) that still exists.
    static bool IsPreviewable(const QString& fileName);

private:
    TPreviewHost FHost;
};
