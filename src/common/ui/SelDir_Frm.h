// The folder chooser: a tree of the system's folders in which the user picks a destination folder,
// with the folder history "WorkDir" and the creation of a new folder. The last folder chosen is
// remembered per purpose (the chooser key) in section "PATHS" of the settings file.
#pragma once

#include <QDialog>
#include <QString>

namespace Ui {
class TFrm_seldir;
}
class QLabel;
class QTimer;

class TFrm_seldir : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_seldir(QWidget* parent = nullptr);
    ~TFrm_seldir() override;

    // The purpose of the call, the folder of the key "RESTORE" (empty when none) and whether the
    // new-folder button is offered.
    void Setup(const QString& key, const QString& restoreFolder, bool showNewFolder);
    // The start folder has been selected; the buttons follow the selection from then on.
    bool Ready() const { return FReady; }
    // The folder selected in the tree, ending with "/"; empty when none.
    QString SelectedFolder() const;
    // Starts Timer1, which selects the start folder once the dialog shows.
    void StartTimer();

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Timer1Timer();
    void Dir_TChange();
    void RefreshButtons();
    void Nbt_OkClick();
    void Nbt_NewDirClick();
    void Nbt_HistoDirClick();
    void RetranslateTexts();
    QString StartFolder() const;

    Ui::TFrm_seldir* ui;
    QTimer* Timer1;
    QLabel* Pan_Start;
    QString FKey;
    QString FRestoreFolder;
    bool FReady = false;
    bool FUpdating = false; // the tree is being updated after a folder creation: selection changes ignored
};

// The folder chooser. `key` names the purpose (blank: "CopyMove") and selects the remembered start
// folder; `folder` is read only for the key "RESTORE". True when confirmed with "Ok": `folder` then
// receives the selected folder ending with "/", which is remembered for the key when it lies on a fixed
// local disk outside the program's folders, and put at the top of the folder history "WorkDir". False and
// `folder` untouched when cancelled. With an offset other than 0 (and an owner more than 100 pixels inside
// the screen) the dialog opens at the owner's corner moved by the offset, else centred on the main window.
bool SelectFolder(QWidget* owner, QString& folder, const QString& caption, const QString& key, int offset,
                  bool showNewFolder);
// The key of the latest SelectFolder call (empty before the first).
QString CurrentFolderKey();
// The settings section of the remembered folders.
inline const QString SectionPaths = QStringLiteral("PATHS");
