#pragma once
// The date dialog of the criteria panel: no date criterion, or files created (modified) before or
// after a day.
#include <QDate>
#include <QDialog>

namespace Ui {
class TFrm_SelDate;
}
class QButtonGroup;

class TFrm_SelDate : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_SelDate(QWidget* parent = nullptr);
    ~TFrm_SelDate() override;

    // Kind 0: creation texts (the built-in ones); kind 1: modification texts.
    void SetKind(int kind);
    int Mode() const;
    void SetMode(int mode);
    // The text of the chosen item.
    QString ModeText() const;

    Ui::TFrm_SelDate* ui;
    QButtonGroup* Rgr_DGroup;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Rgr_DClick();
    void RetranslateTexts();
    int FKind = 0;
    bool FClickedByMouse = false; // the bound being chosen was clicked with the mouse
    // The part of the date the last digit typed went into (-1 after any other key): a separator typed after
    // the digit that filled that part finds the picker already on the next part, and is passed over.
    int FPartOfDigit = -1;
};

// The entry of the dialog. kind: 0 creation, 1 modification. day (a null date = no day) and mode
// (0 none, 1 before, 2 after) are read and, when the user confirms, replaced by the choice; caption
// then describes it ("Fichier créé avant le : 31/05/2009") and the result is true. Cancelling leaves
// day and mode as they were and returns false. The picker opens on today when the day is in the
// future or null.
bool AskDateCriterion(QWidget* owner, int kind, QDate& day, int& mode, QString& caption);

// The caption of a date criterion: the item text of the mode, " : ", then the day ("Fichier créé avant
// le : 31/05/2009"); empty for mode 0 or no day.
QString DateCriterionCaption(int kind, int mode, const QDate& day);
