/*
 * Animates the section's own geometry between its full rectangle and the same one with height 0.
 * toggled() picks the direction from the visibility, and the finished slots complete the fold and
 * request the redraw, through a replaceable function or else the main window.
 */
#include "qtui/widgets/QExpandableWidget.h"

#include <QPainter>
#include <QPropertyAnimation>
#include <QStyleOption>

#include "qtui/mainwindow/MainWindow.h"

namespace {

constexpr int AnimationMilliseconds = 300;

std::function<void()>& ViewRedrawRequest()
{
    // One function shared by all sections, built on first use; while it is empty the main window
    // is asked, if there is one.
    static std::function<void()> s_Request;
    return s_Request;
}

void RequestViewRedraw()
{
    if (ViewRedrawRequest()) {
        ViewRedrawRequest()();
    } else if (fc::MainWindow* pWindow = fc::MainWindow::PeekInstance()) {
        pWindow->Invalidate3DView();
    }
}

}  // namespace

QExpandableWidget::QExpandableWidget(QWidget* pParent, Qt::WindowFlags flags) : QWidget(pParent, flags) {}

QExpandableWidget::~QExpandableWidget() = default;

void QExpandableWidget::SetViewRedrawRequest(std::function<void()> request)
{
    ViewRedrawRequest() = std::move(request);
}

void QExpandableWidget::toggled(bool /*bIgnored*/)
{
    auto* pAnimation = new QPropertyAnimation(this, "geometry", this);
    pAnimation->setDuration(AnimationMilliseconds);
    if (isVisible()) {
        // Saved before the height shrinks, because reopening animates back to it: (0, 40, 200,
        // 120) folds to (0, 40, 200, 0).
        m_SavedGeometry = geometry();
        pAnimation->setStartValue(m_SavedGeometry);
        pAnimation->setEndValue(QRect(m_SavedGeometry.topLeft(), QSize(m_SavedGeometry.width(), 0)));
        connect(pAnimation, &QPropertyAnimation::finished, this, &QExpandableWidget::finishedAnimatingHide);
    } else {
        show();
        pAnimation->setStartValue(QRect(m_SavedGeometry.topLeft(), QSize(m_SavedGeometry.width(), 0)));
        pAnimation->setEndValue(m_SavedGeometry);
        connect(pAnimation, &QPropertyAnimation::finished, this, &QExpandableWidget::finishedAnimatingShow);
    }
    pAnimation->setEasingCurve(QEasingCurve::InOutQuint);
    pAnimation->start(QAbstractAnimation::DeleteWhenStopped);
}

void QExpandableWidget::finishedAnimatingShow() { RequestViewRedraw(); }

void QExpandableWidget::finishedAnimatingHide()
{
    // Hiding waits for the end so that the shrinking can be seen; the next toggled() takes the
    // hidden state as folded.
    if (isVisible()) {
        hide();
    }
    RequestViewRedraw();
}

void QExpandableWidget::paintEvent(QPaintEvent* /*pEvent*/)
{
    // A QWidget subclass does not paint its style sheet background by itself, so the style is
    // asked to draw it.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
