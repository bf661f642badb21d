/*
 * Asks the session's file manager, over D-Bus through GIO, to show files selected, and falls back
 * to opening the first file's folder when that fails. ShowInFileManager turns each path into an
 * encoded file URI, then tries the ShowItems hook or the real D-Bus call, then the folder hook or
 * ExecuteFile. The two hooks are file-scope state set by SetFileManagerHooks, and an empty hook
 * means the real call is made.
 */
#include "FileManager.h"

#include "DesktopApps.h"

#include <QFileInfo>
#include <QUrl>

// GLib's headers use the word `signals`, which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

namespace {

std::function<bool(const QStringList&)> g_ShowItems;
std::function<bool(const QString&)> g_OpenFolder;

// org.freedesktop.FileManager1.ShowItems on the session bus; false when no file manager answers.
bool CallShowItems(const QStringList& uris)
{
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        g_clear_error(&error);
        return false;
    }
    GVariantBuilder items;
    g_variant_builder_init(&items, G_VARIANT_TYPE("as"));
    for (const QString& uri : uris)
        g_variant_builder_add(&items, "s", uri.toUtf8().constData());
    // The call blocks for at most 5000 ms. The second ShowItems argument is sent empty. A failed
    // or timed-out call gives no reply, which counts as no file manager answering.
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
        "ShowItems", g_variant_new("(ass)", &items, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
        &error);
    g_object_unref(bus);
    if (!reply) {
        g_clear_error(&error);
        return false;
    }
    g_variant_unref(reply);
    return true;
}

} // namespace

void SetFileManagerHooks(std::function<bool(const QStringList&)> showItems,
                         std::function<bool(const QString&)> openFolder)
{
    g_ShowItems = std::move(showItems);
    g_OpenFolder = std::move(openFolder);
}

bool ShowInFileManager(const QStringList& files)
{
    if (files.isEmpty()) return false;
    QStringList uris;
    for (const QString& f : files)
        uris << QString::fromUtf8(QUrl::fromLocalFile(f).toEncoded());
    if (g_ShowItems ? g_ShowItems(uris) : CallShowItems(uris)) return true;
    // Only the first file's folder is opened, even when the files lie in several folders, and
    // nothing is selected in it.
    const QString folder = QFileInfo(files.first()).absolutePath();
    if (!QFileInfo(folder).isDir()) return false;
    return g_OpenFolder ? g_OpenFolder(folder) : ExecuteFile(folder);
}

QString PathsText(const QStringList& files)
{
    return files.join(QLatin1Char('\n'));
}
