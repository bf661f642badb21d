// The folder history dialog: the existing folders of one folder history list, most recent first; the
// user picks one with "Ok", F12 or a double click.
#pragma once

#include <QDialog>
#include <QStringList>

namespace Ui {
class TFrm_HistoDirs;
}

class TFrm_HistoDirs : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_HistoDirs(QWidget* parent = nullptr);
    ~TFrm_HistoDirs() override;

    // Fills the list and selects its first folder.
    void SetFolders(const QStringList& folders);
    // The selected folder; empty when none is selected.
    QString SelectedFolder() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void Lbx_DirDblClick();
    void RetranslateTexts();
    Ui::TFrm_HistoDirs* ui;
};

// Shows the dialog on the folder history list `name` (existing folders only, see LoadFolderHistory).
// True when the user chose a folder: `folder` then receives it (ending with "/"); false and `folder`
// untouched when cancelled. An empty list shows the five-second notice "Désolé...\nL'historique des
// dossiers est vide" instead of the dialog, and returns false.
bool ShowFolderHistory(QWidget* owner, const QString& name, QString& folder);
