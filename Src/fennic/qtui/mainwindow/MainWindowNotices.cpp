// Notices of the main window: the usage-data notice of the first start, the
// automatic update check, the proxy banner (it asks the user, once at a time,
// to configure the proxy settings; it slides into the top of the 3D view and
// out again after ten seconds) and the proxy login.

#include <QDialog>
#include <QEasingCurve>
#include <QGraphicsProxyWidget>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QPalette>
#include <QPropertyAnimation>
#include <QTimer>
#include <QVBoxLayout>

#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/mainwindow/MainWindow.h"
#include "qtui/dialogs/QMarketplaceManager.h"
#include "qtui/dialogs/QTProxyLoginDialog.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "qtui/dialogs/fcUpgradeDialog.h"
#include "sys/AbstractUI.h"
#include "sys/Config.h"

namespace fc {

namespace {

// Builds short-lived windows in code and leaves their removal to Qt ownership, timers and
// delete-on-close. The consent notice runs modally, and its preference is recorded after the run
// ends. The banner is instead a widget embedded in the 3D scene: one call adds it and starts a
// timer, and the timer's slot slides it out and schedules its deletion. The two banner members
// link those calls and double as the "already showing" flag, so they must be set and cleared
// together.
const int kSlideInMs = 2000;
const int kSlideOutMs = 1000;
// Counted from the start of the slide-in, not its end: 10000 - 2000 leaves the banner at rest for
// 8000 ms.
const int kShownMs = 10000;
const int kMinimumViewWidth = 200;

// The banner is made without a parent because a scene embeds top-level widgets; the proxy item
// that embeds it then owns it.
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
    // Without this the child widget's palette colour would not be painted as its background.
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

// Returns at once while the animation runs on the event loop. The animation has no parent and
// frees itself when it stops, so callers keep no pointer to it.
void AnimateGeometry(QGraphicsProxyWidget* pItem, const QRectF& from, const QRectF& to, int nMs)
{
    auto* pAnimation = new QPropertyAnimation(pItem, "geometry");
    pAnimation->setDuration(nMs);
    pAnimation->setEasingCurve(QEasingCurve::InOutQuad);
    pAnimation->setStartValue(from);
    pAnimation->setEndValue(to);
    pAnimation->start(QAbstractAnimation::DeleteWhenStopped);
}

QFont PixelFont(int nPixels, bool bBold)
{
    QFont font;
    font.setPixelSize(nPixels);
    font.setBold(bBold);
    return font;
}

// The usage-data notice: a title, the face picture beside the message, and
// "OK" above "Learn More" on the right. Both buttons hide the dialog; "Learn
// More" also opens the about box at its usage-data section.
QDialog* MakeConsentNotice(MainWindow* pWindow)
{
    // No parent owns this dialog, so its lifetime rests on the delete-on-close attribute. The main
    // window is used just as the target of "Learn More".
    auto* pDialog = new QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    pDialog->setAttribute(Qt::WA_DeleteOnClose);
    pDialog->setObjectName(QStringLiteral("AnalyticsNotice"));
    pDialog->setWindowTitle(MainWindow::tr("Fennic"));
    pDialog->setWindowIcon(QIcon(QStringLiteral(":/face.ico")));

    auto* pLayout = new QVBoxLayout(pDialog);
    pLayout->setContentsMargins(30, 30, 30, 30);
    pLayout->setSpacing(20);
    pLayout->setAlignment(Qt::AlignTop);

    auto* pTitle = new QLabel(MainWindow::tr("Analytics"), pDialog);
    pTitle->setFont(PixelFont(14, true));
    pLayout->addWidget(pTitle);

    auto* pRow = new QHBoxLayout;
    pRow->setSpacing(20);
    pRow->setContentsMargins(0, 0, 0, 0);
    auto* pPicture = new QWidget(pDialog);
    pPicture->setFixedSize(44, 44);
    pPicture->setStyleSheet(QStringLiteral("QWidget{border-image:url(:/face.png);}"));
    pRow->addWidget(pPicture);
    auto* pMessage = new QLabel(
        MainWindow::tr("In order to improve our products and understand how you use them, we collect non-personal "
                       "product usage information. This information is not used to identify or contact you. You can "
                       "turn this off in the help menu."),
        pDialog);
    pMessage->setObjectName(QStringLiteral("AnalyticsNoticeText"));
    pMessage->setFont(PixelFont(14, false));
    // The fixed width gives word wrap a definite line length. The row comes to 44 + 20 + 414 = 478
    // pixels, or 538 with the side margins of 30.
    pMessage->setFixedWidth(414);
    pMessage->setMinimumHeight(60);
    pMessage->setWordWrap(true);
    pRow->addWidget(pMessage);
    pLayout->addLayout(pRow);

    auto* pButtons = new QVBoxLayout;
    pButtons->setSpacing(5);
    pButtons->setContentsMargins(0, 0, 0, 0);
    pButtons->setAlignment(Qt::AlignRight);
    auto* pOk = new QPushButton(MainWindow::tr("OK"), pDialog);
    pOk->setObjectName(QStringLiteral("AnalyticsNoticeOk"));
    pOk->setFixedSize(80, 24);
    pOk->setFont(PixelFont(12, false));
    pOk->setStyleSheet(QStringLiteral("padding-left:10px; padding-right:10px;"));
    auto* pLearnMore = new QPushButton(MainWindow::tr("Learn More"), pDialog);
    pLearnMore->setObjectName(QStringLiteral("AnalyticsNoticeLearnMore"));
    pLearnMore->setFixedSize(80, 20);
    pLearnMore->setFont(PixelFont(12, false));
    pLearnMore->setFlat(true);
    pLearnMore->setCursor(Qt::PointingHandCursor);
    pLearnMore->setMouseTracking(true);
    pLearnMore->setStyleSheet(
        QStringLiteral("QPushButton { qproperty-alignment: AlignCenter; color : blue; }QPushButton:hover { "
                       "border-image: url(:/tool-background-normal-44x44.png); }"));
    pButtons->addWidget(pOk, 0, Qt::AlignRight);
    pButtons->addWidget(pLearnMore, 0, Qt::AlignRight);
    pLayout->addLayout(pButtons);

    QObject::connect(pOk, &QPushButton::clicked, pDialog, &QDialog::hide);
    QObject::connect(pLearnMore, &QPushButton::clicked, pDialog, [pDialog, pWindow] {
        // Hidden first, so that the notice no longer blocks input to other windows when the about
        // box opens. The modal run itself returns after this handler does.
        pDialog->hide();
        pWindow->OnShowAboutBoxAnalyticsSection();
    });
    return pDialog;
}

}  // namespace

void MainWindow::ShowAnalyticsConsentDialog()
{
    // Hiding ends the modal run; the dialog deletes itself once closed.
    QPointer<QDialog> pNotice = MakeConsentNotice(this);
    // With delete-on-close set, the dialog may already be destroyed when this returns. The
    // QPointer then reads null and the close below is skipped; a plain pointer would dangle.
    pNotice->exec();
    if (pNotice != nullptr) {
        pNotice->close();
    }
    // Shown once: the notice is a notice, the collection setting stays as it is.
    Config::GetInstance()->SetUserPreferenceForDataCollectionSet();
}

void MainWindow::OnInitializeUpgradeCheck()
{
    // Either condition alone stops the check, before the upgrade dialog's instance is requested.
    if (xgm::AbstractUI::HasRootOverride() || !Config::GetInstance()->GetCheckUpdatesAutomatically()) {
        return;
    }
    fcUpgradeDialog::GetInstance()->StartVersionCheck(true);
}

void MainWindow::OnConfigureProxy()
{
    QTProxyLoginDialog::ExecProxyLogin();
}

void MainWindow::ShowProxyNotification()
{
    // A banner still in place makes a repeated request do nothing; its timer is not restarted.
    if (m_pProxyBanner != nullptr || m_pScene3D == nullptr || m_pView == nullptr) {
        return;
    }
    if (!kelGA::QMarketplaceManager::GetInstance()->IsNetworkAvailable()) {
        return;
    }
    QWidget* pBanner = MakeProxyBanner();
    QGraphicsProxyWidget* pItem = m_pScene3D->addWidget(pBanner);
    // Kept hidden until its start position is known, or it could flash at the scene's origin.
    pItem->hide();
    if (m_pView->width() < kMinimumViewWidth) {
        // Removing the item hands its ownership back to the caller, hence the delete. The members
        // are not yet set here, so a later request can try again.
        m_pScene3D->removeItem(pItem);
        delete pItem;  // and the banner with it
        return;
    }
    m_pProxyBanner = pBanner;
    m_pProxyBannerItem = pItem;
    const int nViewWidth = m_pView->width();
    const int nWidth = pBanner->sizeHint().width();
    const int nHeight = pBanner->sizeHint().height();
    // Centres the banner, or starts it 5 pixels from the left when it is wider than the view. A
    // view of 1000 and a banner of 600 give 500 - 300 = 200; a view of 400 gives 5, since 200 <
    // 300. View pixels serve directly as scene coordinates.
    const int nX = nViewWidth / 2 < nWidth / 2 ? 5 : nViewWidth / 2 - nWidth / 2;
    pItem->show();
    // The item is 25 pixels taller than the banner's size hint and starts wholly above the top
    // edge: a hint of 40 moves y from -65 to 0.
    AnimateGeometry(pItem, QRectF(nX, -(nHeight + 25), nWidth, nHeight + 25), QRectF(nX, 0, nWidth, nHeight + 25),
                    kSlideInMs);
    QTimer::singleShot(kShownMs, this, &MainWindow::OnDismissProxyNotif);
}

void MainWindow::OnDismissProxyNotif()
{
    QGraphicsProxyWidget* pItem = m_pProxyBannerItem;
    // Null when no banner is up, for instance when it was dismissed before the timer fired.
    if (pItem == nullptr) {
        return;
    }
    // The current height already includes the extra 25 pixels, so moving up by it clears the top
    // edge entirely.
    const QRectF current = pItem->geometry();
    AnimateGeometry(pItem, current, QRectF(current.left(), -current.height(), current.width(), current.height()),
                    kSlideOutMs);
    // The banner is forgotten at once, so that a new request can show one;
    // the old one goes once it has slid out.
    QTimer::singleShot(kSlideOutMs, pItem, [pItem] { pItem->deleteLater(); });
    // The slide-out and the deferred deletion hold their own pointer to the item, so clearing the
    // members does not disturb them.
    m_pProxyBanner = nullptr;
    m_pProxyBannerItem = nullptr;
}

}  // namespace fc
