// The tool palette's button: its sheets per size kind, the active flag kept
// across sizes, inactive clicks reported apart; and the tool pane's menu
// button, whose release over a listed button clicks that button once.

#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include "WidgetTestApplication.h"
#include "qtui/widgets/QToolPaneMenuButton.h"
#include "qtui/widgets/QToolbarButton.h"

namespace {

using fc::test::TestApplication;

// A button holds a size kind and an active flag, and its style sheet is derived from the two. Each
// row therefore sets a size, checks the active sheet, switches the flag off, and then changes the
// size again to see that the flag survives.
TEST(ToolbarButtonTest, SheetsFollowTheSizeKindAndTheActiveFlag)
{
    TestApplication();
    struct Case
    {
        int nKind;
        // Changes just the bottom padding: 4px against 1px for kind 0, and 2px against 0px for
        // kind 2.
        bool bTall;
        int nSize;
        const char* pNormal;
        const char* pHover;
        // The closing brace is part of the text, so the endsWith check below also proves that no
        // further rule follows in the inactive sheet.
        const char* pPadding;
    };
    const Case cases[] = {
        {0, true, 64, "tool-background-normal.png", "tool-background-hover.png", "padding-bottom : 4px; }"},
        {0, false, 64, "tool-background-normal.png", "tool-background-hover.png", "padding-bottom : 1px; }"},
        {1, true, 54, "tool-background-normal-54x54.png", "tool-background-hover-54x54.png", "padding-bottom : 4px; }"},
        {2, true, 44, "tool-background-normal-44x44.png", "tool-background-hover-44x44.png", "padding-bottom : 2px; }"},
        {2, false, 44, "tool-background-normal-44x44.png", "tool-background-hover-44x44.png", "padding-bottom : 0px; }"},
    };
    for (const Case& c : cases) {
        // Kind and tallness are packed into one number, so a failure marked 21 is kind 2, tall.
        SCOPED_TRACE(c.nKind * 10 + c.bTall);
        fc::QToolbarButton button(QStringLiteral("Cut"), QStringLiteral("Plane cut"), QStringLiteral("planecut"), 1,
                                  c.bTall, nullptr);
        EXPECT_FALSE(button.isEnabled()) << "disabled until its owner enables it";
        EXPECT_EQ(button.objectName(), QStringLiteral("Cut"));
        button.SetButtonSize(c.nKind);
        EXPECT_EQ(button.size(), QSize(c.nSize, c.nSize));
        const QString sActive = button.GetActiveStyleSheet();
        EXPECT_TRUE(sActive.startsWith(QStringLiteral(
            "QPushButton { color : #6b6864; text-align:bottom; border-image: url(:/planecut.png); ")));
        EXPECT_TRUE(sActive.contains(QLatin1String(c.pNormal)));
        EXPECT_TRUE(sActive.contains(QLatin1String(c.pHover)));
        EXPECT_TRUE(sActive.contains(QLatin1String(c.pPadding)));
        // Active and enabled are separate states: the button is still disabled here and yet wears
        // its active sheet.
        EXPECT_EQ(button.styleSheet(), sActive);
        // Inactive: no hover or checked look, and it stays so in another size.
        button.SetActive(false);
        // The word occurs both in the hover rule and in the hover image's name, so its absence
        // rules out both.
        EXPECT_FALSE(button.styleSheet().contains(QStringLiteral("hover")));
        EXPECT_TRUE(button.styleSheet().endsWith(QLatin1String(c.pPadding)));
        // Steps to another valid kind, 0 to 1, 1 to 2 and 2 to 0, so the sheet really has to be
        // rebuilt.
        button.SetButtonSize((c.nKind + 1) % 3);
        EXPECT_FALSE(button.IsActive());
        EXPECT_EQ(button.styleSheet(), button.GetInactiveStyleSheet());
    }

    // An empty text takes the centred icon.
    fc::QToolbarButton iconOnly(QString(), QString(), QStringLiteral("planecut"), 0, false, nullptr);
    // The image name gets the suffix "_center" when there is no text to leave room for.
    EXPECT_TRUE(iconOnly.styleSheet().contains(QStringLiteral("url(:/planecut_center.png)")));
}

TEST(ToolbarButtonTest, AnInactiveClickIsReportedApart)
{
    TestApplication();
    fc::QToolbarButton button(QStringLiteral("Cut"), QString(), QStringLiteral("planecut"), 0, false, nullptr);
    // A new button is disabled, and Qt's click() does nothing on a disabled button.
    button.setEnabled(true);
    QSignalSpy active(&button, &fc::QToolbarButton::onButtonClicked);
    QSignalSpy inactive(&button, &fc::QToolbarButton::onDisabledButtonClicked);
    button.click();
    EXPECT_EQ(active.size(), 1);
    EXPECT_EQ(inactive.size(), 0);
    // This leaves Qt's enabled state on; otherwise the click below would be swallowed and
    // onDisabledButtonClicked could not be emitted.
    button.SetActive(false);
    button.click();
    EXPECT_EQ(active.size(), 1);
    EXPECT_EQ(inactive.size(), 1);
    // The first click checks the button and the second unchecks it, so false shows that the
    // inactive click toggled it as well.
    EXPECT_FALSE(button.isChecked()) << "the check state toggles either way";
}

TEST(ToolPaneMenuButtonTest, AReleaseOverAListedButtonClicksItOnce)
{
    TestApplication();
    QWidget pane;
    pane.resize(300, 100);
    // The buttons are children of the pane, which deletes them when it goes out of scope.
    auto* pMenu = new fc::QToolPaneMenuButton(QStringLiteral("More"), &pane);
    // The menu button sits at the pane's origin, so the release points are pane coordinates too: x
    // 210 falls in B (200 to 259), x 110 in A (100 to 159), and (80, 60) below all of them.
    pMenu->setGeometry(0, 0, 60, 30);
    auto* pFirst = new QPushButton(QStringLiteral("A"), &pane);
    pFirst->setGeometry(100, 0, 60, 30);
    auto* pSecond = new QPushButton(QStringLiteral("B"), &pane);
    pSecond->setGeometry(200, 0, 60, 30);
    pMenu->SetMenuButtons({pFirst, pSecond});
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    QSignalSpy menuClicks(pMenu, &QPushButton::clicked);
    QSignalSpy firstClicks(pFirst, &QPushButton::clicked);
    QSignalSpy secondClicks(pSecond, &QPushButton::clicked);

    struct Case
    {
        const char* pName;
        QPoint release;  // in the menu button's coordinates
        int nMenu, nFirst, nSecond;
    };
    const Case cases[] = {
        {"over the second listed button", QPoint(210, 10), 0, 0, 1},
        {"over the first listed button", QPoint(110, 10), 0, 1, 0},
        {"over empty space", QPoint(80, 60), 0, 0, 0},
        {"over the pane button itself", QPoint(10, 10), 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        // The spies live through the whole table, so they are emptied for each row's counts to
        // stand alone.
        menuClicks.clear();
        firstClicks.clear();
        secondClicks.clear();
        QTest::mousePress(pMenu, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        // The release is sent to the menu button even when it lies elsewhere, as Qt does while a
        // pressed button holds the mouse. The listed buttons get no mouse event of their own, so a
        // click on them must come from the menu button.
        QTest::mouseRelease(pMenu, Qt::LeftButton, Qt::NoModifier, c.release);
        EXPECT_EQ(menuClicks.size(), c.nMenu);
        EXPECT_EQ(firstClicks.size(), c.nFirst);
        EXPECT_EQ(secondClicks.size(), c.nSecond);
        // The menu button must also come up when the click went to another button.
        EXPECT_FALSE(pMenu->isDown());
    }
}

}  // namespace
