// A one-line label that never asks for more room than it has: its text is elided in the middle when
// painted, and as the corner widget of a menu bar it asks only for the width the menus leave free, so
// the menus always stay whole.
#pragma once

#include <QLabel>

class TElidedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit TElidedLabel(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The text as painted in the current width.
    QString ShownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    mutable bool FMeasuring = false; // the menu bar is being asked for the room of its menus alone
};
