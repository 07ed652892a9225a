// The containers of the tool panels: the expandable section's fold and
// unfold animations with one 3D-view redraw per end, the flow layout's
// wrapping at two widths, and the flyout panel's arrow and closing rules.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QSpacerItem>
#include <QTest>
#include <QVBoxLayout>

#include <vector>

#include "EventualAssert.h"
#include "WidgetTestApplication.h"
#include "qtui/widgets/FlowLayout.h"
#include "qtui/widgets/QExpandableWidget.h"
#include "qtui/widgets/QFlyoutWidget.h"

namespace {

using fc::test::TestApplication;

// Gives each test a 150 x 200 section inside a shown parent and counts the redraw requests that
// reach the callback.
class ExpandableWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestApplication();
        // The callback is installed on the class, not on one section, and captures this fixture,
        // so it has to be cleared again before the fixture is destroyed.
        QExpandableWidget::SetViewRedrawRequest([this] { ++m_nRedraws; });
        m_Parent.resize(300, 400);
        m_pSection = new QExpandableWidget(&m_Parent);
        m_pSection->setGeometry(10, 20, 150, 200);
        // Qt reports a child as visible only while its ancestors are shown too, so without this
        // the visibility checks would fail for the wrong reason.
        m_Parent.show();
    }

    // Removes the callback, which holds the fixture's address and would otherwise dangle for any
    // section used by a later test.
    void TearDown() override { QExpandableWidget::SetViewRedrawRequest(nullptr); }

    // Finds the animation as a direct child of the section, whatever its object name. Null means
    // that none exists, which is how the fold test sees that the finished one is gone.
    QPropertyAnimation* RunningAnimation() const
    {
        return m_pSection->findChild<QPropertyAnimation*>(QString(), Qt::FindDirectChildrenOnly);
    }

    QWidget m_Parent;
    // Owned by m_Parent, whose destructor deletes it.
    QExpandableWidget* m_pSection = nullptr;
    int m_nRedraws = 0;
};

TEST_F(ExpandableWidgetTest, FoldsToNothingAndBackInThreeHundredMilliseconds)
{
    // The animation already exists when the call returns, so its start, end and duration can be
    // read before the event loop moves anything.
    m_pSection->toggled(true);
    QPropertyAnimation* pFold = RunningAnimation();
    ASSERT_NE(pFold, nullptr);
    EXPECT_EQ(pFold->propertyName(), QByteArray("geometry"));
    EXPECT_EQ(pFold->duration(), 300);
    EXPECT_EQ(pFold->easingCurve().type(), QEasingCurve::InOutQuint);
    EXPECT_EQ(pFold->startValue().toRect(), QRect(10, 20, 150, 200));
    EXPECT_EQ(pFold->endValue().toRect(), QRect(10, 20, 150, 0));
    EXPECT_EQ(m_pSection->savedGeometry(), QRect(10, 20, 150, 200));

    FC_ASSERT_EVENTUALLY(!m_pSection->isVisible(), 2000);
    // Read as soon as the section is seen hidden, so the redraw request must not come later than
    // the hiding.
    EXPECT_EQ(m_nRedraws, 1);
    // The animation deleted itself.
    FC_ASSERT_EVENTUALLY(RunningAnimation() == nullptr, 2000);

    m_pSection->toggled(false);  // the argument is not used
    // Unfolding shows the section at its start, at height 0; shown at the end instead, the growth
    // could not be seen.
    EXPECT_TRUE(m_pSection->isVisible());
    QPropertyAnimation* pUnfold = RunningAnimation();
    ASSERT_NE(pUnfold, nullptr);
    EXPECT_EQ(pUnfold->startValue().toRect(), QRect(10, 20, 150, 0));
    EXPECT_EQ(pUnfold->endValue().toRect(), QRect(10, 20, 150, 200));
    FC_ASSERT_EVENTUALLY_EQ(m_nRedraws, 2, 2000);
    EXPECT_TRUE(m_pSection->isVisible());
    EXPECT_EQ(m_pSection->geometry(), QRect(10, 20, 150, 200));
    // Leaves time for a surplus redraw request to arrive; the wait above ends at the second one
    // and would miss a third.
    QTest::qWait(50);
    EXPECT_EQ(m_nRedraws, 2);
}

