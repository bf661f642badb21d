// The remembered choice of the results' view (section "GENERAL" of the settings file): the list or the
// thumbnails, and the thumbnails' size.
#pragma once

#include <QString>

// Key "VIGNETTES": 1 when the results show as thumbnails, 0 (or missing) for the list.
extern const QString KeyThumbsView;
// Key "TAILLE_VIGNETTES": the thumbnails' size in pixels, 128, 256 or 512.
extern const QString KeyThumbPixels;

bool ReadThumbsView();
bool WriteThumbsView(bool thumbs);
// The remembered size; a missing or other value gives 128.
int ReadThumbPixels();
bool WriteThumbPixels(int pixels);
// The size `steps` places up (positive) or down (negative) from `pixels` among 128, 256 and 512, held at
// the ends; a size that is none of them counts as the next one below it (128 below all).
int StepThumbPixels(int pixels, int steps);
