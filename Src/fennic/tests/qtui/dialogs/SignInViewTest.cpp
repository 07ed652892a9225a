// The sign-in web view against https servers on 127.0.0.1 with throw-away
// certificates made for the run: the session is taken only from an https
// page of the sign-in host, with "Session" first in the query; a server whose
// certificate is not trusted shows nothing; the application-wide web
// settings stay as they were.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTest>
#include <QWebPage>
#include <QWebSettings>
#include <QWebView>

#include <memory>
#include <ostream>

#include "EventualAssert.h"
#include "LazyTestApplication.h"
#include "LocalHttpServer.h"
#include "TestCertificate.h"
#include "qtui/dialogs/QMarketplaceManager.h"
#include "qtui/dialogs/fcLoginWebView.h"

namespace {

using fc::test::LocalHttpServer;

// Runs the sign-in view against local servers and watches which pages make it signal a session. A
// SignInServer redirects "/login" to the address a case builds, OpenAndWait loads that in a new
// view and spies on its signals, and CloseView ends the view and forces its deletion so the tests
// can check it is gone. The remaining tests look at the window, the web settings and the URL
// checks directly. Tests that need a working server first skip themselves if certificates cannot
// be made.
constexpr int kBoundMs = 20000;
// The bare form without braces; Braced() adds them, and both forms must be accepted as a session.
const char* const kGuid = "0a1b2c3d-4e5f-6789-abcd-ef0123456789";

QApplication* TestApplication()
{
    return fc::test::LazyTestApplication("fennic_signin_tests");
}

using fc::test::MakeCertificate;
using fc::test::TestCertificate;
using fc::test::TrustedCertificate;

// Made once on first use and then shared, which spares each test the cost of making a certificate.
const TestCertificate& UntrustedCertificate()
{
    static const TestCertificate s_Made = MakeCertificate(QStringLiteral("Unknown server"));
    return s_Made;
}

// A macro and not a function, because GTEST_SKIP returns from the function it stands in and must
// therefore expand in the test body itself. TLS support is checked first, so no certificate is
// made without it.
#define REQUIRE_CERTIFICATES()                                                                     \
    if (!QSslSocket::supportsSsl() || TrustedCertificate().certificate.isNull() ||                 \
        UntrustedCertificate().certificate.isNull()) {                                             \
        GTEST_SKIP() << "needs TLS support and the openssl program to make test certificates";    \
    }

// The empty line ends the headers, and the zero length tells the client that no body follows, so
// it can go on to the new address at once.
QByteArray Redirect(const QString& sTo)
{
    return "HTTP/1.1 302 Found\r\nLocation: " + sTo.toUtf8() +
           "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

QByteArray Page()
{
    const QByteArray sBody = "<html><body>Signed in</body></html>";
    // The length is taken from the body's bytes, so the text can be changed without touching the
    // header.
    return "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + QByteArray::number(sBody.size()) +
           "\r\nConnection: close\r\n\r\n" + sBody;
}

// The sign-in server: "/login" redirects to the address that the case makes
// of the server; every other path is a small page.
class SignInServer
{
public:
    // The answer callback holds this object's address, so the object must stay where it was built.
    // It reads redirect at each request, which is why a test may set that after construction;
    // while it is empty, "/login" gets the plain page too.
    explicit SignInServer(const TestCertificate& certificate) : server(certificate.certificate, certificate.key)
    {
        server.rawAnswer = [this](const LocalHttpServer::Request& request) {
            if (request.sPath.startsWith("/login") && redirect) {
                return Redirect(redirect(server));
            }
            return Page();
        };
    }
    LocalHttpServer server;
    // Receives the server so that the target can be built from its actual address, which is known
    // only once it runs.
    std::function<QString(const LocalHttpServer&)> redirect;
};

// Opens the view on the server's "/login" and waits until a page has loaded
// at a path other than "/login" (or a load failed).
struct SignInRun
{
    QPointer<fcLoginWebView> pView;
    std::unique_ptr<QSignalSpy> pSessions;
    std::unique_ptr<QSignalSpy> pCloses;
    bool bLastLoadOk = false;
};

void OpenAndWait(SignInRun& run, const QString& sAddress)
{
    run.pView = new fcLoginWebView(nullptr);
    // Both spies are attached before the page is opened, so no early signal is missed.
    run.pSessions = std::make_unique<QSignalSpy>(run.pView.data(), &fcLoginWebView::onGetSessionId);
    run.pCloses = std::make_unique<QSignalSpy>(run.pView.data(), &fcLoginWebView::onClose);
    bool bDone = false;
    run.pView->OpenLoginPage(510, 450, sAddress);
    QObject::connect(run.pView->GetWebView()->page(), &QWebPage::loadFinished, [&run, &bDone](bool bOk) {
        run.bLastLoadOk = bOk;
        // A successful load that is still at "/login" does not end the wait; a failed load does,
        // since no further page will follow. The null check comes before the view is used because
        // handing over a session closes it.
        if (!bOk || run.pView.isNull() || !run.pView->GetWebView()->url().path().startsWith(QLatin1String("/login"))) {
            bDone = true;
        }
    });
    run.pView->show();
    // A signalled session also ends the wait, as the view may be gone before another load is
    // reported.
    FC_ASSERT_EVENTUALLY(bDone || run.pSessions->count() > 0, kBoundMs);
    // One more pass delivers events that were queued while the wait was ending.
    QCoreApplication::processEvents();
}

void CloseView(SignInRun& run)
{
    if (!run.pView.isNull()) {
        run.pView->close();
    }
    // Deferred deletions run when control returns to an event loop, which a test body does not do
    // by itself. Sending them explicitly destroys the closed view now, so that the pointer can be
    // checked for null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

struct RedirectCase
{
    const char* pName;
    // The address "/login" redirects to, on the sign-in server.
    std::function<QString(const LocalHttpServer&)> to;
    bool bSession;
    QString sSession;
    QString sSecureSession;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as the
// struct. Without it a failing case would be printed as raw bytes.
void PrintTo(const RedirectCase& c, std::ostream* pStream) { *pStream << c.pName; }

class SignInRedirectTest : public ::testing::TestWithParam<RedirectCase>
{
};

TEST_P(SignInRedirectTest, OnlyAnHttpsPageOfTheSignInHostWithTheSessionFirstHandsItOver)
{
    TestApplication();
    REQUIRE_CERTIFICATES();
    const RedirectCase& c = GetParam();
    SignInServer signIn(TrustedCertificate());
    signIn.redirect = c.to;
    SignInRun run;
    OpenAndWait(run, signIn.server.Url("/login?afc=QX7TR4"));
    // Expected in every case: a page that may not hand over a session still loads normally, so a
    // missing session comes from the view's refusal and not from a failed load.
    EXPECT_TRUE(run.bLastLoadOk);
    if (c.bSession) {
        ASSERT_EQ(run.pSessions->count(), 1);
        // The first index picks the emission and the second its argument: the session, then the
        // secure session, which is empty when the address has none.
        EXPECT_EQ(run.pSessions->at(0).at(0).toString(), c.sSession);
        EXPECT_EQ(run.pSessions->at(0).at(1).toString(), c.sSecureSession);
        // Closed (and on its way out) before the session was signalled.
        EXPECT_EQ(run.pCloses->count(), 1);
    } else {
        EXPECT_EQ(run.pSessions->count(), 0);
        // With no session the view has to stay open on the loaded page, its progress bar hidden
        // again.
        ASSERT_FALSE(run.pView.isNull());
        EXPECT_TRUE(run.pView->isVisible());
        EXPECT_FALSE(run.pView->GetProgressBar()->isVisible());
    }
    CloseView(run);
    EXPECT_TRUE(run.pView.isNull());
    // Exactly one close signal in total: a view that closed itself on handing over the session
    // must not signal again in CloseView.
    EXPECT_EQ(run.pCloses->count(), 1);
}

QString Braced()
{
    return QStringLiteral("{") + QLatin1String(kGuid) + QStringLiteral("}");
}

INSTANTIATE_TEST_SUITE_P(
    Redirects, SignInRedirectTest,
    ::testing::Values(
        RedirectCase{"BracedSessionFirst",
                     [](const LocalHttpServer& s) {
                         return s.Url("/done?Session=") + Braced() + QStringLiteral("&SecureSession=x");
                     },
                     true, Braced(), QStringLiteral("x")},
        RedirectCase{"BareSessionWithoutSecureSession",
                     [](const LocalHttpServer& s) { return s.Url("/done?Session=") + QLatin1String(kGuid); }, true,
                     QLatin1String(kGuid), QString()},
        RedirectCase{"SessionNotFirst",
                     [](const LocalHttpServer& s) {
                         return s.Url("/done?Other=1&Session=") + Braced() + QStringLiteral("&SecureSession=x");
                     },
                     false, QString(), QString()},
        RedirectCase{"SessionNotAGuid",
                     [](const LocalHttpServer& s) { return s.Url("/done?Session=guest&SecureSession=x"); }, false,
                     QString(), QString()},
        RedirectCase{"AnotherHost",
                     [](const LocalHttpServer& s) {
                         return s.UrlOn("localhost", "/done?Session=") + Braced() + QStringLiteral("&SecureSession=x");
                     },
                     false, QString(), QString()}),
    [](const ::testing::TestParamInfo<RedirectCase>& info) { return std::string(info.param.pName); });

TEST(SignInView, APlainHttpPageCannotHandOverASession)
{
    TestApplication();
    REQUIRE_CERTIFICATES();
    // Declared before the sign-in server, whose redirect refers to it, so it is destroyed after
    // that server.
    LocalHttpServer plain;
    plain.rawAnswer = [](const LocalHttpServer::Request&) { return Page(); };
    SignInServer signIn(TrustedCertificate());
    signIn.redirect = [&plain](const LocalHttpServer&) {
        return plain.Url("/done?Session=") + Braced() + QStringLiteral("&SecureSession=x");
    };
    SignInRun run;
    OpenAndWait(run, signIn.server.Url("/login"));
    EXPECT_TRUE(run.bLastLoadOk);
    // Shows that the redirect was followed and the plain page was fetched, so the missing session
    // is due to its scheme.
    EXPECT_EQ(plain.vRequests.size(), 1u);
    EXPECT_EQ(run.pSessions->count(), 0);
    CloseView(run);
}

TEST(SignInView, AServerWithAnUntrustedCertificateShowsNothing)
{
    TestApplication();
    REQUIRE_CERTIFICATES();
    SignInServer untrusted(UntrustedCertificate());
    // The target would be a valid session address if it were ever reached, so the certificate is
    // what stops this run.
    untrusted.redirect = [](const LocalHttpServer& s) {
        return s.Url("/done?Session=") + Braced() + QStringLiteral("&SecureSession=x");
    };
    SignInRun run;
    OpenAndWait(run, untrusted.server.Url("/login"));
    EXPECT_FALSE(run.bLastLoadOk);
    // The TLS handshake fails before any HTTP request is sent, so the server must not have seen
    // one.
    EXPECT_TRUE(untrusted.server.vRequests.empty());
    EXPECT_EQ(run.pSessions->count(), 0);
    CloseView(run);
}

TEST(SignInView, TheWindowItsBarAndTheWebSettings)
{
    TestApplication();
    // The shared settings are read before the view exists, to compare with them afterwards.
    QWebSettings* pGlobal = QWebSettings::globalSettings();
    const bool bLocalToRemote = pGlobal->testAttribute(QWebSettings::LocalContentCanAccessRemoteUrls);
    const bool bExtras = pGlobal->testAttribute(QWebSettings::DeveloperExtrasEnabled);
    // Taken as a baseline because other network managers may already be registered; the test looks
    // at the change and not at a fixed count.
    const int nManagers = kelGA::QMarketplaceManager::GetInstance()->GetRegisteredCount();
    // Nothing listens on port 9 of the loopback host: the page fails quickly.
    QPointer<fcLoginWebView> pView = new fcLoginWebView(nullptr);
    pView->OpenLoginPage(510, 450, QStringLiteral("https://127.0.0.1:9/login"));
    // The page's network manager answers proxy questions through the
    // online-library manager while it lives.
    EXPECT_EQ(kelGA::QMarketplaceManager::GetInstance()->GetRegisteredCount(), nManagers + 1);
    EXPECT_EQ(pView->windowTitle(), QStringLiteral("Sign In"));
    EXPECT_EQ(pView->objectName(), QStringLiteral("LoginWebView"));
    EXPECT_EQ(pView->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(pView->size(), QSize(510, 450));
    EXPECT_EQ(pView->GetWebView()->contextMenuPolicy(), Qt::NoContextMenu);
    // The bar keeps 5 pixels from the right and bottom edges: 510 - 100 - 5 = 405 and 450 - 15 - 5
    // = 430.
    EXPECT_EQ(pView->GetProgressBar()->geometry(), QRect(405, 430, 100, 15));
    EXPECT_FALSE(pView->GetProgressBar()->isTextVisible());
    // The application-wide settings are left as they were; the inspector is
    // the view's own, in debug builds only.
    EXPECT_EQ(pGlobal->testAttribute(QWebSettings::LocalContentCanAccessRemoteUrls), bLocalToRemote);
    EXPECT_EQ(pGlobal->testAttribute(QWebSettings::DeveloperExtrasEnabled), bExtras);
    EXPECT_FALSE(pGlobal->testAttribute(QWebSettings::DeveloperExtrasEnabled));
#ifdef NDEBUG
    EXPECT_FALSE(pView->GetWebView()->settings()->testAttribute(QWebSettings::DeveloperExtrasEnabled));
#else
    EXPECT_TRUE(pView->GetWebView()->settings()->testAttribute(QWebSettings::DeveloperExtrasEnabled));
#endif
    // Shown before the resize, because Qt holds back the resize event of a hidden widget until it
    // is shown, and the bar is expected to move with the window. At 600 by 500 the same margins
    // give 495 and 480.
    pView->show();
    pView->resize(600, 500);
    EXPECT_EQ(pView->GetProgressBar()->geometry(), QRect(495, 480, 100, 15));
    pView->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(pView.isNull());
    // Destroying the view must also unregister its network manager, which brings the count back to
    // the baseline.
    EXPECT_EQ(kelGA::QMarketplaceManager::GetInstance()->GetRegisteredCount(), nManagers);
}

struct OriginCase
{
    const char* pAddress;
    bool bSignInOrigin;
};

TEST(SignInView, FindsTheSessionOnlyAsTheFirstQueryItemAndOnlyFromTheSignInOrigin)
{
    TestApplication();
    const QString sGuid = QLatin1String(kGuid);
    // Braces around the GUID are kept in the result. The host "a" is no sign-in host, so this
    // function looks at the query alone and the origin is a separate check.
    EXPECT_EQ(fcLoginWebView::FindSessionInUrl(QStringLiteral("https://a/done?Session={") + sGuid + "}&x=1"),
              QStringLiteral("{") + sGuid + "}");
    EXPECT_EQ(fcLoginWebView::FindSessionInUrl(QStringLiteral("https://a/done?Session=") + sGuid), sGuid);
    EXPECT_TRUE(fcLoginWebView::FindSessionInUrl(QStringLiteral("https://a/done?x=1&Session=") + sGuid).isEmpty());
    // The name is matched by case, so "session" is not accepted, and below a GUID cut short is
    // refused as well.
    EXPECT_TRUE(fcLoginWebView::FindSessionInUrl(QStringLiteral("https://a/done?session=") + sGuid).isEmpty());
    EXPECT_TRUE(fcLoginWebView::FindSessionInUrl(QStringLiteral("https://a/done?Session=0a1b2c3d-4e5f")).isEmpty());

    fcLoginWebView view(nullptr);
    // Opening the page sets the origin that the checks below compare with, so it has to come
    // first.
    view.OpenLoginPage(510, 450, QStringLiteral("https://127.0.0.1:9/login"));
    // Scheme, host and port must all match, while path and query are free. The address without a
    // port means 443 for https, so it differs from port 9.
    const OriginCase cases[] = {{"https://127.0.0.1:9/done", true},       {"https://127.0.0.1:9/other?x=1", true},
                                {"http://127.0.0.1:9/done", false},       {"https://localhost:9/done", false},
                                {"https://127.0.0.1:10/done", false},     {"https://127.0.0.1/done", false},
                                {"ftp://127.0.0.1:9/done", false},        {"file:///done", false}};
    for (const OriginCase& c : cases) {
        EXPECT_EQ(view.IsSignInOrigin(QUrl(QLatin1String(c.pAddress))), c.bSignInOrigin) << c.pAddress;
    }
}

}  // namespace
