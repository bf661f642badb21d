#pragma once
// The input controls of the criteria panel: the mask field with its history, the numeric field that
// may stay blank, the date check boxes that never toggle on a click, and the folder tree (DirTree.h).
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QLabel>
#include <QComboBox>
#include <QStringList>

#include "DirTree.h"

// A numeric field holding 0 to 9 999 999 999, which may be blank (a blank field counts as 0). Changed()
// is emitted on every change of its text, typed or stepped.
class TSpinEditZQ : public QAbstractSpinBox
{
    Q_OBJECT
public:
    static constexpr double MaxValue = 9999999999.0;

    explicit TSpinEditZQ(QWidget* parent = nullptr);
    ~TSpinEditZQ() override;

    double Value() const;
    void SetValue(double value);
    // The value rounded to the nearest whole number, halves to the even neighbour.
    qint64 WholeNumber() const;

    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;
    QSize sizeHint() const override;

signals:
    void Changed();

protected:
    StepEnabled stepEnabled() const override;
};

// The editable mask field. It keeps its items in most-recently-used order: leaving the field or
// pressing Enter puts the typed text on top (Enter then moves the focus on); its context menu adds
// "&Remove item from history list" to the usual edit commands.
class TMaskCombo : public QComboBox
{
    Q_OBJECT
public:
    explicit TMaskCombo(QWidget* parent = nullptr);

    QStringList Items() const;
    void SetItems(const QStringList& items);

    // Applies the most-recently-used rule to the current text.
    void ConfirmText();
    // The context-menu command: deletes the item equal to the text, then empties the text.
    void RemoveCurrentFromHistory();
    // The typed text is put on top before the list drops down, so that the list is sized for the items
    // it shows.
    void showPopup() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void ShowContextMenu(const QPoint& globalPos);
};

// Keeps a check box or radio button as wide as its caption in bold, so that a caption turning bold
// moves nothing beside it. The width follows the caption, its font and the style.
void KeepRoomForBold(QAbstractButton* button);

// The caption of a check box that has too long a text for the panel's width: it wraps onto more lines,
// and a click on it toggles its buddy check box as a click on the box's own caption would.
class TCheckLabel : public QLabel
{
    Q_OBJECT
public:
    explicit TCheckLabel(QWidget* parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// A check box whose state only the program changes: a click (or the space bar) emits clicked() but
// leaves the box as it was, so that its handler can ask first.
class TDateCheckBox : public QCheckBox
{
    Q_OBJECT
public:
    using QCheckBox::QCheckBox;

protected:
    void nextCheckState() override {}
};
