// The folder-creation dialog: the name of a new folder to create under, or beside, the current folder.
// The dialog only names the folder; its caller creates it.
#pragma once

#include <QDialog>

namespace Ui {
class TFrm_CreaDos;
}

class TFrm_CreaDos : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_CreaDos(QWidget* parent = nullptr);
    ~TFrm_CreaDos() override;

    // The folder the new one goes under or beside (a trailing "/" is added).
    void SetBase(const QString& folder);
    // Shows or hides "Sélectionner le dossier créé"; hidden, it is checked and the dialog is shorter.
    void SetSelectOption(bool shown);
    // The new folder for the typed name and the chosen placement (ending with "/"); empty when the
    // name is not valid.
    QString NewFolder() const;
    bool SelectAfter() const;

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Chp_noMChange();
    void Rgr_TipClick();
    void Nbt_OkClick();
    void RetranslateTexts();
    Ui::TFrm_CreaDos* ui;
    QString FBase;
    bool FSelectShown = true;
};

// The new folder `base` + name (placement "sous-dossier") or `base` with its last part replaced by the
// name (placement "même niveau"; a drive root has no last part and stays itself), ending with "/".
// Empty when the name is not valid (see ValidFileName).
QString NewFolderName(const QString& base, const QString& name, bool sameLevel);

// True when confirmed: `newFolder` (ending with "/") and `selectAfter` then receive the answer; both stay
// untouched when cancelled. With both offsets 0 the dialog is centred on the main window; -1 in either
// centres it too; otherwise its corner is the owner's corner moved by the offsets.
bool CreateFolder(QWidget* owner, const QString& currentFolder, QString& newFolder, bool& selectAfter,
                  bool showSelectOption, int leftOffset, int topOffset);
