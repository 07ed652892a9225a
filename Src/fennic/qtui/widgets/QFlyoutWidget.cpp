/*
 * Builds the panel body beside a narrow arrow column, paints the outline around both and decides
 * when the panel closes itself. The automatic closings all go through HideAndReport(). Outside
 * clicks are seen by an event filter on the whole application, which showEvent() installs and
 * hideEvent() removes, with m_bWatchingApplication recording whether it is in place.
 */
#include "qtui/widgets/QFlyoutWidget.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOption>
#include <QVBoxLayout>

namespace fc {

QFlyoutWidget::QFlyoutWidget(int nArrowPosition, QWidget* pParent, Qt::WindowFlags flags)
    : QWidget(pParent, flags), m_nArrowY(nArrowPosition - 1)
{
    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground, true);
    setContentsMargins(0, 2, 2, 2);

    auto* pRow = new QHBoxLayout(this);
    pRow->setSpacing(0);
    pRow->setContentsMargins(0, 0, 0, 0);
    auto* pArrowColumn = new QVBoxLayout;
    pArrowColumn->setSpacing(0);
    pArrowColumn->setContentsMargins(0, m_nArrowY, 0, 0);
    pArrowColumn->setAlignment(Qt::AlignTop);
    // Holds the column 10 px wide, so the body starts to the right of the outline's left edge at x
    // = 8 and leaves room for the painted arrow. An arrow position of 21 gives m_nArrowY = 20.
    auto* pPlaceholder = new QWidget(this);
    pPlaceholder->setFixedSize(10, 10);
    pPlaceholder->setStyleSheet(QStringLiteral("border-image:url(:/none.png)"));
    pArrowColumn->addWidget(pPlaceholder);
    pRow->addLayout(pArrowColumn);

    m_pContent = new QWidget(this);
    m_pContent->setObjectName(QStringLiteral("FlyoutBackground"));
    m_pContent->setContentsMargins(0, 0, 0, 0);
    m_pContent->setStyleSheet(
        QStringLiteral("QWidget#FlyoutBackground { background-color: #ede8e4; color : #6b6864;}"));
    pRow->addWidget(m_pContent);

    installEventFilter(this);
}

QFlyoutWidget::~QFlyoutWidget() = default;

void QFlyoutWidget::setArrowPosition(int nY)
{
    if (nY >= 0) {
        m_nArrowY = nY;
    }
}

void QFlyoutWidget::SetHideOnOutsideClick(bool bHide, QWidget* pOpener)
{
    m_bHideOnOutsideClick = bHide;
    m_pOpener = pOpener;
    // A panel already on screen gets no new showEvent(), so the filter is installed here.
    // Switching the option off leaves it in place until the panel hides; eventFilter() checks the
    // flag and ignores presses meanwhile.
    if (bHide && isVisible() && !m_bWatchingApplication) {
        qApp->installEventFilter(this);
        m_bWatchingApplication = true;
    }
}

bool QFlyoutWidget::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // This event can arrive twice, through the application filter and through the panel's filter
    // on itself; the visibility check in HideAndReport() keeps the second from reporting again.
    if (pWatched == this && pEvent->type() == QEvent::WindowDeactivate && m_bHideOnDeactivate) {
        HideAndReport();
    }
    if (m_bHideOnOutsideClick && isVisible() && pEvent->type() == QEvent::MouseButtonPress) {
        // Qt also sends presses to QWindow objects, which do not tell the widget that was hit. The
        // cast gives null for them and they are skipped.
        auto* pWidget = qobject_cast<QWidget*>(pWatched);
        const bool bInside = pWidget != nullptr && (pWidget == this || isAncestorOf(pWidget));
        // Hiding on the opener's press would let its own handler find the panel closed and open it
        // again. m_pOpener is a QPointer and turns null if the opener is destroyed.
        const bool bOnOpener = pWidget != nullptr && m_pOpener != nullptr &&
                               (pWidget == m_pOpener || m_pOpener->isAncestorOf(pWidget));
        if (pWidget != nullptr && !bInside && !bOnOpener) {
            HideAndReport();
        }
    }
    // The press is not consumed, so the widget that was clicked still receives it after the panel
    // has closed.
    return QWidget::eventFilter(pWatched, pEvent);
}

void QFlyoutWidget::showEvent(QShowEvent* pEvent)
{
    QWidget::showEvent(pEvent);
    if (m_bHideOnOutsideClick && !m_bWatchingApplication) {
        qApp->installEventFilter(this);
        m_bWatchingApplication = true;
    }
}

void QFlyoutWidget::hideEvent(QHideEvent* pEvent)
{
    QWidget::hideEvent(pEvent);
    if (m_bWatchingApplication) {
        qApp->removeEventFilter(this);
        m_bWatchingApplication = false;
    }
}

void QFlyoutWidget::focusOutEvent(QFocusEvent* pEvent)
{
    QWidget::focusOutEvent(pEvent);
    if (m_bHideOnFocusOut) {
        HideAndReport();
    }
}

void QFlyoutWidget::leaveEvent(QEvent* /*pEvent*/)
{
    if (m_bHideOnLeave) {
        HideAndReport();
    }
}

void QFlyoutWidget::HideAndReport()
{
    // Only a shown panel hides itself: a focus loss or window deactivation
    // that reaches it after a direct hide() reports nothing.
    if (!isVisible()) {
        return;
    }
    // Hidden before the signal goes out, so slots already see the panel closed.
    hide();
    emit hidden();
}

void QFlyoutWidget::paintEvent(QPaintEvent* /*pEvent*/)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(QStringLiteral("#ede8e4")));

    const int w = width();
    const int h = height();
    const int a = m_nArrowY;
    // Runs clockwise from the top left of the body and returns up the left edge through the arrow.
    // With a = 20 the arrow leaves the edge at y = 30, has its tip at (1, 25) and rejoins at y =
    // 20.
    const QPoint border[] = {QPoint(8, 0),          QPoint(w - 1, 0), QPoint(w - 1, h - 1), QPoint(8, h - 1),
                             QPoint(8, a + 10),     QPoint(1, a + 5), QPoint(8, a)};
    painter.setPen(QPen(QColor(QStringLiteral("#96938f")), 1));
    painter.drawPolygon(border, 7);
    // The same shape drawn inside the border and after it, which leaves a white line along the
    // inner side.
    const QPoint highlight[] = {QPoint(9, 2),     QPoint(w - 2, 2), QPoint(w - 2, h - 2), QPoint(9, h - 2),
                                QPoint(9, a + 9), QPoint(2, a + 5), QPoint(9, a)};
    painter.setPen(QPen(QColor(QStringLiteral("#ffffff")), 1));
    painter.drawPolygon(highlight, 7);
}

}  // namespace fc
