// The action bar's 3D Print button asks the online services first whether
// the network proxy can be used. On a network whose proxy wants credentials
// that were never given (an access manager of the program met it), the
// button shows the proxy banner and nothing else: the model stays in the
// modelling window and no print-preparation command is reported. Once the
// proxy can be used (its credentials given in the proxy settings), the same
// button enters print preparation.

#include <gtest/gtest.h>

#include <QApplication>
#include <QAuthenticator>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QTest>

#include <algorithm>
#include <string>
#include <vector>

#include "EventualAssert.h"
#include "KeyboardUserWindowTest.h"
#include "UserModelMeshes.h"
#include "base/Signal.h"
#include "mesh/core/VFTriangleMesh.h"
#include "qtui/dialogs/QMarketplaceManager.h"
#include "sys/AnalyticsSignals.h"

namespace {

// While it lives the machine counts as on a network and the online services
// start from a usable proxy; both are given back after.
class NetworkWithProxy
{
public:
    NetworkWithProxy()
    {
        kelGA::QMarketplaceManager::GetInstance()->SetNetworkAvailabilityCheck([] { return true; });
        kelGA::QMarketplaceManager::GetInstance()->SetProxyAuthorized(true);
    }
    ~NetworkWithProxy()
    {
        kelGA::QMarketplaceManager::GetInstance()->SetProxyAuthorized(true);
        kelGA::QMarketplaceManager::GetInstance()->SetNetworkAvailabilityCheck(nullptr);
    }
    NetworkWithProxy(const NetworkWithProxy&) = delete;
    NetworkWithProxy& operator=(const NetworkWithProxy&) = delete;
};

class PrintButtonProxyWindowTest : public fc::test::KeyboardUserWindowTest
{
protected:
    void OpenBox()
    {
        xgm::VFTriangleMesh box;
        usermodels::AddCoarseBox(box, Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(20, 20, 10));
        ASSERT_NO_FATAL_FAILURE(Open(box, "box.stl"));
        m_Commands = kelGA::CommandSignal().Connect([this](const std::string& s) { m_vCommands.push_back(s); });
    }
    size_t PrintCommands() const
    {
        return static_cast<size_t>(std::count(m_vCommands.begin(), m_vCommands.end(), "Fennic.Actionbar.PRX"));
    }
    void ClickPrintButton()
    {
        fc::QToolbarButton* pButton = PrintButton();
        ASSERT_NE(pButton, nullptr);
        QTest::mouseClick(pButton, Qt::LeftButton);
        QApplication::processEvents();
    }

    std::vector<std::string> m_vCommands;
    xgm::ScopedSignalConnection m_Commands;
};

TEST_F(PrintButtonProxyWindowTest, WithAnUnusableProxyTheButtonShowsTheBannerAndStaysAndOnceUsableEntersPrint)
{
    REQUIRE_DISPLAY();
    const NetworkWithProxy network;
    ASSERT_NO_FATAL_FAILURE(OpenBox());
    fc::MainWindow* pWindow = Window();
    kelGA::QMarketplaceManager* pMarket = kelGA::QMarketplaceManager::GetInstance();

    // A proxy on the way out wants credentials: the request that met it
    // fails, the proxy counts as unusable and its banner shows once; it
    // slides away.
    QNetworkAccessManager manager;
    pMarket->RegisterNetworkAccessManager(&manager);
    QAuthenticator credentials;
    emit manager.proxyAuthenticationRequired(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("lan"), 3128),
                                             &credentials);
    ASSERT_FALSE(pMarket->IsProxyAuthorized());
    FC_ASSERT_EVENTUALLY(pWindow->GetProxyNotification() != nullptr, 5000);
    pWindow->OnDismissProxyNotif();
    ASSERT_EQ(pWindow->GetProxyNotification(), nullptr);

    // The 3D Print button: the banner again, and the window stays.
    ASSERT_NO_FATAL_FAILURE(ClickPrintButton());
    EXPECT_NE(pWindow->GetProxyNotification(), nullptr) << "the proxy banner";
    EXPECT_FALSE(pWindow->IsPrxContextCurrent());
    EXPECT_EQ(PrintTool(), nullptr);
    EXPECT_EQ(PrintCommands(), 0u);
    pWindow->OnDismissProxyNotif();

    // The proxy's credentials given, as the proxy settings give them: the
    // button enters print preparation, with no banner.
    pMarket->SetProxyAuthorized(true);
    ASSERT_NO_FATAL_FAILURE(ClickPrintButton());
    EXPECT_TRUE(pWindow->IsPrxContextCurrent());
    EXPECT_NE(PrintTool(), nullptr);
    EXPECT_EQ(pWindow->GetProxyNotification(), nullptr);
    EXPECT_EQ(PrintCommands(), 1u);
}

}  // namespace
