// The panel header: expanding and collapsing with the settings button
// following, "Reset to Defaults", the icon; and the framed panel base's two
// one-pixel frames.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QSignalSpy>

#include "qtui/panels/QPropertiesHeader.h"
#include "qtui/panels/QPropertiesPanelWidget.h"
#include "WidgetTestApplication.h"

namespace {

using fc::test::TestApplication;

TEST(PropertiesHeaderTest, CollapsingEmitsFalseAndHidesTheSettingsButton)
{
    // Qt needs an application object before the first widget is constructed, so this call precedes
    // the header.
    TestApplication();
    QPropertiesHeader header;
    EXPECT_EQ(header.title(), QStringLiteral("Header"));
    QSignalSpy toggled(&header, &QPropertiesHeader::expandToggled);
    // A new header starts expanded, so the first toggle collapses it and reports false.
    header.toggleExpanded();
    ASSERT_EQ(toggled.count(), 1);
    EXPECT_FALSE(toggled.at(0).at(0).toBool());
    // isHidden() reads the button's own hidden flag. isVisible() would be false throughout,
    // because the header itself is never shown.
    EXPECT_TRUE(header.settingsButton()->isHidden());
    header.toggleExpanded();
    ASSERT_EQ(toggled.count(), 2);
    EXPECT_TRUE(toggled.at(1).at(0).toBool());
    EXPECT_FALSE(header.settingsButton()->isHidden());
}

TEST(PropertiesHeaderTest, ADisabledSettingsButtonStaysHidden)
{
    TestApplication();
    QPropertiesHeader header;
    header.setSettingsButtonVisible(false);
    // Three toggles collapse, expand and collapse again. The second is the critical one, since
    // expanding normally brings the button back.
    for (int i = 0; i < 3; ++i) {
        header.toggleExpanded();
        EXPECT_TRUE(header.settingsButton()->isHidden());
    }
}

TEST(PropertiesHeaderTest, ResetToDefaultsEmitsOnce)
{
    TestApplication();
    QPropertiesHeader header;
    EXPECT_EQ(header.resetToDefaultsAction()->text(), QStringLiteral("Reset to Defaults"));
    QSignalSpy reset(&header, &QPropertiesHeader::resetToDefaults);
    header.resetToDefaultsAction()->trigger();
    EXPECT_EQ(reset.count(), 1);
}

TEST(PropertiesHeaderTest, AnIconNeedsAName)
{
    TestApplication();
    QPropertiesHeader header;
    // The size is the same in both calls, so only the empty name can be what keeps the icon
    // hidden.
    header.setIcon(QString(), 30, 20);
    EXPECT_TRUE(header.iconWidget()->isHidden());
    header.setIcon(QStringLiteral("tool.png"), 30, 20);
    EXPECT_FALSE(header.iconWidget()->isHidden());
    EXPECT_EQ(header.iconWidget()->minimumSize(), QSize(30, 20));
    // The name is looked up in the Qt resource root. Only the style text is compared, so no such
    // image has to exist.
    EXPECT_TRUE(header.iconWidget()->styleSheet().contains(QStringLiteral("url(:/tool.png)")));
}

TEST(PropertiesPanelWidgetTest, AFramedPanelDrawsAGreyAndAWhiteFrame)
{
    TestApplication();
    QPropertiesPanelWidget panel(nullptr, Qt::WindowFlags(), true);
    // A known flat background lets the middle pixel be compared exactly.
    panel.setStyleSheet(QStringLiteral("QPropertiesPanelWidget { background-color: #102030; }"));
    panel.resize(40, 30);
    // grab() renders the panel without showing it. The sample points below equal widget
    // coordinates only at a device pixel ratio of 1.
    const QImage image = panel.grab().toImage();
    // Antialiased one-pixel lines on pixel edges blend over two pixels: the
    // border row and the row inside it both differ from the background.
    const QColor border = image.pixelColor(20, 0);
    const QColor inner = image.pixelColor(20, 1);
    const QColor middle = image.pixelColor(20, 15);
    EXPECT_NE(border, middle);
    // The background's HSL lightness is (48 + 16) / 2 = 32, so a white line blended over it must
    // come out higher.
    EXPECT_GT(inner.lightness(), middle.lightness());
    EXPECT_EQ(middle, QColor(QStringLiteral("#102030")));

    // Without the frame flag the top row is plain background, which proves that the difference
    // above comes from the frame.
    QPropertiesPanelWidget plain(nullptr, Qt::WindowFlags(), false);
    plain.setStyleSheet(QStringLiteral("QPropertiesPanelWidget { background-color: #102030; }"));
    plain.resize(40, 30);
    EXPECT_EQ(plain.grab().toImage().pixelColor(20, 0), QColor(QStringLiteral("#102030")));
}

}  // namespace