/// Three 40 x 20 items in a flow layout with margins 0 and spacings 5.
struct FlowCase
{
    // The width offered to the layout, both for the height question and as the final rectangle.
    int nWidth;
    std::vector<QPoint> vPositions;
    int nHeight;
};

class FlowLayoutTest : public ::testing::TestWithParam<FlowCase>
{
};

// Asks for the height before any geometry is set, so heightForWidth() must work out the rows by
// itself and agree with the placement that setGeometry() makes afterwards.
TEST_P(FlowLayoutTest, WrapsWhenTheNextItemWouldPassTheRightEdge)
{
    TestApplication();
    const FlowCase& c = GetParam();
    FlowLayout layout(0, 5, 5);
    for (int i = 0; i < 3; ++i) {
        // A spacer hands back the rectangle it was given, so positions can be checked without
        // creating widgets.
        layout.addItem(new QSpacerItem(40, 20));
    }
    EXPECT_EQ(layout.heightForWidth(c.nWidth), c.nHeight);
    layout.setGeometry(QRect(0, 0, c.nWidth, c.nHeight));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(layout.itemAt(i)->geometry(), QRect(c.vPositions[i], QSize(40, 20))) << "item " << i;
    }
}

// In one row the items start at x 0, 45 and 90, and the third ends at 90 + 40 = 130. Width 131
// holds that in a height of 20; widths 120 and 100 push the third item to y = 20 + 5 = 25, for a
// height of 45.
INSTANTIATE_TEST_SUITE_P(Widths, FlowLayoutTest,
                         ::testing::Values(FlowCase{100, {{0, 0}, {45, 0}, {0, 25}}, 45},
                                           FlowCase{200, {{0, 0}, {45, 0}, {90, 0}}, 20},
                                           FlowCase{131, {{0, 0}, {45, 0}, {90, 0}}, 20},
                                           FlowCase{120, {{0, 0}, {45, 0}, {0, 25}}, 45}));

// With margins of 3, a width of 100 leaves 94 for items, less than the 150 of the second. It still
// keeps its width and sits alone: its row starts at 3 + 20 + 5 = 28, the next at 28 + 10 + 5 = 43.
// The size hint takes its width from this item and its height from the others.
TEST(FlowLayoutItemsTest, AWideItemGetsARowOfItsOwnUnshrunk)
{
    TestApplication();
    FlowLayout layout(3, 5, 5);
    layout.addItem(new QSpacerItem(40, 20));
    layout.addItem(new QSpacerItem(150, 10));
    layout.addItem(new QSpacerItem(40, 20));
    layout.setGeometry(QRect(0, 0, 100, 100));
    EXPECT_EQ(layout.itemAt(0)->geometry(), QRect(3, 3, 40, 20));
    EXPECT_EQ(layout.itemAt(1)->geometry(), QRect(3, 28, 150, 10));
    EXPECT_EQ(layout.itemAt(2)->geometry(), QRect(3, 43, 40, 20));
    // Rows of 20, 10 and 20 with two spacings, and the margins.
    EXPECT_EQ(layout.heightForWidth(100), 3 + 20 + 5 + 10 + 5 + 20 + 3);
    // The size hint is the largest item's, grown by the margins.
    EXPECT_EQ(layout.sizeHint(), QSize(156, 26));
    EXPECT_EQ(layout.expandingDirections(), Qt::Horizontal | Qt::Vertical);
    // Qt's layout loops walk the items until itemAt() returns null, so an index outside the list
    // must give null rather than fail.
    EXPECT_EQ(layout.itemAt(3), nullptr);
    EXPECT_EQ(layout.itemAt(-1), nullptr);
    EXPECT_EQ(layout.takeAt(5), nullptr);
    // takeAt() hands the item over to the caller, hence the delete at the end.
    QLayoutItem* pTaken = layout.takeAt(1);
    ASSERT_NE(pTaken, nullptr);
    EXPECT_EQ(layout.count(), 2);
    delete pTaken;
}

