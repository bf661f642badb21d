// The remembered view of the results and the thumbnails' size in the settings file.
#include "ThumbsChoice.h"

#include "IniFile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

TEST(ThumbsChoice, StepsHoldAtTheEnds)
{
    struct Case
    {
        int Pixels, Steps, Expected;
    } cases[] = {
        {128, 1, 256}, {256, 1, 512}, {512, 1, 512}, {512, -1, 256}, {128, -1, 128}, {128, 5, 512},
        {300, 0, 256}, {50, 0, 128},  {9999, 0, 512}, {-4, 1, 256},  {256, -2, 128},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StepThumbPixels(c.Pixels, c.Steps), c.Expected) << c.Pixels << " " << c.Steps;
}

TEST(ThumbsChoice, KeptInTheGeneralSection)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("Vosk.Ini");
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[GENERAL]\r\nLANGUE=1\r\n[OTHER]\r\nVIGNETTES=1\r\nTAILLE_VIGNETTES=512\r\n");
    f.close();
    SetIniFileName(ini);
    // Missing from GENERAL: the list at 128 pixels.
    EXPECT_FALSE(ReadThumbsView());
    EXPECT_EQ(ReadThumbPixels(), 128);
    ASSERT_TRUE(WriteThumbsView(true));
    ASSERT_TRUE(WriteThumbPixels(256));
    EXPECT_TRUE(ReadThumbsView());
    EXPECT_EQ(ReadThumbPixels(), 256);
    EXPECT_EQ(ProfileReadString(ini, "GENERAL", "VIGNETTES", {}), "1");
    EXPECT_EQ(ProfileReadString(ini, "GENERAL", "TAILLE_VIGNETTES", {}), "256");
    EXPECT_EQ(ProfileReadString(ini, "GENERAL", "LANGUE", {}), "1");
    // A size written by hand that is none of the three is read as the next one below.
    ASSERT_TRUE(ProfileWriteString(ini, "GENERAL", "TAILLE_VIGNETTES", "400"));
    EXPECT_EQ(ReadThumbPixels(), 256);
    ASSERT_TRUE(ProfileWriteString(ini, "GENERAL", "TAILLE_VIGNETTES", "big"));
    EXPECT_EQ(ReadThumbPixels(), 128);
    ASSERT_TRUE(WriteThumbsView(false));
    EXPECT_FALSE(ReadThumbsView());
    SetIniFileName({});
}
