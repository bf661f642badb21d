#pragma once
// The main window: the criteria panel on the left, the results list on the right, the menus, the
// status bar and the tray icon. It owns the window-wide state every handler consults first: the busy
// flag and the ready state.
#include "DirState.h"
#include "MainLook.h"

#include <QDate>
#include <QMainWindow>
#include <QPointer>

namespace Ui {
class TFrm_MainFind;
}
class QLabel;
class QSystemTrayIcon;
class QTimer;
class TDm_Grep;
class TFileOpsRun;
class TRenameRun;
class TPreviewRun;
class TLocateRun;
class TThumbsRun;
class TFolderPathEdit;
class QSplitter;
class TImgTools;
class TListRun;
class TLanguageRun;
class TResultTable;
class TResultsGrid;
class TIndexRun;
class TSearchRun;
struct TSearchCriteria;

class TFrm_MainFind : public QMainWindow
{
    Q_OBJECT
public:
    // appDirForTests stands for the executable's folder (tests only; see BuildAppFolders).
    explicit TFrm_MainFind(QWidget* parent = nullptr, const QString& appDirForTests = {});
    ~TFrm_MainFind() override;

    Ui::TFrm_MainFind* ui;

    // ----- Window state -----
    // Busy flag: set while a long handler runs; every handler returns at once while it is set.
    bool Busy = true;
    // Ready state (1 ready, 0 not): from the end of the creation until closing begins.
    int Tag = 0;
    bool Ready() const { return Tag == 1; }
    // Ready and not busy: the test every handler makes first.
    bool Idle() const { return Tag == 1 && !Busy; }
    // The application was minimised through the tray icon.
    bool TrayMinimised = false;
    // Number of files found by the running search.
    int FoundCount = 0;
    // Date criteria: mode 0 none, 1 before, 2 after; the day (null = none).
    int CreaMode = 0;
    QDate CreaDay;
    int ModifMode = 0;
    QDate ModifDay;
    // State of the folder selected in the tree (refreshed by the file operations).
    TDirState DirState;
    // Caption of the file-name column of the results list: " Fichiers trouvés" after a search,
    // " Fichiers trouvés avant abandon" after an abandoned one, another text for a loaded list.
    QString Dbg_FFileCaption;
    // The help file shown by the help command ("" when there is none).
    QString HelpFile;
    // Colours derived from the theme colour (grid, menus, panels).
    TMainColors Colors;

    // ----- Components -----
    QLabel* Dxb_Dir = nullptr;            // right-aligned folder text of the menu bar
    QLabel* Lab_Hint = nullptr;           // default text of the status bar
    QSystemTrayIcon* Tray_Main = nullptr; // null when the desktop has no tray
    QTimer* Tmr_Pds = nullptr;
    QTimer* Tmr_Rec = nullptr;
    QTimer* Tmr_In = nullptr;
    QTimer* Tmr_Sel = nullptr;
    QTimer* Tmr_Esc = nullptr;
    TResultTable* Memd_F = nullptr;      // the found files shown by the results list
    TResultsGrid* Dbg_F = nullptr;       // the results list (grouped by folder)
    TIndexRun* IndexCmds = nullptr;      // the search index: its state word, forgetting, typed search
    TSearchRun* Search = nullptr;        // the search from the window: Grep_1, Tmr_Esc and their handlers
    TListRun* Lists = nullptr;           // result lists and folder history: their commands and the load
    TFileOpsRun* FileOps = nullptr;      // the file commands on the selected rows and their two menus
    TRenameRun* Rename = nullptr;        // renaming the selected files
    TPreviewRun* Preview = nullptr;      // the full-screen image preview of the focused file
    TLanguageRun* Language = nullptr;    // language, help manual, F1 and the desktop launcher
    TLocateRun* Locate = nullptr;        // open the containing folder, copy the paths
    TThumbsRun* Thumbs = nullptr;        // the thumbnails view of the results and its switch
    TFolderPathEdit* Chp_Path = nullptr; // typed or pasted folder path above the tree (Ctrl+L)
    QSplitter* Spl_Main = nullptr;       // between the criteria panel and the results list
    // The two helper modules, from the creation to the closing.
    TImgTools* ImgTools = nullptr;
    TDm_Grep* Dm_Grep = nullptr;

