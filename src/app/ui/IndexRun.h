// The search index in the main window: the index and its watcher for the life of the window (loaded from
// the cache file at start, saved at close), the word in the criteria panel that tells whether the chosen
// folder is "indexé", "en cours" or "non indexé", the "Outils" item that forgets the recorded trees, and
// the search that follows the mask field 150 ms after the last key when the whole chosen folder is current.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QTimer;
class QWidget;
class TFolderIndex;
class TFolderWatch;

struct TIndexHost
{
    QWidget* Beside = nullptr; // the state word goes right below this label of the criteria panel
    QMenu* Tools = nullptr;    // the "Outils" menu
    QComboBox* Mask = nullptr; // the mask field
    std::function<QString()> Folder;      // the chosen folder
    std::function<bool()> Idle;           // no search or other work running
    std::function<void()> TypedSearch;    // the search as typed
    QString CacheFile;                    // empty: IndexFilePath()
};

class TIndexRun : public QObject
{
    Q_OBJECT
public:
    explicit TIndexRun(const TIndexHost& host, QObject* parent = nullptr);
    ~TIndexRun() override;

    TFolderIndex* Index() const { return FIndex.get(); }
    TFolderWatch* Watch() const { return FWatch.get(); }

    QLabel* Lab_Index = nullptr;
    QAction* Dxb_Forget = nullptr;
    QTimer* Tmr_Type = nullptr;  // 150 ms after the last key in the mask field
    QTimer* Tmr_Index = nullptr; // refreshes the state word

    // The state word of a folder now.
    QString StateText(const QString& folder) const;
    // Saves the recorded listings to the cache file (at close); false when it could not be written.
    bool Save();

    // ---- Handlers
    void Chp_CritChange();
    void Tmr_TypeTimer();
    void Tmr_IndexTimer();
    void Dxb_ForgetClick();
    void RetranslateTexts();

private:
    TIndexHost FHost;
    std::unique_ptr<TFolderIndex> FIndex;
    std::unique_ptr<TFolderWatch> FWatch;
    QString CacheFile() const;
};
