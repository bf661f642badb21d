// The name dialog: a one-line entry of a file name (used to name a saved result list).
#pragma once

#include <QDialog>

namespace Ui {
class TFrm_New;
}

class TFrm_New : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_New(QWidget* parent = nullptr);
    ~TFrm_New() override;

    // Puts `name` into the field and keeps it as the initial name; with `mustDiffer` the name must
    // change (letter case ignored) before "Ok" is enabled.
    void SetName(const QString& name, bool mustDiffer);
    // The typed name passed through ValidFileName (empty when it is not a valid name).
    QString Name() const;

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Chp_NomChange(); // the "Ok" rule
    void Nbt_OkClick();
    Ui::TFrm_New* ui;
    QString FInitialName;
    bool FMustDiffer = false;
    bool FReady = false;
};

// True and `name` replaced by the cleaned name when confirmed; false and `name` untouched when
// cancelled. The dialog is placed at the owner's corner moved by `offset` (when the owner lies more
// than 3 pixels inside the screen), else centred on the main window.
bool AskName(QWidget* owner, QString& name, const QString& caption, int offset, bool mustDiffer);
