// Showing found files in the desktop's file manager, and handing their paths to other programs.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Shows `files` selected in the desktop's file manager through its org.freedesktop.FileManager1 D-Bus
// interface (ShowItems). When no file manager answers, opens the folder of the first file with its
// default application instead. False when the list is empty or neither worked.
bool ShowInFileManager(const QStringList& files);

// The paths as one text, one a line (no line end after the last).
QString PathsText(const QStringList& files);

// Test seams: `showItems` stands for the D-Bus call (gets the file URIs, true when a file manager
// answered), `openFolder` for opening a folder with its default application. Empty functions restore
// the real ones.
void SetFileManagerHooks(std::function<bool(const QStringList& uris)> showItems,
                         std::function<bool(const QString& folder)> openFolder);
