/*
 * Runs the interface language of the main window and the help around it. ReadLanguageMarker turns
 * the saved language to English when a marker file asks for it. StartLanguage deletes that marker,
 * loads the translator when English is chosen and its files exist, and copies the matching manual
 * over the shown one. The two language actions behave as a pair: SwitchLanguageClick holds the
 * host busy and shows a wait dialog while SwitchLanguage replaces the texts, and records the code
 * only on success. The object also installs the F1 context help, routes help requests to the help
 * window, and sets What's This texts on the main window again at each language change.
 */
#include "LanguageRun.h"

#include "AppFolders.h"
#include "DirState.h"
#include "Dlg_Frm.h"
#include "FileOpe.h"
#include "Help_Frm.h"
#include "IniFile.h"
#include "Language.h"
#include "MainLook.h"
#include "ShellLinker.h"
#include "ShellTools.h"
#include "TextFile.h"
#include "WinTools.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QFileInfo>
#include <QMenu>
#include <QStatusBar>
#include <QWidget>

namespace {

// Section and key of the ini file where the chosen language code is kept.
const QString SectionGeneral = QStringLiteral("GENERAL");
const QString KeyMainLang = QStringLiteral("MAINLANG");

QString MarkerFile()
{
    // Marker file in the program folder; a first line of exactly "ENG" asks for English.
    return AppDir + QStringLiteral("LangFind.Txt");
}

// The busy flag of the window held for a block.
class TBusyFor
{
public:
    // Sets the host's busy flag for the life of the guard and clears it when the block ends, early
    // returns included. Copying is deleted so the flag is cleared only once.
    explicit TBusyFor(const TLanguageHost& host) : FHost(host) { FHost.SetBusy(true); }
    ~TBusyFor() { FHost.SetBusy(false); }
    TBusyFor(const TBusyFor&) = delete;
    TBusyFor& operator=(const TBusyFor&) = delete;

private:
    // Held by reference, so the host must outlive the guard; the guards here take TLanguageRun's
    // own copy.
    const TLanguageHost& FHost;
};

// What's This texts of the main window's controls, by object name.
const struct
{
    // Object name looked up under the main window; a name with no match is skipped.
    const char* Control;
    // French source text, only marked for translation here; ApplyWhatsThis translates it with tr()
    // in the same "TLanguageRun" context.
    const char* Text;
} WhatsThisTexts[] = {
    {"Chp_Crit",
     QT_TRANSLATE_NOOP("TLanguageRun",
                       "Masques des noms de fichiers à rechercher, séparés par un point virgule "
                       "( par exemple *.jpg;*.png ). * remplace un nombre quelconque de caractères, "
                       "? un seul caractère. Un mot sans * , sans ? et sans point trouve les noms qui le "
                       "contiennent. La liste garde les masques utilisés auparavant.")},
    {"Chp_Crea",
     QT_TRANSLATE_NOOP("TLanguageRun",
                       "Limite la recherche aux fichiers créés avant ou après une date choisie dans "
                       "une fenêtre de dialogue.")},
    {"Chp_Modif",
     QT_TRANSLATE_NOOP("TLanguageRun",
                       "Limite la recherche aux fichiers modifiés avant ou après une date choisie "
                       "dans une fenêtre de dialogue.")},
    {"Chp_Size",
     QT_TRANSLATE_NOOP("TLanguageRun",
                       "Limite la recherche aux fichiers dont le poids ne dépasse pas ( poids "
                       "maximum ) ou atteint au moins ( poids minimum ) le nombre de kilo-octets saisi.")},
    {"Chp_Poids",
     QT_TRANSLATE_NOOP("TLanguageRun", "Poids des fichiers en kilo-octets ( Ko ), de 0 à 9 999 999 999.")},
    {"Chp_In",
     QT_TRANSLATE_NOOP("TLanguageRun",
                       "Ne garde que les fichiers qui contiennent le texte saisi, sans tenir compte "
                       "de la casse. Cette recherche lit chaque fichier : elle est plus lente.")},
    {"Chp_Content", QT_TRANSLATE_NOOP("TLanguageRun", "Texte que les fichiers trouvés doivent contenir.")},
    {"Chp_Docs",
     QT_TRANSLATE_NOOP("TLanguageRun",
                       "Lorsque coché, le texte est cherché dans le texte des documents PDF, OpenDocument "
                       "et Office ( docx, xlsx, pptx ) plutôt que dans leurs octets. Le type d'un fichier "
                       "est reconnu à son contenu, pas à son extension.")},
    {"Chp_Accents",
     QT_TRANSLATE_NOOP("TLanguageRun",
                       "Lorsque coché, le texte et les noms de fichiers sont comparés sans tenir compte des "
                       "accents ni des majuscules : « ete » trouve « Été ». Les fichiers texte sont lus dans "
                       "leur codage ( UTF-8, UTF-16 ou Windows-1252 ).")},
    {"Chp_Recurse",
     QT_TRANSLATE_NOOP("TLanguageRun", "Lorsque coché, la recherche parcourt aussi tous les sous-dossiers du "
                                       "dossier de recherche.")},
    {"Nbt_Histo", QT_TRANSLATE_NOOP("TLanguageRun",
                                    "Affiche les dossiers des recherches précédentes pour en choisir un.")},
    {"Dir_T",
     QT_TRANSLATE_NOOP("TLanguageRun",
                       "Dossier de recherche : le dossier sélectionné ici est celui que la recherche "
                       "parcourt.")},
    {"Dbg_F",
     QT_TRANSLATE_NOOP("TLanguageRun",
                       "Liste des fichiers trouvés, groupés par dossier, avec leur poids et leurs "
                       "dates. Clic droit : menu des opérations sur les fichiers sélectionnés ; double "
                       "clic ou Entrée : affiche l'image en plein écran ( pour un fichier qui n'est pas "
                       "une image, demande d'abord s'il faut l'ouvrir ) ; une frappe au clavier cherche "
                       "le nom.")},
    {"Nbt_Rech",
     QT_TRANSLATE_NOOP("TLanguageRun", "Lance la recherche avec les critères affichés ( F5 ). ESC pendant la "
                                       "recherche propose de l'abandonner.")},
    {"Nbt_Expand", QT_TRANSLATE_NOOP("TLanguageRun", "Ouvre tous les dossiers de la liste ( CTRL + O ).")},
    {"Nbt_Collapse", QT_TRANSLATE_NOOP("TLanguageRun", "Ferme tous les dossiers de la liste ( CTRL + F ).")},
    {"Nbt_Selall",
     QT_TRANSLATE_NOOP("TLanguageRun", "Sélectionne tous les fichiers de la liste ( CTRL + A ).")},
    {"Nbt_DeselAll",
     QT_TRANSLATE_NOOP("TLanguageRun", "Désélectionne tous les fichiers de la liste ( CTRL + R ).")},
    {"Nbt_Thumbs",
     QT_TRANSLATE_NOOP("TLanguageRun", "Montre les fichiers trouvés en vignettes ou en liste ( CTRL + T ).")},
    {"Dbg_Thumbs",
     QT_TRANSLATE_NOOP("TLanguageRun",
                       "Vignettes des fichiers trouvés, groupées par dossier. CTRL + molette, + et - changent "
                       "leur taille ; sur le titre d'un dossier, + et - l'ouvrent et le ferment ; clic "
                       "droit : menu des opérations ; double clic : aperçu.")},
    {"Lab_Cpt", QT_TRANSLATE_NOOP("TLanguageRun", "Nombre de fichiers trouvés par la recherche en cours.")},
    {"Nbt_Exit", QT_TRANSLATE_NOOP("TLanguageRun", "Ferme Vosk Find ( ESC ).")},
};

} // namespace

