// The look the results list shares between its model, its footer and its rows: colours, fonts, row height.
#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QString>

#include <algorithm>

namespace ResultsLook {

inline const QColor DarkBlue(0, 0, 111);
inline const QColor FooterText(213, 0, 0);
inline const QColor LightYellow(255, 255, 240);
inline const QColor GridLine(192, 192, 192);
inline const QString ListFont = QStringLiteral("Liberation Sans"); // Arial's metrics

inline QFont GridFont()
{
    QFont f(ListFont);
    f.setPixelSize(13);
    return f;
}

inline QFont GroupFont()
{
    QFont f(ListFont);
    f.setPointSize(10);
    return f;
}

// One height for every row (the view takes uniform heights): the taller of the two fonts, ascent and
// descent, with a little air so that underscores and descenders are never cut.
inline int RowHeight()
{
    return std::max(QFontMetrics(GridFont()).height(), QFontMetrics(GroupFont()).height()) + 4;
}

} // namespace ResultsLook
