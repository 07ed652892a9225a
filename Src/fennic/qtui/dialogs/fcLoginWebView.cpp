/*
 * Loads the sign-in page in an embedded web view and watches the address each time a load ends. An
 * address that carries a session and lies on the sign-in origin ends the dialog: the values go to
 * the main window, the dialog closes, and onGetSessionId follows. OpenLoginPage has to run first,
 * because it creates the view and progress bar that the load slots use and stores the address that
 * later ones are compared with.
 */
#include "qtui/dialogs/fcLoginWebView.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QIcon>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProgressBar>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QSslError>
#include <QUrlQuery>
#include <QWebFrame>
#include <QWebPage>
#include <QWebSettings>
#include <QWebView>

#include "qtui/dialogs/QMarketplaceManager.h"
#include "qtui/mainwindow/MainWindow.h"

namespace {

// The sign-in page as the window shows it. When the page itself cannot be
// fetched (no such host, nothing listening, no route, a failed secure
// handshake), the window says so in a short message of its own rather than
// showing the network layer's error text.
class SignInPage : public QWebPage
{
public:
    explicit SignInPage(QObject* pParent) : QWebPage(pParent) {}

    // The web engine asks this before it calls extension(), so without the claim for error pages
    // the message below would not be shown.
    bool supportsExtension(Extension extension) const override
    {
        return extension == ErrorPageExtension || QWebPage::supportsExtension(extension);
    }
    bool extension(Extension extension, const ExtensionOption* pOption, ExtensionReturn* pOutput) override
    {
        if (extension != ErrorPageExtension || pOption == nullptr || pOutput == nullptr) {
            return QWebPage::extension(extension, pOption, pOutput);
        }
        const auto* pError = static_cast<const ErrorPageExtensionOption*>(pOption);
        // Only a network failure of the main frame gets the message. A failed inner frame, or an
        // HTTP status such as 404, returns false and is left to the engine.
        if (pError->frame != mainFrame() || pError->domain != QtNetwork) {
            return false;
        }
        auto* pPage = static_cast<ErrorPageExtensionReturn*>(pOutput);
        pPage->contentType = QStringLiteral("text/html");
        pPage->encoding = QStringLiteral("UTF-8");
        pPage->baseUrl = QUrl(QStringLiteral("about:blank"));
        pPage->content = QStringLiteral("<html><body style=\"font-family: sans-serif; margin: 40px;\"><p>%1</p><p>%2</p>"
                                        "</body></html>")
                             .arg(fcLoginWebView::tr("The sign-in page could not be reached."),
                                  fcLoginWebView::tr("Please check your internet connection and try again later."))
                             .toUtf8();
        return true;
    }
};

}  // namespace

fcLoginWebView::fcLoginWebView(QWidget* pParent) : QDialog(pParent) {}

// The view goes first, while this class's members still exist, so a signal sent by its page during
// teardown does not reach a half-destroyed dialog. Without OpenLoginPage the pointer is null and
// the delete does nothing.
fcLoginWebView::~fcLoginWebView()
{
    delete m_pView;
}

