// Style metrics by user locale; only "ja_JP" itself is wider.

#include <gtest/gtest.h>

#include "sys/UIStyle.h"

namespace {

// Each row passes one locale string to the shared UIStyle instance and reads the metrics back.
// "ja_JP" comes first, so the rows after it also show that a new locale replaces the wide values
// instead of keeping them.
TEST(UIStyleTest, OnlyJapaneseAsStoredWidensPanelsAndButtons)
{
    struct Case
    {
        const char* pLocale;
        int nPanel;
        int nButton;
        // Equals nPanel minus 12 in the rows below: 197 - 12 = 185 and 172 - 12 = 160.
        int nToolPaneButton;
        const char* pGroove;
    };
    const Case cases[] = {
        {"ja_JP", 197, 82, 185, "slidergroove_168.png"}, {"ja", 172, 69, 160, "slidergroove.png"},
        {"ja-JP", 172, 69, 160, "slidergroove.png"},     {"de_DE", 172, 69, 160, "slidergroove.png"},
        {"", 172, 69, 160, "slidergroove.png"},
    };
    UIStyle* pStyle = UIStyle::GetInstance();
    for (const Case& c : cases) {
        pStyle->InitializeForLocale(QString::fromLatin1(c.pLocale));
        EXPECT_EQ(pStyle->GetPropertiesPanelWidth(), c.nPanel) << c.pLocale;
        // The inner width and the config bar button both leave 4 pixels of the panel: 193 for
        // "ja_JP", 168 otherwise.
        EXPECT_EQ(pStyle->GetPropertiesPanelInnerWidth(), c.nPanel - 4) << c.pLocale;
        EXPECT_EQ(pStyle->GetConfigBarButtonWidth(), c.nPanel - 4) << c.pLocale;
        EXPECT_EQ(pStyle->GetToolPaneButtonWidth(), c.nToolPaneButton) << c.pLocale;
        EXPECT_EQ(pStyle->GetPrimaryButtonWidth(), c.nButton) << c.pLocale;
        EXPECT_EQ(pStyle->GetSecondaryButtonWidth(), c.nButton) << c.pLocale;
        EXPECT_EQ(pStyle->GetPrimaryButtonHeight(), 24);
        EXPECT_EQ(pStyle->GetToolPaneButtonHeight(), 28);
        EXPECT_EQ(pStyle->GetBrushConfigBarItemSize(), 48);
        // Neither groove name is a substring of the other, so a match identifies which image was
        // chosen. A "%1" left in the text would mean that the style template was not filled in.
        EXPECT_TRUE(pStyle->GetSliderStyle().contains(QLatin1String(c.pGroove))) << c.pLocale;
        EXPECT_FALSE(pStyle->GetSliderStyle().contains(QLatin1String("%1"))) << c.pLocale;
    }
    // These run once, under the last row's empty locale.
    EXPECT_EQ(pStyle->GetFont().pixelSize(), 12);
    EXPECT_EQ(pStyle->GetSmallFont().pixelSize(), 11);
    EXPECT_EQ(pStyle->GetTinyFont().family(), QStringLiteral("Arial"));
    EXPECT_EQ(pStyle->GetAcceptText(), QStringLiteral("Accept"));
}

}  // namespace
