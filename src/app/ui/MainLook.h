#pragma once
// Colours and images of the main window.
#include <QColor>
#include <QIcon>

// Shifts the lightness of a colour on a 0-240 hue/lightness/saturation scale (each unit is 1/240 of the
// full lightness range); each channel of the result is rounded and kept within 0-255.
QColor ShiftLightness(const QColor& color, int amount);

// The colours the main window derives from the theme colour (see TFrm_MainFind::ApplyThemeColors).
struct TMainColors
{
    QColor Theme;         // the theme colour itself
    QColor Panel;         // left panel, size bound group, grid header
    QColor GroupRow;      // results grid: folder rows and folder footer rows
    QColor AlternateRow;  // results grid: alternate file rows
    QColor MenuBar;       // top bar background
    QColor SubMenu;       // menu background
    QColor PopupBase;     // results context menu: base colour
    QColor PopupLight;    // results context menu: light end of its gradients
    QColor PopupLine;     // results context menu: separator lines and gutter frame
    QColor PopupSepDark;  // results context menu: dark end of its separators
    int PopupGutter = 26; // results context menu: gutter width in pixels
};

TMainColors ComputeMainColors(const QColor& theme);

// The program's look without a skin: the Fusion style with a palette drawn from the theme colour,
// Liberation Sans 13 px (Arial's metrics), hints in dark red Liberation Sans 12 px shown after 1.5 s.
void ApplyProgramLook(const QColor& theme);

// The program's icon (a magnifying glass over a folder): the SVG image shipped beside the executable
// as ProgramIconFileName, used by the window, the tray and the desktop launcher. Drawn at the usual
// sizes when SVG images cannot be read.
QIcon VoskFindIcon();
inline const QString ProgramIconFileName = QStringLiteral("VoskFind.svg");

// Small images of the list buttons and the clear button.
enum class TButtonGlyph
{
    Expand,
    Collapse,
    SelectAll,
    DeselectAll,
    Clear,
    Search,
    Exit,
    Language, // speech bubble with "Aa" (menu "Langue du programme")
    Help,     // question mark in a circle (menu "Manuel d'aide du programme")
    Thumbs    // four small pictures (the thumbnails view)
};
QIcon ButtonIcon(TButtonGlyph glyph);