    // The default text of the status bar ("Vosk Find : outil de recherche de fichiers").
    static QString DefaultHint();
    // What a file command did, on the status bar in place of the default text for DoneShownMs (the hints
    // the mouse brings still come over it).
    void ShowDone(const QString& text);
    // Puts the default text back in place of the text of ShowDone when it still shows.
    void ClearDone();
    static inline int DoneShownMs = 15000;

    // ----- Shared operations -----
    // List buttons follow whether the results list holds rows.
    void RefreshListButtons();
    // Number of rows of the results list.
    int GridRowCount() const;
    // Whether the list shows a search result (its caption holds "Fichiers trouvés" from its second
    // character on), which is then kept as the last result.
    bool ListShowsSearchResult() const;
    // The place of the results grid in the right panel.
    QWidget* GridPanel() const;
    // Takes the focus away from every control (the mask field then records its text).
    void DropFocus();
    // Brings the window back: restored from minimised, shown, raised and activated.
    void BringToFront();

    // ----- Values of the criteria panel handed to a search -----
    QString MaskText() const;
    QString SearchFolder() const; // the folder selected in the tree, full path
    qint64 SizeNumber() const;    // the whole number of the size field
    bool SelectFolder(const QString& folder);
    // Everything the panel hands to a search.
    TSearchCriteria SearchCriteria() const;

    // ----- Handlers -----
    bool FormCloseQuery();
    void FormClose();
    // Keys seen by the window before its controls; true when the key is consumed.
    bool FormKeyDown(QKeyEvent* event);
    void Nbt_ExitClick();
    // Results list and search.
    void Nbt_RechClick();
    void Nbt_ExpandClick();
    void Nbt_CollapseClick();
    void Nbt_SelallClick();
    void Nbt_DeselAllClick();
    void Dbg_FChangeNode();
    void Dbg_FMouseUp(const QPoint& globalPos);
    void Skn_MainAfterSkinForm();
    void Tray_MainLButtonDown();
    void Tray_MainMinimizeApp();
    void Tray_MainRestoreApp();
    void Dxb_BullesClick();
    // Result lists and folder history.
    void Dxb_LastClick();
    void Nbt_SaveListClick();
    void Dxb_ExClick();
    void Dxb_HistoPopup();
    void Nbt_HistoClick();
    // File commands on the selected rows.
    void Dxb_CopyClick();
    void Dxb_MoveClick();
    void Dxb_DeleteClick();
    void Dxb_RenameClick();
    void Dxb_ExecClick();
    void Dbg_FDblClick();
    void Dxb_PreviewClick();
    void Dxb_ToolPopup();
    void Dxb_ThumbsClick();
    void Dir_TChange();
    // Language, help and launcher (menu "Configuration").
    void Dxb_NTVClick();
    void Dxb_EngClick();
    void Dxb_HelpClick();
    void Dxb_RakClick();

    // Criteria panel.
    void Chp_CreaClick();
    void Chp_ModifClick();
    void Chp_SizeClick();
    void Chp_PoidsChange();
    void Rgr_SClick();
    void Tmr_PdsTimer();
    void Chp_RecurseClick();
    void Tmr_RecTimer();
    void Chp_InClick();
    void Chp_ContentChange();
    void Tmr_InTimer();
    void Nbt_ClearInClick();

    // Application-wide filter: the window's keys first, hints off when the toggle says so.
    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString FDoneText; // the text of ShowDone while it may still show
    void FormCreate(const QString& appDirForTests);
    void BuildResultsList();
    void BuildListRun();
    void BuildFileOps();
    void BuildRename();
    void BuildPreview();
    void BuildLocate();
    void BuildThumbs();
    QStringList SelectedFiles() const;
    void ListButtonClick(void (TResultsGrid::*action)());
    void BuildComponents();
    void ConnectHandlers();
    void ApplyUpdateFolder();
    void BuildLanguageCommands();
    void ApplySkin();
    void LoadCriteria();
    void AskDate(int kind);
    void SetCaptionBold(QWidget* control, bool bold);
    void FocusTree();
    void RetranslateTexts();

    bool FHintsShown = true;
    bool FClosed = false;
};
