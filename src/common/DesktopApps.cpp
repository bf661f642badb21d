/*
 * Connects the program to the desktop's application registry through GIO: it finds a file's
 * content type, lists the applications that can open it, and opens a file with its default
 * application, a chosen application or a typed command line. Executables (ELF binaries or "#!"
 * scripts) are not opened with an application but spawned directly, with their own folder as the
 * working folder. Each public function frees or unreferences every GIO object it obtains before
 * returning.
 */
#include "DesktopApps.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

// GLib's headers use the word `signals`, which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#pragma pop_macro("signals")

namespace {

// A null C string from GIO becomes an empty QString, so missing ids, names or paths read as empty.
QString FromUtf8(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// Converts to the local 8-bit file-name encoding that GIO's path functions expect.
QByteArray Local(const QString& path)
{
    return QFile::encodeName(path);
}

// Only themed icons and file icons are read: a themed icon gives its first name, a file icon its
// local path. Any other icon kind leaves both IconName and IconFile empty.
TDesktopApp Describe(GAppInfo* info, bool recommended)
{
    TDesktopApp app;
    app.Id = FromUtf8(g_app_info_get_id(info));
    app.Name = FromUtf8(g_app_info_get_display_name(info));
    app.Executable = FromUtf8(g_app_info_get_executable(info));
    app.Recommended = recommended;
    if (GIcon* icon = g_app_info_get_icon(info)) {
        if (G_IS_THEMED_ICON(icon)) {
            const gchar* const* names = g_themed_icon_get_names(G_THEMED_ICON(icon));
            if (names && names[0]) app.IconName = FromUtf8(names[0]);
        } else if (G_IS_FILE_ICON(icon)) {
            gchar* path = g_file_get_path(g_file_icon_get_file(G_FILE_ICON(icon)));
            app.IconFile = FromUtf8(path);
            g_free(path);
        }
    }
    return app;
}

// Takes the message of a GIO error into `why` (when asked for) and frees the error.
void TakeError(GError* error, QString* why)
{
    if (!error) return;
    if (why) *why = FromUtf8(error->message);
    g_error_free(error);
}

// Starts `info` with the file; false when GIO reports a failure, whose reason goes to `why`.
bool Launch(GAppInfo* info, const QString& file, QString* why)
{
    // The path is made absolute first. The one-entry list and the GFile are released here after
    // the launch, whether it succeeded or not.
    GFile* gfile = g_file_new_for_path(Local(QFileInfo(file).absoluteFilePath()).constData());
    GList* files = g_list_append(nullptr, gfile);
    GError* error = nullptr;
    const gboolean ok = g_app_info_launch(info, files, nullptr, &error);
    TakeError(error, why);
    g_list_free(files);
    g_object_unref(gfile);
    return ok;
}

bool StartDetached(const QFileInfo& program)
{
    // Started through GIO as well, in its own folder.
    GError* error = nullptr;
    const QByteArray dir = Local(program.absolutePath());
    const QByteArray exe = Local(program.absoluteFilePath());
    // argv points into `exe`, which must stay alive until g_spawn_async returns. No arguments are
    // passed.
    char* argv[] = {const_cast<char*>(exe.constData()), nullptr};
    const gboolean ok =
        g_spawn_async(dir.constData(), argv, nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, &error);
    // The failure reason is dropped; callers only get the boolean.
    if (error) g_error_free(error);
    return ok;
}

} // namespace

QString FileContentType(const QString& file)
{
    GFile* gfile = g_file_new_for_path(Local(file).constData());
    GFileInfo* info = g_file_query_info(gfile, G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE, G_FILE_QUERY_INFO_NONE,
                                        nullptr, nullptr);
    QString type;
    if (info) {
        type = FromUtf8(g_file_info_get_content_type(info));
        g_object_unref(info);
    }
    g_object_unref(gfile);
    // When the query fails or reports no type, the type is guessed from the file name alone, since
    // no content bytes are passed.
    if (type.isEmpty()) {
        gchar* guessed = g_content_type_guess(Local(file).constData(), nullptr, 0, nullptr);
        type = FromUtf8(guessed);
        g_free(guessed);
    }
    return type;
}

bool IsProgramFile(const QString& file)
{
    const QFileInfo info(file);
    if (!info.isFile() || !info.isExecutable()) return false;
    QFile f(info.absoluteFilePath());
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray head = f.read(4);
    // Only the first four bytes are checked; a shorter file matches only if it starts with "#!".
    return head.startsWith("\x7F"
                           "ELF") ||
           head.startsWith("#!");
}

bool ExecuteFile(const QString& file)
{
    const QFileInfo info(file);
    if (!info.exists()) return false;
    // Returns false when the file is not a program and the system has no default application for
    // its type.
    if (IsProgramFile(file)) return StartDetached(info);
    const QByteArray type = FileContentType(file).toUtf8();
    GAppInfo* app = g_app_info_get_default_for_type(type.constData(), FALSE);
    if (!app) return false;
    const bool ok = Launch(app, file, nullptr);
    g_object_unref(app);
    return ok;
}

// The result lists the default application first, then the recommended ones in GIO's order, then
// every other shown application sorted by display name. `seen` keeps each Id only once. The
// default application is added without the should_show check that the others must pass.
QList<TDesktopApp> ApplicationsForFile(const QString& file)
{
    const QByteArray type = FileContentType(file).toUtf8();
    QList<TDesktopApp> recommended, others;
    QStringList seen;
    GAppInfo* def = g_app_info_get_default_for_type(type.constData(), FALSE);
    if (def) {
        recommended << Describe(def, true);
        seen << recommended.last().Id;
        g_object_unref(def);
    }
    GList* forType = g_app_info_get_recommended_for_type(type.constData());
    for (GList* l = forType; l; l = l->next) {
        auto* info = G_APP_INFO(l->data);
        const TDesktopApp app = Describe(info, true);
        if (!seen.contains(app.Id) && g_app_info_should_show(info)) {
            recommended << app;
            seen << app.Id;
        }
    }
    g_list_free_full(forType, g_object_unref);
    GList* all = g_app_info_get_all();
    for (GList* l = all; l; l = l->next) {
        auto* info = G_APP_INFO(l->data);
        const TDesktopApp app = Describe(info, false);
        if (!seen.contains(app.Id) && g_app_info_should_show(info)) {
            others << app;
            seen << app.Id;
        }
    }
    g_list_free_full(all, g_object_unref);
    std::stable_sort(others.begin(), others.end(), [](const TDesktopApp& a, const TDesktopApp& b) {
        return a.Name.localeAwareCompare(b.Name) < 0;
    });
    return recommended + others;
}

bool LaunchApplication(const QString& appId, const QString& file, QString* why)
{
    // An unknown id returns false without setting `why`.
    GDesktopAppInfo* info = g_desktop_app_info_new(appId.toUtf8().constData());
    if (!info) return false;
    const bool ok = Launch(G_APP_INFO(info), file, why);
    g_object_unref(info);
    return ok;
}

bool LaunchProgram(const QString& program, const QString& file, QString* why)
{
    const QString command = program.trimmed();
    // An empty or blank command returns false and leaves `why` untouched.
    if (command.isEmpty()) return false;
    GError* error = nullptr;
    // The desktop library quotes the file and appends it to the command line.
    GAppInfo* info = g_app_info_create_from_commandline(command.toUtf8().constData(), nullptr,
                                                        G_APP_INFO_CREATE_NONE, &error);
    // A creation error fills `why`; if creation succeeds, Launch may still overwrite `why` with a
    // launch error.
    TakeError(error, why);
    if (!info) return false;
    const bool ok = Launch(info, file, why);
    g_object_unref(info);
    return ok;
}
