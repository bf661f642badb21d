/*
 * Builds the program's look and the colours derived from one theme colour: a Fusion-based style
 * with its own hint delays, an application palette and fonts, and a colour table for the main
 * window. Lightness changes go through an integer HLS model on a 0–240 scale; ShiftLightness
 * converts to HLS, moves L and converts back. The program icon comes from an SVG resource, with a
 * drawn fallback, and the button icons are painted on 32-pixel canvases.
 */
#include "MainLook.h"

#include "WinTools.h"

#include <algorithm>
#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QToolTip>

namespace {

// The HLS scale runs from 0 to 240 for hue, lightness and saturation, against 0–255 for RGB
// channels.
constexpr int HlsMax = 240;
constexpr int RgbMax = 255;
// Grey colours have no hue and keep this value, two thirds of the scale (160).
constexpr int HueUndefined = HlsMax * 2 / 3;

struct Hls
{
    int H, L, S;
};

// Integer conversion that rounds each division by adding half the divisor first. Pure red
// (255,0,0): L = (255·240+255)/510 = 120, S = (255·240+127)/255 = 240, gDelta = bDelta = 40, so H
// = 40−40 = 0.
Hls RgbToHls(int r, int g, int b)
{
    const int cMax = std::max({r, g, b});
    const int cMin = std::min({r, g, b});
    // Lightness is the mean of the largest and smallest channel, rescaled; grey (128,128,128)
    // gives (256·240+255)/510 = 120 and leaves the function here with S 0.
    Hls hls{HueUndefined, ((cMax + cMin) * HlsMax + RgbMax) / (2 * RgbMax), 0};
    if (cMax == cMin) return hls;
    const int sum = cMax + cMin;
    const int diff = cMax - cMin;
    // Saturation divides by the sum below mid-lightness and by its complement to 510 above it, so
    // it stays within 0–240 on both sides.
    if (hls.L <= HlsMax / 2)
        hls.S = (diff * HlsMax + sum / 2) / sum;
    else
        hls.S = (diff * HlsMax + (2 * RgbMax - sum) / 2) / (2 * RgbMax - sum);
    // Each delta is how far a channel sits below the largest, in sixths of the hue circle (40
    // units).
    const int rDelta = ((cMax - r) * (HlsMax / 6) + diff / 2) / diff;
    const int gDelta = ((cMax - g) * (HlsMax / 6) + diff / 2) / diff;
    const int bDelta = ((cMax - b) * (HlsMax / 6) + diff / 2) / diff;
    if (r == cMax)
        hls.H = bDelta - gDelta;
    else if (g == cMax)
        hls.H = HlsMax / 3 + rDelta - bDelta;
    else
        hls.H = 2 * HlsMax / 3 + gDelta - rDelta;
    // The red branch goes negative when blue exceeds green: (255,0,128) gives bDelta 20, gDelta
    // 40, H = −20, brought to 220.
    if (hls.H < 0) hls.H += HlsMax;
    if (hls.H > HlsMax) hls.H -= HlsMax;
    return hls;
}

// Piecewise linear over the hue circle: rising across the first sixth, flat at n2 up to half,
// falling until two thirds, flat at n1 after; hue is first wrapped back into 0–240.
double HueToRgb(double n1, double n2, double hue)
{
    if (hue < 0) hue += HlsMax;
    if (hue > HlsMax) hue -= HlsMax;
    if (hue < HlsMax / 6.0) return n1 + (n2 - n1) * hue / (HlsMax / 6.0);
    if (hue < HlsMax / 2.0) return n2;
    if (hue < HlsMax * 2.0 / 3.0) return n1 + (n2 - n1) * (HlsMax * 2.0 / 3.0 - hue) / (HlsMax / 6.0);
    return n1;
}

// Rounds and clamps, since the double arithmetic can land slightly outside 0–255.
int Channel(double value)
{
    return std::clamp(static_cast<int>(std::lround(value)), 0, RgbMax);
}

QColor HlsToRgb(const Hls& hls)
{
    // Without saturation the colour is grey: L 120 gives 120·255/240 = 127.5, rounded to 128.
    if (hls.S == 0) {
        const int v = Channel(hls.L * double(RgbMax) / HlsMax);
        return QColor(v, v, v);
    }
    const double l = hls.L, s = hls.S;
    // For red (L 120, S 240): magic2 = 120·480/240 = 240, magic1 = 0; red at hue 80 gets 240 →
    // 255, green at hue 0 gets 0, blue at −80 → 160 gets 0, giving back (255,0,0).
    const double magic2 = l <= HlsMax / 2.0 ? l * (HlsMax + s) / HlsMax : l + s - l * s / HlsMax;
    const double magic1 = 2 * l - magic2;
    const double r = HueToRgb(magic1, magic2, hls.H + HlsMax / 3.0) * RgbMax / HlsMax;
    const double g = HueToRgb(magic1, magic2, hls.H) * RgbMax / HlsMax;
    const double b = HueToRgb(magic1, magic2, hls.H - HlsMax / 3.0) * RgbMax / HlsMax;
    return QColor(Channel(r), Channel(g), Channel(b));
}

// A new QPixmap holds undefined pixels, so it is cleared to transparent before drawing.
QPixmap Canvas(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// Coordinates are on a 32-unit grid scaled by u = size/32; at size 16, u is 0.5 and the lens
// centred at (17,17) with radius 7 lands at (8.5,8.5) with radius 3.5.
void DrawIcon(QPainter& p, int size)
{
    p.setRenderHint(QPainter::Antialiasing);
    const double u = size / 32.0;
    // Folder.
    QPainterPath folder;
    folder.moveTo(2 * u, 9 * u);
    folder.lineTo(11 * u, 9 * u);
    folder.lineTo(13 * u, 12 * u);
    folder.lineTo(27 * u, 12 * u);
    folder.lineTo(27 * u, 27 * u);
    folder.lineTo(2 * u, 27 * u);
    folder.closeSubpath();
    p.setPen(QPen(QColor(150, 110, 20), 1.2 * u));
    p.setBrush(QColor(250, 204, 90));
    p.drawPath(folder);
    // Magnifying glass.
    p.setPen(QPen(QColor(0, 0, 111), 3.2 * u, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(22 * u, 22 * u), QPointF(30 * u, 30 * u));
    p.setPen(QPen(QColor(0, 0, 111), 2.4 * u));
    p.setBrush(QColor(221, 238, 255, 220));
    p.drawEllipse(QPointF(17 * u, 17 * u), 7 * u, 7 * u);
}

// Fusion with the program's hint delay.
class TProgramStyle : public QProxyStyle
{
public:
    // Times are in milliseconds: a hint appears after 1.5 s, and another one follows at once if
    // the mouse reaches its control within 2 s.
    TProgramStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == QStyle::SH_ToolTip_WakeUpDelay) return 1500;
        if (hint == QStyle::SH_ToolTip_FallAsleepDelay) return 2000;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

void ApplyProgramLook(const QColor& theme)
{
    // The style is installed only when the current one is not already this class, so calling again
    // for a new theme keeps the installed style.
    if (!dynamic_cast<TProgramStyle*>(QApplication::style())) QApplication::setStyle(new TProgramStyle);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(13);
    QApplication::setFont(font);

    // The palette starts from the standard palette of the style just installed, then the theme
    // colour overrides the window and, through ColorBetween, the buttons and alternate rows.
    QPalette palette = QApplication::style()->standardPalette();
    palette.setColor(QPalette::Window, theme);
    palette.setColor(QPalette::Button, ColorBetween(Qt::white, theme, 5, 8));
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::AlternateBase, ColorBetween(Qt::white, theme, 2, 8));
    palette.setColor(QPalette::Highlight, QColor(0, 84, 166));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, QColor(255, 255, 225));
    palette.setColor(QPalette::ToolTipText, QColor(213, 0, 0));
    palette.setColor(QPalette::Disabled, QPalette::Button, ColorBetween(Qt::white, theme, 3, 8));
    QApplication::setPalette(palette);

    QFont hintFont(QStringLiteral("Liberation Sans"));
    hintFont.setPixelSize(12);
    QToolTip::setFont(hintFont);
    // Hints share the application palette, whose tooltip colours are set above.
    QToolTip::setPalette(palette);
}

QColor ShiftLightness(const QColor& color, int amount)
{
    const QColor rgb = color.toRgb();
    Hls hls = RgbToHls(rgb.red(), rgb.green(), rgb.blue());
    // L is clamped to 0–240, so large shifts saturate to black or white; grey 128 shifted by −8
    // goes from L 120 to 112, back to 119 per channel.
    hls.L = std::clamp(hls.L + amount, 0, HlsMax);
    return HlsToRgb(hls);
}

TMainColors ComputeMainColors(const QColor& theme)
{
    TMainColors colors;
    colors.Theme = theme;
    colors.Panel = ColorBetween(Qt::white, theme, 7, 8);
    colors.GroupRow = ShiftLightness(theme, -8);
    colors.AlternateRow = ColorBetween(Qt::white, theme, 2, 8);
    colors.MenuBar = ColorBetween(Qt::white, theme, 8, 10);
    colors.SubMenu = ColorBetween(Qt::white, theme, 4, 10);
    colors.PopupBase = ShiftLightness(theme, -15);
    // The light edge of popups reuses the alternate row colour.
    colors.PopupLight = colors.AlternateRow;
    colors.PopupLine = QColor(128, 128, 128);
    // Derived from PopupBase, which is already 15 below the theme, so the separator ends 65 below
    // it, limited at L 0.
    colors.PopupSepDark = ShiftLightness(colors.PopupBase, -50);
    return colors;
}

QIcon VoskFindIcon()
{
    // Registers the compiled resource so the SVG path below can be found.
    Q_INIT_RESOURCE(ProgramIcon);
    QIcon svg(QStringLiteral(":/icons/VoskFind.svg"));
    // When the SVG cannot be rendered at 32 pixels, the icon is drawn at five sizes instead,
    // letting Qt pick the closest one.
    if (!svg.pixmap(32, 32).isNull()) return svg;
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64}) {
        QPixmap pixmap = Canvas(size);
        QPainter p(&pixmap);
        DrawIcon(p, size);
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// Each glyph is painted once on a transparent 32-pixel canvas.
QIcon ButtonIcon(TButtonGlyph glyph)
{
    const int size = 32;
    QPixmap pixmap = Canvas(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0, 0, 111);
    // Draws a white square of side w at (x,y) and, when checked, a green tick placed in
    // proportions of w.
    auto box = [&](double x, double y, double w, bool checked) {
        p.setPen(QPen(ink, 2));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(x, y, w, w), 2, 2);
        if (checked) {
            p.setPen(QPen(QColor(0, 140, 0), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolyline(QPolygonF({QPointF(x + w * 0.2, y + w * 0.5), QPointF(x + w * 0.42, y + w * 0.75),
                                      QPointF(x + w * 0.82, y + w * 0.22)}));
        }
    };
    switch (glyph) {
    case TButtonGlyph::Expand:
    // Both share the box and the horizontal bar; only Expand adds the vertical bar that turns the
    // minus into a plus.
    case TButtonGlyph::Collapse: {
        p.setPen(QPen(ink, 2));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(5, 5, 22, 22));
        p.drawLine(QPointF(10, 16), QPointF(22, 16));
        if (glyph == TButtonGlyph::Expand) p.drawLine(QPointF(16, 10), QPointF(16, 22));
        break;
    }
    case TButtonGlyph::SelectAll:
        box(3, 3, 15, true);
        box(14, 14, 15, true);
        break;
    case TButtonGlyph::Thumbs:
        // Four 10-pixel tiles on a 14-pixel step, each with a small green triangle.
        for (const QPointF& at : {QPointF(4, 4), QPointF(18, 4), QPointF(4, 18), QPointF(18, 18)}) {
            p.setPen(QPen(ink, 2));
            p.setBrush(QColor(221, 238, 255));
            p.drawRect(QRectF(at, QSizeF(10, 10)));
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 140, 0));
            p.drawPolygon(QPolygonF({at + QPointF(1, 9), at + QPointF(5, 4), at + QPointF(9, 9)}));
        }
        break;
    case TButtonGlyph::DeselectAll:
        box(3, 3, 15, false);
        box(14, 14, 15, false);
        break;
    case TButtonGlyph::Clear:
        p.setPen(QPen(QColor(213, 0, 0), 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(8, 8), QPointF(24, 24));
        p.drawLine(QPointF(24, 8), QPointF(8, 24));
        break;
    case TButtonGlyph::Search:
        p.setPen(QPen(ink, 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(19, 19), QPointF(28, 28));
        p.setPen(QPen(ink, 3));
        p.setBrush(QColor(221, 238, 255));
        p.drawEllipse(QPointF(13, 13), 9, 9);
        break;
    case TButtonGlyph::Exit:
        p.setPen(QPen(ink, 2));
        p.setBrush(QColor(221, 238, 255));
        p.drawRect(QRectF(5, 4, 14, 24));
        p.setPen(QPen(QColor(213, 0, 0), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(14, 16), QPointF(29, 16));
        p.drawPolyline(QPolygonF({QPointF(24, 11), QPointF(29, 16), QPointF(24, 21)}));
        break;
    case TButtonGlyph::Language: {
        QPainterPath bubble;
        bubble.addRoundedRect(QRectF(3, 4, 26, 19), 5, 5);
        bubble.moveTo(9, 22);
        bubble.lineTo(7, 29);
        bubble.lineTo(15, 22);
        p.setPen(QPen(ink, 2));
        p.setBrush(QColor(221, 238, 255));
        // simplified() merges the tail into the rounded rectangle so the outline is drawn as one
        // shape without a line across the join.
        p.drawPath(bubble.simplified());
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPixelSize(13);
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRectF(3, 4, 26, 19), Qt::AlignCenter, QStringLiteral("Aa"));
        break;
    }
    case TButtonGlyph::Help: {
        p.setPen(QPen(ink, 2));
        p.setBrush(QColor(221, 238, 255));
        p.drawEllipse(QPointF(16, 16), 13, 13);
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPixelSize(20);
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRectF(3, 3, 26, 26), Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    }
    // Painting must end before the pixmap is handed to the icon.
    p.end();
    return QIcon(pixmap);
}
