// TFrm_FSPreview: the full-screen image preview. A full-screen window (the window manager's full-screen
// state) on the screen of its owner shows the image in the view `Img_1`, with the floating panel
// `Pan_Kit`: the scaling mode `Rgr_Mode`, the zoom field `Chp_Zoom` and the displayed size in pixels and
// centimetres. Right and Page Down show the next image of the list it was opened from, Left and Page Up
// the previous one, in the same scaling mode; any other key closes it, except while typing in the zoom
// field or on the mode buttons (Ctrl or Alt held still closes).
#pragma once

#include <QDialog>
#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>

#include <functional>

namespace Ui {
class TFrm_FSPreview;
}
class QButtonGroup;
class QScreen;
class QTimer;
class TImageView;

// The scaling modes, in the order of `Rgr_Mode`.
enum TPreviewMode
{
    pmUser = 0,      // "Zoom utilisateur ( molette souris )": left as the user set it
    pmFit = 1,       // "Zoom au mieux ( double clic )"
    pmPrintSize = 2, // "Taille d'impression théorique"
    pmActual = 3,    // "Taille réelle de l'image ( zoom 100 % )"
};

// The neighbour images of the list the preview was opened from: the full name of the image `step` places
// away (1 the next, -1 the previous), passing over the files that are not images; that image becomes
// the list's current one. Empty when there is none (the preview keeps its image).
using TPreviewNeighbour = std::function<QString(int step)>;

class TFrm_FSPreview : public QDialog
{
    Q_OBJECT
public:
    // Full screen on the screen `owner` is on (the primary screen without an owner). The window is busy
    // until its first mode has been applied.
    explicit TFrm_FSPreview(QWidget* owner = nullptr);
    ~TFrm_FSPreview() override;

    // Takes the image of `source`, works out its print-size zoom and selects the mode to start with;
    // the mode is applied shortly after the window shows (Tmr_S).
    void Prepare(const TImageView& source, int mode);
    // Where Right, Left, Page Down and Page Up find the next image; unset, they close the window as the
    // other keys do.
    void SetNeighbour(const TPreviewNeighbour& neighbour);
    // Shows the image `step` places away (see TPreviewNeighbour), read as the first one was, in the
    // present scaling mode (the user's zoom kept as it is); false, with the image unchanged, when there
    // is none or the window is busy.
    bool ShowNeighbour(int step);

    TImageView* View() const;
    int Mode() const;
    bool Busy() const { return FBusy; }
    double PrintZoom() const { return FPrintZoom; }
    double CmPerPixel() const { return FCmPerPixel; }

    // The ways out of the one-shot timers, for the window's own use and for tests.
    void Tmr_STimer();
    void Tmr_ZTimer();
    void Tmr_AfterZTimer();

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool FormKeyDown(QKeyEvent* event);
    bool TypingInPanel(const QKeyEvent* event) const;
    void Rgr_ModeClick();
    void Img_1DblClick();
    void Img_1Zoom();
    void Chp_ZoomChange();
    void Chp_ZoomExit();
    void TakeImage(const TImageView& source);
    void ApplyMode();
    void ShowZoom();
    void UpdateLabels();
    void KeepKitInside();
    bool KitMouse(QObject* watched, QEvent* event);
    void RetranslateTexts();

    Ui::TFrm_FSPreview* ui;
    QButtonGroup* FModes;
    QTimer* Tmr_S;
    QTimer* Tmr_Z;
    QTimer* Tmr_AfterZ;
    bool FBusy = true;
    bool FClosing = false;
    double FPrintZoom = 100.0;
    double FCmPerPixel = 0.0;
    double FShownZoom = -1.0; // the value last put into Chp_Zoom
    QString FPixText;
    QString FCmText;
    TPreviewNeighbour FNeighbour;
    QList<QWidget*> FKitParts; // Pan_Kit and the parts of it that drag it
    bool FKitDragging = false;
    QPoint FKitGrab;
};

// Centimetres per screen pixel, from the screen's physical resolution (its logical resolution when the
// physical one is unknown or absurd, 96 dots per inch without a screen).
double ScreenCalibration(const QScreen* screen);

// Shows the image held by `source` full screen, modally, starting in `mode` (a TPreviewMode), the
// neighbour images coming from `neighbour` (none when unset); returns once the preview has closed and
// the owner is in front again.
void ShowPreview(QWidget* owner, const TImageView& source, int mode, const TPreviewNeighbour& neighbour = {});
