// The toggle box: clicks need the press and the release inside, setChecked
// reports only changes, a disabled box ignores clicks and shows an italic
// caption, and the caption's place follows the widget's height.

#include <gtest/gtest.h>

#include <ostream>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include "qtui/widgets/QToggleBox.h"
#include "WidgetTestApplication.h"

namespace {

using fc::test::TestApplication;

// A row gives the two points of one simulated click; bToggles serves twice, as the checked state
// expected at the end and, as 1 or 0, as the number of toggled signals, because each row runs on a
// fresh, unchecked box.
struct ClickCase
{
    const char* pName;
    QPoint press;
    QPoint release;
    bool bToggles;
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const ClickCase& c, std::ostream* pStream) { *pStream << c.pName; }

class ToggleBoxClickTest : public ::testing::TestWithParam<ClickCase>
{
};

TEST_P(ToggleBoxClickTest, AClickNeedsPressAndReleaseInside)
{
    TestApplication();
    const ClickCase& c = GetParam();
    QToggleBox box;
    // The table's points depend on this size: x runs from 0 to 99 and y from 0 to 14, so {99, 14}
    // is the last pixel inside, while x 150 and y 30 lie outside.
    box.resize(100, 15);
    box.show();
    QSignalSpy toggled(&box, &QToggleBox::toggled);
    QTest::mousePress(&box, Qt::LeftButton, Qt::NoModifier, c.press);
    QTest::mouseRelease(&box, Qt::LeftButton, Qt::NoModifier, c.release);
    EXPECT_EQ(box.isChecked(), c.bToggles);
    // The count is asserted because at(0) below must not be read from an empty list.
    ASSERT_EQ(toggled.count(), c.bToggles ? 1 : 0);
    if (c.bToggles) {
        EXPECT_TRUE(toggled.at(0).at(0).toBool());
    }
}

INSTANTIATE_TEST_SUITE_P(Clicks, ToggleBoxClickTest,
                         ::testing::Values(ClickCase{"Inside", {10, 7}, {50, 7}, true},
                                           ClickCase{"OnTheFarCorner", {99, 14}, {99, 14}, true},
                                           ClickCase{"ReleasedOutside", {10, 7}, {150, 7}, false},
                                           ClickCase{"PressedOutside", {10, 30}, {10, 7}, false}),
                         [](const ::testing::TestParamInfo<ClickCase>& info) { return info.param.pName; });

TEST(ToggleBoxTest, SetCheckedReportsOnlyChanges)
{
    TestApplication();
    QToggleBox box;
    EXPECT_EQ(box.text(), QStringLiteral("Toggle"));
    QSignalSpy toggled(&box, &QToggleBox::toggled);
    // A new box is unchecked, so this call sets the value it already holds and must stay silent.
    box.setChecked(false);
    EXPECT_EQ(toggled.count(), 0);
    box.setChecked(true);
    box.setChecked(true);
    ASSERT_EQ(toggled.count(), 1);
    EXPECT_TRUE(toggled.at(0).at(0).toBool());
    box.setChecked(false);
    ASSERT_EQ(toggled.count(), 2);
    EXPECT_FALSE(toggled.at(1).at(0).toBool());
}

TEST(ToggleBoxTest, ADisabledBoxIgnoresClicksAndShowsAnItalicCaption)
{
    TestApplication();
    QToggleBox box;
    box.resize(100, 15);
    box.show();
    box.setEnabled(false);
    EXPECT_TRUE(box.captionFont().italic());
    // The spy starts after setEnabled(false), so what it counts can come from the click alone.
    QSignalSpy toggled(&box, &QToggleBox::toggled);
    QTest::mouseClick(&box, Qt::LeftButton, Qt::NoModifier, QPoint(10, 7));
    EXPECT_EQ(toggled.count(), 0);
    box.setEnabled(true);
    EXPECT_FALSE(box.captionFont().italic());
}

TEST(ToggleBoxTest, TheCaptionFollowsTheHeightSpacingAndMargin)
{
    TestApplication();
    QToggleBox box;
    box.resize(100, 15);
    // With the default spacing and margin the caption starts one box height in, at 15, and ends at
    // 15 + 83 = 98.
    EXPECT_EQ(box.captionRect(), QRect(15, 0, 100 - 15 - 2, 15));
    box.setTextSpacing(4);
    box.setBoxMargin(0);
    // A spacing of 4 moves the left edge to 15 + 4 = 19; the width of 77 ends the caption at 96,
    // so 4 pixels stay free on the right too.
    EXPECT_EQ(box.captionRect(), QRect(19, 0, 100 - 15 - 8, 15));
}

}  // namespace
