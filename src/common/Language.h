// The interface language of the running program: "NTV" (the native French texts, the source texts
// of every tr()) or "ENG". The language files lie beside the executable: "VoskFind.ntv.lng" and
// "VoskFind.Eng.lng" (compiled Qt translations). Installing or removing a translation makes Qt post
// QEvent::LanguageChange to every window, which then re-applies its texts.
#pragma once

#include <initializer_list>
#include <QLocale>
#include <QString>

extern QString InterfaceLanguage; // "NTV" at the start of every run

// AppDir + "VoskFind." + code + ".lng", spelled as the file on disk when it exists (any letter case).
QString LanguageFileName(const QString& appDir, const QString& code);

// Whether both language files exist in `appDir` (English can be chosen only then).
bool LanguageFilesPresent(const QString& appDir);

// Points the translation layer at the folder of the language files (empty: the executable's folder)
// and sets TranslatorReady. Must run once before the first SwitchLanguage.
void InitTranslator(const QString& folder = {});

// Switches every text of the running program to `code` ("NTV" or "ENG", letter case ignored): for
// "ENG" the English file is installed, for "NTV" it is removed and the native file installed when it
// loads. False, with nothing changed, when the translation layer is not initialised, the code is
// unknown or the English file cannot be loaded. Does not change InterfaceLanguage.
bool SwitchLanguage(const QString& code);

// The code whose texts are installed right now ("NTV" or "ENG").
QString InstalledLanguage();

// Removes every installed language file and forgets the folder (BuildAppFolders calls it).
void ResetLanguage();

// A text kept from an earlier language, given again in the current one: when `text` equals one of
// `sources` (the French source texts of `context`) or its English translation, that source in the
// current language; otherwise `text` unchanged. `prefix` is kept in front of the text (column
// captions begin with a blank, for example).
QString RetranslateKnownText(const QString& text, const char* context,
                             std::initializer_list<const char*> sources, const QString& prefix = {});

// Installs the texts of Qt's own commands (the edit commands of the text fields' context menus, for
// instance) in the language of `locale`, the system's: they follow the system, not the interface
// language. False, the built-in English texts kept, when Qt has no texts for it.
bool InstallSystemQtTexts(const QLocale& locale = QLocale::system());

// The locale of the interface language, whatever the system locale: French, or English after the
// switch. For the texts a control builds itself (the month and weekday names of a calendar).
QLocale InterfaceLocale();
