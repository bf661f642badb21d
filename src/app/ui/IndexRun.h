// The search index in the main window: the index and its watcher for the life of the window (loaded from
// the cache file at start; saved on a helper thread once the listings have been still for a while with
// nothing running, window shown or not, and at close), the word in the criteria panel that tells whether
// the chosen folder is "indexé", "en cours" or "non indexé", the "Outils" item that forgets the recorded
// trees, and the search that follows the mask field 150 ms after the last key when the whole chosen
// folder is current.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QTimer;
class QWidget;
class TFolderIndex;
class TFolderWatch;
class TIndexSaveSchedule;

struct TIndexHost
{
    QWidget* Beside = nullptr; // the state word goes right below this label of the criteria panel
    QMenu* Tools = nullptr;    // the "Outils" menu
    QComboBox* Mask = nullptr; // the mask field
    std::function<QString()> Folder;      // the chosen folder
    std::function<bool()> Idle;           // no search or other work running
    std::function<void()> TypedSearch;    // the search as typed
    QString CacheFile;                    // empty: IndexFilePath()
    qint64 SaveDelayMs = -1;              // still listings before a save; < 0: the schedule's default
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
    QTimer* Tmr_Save = nullptr;  // watches for listings to save

    // The state word of a folder now.
    QString StateText(const QString& folder) const;
    // Saves the recorded listings to the cache file (at close), after any save under way; false when it
    // could not be written.
    bool Save();
    // Whether a save runs on the helper thread now.
    bool Saving() const;

    // ---- Handlers
    void Chp_CritChange();
    void Tmr_TypeTimer();
    void Tmr_IndexTimer();
    void Tmr_SaveTimer();
    void Dxb_ForgetClick();
    void RetranslateTexts();

private:
    TIndexHost FHost;
    std::unique_ptr<TFolderIndex> FIndex;
    std::unique_ptr<TFolderWatch> FWatch;
    std::unique_ptr<TIndexSaveSchedule> FSchedule;
    QElapsedTimer FClock;
    std::thread FSaver; // the save under way, if any
    std::atomic<bool> FSaverDone{false};
    QString CacheFile() const;
    void JoinSaver(); // waits for the save under way
};