TEST(FlowLayoutItemsTest, UnsetSpacingsComeFromTheParentLayout)
{
    TestApplication();
    FlowLayout layout;
    EXPECT_EQ(layout.horizontalSpacing(), -1);
    QWidget parent;
    auto* pOuter = new QVBoxLayout(&parent);
    pOuter->setSpacing(7);
    // Built without a parent and added afterwards, so the 7 cannot have been settled in the
    // constructor; it is found once the outer layout is known.
    auto* pFlow = new FlowLayout;
    pOuter->addLayout(pFlow);
    EXPECT_EQ(pFlow->horizontalSpacing(), 7);
    EXPECT_EQ(pFlow->verticalSpacing(), 7);
}

TEST(FlyoutWidgetTest, ClosesOnLeaveOnlyWhileAskedAndAlwaysOnFocusOut)
{
    TestApplication();
    fc::QFlyoutWidget flyout(20);
    EXPECT_EQ(flyout.arrowY(), 19);
    EXPECT_EQ(flyout.content()->objectName(), QString("FlyoutBackground"));
    EXPECT_TRUE(flyout.windowFlags().testFlag(Qt::FramelessWindowHint));
    {
        // Inside a parent it is a plain widget, not a window of its own.
        QWidget parent;
        fc::QFlyoutWidget child(20, &parent);
        EXPECT_EQ(child.windowType(), Qt::Widget);
    }
    // A negative position leaves the arrow where the constructor put it.
    flyout.setArrowPosition(-3);
    EXPECT_EQ(flyout.arrowY(), 19);
    flyout.resize(120, 80);
    flyout.show();

    // Attached after show(), so the counts below grow only with each closing.
    QSignalSpy hidden(&flyout, &fc::QFlyoutWidget::hidden);
    flyout.m_bHideOnLeave = false;
    QEvent leave(QEvent::Leave);
    // sendEvent() delivers before it returns and does not take the event over, so the result can
    // be checked at once and the same stack object sent again later.
    QApplication::sendEvent(&flyout, &leave);
    EXPECT_TRUE(flyout.isVisible());
    EXPECT_EQ(hidden.count(), 0);

    // Sent while m_bHideOnLeave is still false, which shows that losing focus closes the panel
    // regardless of that flag.
    QFocusEvent focusOut(QEvent::FocusOut, Qt::MouseFocusReason);
    QApplication::sendEvent(&flyout, &focusOut);
    EXPECT_FALSE(flyout.isVisible());
    EXPECT_EQ(hidden.count(), 1);

    flyout.show();
    flyout.m_bHideOnLeave = true;
    QApplication::sendEvent(&flyout, &leave);
    EXPECT_FALSE(flyout.isVisible());
    EXPECT_EQ(hidden.count(), 2);

    // Deactivating its window closes it too, unless that is switched off.
    flyout.show();
    // The two flags are independent: m_bHideOnLeave is still true here, yet the deactivation
    // leaves the panel open.
    flyout.m_bHideOnDeactivate = false;
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(&flyout, &deactivate);
    EXPECT_TRUE(flyout.isVisible());
    flyout.m_bHideOnDeactivate = true;
    QApplication::sendEvent(&flyout, &deactivate);
    EXPECT_FALSE(flyout.isVisible());
    EXPECT_EQ(hidden.count(), 3);
}

TEST(FlyoutWidgetTest, DrawsItsArrowTipAtTheArrowPosition)
{
    TestApplication();
    fc::QFlyoutWidget flyout(20);
    flyout.resize(120, 80);
    QImage image(flyout.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // Only DrawChildren is passed, so the window background is not painted first; on the
    // transparent image, a non-zero alpha then means that the flyout itself drew there.
    flyout.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // The border's arrow tip at (1, 24); left of it nothing is drawn.
    EXPECT_GT(qAlpha(image.pixel(1, 24)), 0);
    EXPECT_EQ(qAlpha(image.pixel(0, 10)), 0);
    EXPECT_EQ(qAlpha(image.pixel(3, 60)), 0);
}

}  // namespace
