/*
 * Finds the language file beside the executable whatever the letter case of its name on disk, and
 * gives the locale that matches the current interface language.
 */
#include "Language.h"

#include <QDir>

QString InterfaceLanguage = QStringLiteral("NTV");

QString LanguageFileName(const QString& appDir, const QString& code)
{
    const QString wanted = QStringLiteral("VoskFind.") + code + QStringLiteral(".lng");
    // The name filter only gathers candidates; the exact case-blind comparison below keeps just a
    // name equal to wanted, so a code holding wildcard characters cannot select another file.
    const QStringList names = QDir(appDir).entryList({wanted}, QDir::Files);
    for (const QString& name : names) {
        if (name.compare(wanted, Qt::CaseInsensitive) == 0) return QDir(appDir).filePath(name);
    }
    // When no such file is listed, the path is returned as spelled, whether or not it exists.
    return QDir(appDir).filePath(wanted);
}

QLocale InterfaceLocale()
{
    return InterfaceLanguage == QStringLiteral("ENG") ? QLocale(QLocale::English, QLocale::UnitedKingdom)
                                                      : QLocale(QLocale::French, QLocale::France);
}