// Meant for one call per dialog, as it installs the layout and creates the view. The dialog must
// live on the heap, because it is set to delete itself on close.
void fcLoginWebView::OpenLoginPage(int nWidth, int nHeight, const QString& sAddress)
{
    setWindowTitle(tr("Sign In"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setObjectName(QStringLiteral("LoginWebView"));
    setWindowModality(Qt::ApplicationModal);
    setWindowIcon(QIcon(QStringLiteral(":/face.ico")));

    auto* pLayout = new QGridLayout(this);
    pLayout->setSpacing(0);
    pLayout->setContentsMargins(0, 0, 0, 0);
    setMinimumSize(nWidth, nHeight);
    resize(nWidth, nHeight);

    m_pView = new QWebView(this);
    // The custom page is set before the settings, scroll bars and signals below, which are all
    // reached through page() and would otherwise be applied to the page it replaces.
    m_pView->setPage(new SignInPage(m_pView));
    m_pView->setContextMenuPolicy(Qt::NoContextMenu);
    // This view's own settings only: the inspector for developers' builds,
    // nothing else widened.
#ifndef NDEBUG
    m_pView->settings()->setAttribute(QWebSettings::DeveloperExtrasEnabled, true);
#endif
    pLayout->addWidget(m_pView, 1, 1);
    m_pView->page()->mainFrame()->setScrollBarPolicy(Qt::Horizontal, Qt::ScrollBarAsNeeded);
    m_pView->page()->mainFrame()->setScrollBarPolicy(Qt::Vertical, Qt::ScrollBarAsNeeded);

    m_Address = QUrl(sAddress);

    // Not in the layout: the bar floats over the view, above it because it is created later. At
    // 800 x 600 it starts at (695, 580), 5 px from the right and bottom edges.
    m_pProgress = new QProgressBar(this);
    m_pProgress->setTextVisible(false);
    m_pProgress->setGeometry(nWidth - 105, nHeight - 20, 100, 15);

    setAttribute(Qt::WA_DeleteOnClose);

    QNetworkAccessManager* pManager = m_pView->page()->networkAccessManager();
    kelGA::QMarketplaceManager::GetInstance()->RegisterNetworkAccessManager(pManager);
    connect(pManager, &QNetworkAccessManager::sslErrors, this, &fcLoginWebView::sslErrorHandler);
    connect(m_pView->page(), &QWebPage::loadFinished, this, &fcLoginWebView::onPageLoadFinished);
    connect(m_pView->page(), &QWebPage::loadStarted, this, &fcLoginWebView::onPageLoadStarted);
    connect(m_pView->page(), &QWebPage::loadProgress, this, &fcLoginWebView::onPageLoadProgress);

    m_pView->load(m_Address);
}

// Capture 1 is the whole identifier, with its braces if it has them. "&Session=" does not match,
// since the question mark must stand directly before the name; if several places match, the last
// one wins.
QString fcLoginWebView::FindSessionInUrl(const QString& sUrl)
{
    static const QRegularExpression s_Pattern(QStringLiteral(
        "\\?Session=((\\{){0,1}[0-9a-fA-F]{8}\\-[0-9a-fA-F]{4}\\-[0-9a-fA-F]{4}\\-[0-9a-fA-F]{4}\\-[0-9a-fA-F]{12}"
        "(\\}){0,1})"));
    QString sSession;
    QRegularExpressionMatchIterator it = s_Pattern.globalMatch(sUrl);
    while (it.hasNext()) {
        sSession = it.next().captured(1);
    }
    return sSession;
}

bool fcLoginWebView::IsSignInOrigin(const QUrl& url) const
{
    return url.scheme() == QLatin1String("https") && m_Address.scheme() == QLatin1String("https") &&
           !url.host().isEmpty() && url.host().compare(m_Address.host(), Qt::CaseInsensitive) == 0 &&
           url.port(443) == m_Address.port(443);
}

void fcLoginWebView::onPageLoadStarted()
{
    m_pProgress->show();
}

void fcLoginWebView::onPageLoadProgress(int nProgress)
{
    m_pProgress->setValue(nProgress);
}

void fcLoginWebView::onPageLoadFinished(bool)
{
    m_pProgress->hide();
    const QUrl url = m_pView->url();
    // The web engine keeps the braces of a session percent-encoded.
    QString sText = url.toString(QUrl::FullyEncoded);
    sText.replace(QLatin1String("%7B"), QLatin1String("{"), Qt::CaseInsensitive);
    sText.replace(QLatin1String("%7D"), QLatin1String("}"), Qt::CaseInsensitive);
    // The pattern only decides whether a session is present; the values themselves are read from
    // the query below. SecureSession is passed on empty when the address has none.
    if (FindSessionInUrl(sText).isEmpty() || !IsSignInOrigin(url)) {
        return;
    }
    const QUrlQuery query(url);
    const QString sSession = query.queryItemValue(QStringLiteral("Session"), QUrl::FullyDecoded);
    const QString sSecureSession = query.queryItemValue(QStringLiteral("SecureSession"), QUrl::FullyDecoded);
    hide();
    if (fc::MainWindow* pWindow = fc::MainWindow::PeekInstance()) {
        pWindow->OnLoginSessionReceived(sSession, sSecureSession);
    }
    // Deletion on close is deferred to the event loop, so the object is still valid for the emit
    // below. onClose is sent from within close(), and so before onGetSessionId.
    close();
    emit onGetSessionId(sSession, sSecureSession);
}

void fcLoginWebView::sslErrorHandler(QNetworkReply*, const QList<QSslError>&)
{
    // Not ignored: the reply fails and nothing from an unverified server
    // is shown.
}

void fcLoginWebView::closeEvent(QCloseEvent* pEvent)
{
    QDialog::closeEvent(pEvent);
    emit onClose();
}

void fcLoginWebView::resizeEvent(QResizeEvent* pEvent)
{
    QDialog::resizeEvent(pEvent);
    // Null until OpenLoginPage has run.
    if (m_pProgress != nullptr) {
        m_pProgress->setGeometry(pEvent->size().width() - 105, pEvent->size().height() - 20, 100, 15);
    }
}
