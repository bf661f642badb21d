// The rename dialog: a prefix for numbering several files, or a new name (or a prefix) for one file,
// with the list of the prefixes used so far, from which a prefix can be taken or deleted.
#pragma once

#include <QAbstractTableModel>
#include <QDialog>

namespace Ui {
class TFrm_Rename;
}
class TMemData;

// The prefix table as the dialog's list shows it: sorted by prefix (ignoring case), following the
// table's changes.
class TPrefixListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TPrefixListModel(TMemData* table, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The table row shown at a list row, -1 when none.
    int TableRow(int row) const;
    QString Prefix(int row) const;
    // The list row of the prefix (ignoring case), -1 when none.
    int RowOfPrefix(const QString& prefix) const;

private:
    void Rebuild();
    TMemData* FTable;
    QList<int> FOrder; // table rows in display order
};

class TFrm_Rename : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_Rename(QWidget* parent = nullptr);
    ~TFrm_Rename() override;

    // Fills the dialog: single-file mode when `singleFile` names an existing file, else prefix mode.
    void Setup(const QString& singleFile);
    bool SingleFileMode() const { return FSingle; }
    QString NameText() const;
    // Checked: the name is a prefix (always in prefix mode).
    bool PrefixChecked() const;
    void SetReady(bool ready) { FReady = ready; }

protected:
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Chp_NomChange();
    void Chp_OkIndiceClick();
    void Dbg_1DblClick(const QModelIndex& index);
    void Dbg_1ChangeNode();
    void Nbt_DeleteClick();
    void ApplyOkRule();
    void ShowStatus(const QString& text);
    void PositionList(const QString& prefix);
    void UpdateFooter();
    void TintColours();
    void RetranslateTexts();

    Ui::TFrm_Rename* ui;
    TPrefixListModel* FModel = nullptr;
    QString FDesignedNomCaption; // "Nouveau nom (sans extension)"
    QString FFolder;             // single-file mode: the file's folder
    QString FFile;               // single-file mode: the file
    QString FWhyOff;             // why "OK" is off, for the status panel (empty when it needs no word)
    bool FSingle = false;
    bool FReady = false;
    bool FFilling = false;
};

// The entry of the dialog. singleFile: the full name of the one selected file, empty when several are
// selected. offset: when not 0 and the owner's top and left are both over 100, the dialog is placed at
// the owner's corner moved by the offset, else centred on the owner. Result: -1 cancelled (name
// untouched); 0 `name` is a prefix (then remembered as the last prefix); 1 `name` is the exact new name,
// without extension, of the single file.
int AskRename(QWidget* owner, QString& name, const QString& singleFile, int offset = 0);
