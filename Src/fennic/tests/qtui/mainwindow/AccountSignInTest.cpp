// Signing in from the main window: without a network the not-connected box
// and nothing else; with one the sign-in view on the account service's
// sign-in page; a session handed back that the service cannot confirm
// signs nobody in.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPointer>

#include <string>

#include "FileCommandTestUtil.h"
#include "WindowTestSupport.h"
#include "qtui/dialogs/QMarketplaceManager.h"
#include "sys/Config.h"

namespace {

using fc::test::ScriptedBoxes;

class AccountSignInTest : public fc::test::WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        if (fc::test::HasDisplay()) {
            fc::test::ClearPendingQuit();
        }
    }
    void TearDown() override
    {
        kelGA::QMarketplaceManager::GetInstance()->SetNetworkAvailabilityCheck(nullptr);
        WindowTest::TearDown();
    }
};

TEST_F(AccountSignInTest, SigningInNeedsANetworkAndOpensTheSignInPage)
{
    REQUIRE_DISPLAY();
    fc::MainWindow* pWindow = Window();
    // Nothing listens on port 9 of the loopback host: the page fails at once.
    pWindow->SetApiBase(QStringLiteral("https://127.0.0.1:9"));
    // The page's language is the configured locale's.
    Config::GetInstance()->SetLocale(QStringLiteral("ja_JP"));
    EXPECT_EQ(pWindow->GetSignInUrl().toStdString(),
              "https://127.0.0.1:9/api/v2/login?afc=QX7TR4&display=mobile&register=false&ssl=true&secure=1&locale=ja");
    Config::GetInstance()->SetLocale(QStringLiteral("en_US"));
    EXPECT_EQ(pWindow->GetSignInUrl().toStdString(),
              "https://127.0.0.1:9/api/v2/login?afc=QX7TR4&display=mobile&register=false&ssl=true&secure=1&locale=en");
    kelGA::QMarketplaceManager::GetInstance()->SetNetworkAvailabilityCheck([] { return false; });
    {
        ScriptedBoxes boxes;
        pWindow->GetAction(fc::MainWindow::ActSignIn)->trigger();
        ASSERT_EQ(boxes.vAsked.size(), 1u);
        EXPECT_EQ(boxes.vAsked[0].sHeading, QStringLiteral("Fennic"));
        EXPECT_EQ(boxes.vAsked[0].sText, QStringLiteral("Oops..! you are not connected to internet. Please check your "
                                                        "internet connectivity and try again later."));
        EXPECT_EQ(pWindow->GetLoginView(), nullptr);
    }
    kelGA::QMarketplaceManager::GetInstance()->SetNetworkAvailabilityCheck([] { return true; });
    pWindow->GetAction(fc::MainWindow::ActSignIn)->trigger();
    QPointer<QDialog> pView = pWindow->GetLoginView();
    ASSERT_NE(pView, nullptr);
    EXPECT_TRUE(pView->isVisible());
    EXPECT_EQ(pView->windowTitle(), QStringLiteral("Sign In"));
    EXPECT_EQ(pView->size(), QSize(510, 450));
    EXPECT_EQ(pView->parentWidget(), pWindow);
    pView->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(pView.isNull());
    EXPECT_EQ(pWindow->GetLoginView(), nullptr);
}

TEST_F(AccountSignInTest, AHandedBackSessionTheServiceCannotConfirmSignsNobodyIn)
{
    REQUIRE_DISPLAY();
    fc::MainWindow* pWindow = Window();
    kelGA::QMarketplaceManager* pClient = kelGA::QMarketplaceManager::GetInstance();
    const QString sApi = pClient->GetApiUrl();
    const QString sApiHttp = pClient->GetApiUrlHttp();
    // Nothing listens on port 9 of the loopback host: the check fails at once.
    pClient->SetApiUrls(QStringLiteral("https://127.0.0.1:9"), QStringLiteral("https://127.0.0.1:9"));
    EXPECT_FALSE(pWindow->IsSignedIn());
    pWindow->OnLoginSessionReceived(QStringLiteral("{0a1b2c3d-4e5f-6789-abcd-ef0123456789}"), QStringLiteral("x"));
    pClient->SetApiUrls(sApi, sApiHttp);
    EXPECT_FALSE(pWindow->IsSignedIn());
    EXPECT_TRUE(pWindow->GetSession().isEmpty());
    EXPECT_TRUE(pWindow->GetSecureSession().isEmpty());
    EXPECT_EQ(pWindow->GetProgressDialog(), nullptr);
}

}  // namespace