TLanguageRun::TLanguageRun(const TLanguageHost& host, QObject* parent) : QObject(parent), FHost(host)
{
    // Every host pointer and callback is used below and in the handlers without a null check.
    Q_ASSERT(FHost.Window && FHost.Dxb_NTV && FHost.Dxb_Eng && FHost.Dxb_Rak);
    Q_ASSERT(FHost.Ready && FHost.Busy && FHost.SetBusy && FHost.RefreshListButtons);
    setObjectName(QStringLiteral("LanguageRun"));
    // The launcher is shown as absent at every start, whether or not one is on the desktop.
    FHost.Dxb_Rak->setChecked(false);
    // The main window's topic, read by TContextHelp when F1 finds no What's This text.
    FHost.Window->setProperty(HelpContextProperty, MainHelpContext);
    // Filtering the window's own events lets eventFilter re-apply the What's This texts on each
    // language change.
    FHost.Window->installEventFilter(this);
    // Owned by this object, so F1 handling and its application filter end when this object is
    // destroyed.
    FContextHelp = new TContextHelp(this);
    // Icons are set only when a menu and an action with these names exist in the window.
    if (auto* menu = FHost.Window->findChild<QMenu*>(QStringLiteral("Dxb_Lang")))
        menu->setIcon(ButtonIcon(TButtonGlyph::Language));
    if (auto* help = FHost.Window->findChild<QAction*>(QStringLiteral("Dxb_Help")))
        help->setIcon(ButtonIcon(TButtonGlyph::Help));
    QWidget* window = FHost.Window;
    // Help requests by context open the shown copy of the manual over the main window; the
    // destructor clears this handler.
    SetHelpPopupHandler(
        [window](int context) { ShowHelpTopic(window, HelpDir + ShownHelpFileName, context); });
    ApplyWhatsThis();
}

