// The draggable button and spin box: drags start only beyond the start-drag
// distance, measured from the press; the button reports start, updates and
// the end of every press; the spin box adds one step per pixel right or up
// and reports the end of a drag as editingFinished().

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStyleOptionSpinBox>

#include "WidgetTestApplication.h"
#include "qtui/widgets/QDraggableButton.h"
#include "qtui/widgets/QDraggableDoubleSpinBox.h"

namespace {

using fc::test::TestApplication;

void Send(QWidget* pWidget, QEvent::Type eType, QPoint local, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(eType, local, pWidget->mapToGlobal(local), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(pWidget, &event);
}

void Press(QWidget* pWidget, QPoint p) { Send(pWidget, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton); }
void Move(QWidget* pWidget, QPoint p) { Send(pWidget, QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton); }
void Release(QWidget* pWidget, QPoint p)
{
    Send(pWidget, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
}

class DraggableButtonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestApplication();
        m_Button.resize(100, 100);
        m_Button.show();
    }

    QDraggableButton m_Button;
};

TEST_F(DraggableButtonTest, APressWithoutMotionIsAClickAndEndsWithoutADrag)
{
    QSignalSpy started(&m_Button, &QDraggableButton::dragStarted);
    QSignalSpy updated(&m_Button, &QDraggableButton::dragUpdated);
    QSignalSpy ended(&m_Button, &QDraggableButton::dragEnded);
    QSignalSpy clicked(&m_Button, &QPushButton::clicked);
    Press(&m_Button, QPoint(50, 50));
    Release(&m_Button, QPoint(50, 50));
    EXPECT_EQ(started.count(), 0);
    EXPECT_EQ(updated.count(), 0);
    EXPECT_EQ(ended.count(), 1);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_FALSE(m_Button.isCheckable());
}

TEST_F(DraggableButtonTest, TheDragStartsBeyondTheDistanceFromThePress)
{
    const int nDistance = QApplication::startDragDistance();
    QSignalSpy started(&m_Button, &QDraggableButton::dragStarted);
    QSignalSpy updated(&m_Button, &QDraggableButton::dragUpdated);
    const QPoint press(20, 50);
    Press(&m_Button, press);
    // Exactly the distance: not beyond it.
    Move(&m_Button, press + QPoint(nDistance, 0));
    EXPECT_EQ(started.count(), 0);
    EXPECT_EQ(updated.count(), 0);
    // One pixel further, still measured from the press.
    Move(&m_Button, press + QPoint(nDistance + 1, 0));
    ASSERT_EQ(started.count(), 1);
    ASSERT_EQ(updated.count(), 1);
    const QPoint globalPress = m_Button.mapToGlobal(press);
    EXPECT_EQ(updated[0][0].toPoint(), m_Button.mapToGlobal(press + QPoint(nDistance + 1, 0)));
    EXPECT_EQ(updated[0][1].toPoint(), globalPress);
    EXPECT_EQ(updated[0][2].toPoint(), globalPress);
    // Later moves report the previous position as the last one.
    Move(&m_Button, press + QPoint(nDistance + 4, -3));
    ASSERT_EQ(updated.count(), 2);
    EXPECT_EQ(updated[1][1].toPoint(), m_Button.mapToGlobal(press + QPoint(nDistance + 1, 0)));
    EXPECT_EQ(updated[1][2].toPoint(), globalPress);
    EXPECT_TRUE(m_Button.isDragging());
    QSignalSpy ended(&m_Button, &QDraggableButton::dragEnded);
    Release(&m_Button, press + QPoint(nDistance + 4, -3));
    EXPECT_EQ(ended.count(), 1);
    EXPECT_FALSE(m_Button.isDragging());
    EXPECT_EQ(started.count(), 1);
}

class DraggableSpinBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestApplication();
        m_Box.resize(120, 30);
        m_Box.setRange(-1000.0, 1000.0);
        m_Box.setDecimals(3);
        m_Box.setSingleStep(0.1);
        m_Box.setValue(0.0);
        m_Box.show();
    }

    /// A point on the box's up arrow, where the spin box accepts a press.
    QPoint UpArrow() const
    {
        QStyleOptionSpinBox option;
        option.initFrom(&m_Box);
        option.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown | QStyle::SC_SpinBoxFrame;
        option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
        return m_Box.style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, &m_Box).center();
    }

    QDraggableDoubleSpinBox m_Box;
};

TEST_F(DraggableSpinBoxTest, EachPixelRightOrUpAddsOneStep)
{
    const int nDistance = QApplication::startDragDistance();
    QSignalSpy finished(&m_Box, &QAbstractSpinBox::editingFinished);
    const QPoint press = UpArrow();
    Press(&m_Box, press);
    const double fAfterPress = m_Box.value();  // a press on the arrow steps once

    // Within the distance nothing changes.
    Move(&m_Box, press + QPoint(nDistance, 0));
    EXPECT_FALSE(m_Box.isDragging());
    EXPECT_DOUBLE_EQ(m_Box.value(), fAfterPress);

    // The move that starts the drag counts from the press.
    Move(&m_Box, press + QPoint(nDistance + 1, 0));
    ASSERT_TRUE(m_Box.isDragging());
    EXPECT_NEAR(m_Box.value(), fAfterPress + 0.1 * (nDistance + 1), 1e-9);

    // 3 right and 2 up: five steps.
    double fBefore = m_Box.value();
    Move(&m_Box, press + QPoint(nDistance + 4, -2));
    EXPECT_NEAR(m_Box.value() - fBefore, 0.5, 1e-9);

    // 3 right and 3 down: nothing.
    fBefore = m_Box.value();
    Move(&m_Box, press + QPoint(nDistance + 7, 1));
    EXPECT_NEAR(m_Box.value() - fBefore, 0.0, 1e-9);

    EXPECT_EQ(finished.count(), 0);
    Release(&m_Box, press + QPoint(nDistance + 7, 1));
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(m_Box.isDragging());
}

TEST_F(DraggableSpinBoxTest, TheRangeClampsADrag)
{
    m_Box.setRange(0.0, 1.0);
    m_Box.setValue(0.95);
    const QPoint press = UpArrow();
    Press(&m_Box, press);
    Move(&m_Box, press + QPoint(QApplication::startDragDistance() + 30, 0));
    EXPECT_DOUBLE_EQ(m_Box.value(), 1.0);
    Release(&m_Box, press);
}

TEST_F(DraggableSpinBoxTest, APlainClickEndsNoDrag)
{
    QSignalSpy finished(&m_Box, &QAbstractSpinBox::editingFinished);
    Press(&m_Box, UpArrow());
    Release(&m_Box, UpArrow());
    EXPECT_EQ(finished.count(), 0);
}

}  // namespace
