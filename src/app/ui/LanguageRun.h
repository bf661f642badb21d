// The commands of the "Configuration" menu that concern the program itself: the interface language
// (`Dxb_NTVClick`, `Dxb_EngClick`) and its start-up choice, the help manual (`Dxb_HelpClick`, F1) and
// the launcher on the desktop (`Dxb_RakClick`). The main window hands over its menu items and its
// state through TLanguageHost and forwards its handlers here.
#pragma once

#include <functional>
#include <QObject>
#include <QString>

class QAction;
class QWidget;
class TContextHelp;

struct TLanguageHost
{
    QWidget* Window = nullptr; // owner of the wait window and the help window
    QAction* Dxb_NTV = nullptr;
    QAction* Dxb_Eng = nullptr;
    QAction* Dxb_Rak = nullptr;
    std::function<bool()> Ready;
    std::function<bool()> Busy;
    std::function<void(bool)> SetBusy;
    std::function<void()> RefreshListButtons;
};

// The main window's help context: the manual's topic on the window and its criteria.
inline constexpr int MainHelpContext = 95010;

class TLanguageRun : public QObject
{
    Q_OBJECT
public:
    explicit TLanguageRun(const TLanguageHost& host, QObject* parent = nullptr);
    ~TLanguageRun() override;

    // An update's language marker AppDir + "LangFind.Txt": a first line exactly "ENG" asks for the
    // English interface (InterfaceLanguage and MAINLANG become "ENG"). Read only when an update was
    // installed in this start; read errors are ignored.
    static void ReadLanguageMarker();
    // The language steps of the window's creation: the marker is deleted, "Anglais" is enabled
    // exactly when both language files exist, the start language is applied (English only when asked
    // and possible) and the help manual of that language is copied to "VoskFind.html".
    void StartLanguage();

    // Copies the manual of `code` over HelpDir + "VoskFind.html": for "ENG" "VoskENG.html", or
    // "Vosk.html" when there is no English one; for "NTV" "Vosk.html". A missing manual leaves the
    // previous copy in place.
    static void CopyHelpFile(const QString& code);

    // The caption of the results list's file-name column given again in the current language when it
    // is one of the program's own captions (a saved list's name stays as it is), so that what the
    // caption says about the list survives a language switch.
    static QString RetranslateListCaption(const QString& caption);

    // ---- Handlers
    void Dxb_NTVClick();
    void Dxb_EngClick();
    void Dxb_HelpClick();
    void Dxb_RakClick();

    // The launcher's name on the desktop and its description.
    static QString ShortcutName() { return QStringLiteral("Vosk Find"); }
    static QString ShortcutDescription();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Idle() const;
    void SwitchLanguageClick(const QString& code, QAction* clicked);
    // The What's-This texts of the window's main controls, in the current language.
    void ApplyWhatsThis();
    // A hint on show in the status bar is given again in the current language: the hint of the control
    // under the mouse, as moving onto it shows it; none when that control has none.
    void RefreshStatusHint();

    TLanguageHost FHost;
    TContextHelp* FContextHelp = nullptr;
};
