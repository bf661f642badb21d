// The saved results browser: the saved result lists of the find folder by name and day, newest first;
// the user deletes one (to the trash) or picks one to reopen.
#pragma once

#include <QDialog>

namespace Ui {
class TFrm_ExFind;
}
class QSortFilterProxyModel;
class TMemData;
class TExFindModel;

class TFrm_ExFind : public QDialog
{
    Q_OBJECT
public:
    // The fields of `Memd_Ex`.
    enum : int
    {
        FNom = 0,  // the list's name: the file's base name with its number suffix
        FDate = 1, // the day the file was last written
        FFile = 2, // the file's full path (not shown)
    };

    explicit TFrm_ExFind(QWidget* parent = nullptr);
    ~TFrm_ExFind() override;

    // Fills the table from the saved lists of `findDir`, newest first, and focuses the first row.
    void FormCreate(const QString& findDir);
    // The `File` of the focused row; empty when no row is focused.
    QString FocusedFile() const;
    // While inert (being built, or closing) deletion and double clicks do nothing.
    void SetInert(bool inert) { FInert = inert; }

    TMemData* Memd_Ex;

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    void Dbg_ExDblClick();
    void Nbt_DeleteClick();
    void FormCloseQuery();
    int FocusedRow() const; // row of Memd_Ex, -1 when none
    void RetranslateTexts();

    Ui::TFrm_ExFind* ui;
    TExFindModel* FModel;
    QSortFilterProxyModel* FSorted;
    bool FInert = true;
};

// Shows the browser. True when the user chose a list whose file still exists: `file` then receives its
// full path; false (and `file` empty) otherwise.
bool AskSavedResult(QWidget* owner, QString& file);
