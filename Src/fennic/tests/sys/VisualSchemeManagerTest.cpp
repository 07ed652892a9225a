// The five visual schemes: their names in order, their colours, and what
// selecting an unknown name does.
#include <gtest/gtest.h>

#include "sys/VisualSchemeManager.h"

namespace {

using fc::VisualScheme;
using fc::VisualSchemeManager;

// Turns 0 to 255 channels into floats from 0 to 1 with full alpha, for example 101 into about
// 0.396. The float divisor matters, since integer division would turn every channel below 255 into
// 0. The tests compare the results without a tolerance.
Wm4::Vector4f Of255(int r, int g, int b)
{
    return Wm4::Vector4f(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f);
}

// The manager is a single shared instance, so this holds only while no earlier test in the process
// leaves another scheme selected. The tests below therefore end by selecting "darkLight" again.
TEST(VisualSchemeManagerTest, AFreshManagerHasTheFiveSchemesInNameOrderWithDarkLightCurrent)
{
    VisualSchemeManager& schemes = VisualSchemeManager::GetInstance();
    EXPECT_EQ(schemes.GetCurrentSchemeName(), "darkLight");
    EXPECT_EQ(schemes.GetSchemeNames(),
              (std::vector<std::string>{"darkLight", "darkMedium", "lightDark", "lightLight", "lightMedium"}));
}

struct SchemeRow
{
    const char* pName;
    // The first two are compared with vColors[0] and vColors[1], the third with MainColor().
    Wm4::Vector4f top, bottom, mesh;
};

TEST(VisualSchemeManagerTest, EachSchemeHasItsBackgroundAndMeshToneAndTheSharedColours)
{
    const Wm4::Vector4f darkest = Of255(0, 43, 54), dark = Of255(7, 54, 66), meshDark = Of255(101, 123, 131),
                        meshMedium = Of255(147, 161, 161), light = Of255(238, 232, 213), lightest = Of255(253, 246, 227);
    // The dark schemes share one background pair and the light ones another; within each group
    // only the mesh tone differs.
    const SchemeRow rows[] = {
        {"darkMedium", darkest, dark, meshMedium},  {"darkLight", darkest, dark, light},
        {"lightMedium", light, lightest, meshMedium}, {"lightDark", light, lightest, meshDark},
        {"lightLight", light, lightest, light},
    };
    VisualSchemeManager& schemes = VisualSchemeManager::GetInstance();
    for (const SchemeRow& row : rows) {
        SCOPED_TRACE(row.pName);
        // Stops the test on failure, since the checks below would otherwise read the scheme of the
        // previous row.
        ASSERT_TRUE(schemes.SelectScheme(row.pName));
        const VisualScheme scheme = schemes.GetScheme();
        EXPECT_EQ(scheme.sName, row.pName);
        EXPECT_EQ(scheme.vColors[0], row.top);
        EXPECT_EQ(scheme.vColors[1], row.bottom);
        EXPECT_EQ(scheme.MainColor(), row.mesh);
        EXPECT_EQ(scheme.BackColor(), Wm4::Vector4f(1.0f, 0.7f, 0.7f, 1.0f));
        EXPECT_EQ(scheme.WireframeColor(), Wm4::Vector4f(0.2f, 0.2f, 0.2f, 1.0f));
        EXPECT_EQ(scheme.SelectionColor(), Wm4::Vector4f(0.95f, 0.45f, 0.0f, 1.0f));
        EXPECT_EQ(scheme.ErrorColor(), Wm4::Vector4f(0.8f, 0.4f, 0.4f, 1.0f));
    }
    ASSERT_TRUE(schemes.SelectScheme("darkLight"));
}

TEST(VisualSchemeManagerTest, AnUnknownNameChangesNothing)
{
    VisualSchemeManager& schemes = VisualSchemeManager::GetInstance();
    // Starts away from "darkLight", so that falling back to the default on an unknown name would
    // be noticed.
    ASSERT_TRUE(schemes.SelectScheme("lightDark"));
    EXPECT_EQ(schemes.GetScheme().MainColor(), Of255(101, 123, 131));
    // "lightdark" differs only in case and "darkLight " only by a trailing space, so names have to
    // match exactly. The empty name is refused as well.
    for (const char* pName : {"Default", "", "lightdark", "darkLight "}) {
        EXPECT_FALSE(schemes.SelectScheme(pName)) << pName;
        EXPECT_EQ(schemes.GetCurrentSchemeName(), "lightDark");
    }
    ASSERT_TRUE(schemes.SelectScheme("darkLight"));
}

}  // namespace
