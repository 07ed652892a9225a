// The main window's sign-in to the online account: the web sign-in dialog on
// the account service's sign-in page, and the session it hands back.

#include "qtui/mainwindow/MainWindow.h"

#include "qtui/dialogs/QMarketplaceManager.h"
#include "qtui/dialogs/QTOpenDialog.h"
#include "qtui/dialogs/fcLoginWebView.h"
#include "sys/Config.h"
#include "sys/ModalBoxes.h"

namespace fc {

QString MainWindow::GetLanguageCode() const
{
    const QString sLanguage = Config::GetInstance()->GetLocale().left(2);
    return sLanguage.isEmpty() ? QStringLiteral("en") : sLanguage;
}

QString MainWindow::GetSignInUrl() const
{
    return m_sApiV2Base + QStringLiteral("login?afc=") + m_sApplicationCode +
           QStringLiteral("&display=mobile&register=false&ssl=true&secure=1&locale=") + GetLanguageCode();
}

QDialog* MainWindow::GetLoginView() const
{
    return m_pLoginView.data();
}

void MainWindow::SetApiBase(const QString& sBase)
{
    m_sApiBase = sBase;
    m_sApiV2Base = m_sApiBase + QStringLiteral("/api/v2/");
}

void MainWindow::OnSignIn()
{
    if (!IsOnlineOrTellUser()) {
        return;
    }
    auto* pView = new fcLoginWebView(this);
    m_pLoginView = pView;
    pView->OpenLoginPage(510, 450, GetSignInUrl());
    pView->show();
}

void MainWindow::OnSignInfromOpenDialog(const QString& sUrl)
{
    if (!IsOnlineOrTellUser()) {
        return;
    }
    auto* pView = new fcLoginWebView(this);
    m_pLoginView = pView;
    connect(pView, SIGNAL(onClose()), QTOpenDialog::GetInstance(), SLOT(showDialog()));
    pView->OpenLoginPage(510, 450, sUrl);
    pView->show();
}

void MainWindow::OnLoginSessionReceived(const QString& sSession, const QString& sSecureSession)
{
    SetSessions(sSession, sSecureSession);
    m_bSignedIn = true;
    if (!m_bPrintMode) {
        BuildMenuBarForSituation();
    }
}

}  // namespace fc
