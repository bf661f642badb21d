/*
 * Reads and writes the view choice and the thumbnail size in section "GENERAL". The size passes
 * through StepThumbPixels with no steps on both reading and writing, so only 128, 256 or 512 is
 * ever returned or stored.
 */
#include "ThumbsChoice.h"

#include "IniFile.h"

#include <array>

namespace {
const QString SectionGeneral = QStringLiteral("GENERAL");
constexpr std::array<int, 3> Sizes = {128, 256, 512};
} // namespace

const QString KeyThumbsView = QStringLiteral("VIGNETTES");
const QString KeyThumbPixels = QStringLiteral("TAILLE_VIGNETTES");

bool ReadThumbsView()
{
    return IniReadBool(SectionGeneral, KeyThumbsView, false);
}

bool WriteThumbsView(bool thumbs)
{
    return IniWriteBool(SectionGeneral, KeyThumbsView, thumbs);
}

int ReadThumbPixels()
{
    return StepThumbPixels(IniReadInteger(SectionGeneral, KeyThumbPixels, Sizes[0]), 0);
}

bool WriteThumbPixels(int pixels)
{
    return IniWriteInteger(SectionGeneral, KeyThumbPixels, StepThumbPixels(pixels, 0));
}

int StepThumbPixels(int pixels, int steps)
{
    // Keeps the last size not above pixels: 300 gives index 1 (256), and one step up then gives
    // 512; 50 stays at index 0 (128).
    int at = 0;
    for (int i = 0; i < int(Sizes.size()); ++i)
        if (pixels >= Sizes[size_t(i)]) at = i;
    at = qBound(0, at + steps, int(Sizes.size()) - 1);
    return Sizes[size_t(at)];
}
