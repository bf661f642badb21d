#pragma once
// The interface language of the running program: "NTV" (the native French texts) or "ENG". The
// language files lie beside the executable: "VoskFind.ntv.lng" and "VoskFind.Eng.lng" (compiled Qt
// translations).
#include <QLocale>
#include <QString>

extern QString InterfaceLanguage; // "NTV" at the start of every run

// AppDir + "VoskFind." + code + ".lng", spelled as the file on disk when it exists (any letter case).
QString LanguageFileName(const QString& appDir, const QString& code);

// The locale of the interface language, whatever the system locale: French, or English after the switch.
// For the texts a control builds itself (the month and weekday names of a calendar).
QLocale InterfaceLocale();
