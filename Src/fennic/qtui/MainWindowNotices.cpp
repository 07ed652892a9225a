// The proxy banner: asks the user, once at a time, to configure the proxy
// settings; it slides into the top of the 3D view and out again after ten
// seconds.

#include <QEasingCurve>
#include <QGraphicsProxyWidget>
#include <QLabel>
#include <QPalette>
#include <QPropertyAnimation>
#include <QTimer>
#include <QVBoxLayout>

#include "qtui/GraphicsViewScene3D.h"
#include "qtui/MainWindow.h"
#include "qtui/SinglePaneGraphicsView.h"

namespace fc {

namespace {

const int kSlideInMs = 2000;
const int kSlideOutMs = 1000;
const int kShownMs = 10000;
const int kMinimumViewWidth = 200;

QWidget* MakeProxyBanner()
{
    auto* pBanner = new QWidget;
    pBanner->setAttribute(Qt::WA_DeleteOnClose);
    auto* pLayout = new QVBoxLayout(pBanner);
    pLayout->setContentsMargins(0, 0, 0, 0);
    QPalette palette = pBanner->palette();
    palette.setColor(QPalette::Window, QColor(255, 201, 85));
    palette.setColor(QPalette::WindowText, Qt::black);
    pBanner->setPalette(palette);
    pBanner->setAutoFillBackground(true);
    auto* pLabel = new QLabel(pBanner);
    QFont font(QStringLiteral("Frutiger"));
    font.setPixelSize(16);
    pLabel->setFont(font);
    pLabel->setTextFormat(Qt::RichText);
    pLabel->setStyleSheet(QStringLiteral("QLabel {padding: 0px 25px 0px 25px;}"));
    pLabel->setText(MainWindow::tr("<img src=:/proxynotif.png> <b> &nbsp;      Please configure the Proxy Settings. "
                                   "Find it under My Account menu > Configure Proxy<b>"));
    pLayout->addWidget(pLabel);
    return pBanner;
}

void AnimateGeometry(QGraphicsProxyWidget* pItem, const QRectF& from, const QRectF& to, int nMs)
{
    auto* pAnimation = new QPropertyAnimation(pItem, "geometry");
    pAnimation->setDuration(nMs);
    pAnimation->setEasingCurve(QEasingCurve::InOutQuad);
    pAnimation->setStartValue(from);
    pAnimation->setEndValue(to);
    pAnimation->start(QAbstractAnimation::DeleteWhenStopped);
}

}  // namespace

void MainWindow::ShowProxyNotification()
{
    if (m_pProxyBanner != nullptr || m_pScene3D == nullptr || m_pView == nullptr) {
        return;
    }
    QWidget* pBanner = MakeProxyBanner();
    QGraphicsProxyWidget* pItem = m_pScene3D->addWidget(pBanner);
    pItem->hide();
    // No network check yet: the asset-library client that reports it comes
    // with the asset library.
    if (m_pView->width() < kMinimumViewWidth) {
        m_pScene3D->removeItem(pItem);
        delete pItem;  // and the banner with it
        return;
    }
    m_pProxyBanner = pBanner;
    m_pProxyBannerItem = pItem;
    const int nViewWidth = m_pView->width();
    const int nWidth = pBanner->sizeHint().width();
    const int nHeight = pBanner->sizeHint().height();
    const int nX = nViewWidth / 2 < nWidth / 2 ? 5 : nViewWidth / 2 - nWidth / 2;
    pItem->show();
    AnimateGeometry(pItem, QRectF(nX, -(nHeight + 25), nWidth, nHeight + 25), QRectF(nX, 0, nWidth, nHeight + 25),
                    kSlideInMs);
    QTimer::singleShot(kShownMs, this, &MainWindow::OnDismissProxyNotif);
}

void MainWindow::OnDismissProxyNotif()
{
    QGraphicsProxyWidget* pItem = m_pProxyBannerItem;
    if (pItem == nullptr) {
        return;
    }
    const QRectF current = pItem->geometry();
    AnimateGeometry(pItem, current, QRectF(current.left(), -current.height(), current.width(), current.height()),
                    kSlideOutMs);
    // The banner is forgotten at once, so that a new request can show one;
    // the old one goes once it has slid out.
    QTimer::singleShot(kSlideOutMs, pItem, [pItem] { pItem->deleteLater(); });
    m_pProxyBanner = nullptr;
    m_pProxyBannerItem = nullptr;
}

}  // namespace fc
