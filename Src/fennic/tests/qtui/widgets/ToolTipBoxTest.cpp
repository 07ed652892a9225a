// The tool-tip box: fixed size whatever its text, every press on it (the
// help button's too) emits pressed once, it hides when it loses the focus;
// and the pop-up that reports the mouse leaving it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include "qtui/widgets/QToolTip.h"
#include "qtui/widgets/QWidgetCloseOnMouseExit.h"
#include "WidgetTestApplication.h"

namespace {

using fc::test::TestApplication;

TEST(ToolTipBoxTest, KeepsItsSizeAndWrapsALongText)
{
    TestApplication();
    const QString sLong = QString(QStringLiteral("Drag the plane to move the cut, rotate it with the ring. ")).repeated(4);
    for (const QString& sText : {QStringLiteral("Cut"), sLong}) {
        fc::QToolTip box(sText);
        box.show();
        QApplication::processEvents();
        EXPECT_EQ(box.size(), QSize(424, 55));
        const QLabel* pLabel = box.findChild<QLabel*>();
        ASSERT_NE(pLabel, nullptr);
        EXPECT_TRUE(pLabel->wordWrap());
        EXPECT_EQ(pLabel->text(), sText);
        EXPECT_LE(pLabel->geometry().bottom(), 55);
    }
}

TEST(ToolTipBoxTest, EveryPressEmitsPressedOnce)
{
    TestApplication();
    fc::QToolTip box(QStringLiteral("Cut"));
    box.show();
    QSignalSpy spy(&box, &fc::QToolTip::pressed);
    QTest::mousePress(&box, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(spy.count(), 1);
    QTest::mousePress(&box, Qt::RightButton, Qt::NoModifier, QPoint(200, 30));
    EXPECT_EQ(spy.count(), 2);
    // The help button passes its press on to the box.
    QWidget* pButton = box.GetHelpButton();
    ASSERT_TRUE(pButton->isVisible());
    QTest::mousePress(pButton, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(spy.count(), 3);
    box.HideHelpButton();
    EXPECT_FALSE(pButton->isVisible());
}

TEST(ToolTipBoxTest, HidesWhenItLosesTheFocus)
{
    TestApplication();
    fc::QToolTip box(QStringLiteral("Cut"));
    box.show();
    QFocusEvent focusOut(QEvent::FocusOut, Qt::MouseFocusReason);
    QApplication::sendEvent(&box, &focusOut);
    EXPECT_FALSE(box.isVisible());
}

TEST(MouseExitPopupTest, ReportsTheMouseLeavingIt)
{
    TestApplication();
    QWidget parent;
    auto* pPopup = new fc::QWidgetCloseOnMouseExit(&parent);
    QSignalSpy spy(pPopup, &fc::QWidgetCloseOnMouseExit::onMouseLeftWindow);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(pPopup, &leave);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<QWidget*>(), pPopup);
    EXPECT_FALSE(pPopup->isHidden());  // it does not close itself
}

}  // namespace
