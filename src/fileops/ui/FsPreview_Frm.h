// TFrm_FSPreview: the full-screen image preview. A borderless window over the whole screen of its
// owner shows the image in the view `Img_1`, with the floating panel `Pan_Kit`: the scaling mode
// `Rgr_Mode`, the zoom field `Chp_Zoom` and the displayed size in pixels and centimetres. Any key closes
// it, except while typing in the zoom field or on the mode buttons (Ctrl or Alt held still closes).
#pragma once

#include <QDialog>
#include <QList>
#include <QPoint>
#include <QSize>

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

class TFrm_FSPreview : public QDialog
{
    Q_OBJECT
public:
    // Covers the screen `owner` is on (the primary screen without an owner). The window is busy until its
    // first mode has been applied.
    explicit TFrm_FSPreview(QWidget* owner = nullptr);
    ~TFrm_FSPreview() override;

    // Takes the image of `source`, works out its print-size zoom and selects the mode to start with;
    // the mode is applied shortly after the window shows (Tmr_S).
    void Prepare(const TImageView& source, int mode);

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
    QList<QWidget*> FKitParts; // Pan_Kit and the parts of it that drag it
    bool FKitDragging = false;
    QPoint FKitGrab;
};

// Centimetres per screen pixel, from the screen's physical resolution (its logical resolution when the
// physical one is unknown or absurd, 96 dots per inch without a screen).
double ScreenCalibration(const QScreen* screen);

// Shows the image held by `source` full screen, modally, starting in `mode` (a TPreviewMode); returns
// once the preview has closed and the owner is in front again.
void ShowPreview(QWidget* owner, const TImageView& source, int mode);
