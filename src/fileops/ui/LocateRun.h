// The commands that hand found files to the rest of the desktop: "Ouvrir le dossier contenant" (the file
// manager shows the files selected) and "Copier les chemins" (full paths on the clipboard, one a line).
// They sit in the "Outils" menu and the right-click menu of the results list.
#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

class QAction;
class QKeyEvent;
class QMenu;
class QWidget;

struct TLocateHost
{
    QWidget* Window = nullptr;                  // owner of the messages
    std::function<bool()> Idle;                 // ready and not busy
    std::function<QStringList()> SelectedFiles; // full paths of the selected files (or the focused one)
    QMenu* Dxb_Tool = nullptr;                  // "Outils"
    QMenu* Pop_Dbg = nullptr;                   // the right-click menu of the list
};

class TLocateRun : public QObject
{
    Q_OBJECT
public:
    TLocateRun(const TLocateHost& host, QObject* parent);

    // Items in "Outils" and their twins in the right-click menu.
    QAction* Dxb_OpenFolder = nullptr;
    QAction* Dxb_CopyPaths = nullptr;
    QAction* Dxb_OpenFolder2 = nullptr;
    QAction* Dxb_CopyPaths2 = nullptr;

    void Dxb_OpenFolderClick();
    void Dxb_CopyPathsClick();
    // The two shortcuts (Ctrl+Shift+O, Ctrl+Shift+C) for the window's key handler; true when consumed.
    bool KeyDown(const QKeyEvent* event);

    static QString OpenFolderCaption(); // "Ouvrir le dossier contenant"
    static QString CopyPathsCaption();  // "Copier les chemins"

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* AddItem(QMenu* menu, const char* name, const QKeySequence& shortcut);
    void RetranslateTexts();
    void EnableItems();

    TLocateHost FHost;
};
