// The desktop's applications for a file: the default application of its content type, the
// applications recommended for that type and all the others, and starting one of them with the file.
// Desktop entries are read and launched by the desktop's own application library (field codes,
// terminal programs); this unit only hands names and files over.
#pragma once

#include <QList>
#include <QString>

struct TDesktopApp
{
    QString Id;               // desktop entry id ("org.example.Viewer.desktop")
    QString Name;             // display name
    QString IconName;         // themed icon name, empty when none
    QString IconFile;         // icon file, when the entry names a file instead of a themed icon
    QString Executable;       // the program the entry starts
    bool Recommended = false; // registered for the file's content type
};

// The content type the desktop gives the file (from its name and, when the name says nothing, its
// first bytes).
QString FileContentType(const QString& file);
// A file to start itself: a regular file with the execute bit that is an ELF binary or a "#!" script.
bool IsProgramFile(const QString& file);

// Opens `file` the way a double click on the desktop does: a program file is started detached in its
// own folder; any other file is opened by the default application of its content type. False when the
// file does not exist, there is no default application or it failed to start.
bool ExecuteFile(const QString& file);

// The applications that can open `file`: those recommended for its content type first (the default
// application at their head), then every other application the desktop shows, by name. Entries
// hidden from menus are left out.
QList<TDesktopApp> ApplicationsForFile(const QString& file);
// Starts the application of that desktop entry id with `file`. False when it cannot be found or fails;
// `why` then receives the desktop library's reason when it gave one (a terminal program with no terminal
// to run in, a program that cannot be started...).
bool LaunchApplication(const QString& appId, const QString& file, QString* why = nullptr);
// Starts `program` (a path or a command name found on PATH, possibly with arguments) with `file`; `why`
// as above.
bool LaunchProgram(const QString& program, const QString& file, QString* why = nullptr);
