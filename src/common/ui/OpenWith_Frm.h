// The Open-with dialog: the applications recommended for the file's type first, then all the others,
// with their icons, and a field to browse for any program; the chosen one is started with the file.
#pragma once

#include <QDialog>

#include "DesktopApps.h"

namespace Ui {
class TFrm_OpenWith;
}

class TFrm_OpenWith : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_OpenWith(QWidget* parent = nullptr);
    ~TFrm_OpenWith() override;

    // Fills the list with the applications for `file`.
    void SetFile(const QString& file);
    // The chosen application's entry id, empty when a program was typed or nothing is chosen.
    QString ChosenApp() const;
    // The program typed in the browse field (trimmed), empty when none.
    QString ChosenProgram() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void Nbt_OkClick();
    void RetranslateTexts();
    void FillList();

    Ui::TFrm_OpenWith* ui;
    QString FFile;
    QList<TDesktopApp> FApps;
};

// Shows the dialog for `file` and starts the chosen application or program with it. True when one was
// started; false when the user cancelled. A start that fails is reported and the dialog stays open.
bool AskOpenWith(QWidget* owner, const QString& file, int offset = 0);
