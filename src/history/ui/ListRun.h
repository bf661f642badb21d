// The result lists from the main window: reloading a list with the check of its files (LoadResultList),
// the last result, saving the list shown under a name, reopening a saved list, the folder history of
// the searched folders and the enabling of the "Historiques" menu. The window hands over its controls
// and its state through TListHost.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QTimer;
class QWidget;
class TResultTable;

struct TListHost
{
    QWidget* Window = nullptr; // owner of the dialogs and message windows
    TResultTable* Memd_F = nullptr;
    QWidget* Dbg_F = nullptr;    // the results list: focus and repainting
    QWidget* Nbt_Rech = nullptr; // disabled while a list loads
    QTimer* Tmr_Sel = nullptr;   // the list's selection timer, stopped while a list loads
    // The items of the "Historiques" menu.
    QAction* Dxb_HistoDirRech = nullptr;
    QAction* Dxb_Last = nullptr;
    QAction* Nbt_SaveList = nullptr;
    QAction* Dxb_Ex = nullptr;
    // The window's state.
    bool* Busy = nullptr;
    std::function<bool()> Ready;
    std::function<void()> RefreshListButtons;
    std::function<void()> DropFocus; // takes the focus away from every control
    // The results list.
    std::function<int()> SelectedCount;                 // selected file rows
    std::function<QString()> FileCaption;               // caption of the file-name column
    std::function<void(const QString&)> SetFileCaption; // caption of the file-name column
    std::function<void()> ShowFirstFile; // every folder expanded, first file focused and selected
    std::function<void()> ForgetLayout;  // a new list comes: the old one's folding is not carried over
    // The folder tree of the criteria panel.
    std::function<bool(const QString&)> SelectSearchFolder;
    std::function<void()> FocusTree;
};

class TListRun : public QObject
{
    Q_OBJECT
public:
    explicit TListRun(const TListHost& host, QObject* parent = nullptr);

    // The texts of the commands.
    static QString LoadWaitText();
    static QString EmptyListNotice();
    // "§0 ligne(s) de cette liste n'ont pas pu être lues..." with the count and the file.
    static QString UnreadLinesNotice();
    static QString LastResultCaption(); // "Résultat de la recherche précédente"
    static QString SaveCaption();       // "Enregistrer la liste des fichiers..."
    // Whether a caption of the file-name column is that of a search result (" Fichiers trouvés", also
    // " Fichiers trouvés avant abandon"), which is kept as the last result before another list replaces it.
    static bool IsSearchResultCaption(const QString& caption);

    // Replaces the rows of the list with those of the file whose file still exists, under the
    // caption " " + `caption` (" Fichiers trouvés" when none is left). A search result on display is
    // kept first as the last result, as a new search does. A list left empty is deleted with a
    // four-second notice. True when the list holds rows afterwards. The caller has checked that the
    // window is ready and not busy.
    bool LoadResultList(const QString& file, const QString& caption);

    // ---- Handlers
    void Dxb_LastClick();
    void Nbt_SaveListClick();
    void Dxb_ExClick();
    void Dxb_HistoPopup();
    void Nbt_HistoClick();

    // The file of the last result and whether there is a saved list (names compared ignoring case).
    static QString LastResultFile();
    static bool HasSavedLists();

private:
    struct TLoaded
    {
        bool Read = false; // the file could be opened
        int Rows = 0;
    };
    bool Idle() const;
    // Whether the list shows rows found by a search (its caption tells).
    bool ShowsSearchResult() const;
    // Writes a search result on display as the last result; nothing for any other list.
    void KeepLastResult();
    // The load itself, with nothing kept.
    TLoaded LoadList(const QString& file, const QString& caption);
    TListHost FHost;
};