TLanguageRun::~TLanguageRun()
{
    // An empty handler, so later help requests no longer use the window pointer the lambda
    // captured.
    SetHelpPopupHandler({});
}

bool TLanguageRun::Idle() const
{
    // Idle only when the host is ready and no work holds the busy flag.
    return FHost.Ready() && !FHost.Busy();
}

QString TLanguageRun::ShortcutDescription()
{
    return tr("Vosk Find : outil de recherche de fichiers");
}

// ---------------------------------------------------------------------------------------------------
// Start-up

void TLanguageRun::ReadLanguageMarker()
{
    const QString marker = MarkerFile();
    QStringList lines;
    // English is chosen only when the file exists and reads and its first line is exactly "ENG";
    // anything else leaves the saved language as it was.
    if (QFileInfo::exists(marker) && ReadTextLines(marker, lines) && !lines.isEmpty() &&
        lines.first() == QStringLiteral("ENG")) {
        InterfaceLanguage = QStringLiteral("ENG");
        // The English choice is written to the ini file as well as to InterfaceLanguage.
        IniWriteString(SectionGeneral, KeyMainLang, QStringLiteral("ENG"));
    }
}

void TLanguageRun::StartLanguage()
{
    // The marker counts only in the start that installed its update: it never outlives that start.
    if (QFileInfo::exists(MarkerFile())) DeleteFileSafe(MarkerFile(), false, true);

    // The English action is enabled only when the language files are found in ShareDir.
    FHost.Dxb_Eng->setEnabled(LanguageFilesPresent(ShareDir));
    // English needs both the saved code and the files: with "ENG" saved but the files absent, the
    // window starts in French.
    const bool english = InterfaceLanguage == QStringLiteral("ENG") && FHost.Dxb_Eng->isEnabled();
    if (english) {
        // The translator is loaded before SwitchLanguage needs it.
        InitTranslator(ShareDir);
        FHost.Dxb_Eng->setChecked(true);
        FHost.Dxb_NTV->setChecked(false);
        if (!SwitchLanguage(QStringLiteral("ENG"))) {
            // The English file is there but unreadable: the window keeps its French texts and says so.
            InterfaceLanguage = QStringLiteral("NTV");
            FHost.Dxb_NTV->setChecked(true);
        }
    } else {
        FHost.Dxb_NTV->setChecked(true);
        FHost.Dxb_Eng->setChecked(false);
        InterfaceLanguage = QStringLiteral("NTV");
    }
    // The manual shown by help follows the language now in effect.
    CopyHelpFile(InterfaceLanguage);
}

void TLanguageRun::CopyHelpFile(const QString& code)
{
    const QString french = HelpDir + FrenchHelpFileName;
    const QString english = HelpDir + EnglishHelpFileName;
    const QString shown = HelpDir + ShownHelpFileName;
    QString source;
    // The English manual is used only for "ENG" and only when it exists, otherwise the French one;
    // with neither, the shown copy is left untouched.
    if (code == QStringLiteral("ENG") && QFileInfo::exists(english))
        source = english;
    else if (QFileInfo::exists(french))
        source = french;
    if (!source.isEmpty()) CopyFileOpe(source, shown, false, false, false);
}

QString TLanguageRun::RetranslateListCaption(const QString& caption)
{
    const QString blank = QStringLiteral(" ");
    // The list run's text is tried only when the search run's texts left the caption as it was.
    const QString searched =
        RetranslateKnownText(caption, "TSearchRun",
                             {QT_TRANSLATE_NOOP("TSearchRun", "Fichiers trouvés"),
                              QT_TRANSLATE_NOOP("TSearchRun", "Fichiers trouvés avant abandon")},
                             blank);
    if (searched != caption) return searched;
    return RetranslateKnownText(
        caption, "TListRun", {QT_TRANSLATE_NOOP("TListRun", "Résultat de la recherche précédente")}, blank);
}

// ---------------------------------------------------------------------------------------------------
// Switching the language

void TLanguageRun::Dxb_NTVClick()
{
    SwitchLanguageClick(QStringLiteral("NTV"), FHost.Dxb_NTV);
}

void TLanguageRun::Dxb_EngClick()
{
    SwitchLanguageClick(QStringLiteral("ENG"), FHost.Dxb_Eng);
}

