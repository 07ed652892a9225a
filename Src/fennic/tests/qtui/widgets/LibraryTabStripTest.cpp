// The library tab strip: where its four tabs lie, which press and release
// make a tab current, and that it keeps every mouse move to itself.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include "WidgetTestApplication.h"
#include "qtui/widgets/QLibrariesDockTitleWidget.h"

namespace {

using fc::test::TestApplication;

class TabStripTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestApplication();
        strip.resize(120, 24);
        strip.show();
        // The tab rectangles are laid out by painting.
        strip.grab();
    }
    QLibrariesDockTitleWidget strip;
};

TEST_F(TabStripTest, TheFourTabsLieSideBySide)
{
    EXPECT_EQ(strip.sizeHint(), QSize(10, 24));
    EXPECT_EQ(strip.title(), QStringLiteral("Libs"));
    EXPECT_TRUE(strip.titleFont().bold());
    const QRect expected[] = {QRect(0, 1, 19, 23), QRect(20, 1, 19, 23), QRect(41, 1, 19, 23), QRect(62, 1, 19, 23)};
    for (int i = 0; i < QLibrariesDockTitleWidget::kTabCount; ++i) {
        EXPECT_EQ(strip.GetTabRect(i), expected[i]) << "tab " << i;
    }
    // A wider margin spreads them.
    strip.setTabMargin(3);
    strip.grab();
    EXPECT_EQ(strip.GetTabRect(0), QRect(2, 3, 19, 25));
    EXPECT_EQ(strip.GetTabRect(1), QRect(24, 3, 19, 25));
}

TEST_F(TabStripTest, AClickOnAnotherTabMakesItCurrent)
{
    QSignalSpy changes(&strip, &QLibrariesDockTitleWidget::libraryTypeChanged);
    QTest::mouseClick(&strip, Qt::LeftButton, Qt::NoModifier, QPoint(45, 10));
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).toInt(), 2);
    EXPECT_EQ(strip.GetLibraryType(), 2);
    // The current tab again: nothing.
    QTest::mouseClick(&strip, Qt::LeftButton, Qt::NoModifier, QPoint(45, 10));
    EXPECT_EQ(changes.count(), 1);
    // Pressed on one tab, released on another: nothing.
    QTest::mousePress(&strip, Qt::LeftButton, Qt::NoModifier, QPoint(5, 10));
    QTest::mouseRelease(&strip, Qt::LeftButton, Qt::NoModifier, QPoint(65, 10));
    EXPECT_EQ(changes.count(), 1);
    // Pressed beside the tabs: nothing, even when released on one.
    QTest::mousePress(&strip, Qt::LeftButton, Qt::NoModifier, QPoint(110, 10));
    QTest::mouseRelease(&strip, Qt::LeftButton, Qt::NoModifier, QPoint(5, 10));
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(strip.GetLibraryType(), 2);
}

TEST_F(TabStripTest, SettingTheTypeEmitsOnlyWhenAsked)
{
    QSignalSpy changes(&strip, &QLibrariesDockTitleWidget::libraryTypeChanged);
    strip.setLibraryType(3, false);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(strip.GetLibraryType(), 3);
    strip.setLibraryType(1, true);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).toInt(), 1);
}

TEST_F(TabStripTest, PressesBesideTheTabsGoOnAndMovesStop)
{
    QMouseEvent beside(QEvent::MouseButtonPress, QPointF(110, 10), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&strip, &beside);
    EXPECT_FALSE(beside.isAccepted());
    QMouseEvent onTab(QEvent::MouseButtonPress, QPointF(5, 10), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&strip, &onTab);
    EXPECT_TRUE(onTab.isAccepted());
    QMouseEvent move(QEvent::MouseMove, QPointF(110, 10), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    move.ignore();
    QApplication::sendEvent(&strip, &move);
    EXPECT_TRUE(move.isAccepted());
}

}  // namespace
