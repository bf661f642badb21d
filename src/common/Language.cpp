/*
 * Keeps the program's translation state: one English and one native Qt translator, loaded from the
 * language folder on first need and installed into the application one at a time. InitTranslator
 * must run first to record the folder. SwitchLanguage then removes one translator and installs the
 * other, and on success refreshes the shared texts held in variables. ResetLanguage drops both
 * translators and the folder, and RetranslateKnownText maps a text kept from either language back
 * to its source before translating it again.
 */
#include "Language.h"

#include "AppFolders.h"

#include <memory>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

QString InterfaceLanguage = QStringLiteral("NTV");

namespace {

// Loaded translators are kept after removal, so switching back does not read the file again; the
// Installed flags record whether QCoreApplication holds each one, so none is installed twice or
// removed when absent.
struct TLanguageState
{
    QString Folder;                       // where the language files are looked for
    std::unique_ptr<QTranslator> English; // loaded once, installed while English is active
    std::unique_ptr<QTranslator> Native;  // installed while French is active, when it loads
    bool EnglishInstalled = false;
    bool NativeInstalled = false;
};

TLanguageState& State()
{
    static TLanguageState state;
    return state;
}

// Loads `code`'s file into `holder` unless it already holds it.
QTranslator* Loaded(std::unique_ptr<QTranslator>& holder, const QString& folder, const QString& code)
{
    if (holder) return holder.get();
    auto translator = std::make_unique<QTranslator>();
    // A translator that fails to load is discarded and the holder stays empty, so a later call
    // tries the file again.
    if (!translator->load(LanguageFileName(folder, code))) return nullptr;
    holder = std::move(translator);
    return holder.get();
}

void Uninstall(std::unique_ptr<QTranslator>& holder, bool& installed)
{
    // Without an application object there is nothing to remove from; the flag is cleared anyway.
    if (installed && holder && QCoreApplication::instance()) QCoreApplication::removeTranslator(holder.get());
    installed = false;
}

} // namespace

QString LanguageFileName(const QString& appDir, const QString& code)
{
    const QString wanted = QStringLiteral("VoskFind.") + code + QStringLiteral(".lng");
    // The loop keeps only a name equal to the wanted one ignoring case, so "VoskFind.ENG.lng" on
    // disk is found for code "Eng"; with no match the wanted spelling is returned even though that
    // file does not exist.
    const QStringList names = QDir(appDir).entryList({wanted}, QDir::Files);
    for (const QString& name : names) {
        if (name.compare(wanted, Qt::CaseInsensitive) == 0) return QDir(appDir).filePath(name);
    }
    return QDir(appDir).filePath(wanted);
}

bool LanguageFilesPresent(const QString& appDir)
{
    return QFileInfo::exists(LanguageFileName(appDir, QStringLiteral("ntv"))) &&
           QFileInfo::exists(LanguageFileName(appDir, QStringLiteral("Eng")));
}

bool InstallSystemQtTexts(const QLocale& locale)
{
    // The translator this function installed last; a new one replaces it only after it has loaded,
    // so a failed load leaves the previous texts in place.
    static QTranslator* installed = nullptr;
    auto texts = std::make_unique<QTranslator>();
    if (!texts->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
    }
    installed = texts.release();
    QCoreApplication::installTranslator(installed);
    return true;
}

void InitTranslator(const QString& folder)
{
    TLanguageState& s = State();
    s.Folder = folder.isEmpty() ? AddBackslash(QCoreApplication::applicationDirPath()) : folder;
    TranslatorReady = true;
}

namespace {

// Resource texts the shared services keep in variables: given again in the installed language.
void RetranslateSharedTexts()
{
    CopyNameSuffix = QCoreApplication::translate("ZQTools", " - Copie");
    CopyNameSuffixN = QCoreApplication::translate("ZQTools", " - Copie (§0)");
}

bool SwitchTo(const QString& code);

} // namespace

bool SwitchLanguage(const QString& code)
{
    const bool done = SwitchTo(code);
    if (done) RetranslateSharedTexts();
    return done;
}

namespace {

bool SwitchTo(const QString& code)
{
    TLanguageState& s = State();
    if (!TranslatorReady || s.Folder.isEmpty() || !QCoreApplication::instance()) return false;
    if (code.compare(QStringLiteral("ENG"), Qt::CaseInsensitive) == 0) {
        // The English file is loaded before anything is removed, so a missing file leaves the
        // native texts installed and returns false.
        QTranslator* english = Loaded(s.English, s.Folder, QStringLiteral("Eng"));
        if (!english) return false;
        Uninstall(s.Native, s.NativeInstalled);
        // The flag takes installTranslator's result, so a refused install reports false.
        if (!s.EnglishInstalled) s.EnglishInstalled = QCoreApplication::installTranslator(english);
        return s.EnglishInstalled;
    }
    if (code.compare(QStringLiteral("NTV"), Qt::CaseInsensitive) == 0) {
        Uninstall(s.English, s.EnglishInstalled);
        // The native texts are the source texts: their file only matters when it carries
        // corrections, so a missing one still leaves the French texts in place.
        if (QTranslator* native = Loaded(s.Native, s.Folder, QStringLiteral("ntv"));
            native && !s.NativeInstalled)
            s.NativeInstalled = QCoreApplication::installTranslator(native);
        // NTV succeeds once initialised even when the native file is missing or fails to install.
        return true;
    }
    return false;
}

} // namespace

QString InstalledLanguage()
{
    return State().EnglishInstalled ? QStringLiteral("ENG") : QStringLiteral("NTV");
}

void ResetLanguage()
{
    TLanguageState& s = State();
    Uninstall(s.English, s.EnglishInstalled);
    Uninstall(s.Native, s.NativeInstalled);
    s.English.reset();
    s.Native.reset();
    s.Folder.clear();
    // The cleared folder makes SwitchTo refuse until InitTranslator sets it again.
    InterfaceLanguage = QStringLiteral("NTV");
}

QString RetranslateKnownText(const QString& text, const char* context,
                             std::initializer_list<const char*> sources, const QString& prefix)
{
    if (!text.startsWith(prefix)) return text;
    const QString bare = text.mid(prefix.size());
    const QTranslator* english = State().English.get();
    for (const char* source : sources) {
        // The loaded English translator is consulted even when it is not installed, so a text
        // shown in English is still recognised after switching back to NTV.
        const bool same =
            bare == QString::fromUtf8(source) || (english && bare == english->translate(context, source));
        if (same) return prefix + QCoreApplication::translate(context, source);
    }
    return text;
}

QLocale InterfaceLocale()
{
    return InterfaceLanguage == QStringLiteral("ENG") ? QLocale(QLocale::English, QLocale::UnitedKingdom)
                                                      : QLocale(QLocale::French, QLocale::France);
}