void TLanguageRun::SwitchLanguageClick(const QString& code, QAction* clicked)
{
    // Ignored before the window is ready or while a search or other work runs.
    if (!Idle()) return;
    // Pending events run before the action's checked state is read.
    QCoreApplication::processEvents();
    if (!clicked->isChecked()) {
        // One of the two stays pressed: a click on the pressed one only presses it again.
        TBusyFor busy(FHost);
        clicked->setChecked(true);
        return;
    }
    // Choosing English while English is in effect changes no text; only the list buttons are
    // refreshed.
    if (code == QStringLiteral("ENG") && InterfaceLanguage == QStringLiteral("ENG")) {
        FHost.RefreshListButtons();
        return;
    }
    // The other action of the pair is released first, inside the busy block.
    QAction* other = clicked == FHost.Dxb_NTV ? FHost.Dxb_Eng : FHost.Dxb_NTV;
    {
        TBusyFor busy(FHost);
        other->setChecked(false);
        // This text stays as it is in both languages: it shows while the texts are being replaced.
        ShowWait(FHost.Window, QStringLiteral("Updating language resources...\nThank you for your patience"),
                 QString(), 0, 0, true);
        QCoreApplication::processEvents();
        // The wait dialog just shown; only it has its redraw resumed later.
        QWidget* wait = CurrentDialog();
        // Redraw of the wait dialog is suspended while the texts change.
        SuspendRedraw(wait);

        // The translator is loaded here only until a successful switch sets TranslatorReady.
        if (!TranslatorReady) InitTranslator(ShareDir);
        if (SwitchLanguage(code)) {
            // On success, the manual copy, the code in memory, the ini file and the pressed button
            // all move to the new language.
            CopyHelpFile(code);
            InterfaceLanguage = code;
            IniWriteString(SectionGeneral, KeyMainLang, code);
            clicked->setChecked(true);
            TranslatorReady = true;
        } else {
            // The language did not change: the button of the language in effect stays pressed.
            (InterfaceLanguage == QStringLiteral("ENG") ? FHost.Dxb_Eng : FHost.Dxb_NTV)->setChecked(true);
        }

        // Redraw is resumed only when that same dialog is still the current one.
        if (CurrentDialog() == wait) ResumeRedraw(wait);
        // The windows re-apply their texts when the posted language change reaches them.
        QCoreApplication::processEvents();
        CloseWait(FHost.Window, 1000);
    }
    // After the busy guard ends, the list buttons and the status hint are refreshed in the
    // language now in effect.
    FHost.RefreshListButtons();
    RefreshStatusHint();
}

void TLanguageRun::RefreshStatusHint()
{
    auto* bar = FHost.Window->findChild<QStatusBar*>();
    // Only a hint already shown is redrawn; an empty status bar stays empty.
    if (!bar || bar->currentMessage().isEmpty()) return;
    // Walks from the widget under the mouse up through its parents and shows again, now
    // translated, the first status tip inside the main window. Leaving the window, or finding no
    // tip, clears the message.
    for (QWidget* w = QApplication::widgetAt(QCursor::pos()); w; w = w->parentWidget()) {
        if (w != FHost.Window && !FHost.Window->isAncestorOf(w)) break;
        if (!w->statusTip().isEmpty()) {
            bar->showMessage(w->statusTip());
            return;
        }
    }
    bar->clearMessage();
}

// ---------------------------------------------------------------------------------------------------
// Help and launcher

void TLanguageRun::Dxb_HelpClick()
{
    // No help while busy or while a message dialog is shown.
    if (!Idle() || DialogShown()) return;
    QCoreApplication::processEvents();
    // Asks for the main window's topic, which the handler set in the constructor opens in the help
    // window.
    ShowHelpPopup(MainHelpContext);
}

void TLanguageRun::Dxb_RakClick()
{
    if (!Idle()) return;
    QCoreApplication::processEvents();
    if (FHost.Dxb_Rak->isChecked()) {
        // A launcher that cannot be written leaves the toggle pressed: nothing else to do about it.
        CreateDesktopShortcuts(ShortcutName(), ProgramFile, ShortcutDescription(), ShareDir + ProgramIconFileName,
                               true, false);
    } else {
        const QString file = UserDesktopShortcut(ShortcutName());
        // An empty path or a missing file leaves nothing to delete.
        if (!file.isEmpty() && QFileInfo::exists(file)) DeleteFileSafe(file);
    }
}

// ---------------------------------------------------------------------------------------------------
// What's This

void TLanguageRun::ApplyWhatsThis()
{
    // Each control is looked up by name anywhere under the main window, and tr() gives its text in
    // the current language.
    for (const auto& entry : WhatsThisTexts) {
        if (auto* control = FHost.Window->findChild<QWidget*>(QString::fromLatin1(entry.Control)))
            control->setWhatsThis(tr(entry.Text));
    }
}

bool TLanguageRun::eventFilter(QObject* watched, QEvent* event)
{
    // Only the main window's language change re-applies the texts; every event goes on to
    // QObject's filter, which lets it through.
    if (watched == FHost.Window && event->type() == QEvent::LanguageChange) ApplyWhatsThis();
    return QObject::eventFilter(watched, event);
}
