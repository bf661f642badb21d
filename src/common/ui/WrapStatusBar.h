// A status bar whose message wraps: a hint longer than the window is wide takes a second line instead
// of being cut. The bar keeps room for two lines.
#pragma once

#include <QStatusBar>

class TWrapStatusBar : public QStatusBar
{
    Q_OBJECT
public:
    explicit TWrapStatusBar(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The room the message is written in.
    QRect MessageRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
