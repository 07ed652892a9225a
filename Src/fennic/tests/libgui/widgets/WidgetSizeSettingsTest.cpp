// The process-wide sizes of widget handles: what they are before anything
// sets them, and that each keeps what it is given apart from the other.

#include <gtest/gtest.h>

#include "libgui/widgets/WidgetSizeSettings.h"

namespace fc {
namespace {

TEST(WidgetSizeSettingsTest, StartsAtExtentOneAndScaleThreeQuartersAndKeepsWhatItIsGiven)
{
    EXPECT_EQ(WidgetSizeSettings::GetSceneExtent(), 1.0f);
    EXPECT_EQ(WidgetSizeSettings::GetWidgetScale(), 0.75f);
    EXPECT_EQ(&WidgetSizeSettings::GetInstance(), &WidgetSizeSettings::GetInstance());

    const struct
    {
        float fExtent;
        float fScale;
    } vCases[] = {{250.0f, 0.75f}, {0.0f, 2.0f}, {1e-4f, 0.5f}};
    for (const auto& c : vCases) {
        WidgetSizeSettings::SetSceneExtent(c.fExtent);
        WidgetSizeSettings::SetWidgetScale(c.fScale);
        EXPECT_EQ(WidgetSizeSettings::GetSceneExtent(), c.fExtent);
        EXPECT_EQ(WidgetSizeSettings::GetWidgetScale(), c.fScale);
    }
    WidgetSizeSettings::SetSceneExtent(1.0f);
    WidgetSizeSettings::SetWidgetScale(0.75f);
}

}  // namespace
}  // namespace fc
