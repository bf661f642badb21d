// The name-conflict dialog: a file being copied or moved meets a file of the same name in the
// destination folder; the user skips it, replaces the existing file, makes a copy under a new name,
// or abandons the whole operation, and may apply the choice to the conflicts that follow. The size and
// modification date of both files, the one in place and the incoming one, help to choose.
#pragma once

#include <QDialog>

namespace Ui {
class TFrm_QueFaire;
}

// Conflict choices: 1 skip, 2 replace, 3 copy under a new name; plus 10 when the choice applies to all
// later conflicts.
enum TConflictChoice
{
    ccSkip = 1,
    ccReplace = 2,
    ccCopy = 3,
    ccForAll = 10,
};

class TFrm_QueFaire : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_QueFaire(QWidget* parent = nullptr);
    ~TFrm_QueFaire() override;

    // The message names `fileName` without its folder.
    void SetFileName(const QString& fileName);
    // The message names the incoming file; the facts lines give the size (kilobytes, "1 234.50 Ko") and
    // the modification date (short date and time patterns) of `existing` and `incoming` (full names),
    // blank for a file that cannot be read.
    void SetFiles(const QString& incoming, const QString& existing);
    // The facts line of a file: its size and modification date texts, both empty when it cannot be read.
    static QStringList FactsOf(const QString& fileName);
    // The focus goes to the button of the incoming choice (1 skip, 2 replace, anything else copy).
    void SetChoice(int choice);
    // 1, 2 or 3 after a choice button, plus 10 when "apply to all" is checked; 0 when abandoned.
    int Answer() const;
    // The hint of the copy choice: it names the copy as the file operation will make it from `fileName`
    // (a name without folder), "IMG_0002 - Copie.jpg" for "IMG_0002.JPG".
    static QString CopyHint(const QString& fileName);
    // Fixes the size: the width its buttons need (470 at least) and the height its content takes at
    // that width, a long file name wrapping on as many lines as it needs.
    void FitToText();

protected:
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void AnswerClick(int answer);
    void Chp_TousClick();
    void RetranslateTexts();

    Ui::TFrm_QueFaire* ui;
    QString FFileName;
    QString FIncoming; // full names of the two files
    QString FExisting;
    int FAnswer = 0;
};

// Asks what to do with `fileName` (the full name of the source file), which meets `existingName` (the
// full name of the file in place). True when the user picked one of the three choices: `choice` then
// holds it (plus 10 with "apply to all"). False when the user abandoned (button, ESC or closing the
// window): `choice` is left unchanged. A blank caption keeps the dialog's own; top and left place the
// dialog when not 0 (it is centred on the screen otherwise).
bool AskConflict(QWidget* owner, const QString& fileName, const QString& existingName, int& choice,
                 const QString& caption = QString(), int top = 0, int left = 0);
