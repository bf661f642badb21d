// The program's message dialog: yes/no questions, notices that may close by themselves, wait windows
// and progress windows. At most one exists at a time; every opening operation first discards the one
// that is shown.
#pragma once

#include <QDateTime>
#include <QDialog>
#include <QElapsedTimer>
#include <QString>

#include <functional>

class QTimer;
namespace Ui {
class TFrm_Dlg;
}

// Kinds of the dialog (the values are part of the program's vocabulary).
enum TDlgKind
{
    dkQuestion = 0,
    dkNotice = 1,
    dkWait = 2,
    dkProgress = 6,
};

class TFrm_Dlg : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_Dlg(QWidget* parent = nullptr);
    ~TFrm_Dlg() override;

    // Lays the dialog out for a text, a title and a kind (see Dlg_Frm.cpp for the rules).
    void SetupDialog(const QString& text, const QString& title, int kind, int defaultButton, int delay,
                     int top, int left);

    int Kind() const { return FKind; }
    // The moment it was opened, on the wall clock (information only).
    QDateTime Created() const { return FCreated; }
    void SetCreated(const QDateTime& moment) { FCreated = moment; }
    // Milliseconds since it was created, on a monotonic clock: minimum display times are counted with
    // it, so a step of the system clock never shortens or stretches them.
    qint64 ShownMs() const { return FShownClock.elapsed(); }
    void RemoveCloseBox();
    void SetupBand();
    // The notice's band: "Ok" centred over an empty band, or the press-a-key text without "Ok".
    void SetupNoticeBand(bool okVisible);
    // Shows modally; true when closed through "Oui". The dialog may be discarded meanwhile.
    bool RunModal();
    // Closes the dialog whatever its kind (used when it is discarded or its wait ends).
    void ForceClose();
    // Number of text lines the layout gave room for.
    int LineCount() const { return FLineCount; }
    // The line of a progress window naming the item being worked on (a file's name), above the bar;
    // made on the first call. Before SetupDialog it is laid out with the window; afterwards the window
    // grows by its height. `text` is elided in the middle when it does not fit.
    void SetItemText(const QString& text);
    // The item line's text; empty when the window has none.
    QString ItemText() const;

    Ui::TFrm_Dlg* ui;
    QTimer* Tmr_Delai;

    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    bool FormKeyDown(QKeyEvent* event);
    void FormCloseQuery();
    void Chp_TextClick();
    void Tmr_DelaiTimer();
    void RetranslateTexts();
    void LayoutControls();
    void PlaceDialog(QWidget* owner, int top, int left);

    int FKind = dkQuestion;
    QDateTime FCreated;
    QElapsedTimer FShownClock;
    QString FTitle;
    QString FGivenTitle;
    int FBaseHeight = 45;
    int FLineCount = 1;
    bool FForceClose = false;
    bool FModalRunning = false;
    bool FCentreOk = false;              // the notice's "Ok" is centred
    class TElidedLabel* FItem = nullptr; // the progress window's item line (Lab_Item)
};

// True when the user chose "Oui". defaultButton: 0 = "Non", 1 = "Oui". top/left: screen position,
// 0 = over the owner, -1 = centred on the main window, -2 = centred on the desktop.
bool AskYesNo(QWidget* owner, const QString& text, const QString& title = QString(), int defaultButton = 0,
              int top = 0, int left = 0, bool noCloseBox = false);
// A notice; returns when it is closed. delaySeconds -1: no auto-close, an "Ok" button instead.
void ShowInfo(QWidget* owner, const QString& text, int delaySeconds = -1, int top = 0, int left = 0,
              bool noCloseBox = false);
// A wait window without buttons; returns at once, the window stays up until CloseWait.
void ShowWait(QWidget* owner, const QString& text, const QString& title = QString(), int top = 0,
              int left = 0, bool noCloseBox = false);
// A wait window with one button (object name "Nbt_Stop") under its text; a click calls onButton, which
// decides what follows (the window stays up).
void ShowWaitWithButton(QWidget* owner, const QString& text, const QString& buttonCaption,
                        const std::function<void()>& onButton);
// A progress window with a percentage bar at `percent`; returns at once and arms the abandon flag. A
// non-empty `item` (the name of the file being worked on) is shown on a line of its own above the bar.
void ShowProgress(QWidget* owner, const QString& text, const QString& title = QString(), int top = 0,
                  int left = 0, bool noCloseBox = false, int percent = 0, const QString& item = QString());
// Sets the bar of the progress window; false when no progress window is up.
bool SetProgress(int percent);
// Names the item being worked on in the progress window (see TFrm_Dlg::SetItemText); false when no
// progress window is up.
bool SetProgressItem(const QString& item);
// Closes the current dialog, first sleeping the rest of minimumMs counted from its creation.
void CloseWait(QWidget* owner, int minimumMs = 0);
// How long the last CloseWait slept to give its window the minimum display time, in milliseconds.
qint64 LastCloseWaitSleptMs();
// The kind of the current dialog, -1 when none.
int CurrentDialogKind();
// Frees the current dialog (if any), clears the abandon flag, re-enables and raises the owner.
void DiscardDialog(QWidget* owner);

// Unit state read by callers.
bool DialogShown();
TFrm_Dlg* CurrentDialog();
// The abandon flag: armed by ShowProgress, cleared by a key pressed in the progress window and by
// closing any dialog.
bool AbandonFlag();
void SetAbandonFlag(bool armed);
// The window the position -1 centres on; when none is set, the first visible main window.
void SetDlgMainWindow(QWidget* mainWindow);
