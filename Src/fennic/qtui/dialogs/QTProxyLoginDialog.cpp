#include "qtui/dialogs/QTProxyLoginDialog.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>

#include "qtui/dialogs/QMarketplaceManager.h"
#include "sys/Config.h"

#ifndef FENNIC_API_BASE
#define FENNIC_API_BASE "https://api.fennic.example"
#endif

namespace {

QString& ServiceBase()
{
    static QString s_sBase = QStringLiteral(FENNIC_API_BASE);
    return s_sBase;
}

QFont PointFont(int nPoints, bool bBold = false)
{
    QFont font;
    font.setPointSize(nPoints);
    font.setBold(bBold);
    return font;
}

QLabel* Caption(const QString& sText, const QRect& geometry, QWidget* pParent)
{
    auto* pLabel = new QLabel(sText, pParent);
    pLabel->setGeometry(geometry);
    pLabel->setFont(PointFont(11));
    return pLabel;
}

}  // namespace

QNetworkProxy QTProxyLoginDialog::CurrentProxy()
{
    const QNetworkProxy application = QNetworkProxy::applicationProxy();
    if (application.type() == QNetworkProxy::HttpProxy) {
        return application;
    }
    for (const QNetworkProxy& proxy :
         QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(QUrl(TestUrl())))) {
        if (proxy.type() == QNetworkProxy::HttpProxy) {
            return proxy;
        }
    }
    return QNetworkProxy(QNetworkProxy::NoProxy);
}

QString QTProxyLoginDialog::TestUrl()
{
    return ServiceBase() + QStringLiteral("/API/v1/Server/Download");
}

void QTProxyLoginDialog::SetServiceBaseUrl(const QString& sBase)
{
    ServiceBase() = sBase;
}

int QTProxyLoginDialog::ExecProxyLogin()
{
    // A hidden parent of its own keeps the dialog a window of its own.
    QWidget owner;
    auto* pDialog = new QTProxyLoginDialog(&owner);
    Config* pConfig = Config::GetInstance();
    pDialog->m_pUser->setText(pConfig->GetProxyUserId());
    pDialog->m_pPassword->setText(pConfig->GetProxyUserPassword());
    return pDialog->exec();
}

QTProxyLoginDialog::QTProxyLoginDialog(QWidget* pParent)
    : QDialog(pParent, Qt::Dialog | Qt::FramelessWindowHint), m_Proxy(CurrentProxy())
{
    setObjectName(QStringLiteral("QTProxyLoginDialog"));
    setWindowModality(Qt::ApplicationModal);
    setWindowOpacity(1.0);
    setWindowTitle(tr("Dialog"));
    setFixedSize(406, 283);
    setStyleSheet(QStringLiteral(
        "QDialog { background-color: rgb(237, 232, 228); border: 1px solid rgb(175, 161, 157); } "
        "QLabel { color: rgb(58, 55, 55); } QLabel#errorLabel { color: red; } "
        "QPushButton { background-color: rgb(175, 161, 157); color: white; }"));

    auto* pMessage = new QLabel(tr("To connect to web, please sign in to your HTTP proxy server."), this);
    pMessage->setObjectName(QStringLiteral("message"));
    pMessage->setGeometry(20, 10, 361, 51);
    QFont arial(QStringLiteral("Arial"), 12);
    arial.setBold(true);
    pMessage->setFont(arial);
    pMessage->setWordWrap(true);
    Caption(tr("Username:"), QRect(20, 90, 111, 21), this)->setObjectName(QStringLiteral("message_2"));
    Caption(tr("Password:"), QRect(210, 90, 111, 21), this)->setObjectName(QStringLiteral("message_3"));
    m_pUser = new QLineEdit(this);
    m_pUser->setObjectName(QStringLiteral("userid"));
    m_pUser->setGeometry(20, 120, 171, 30);
    m_pUser->setFont(PointFont(11));
    m_pPassword = new QLineEdit(this);
    m_pPassword->setObjectName(QStringLiteral("password"));
    m_pPassword->setGeometry(210, 120, 171, 30);
    m_pPassword->setFont(PointFont(11));
    m_pPassword->setEchoMode(QLineEdit::Password);
    m_pError = new QLabel(tr("Incorrect credentials..."), this);
    m_pError->setObjectName(QStringLiteral("errorLabel"));
    m_pError->setGeometry(20, 154, 361, 16);
    m_pError->setFont(PointFont(10, true));
    auto* pNote = new QLabel(tr("Note: Your login information will be saved securely."), this);
    pNote->setObjectName(QStringLiteral("message_4"));
    pNote->setGeometry(20, 180, 361, 21);
    auto* pLine = new QFrame(this);
    pLine->setObjectName(QStringLiteral("line"));
    pLine->setGeometry(13, 215, 381, 16);
    pLine->setFrameShape(QFrame::HLine);
    m_pProgress = new QProgressBar(this);
    m_pProgress->setObjectName(QStringLiteral("progressBar"));
    m_pProgress->setGeometry(20, 245, 100, 15);
    m_pProgress->setRange(0, 0);
    m_pProgress->setTextVisible(false);
    m_pOk = new QPushButton(tr("Validate and Save"), this);
    m_pOk->setObjectName(QStringLiteral("ok"));
    m_pOk->setGeometry(139, 240, 149, 31);
    m_pOk->setDefault(true);
    m_pCancel = new QPushButton(tr("Cancel"), this);
    m_pCancel->setObjectName(QStringLiteral("cancel"));
    m_pCancel->setGeometry(300, 240, 91, 31);
    setTabOrder(m_pUser, m_pPassword);
    setTabOrder(m_pPassword, m_pOk);
    setTabOrder(m_pOk, m_pCancel);

    connect(m_pOk, &QPushButton::clicked, this, &QTProxyLoginDialog::validate);
    connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_pUser, &QLineEdit::textChanged, this, &QTProxyLoginDialog::userIdEntered);
    m_pOk->setEnabled(false);
    m_pError->hide();
    if (m_Proxy.type() == QNetworkProxy::NoProxy) {
        m_pUser->setEnabled(false);
        m_pPassword->setEnabled(false);
    }
    m_pProgress->hide();
}

void QTProxyLoginDialog::userIdEntered(const QString& sText)
{
    if (m_Proxy.type() != QNetworkProxy::NoProxy) {
        m_pOk->setEnabled(!sText.isEmpty());
    }
}

void QTProxyLoginDialog::SetBusy(bool bBusy)
{
    m_pProgress->setVisible(bBusy);
    m_pUser->setEnabled(!bBusy);
    m_pPassword->setEnabled(!bBusy);
    m_pOk->setEnabled(!bBusy);
}

void QTProxyLoginDialog::validate()
{
    if (m_pTestManager != nullptr) {
        m_pTestManager->deleteLater();
    }
    m_pTestManager = new QNetworkAccessManager(this);
    connect(m_pTestManager, &QNetworkAccessManager::proxyAuthenticationRequired, this,
            &QTProxyLoginDialog::needsAuth);
    connect(m_pTestManager, &QNetworkAccessManager::finished, this, &QTProxyLoginDialog::finishedSlot);

    QNetworkProxy proxy(QNetworkProxy::HttpProxy, m_Proxy.hostName(), m_Proxy.port(), m_pUser->text(),
                        m_pPassword->text());
    QNetworkProxy::setApplicationProxy(proxy);
    m_Proxy = proxy;
    m_pError->hide();
    // Qt's secure defaults and certificate verification hold for the test.
    const QNetworkRequest request{QUrl(TestUrl())};
    SetBusy(true);
    m_pTestManager->get(request);
    m_bAccepted = true;
}

void QTProxyLoginDialog::needsAuth(const QNetworkProxy&, QAuthenticator*)
{
    // The proxy asks again: it refused what it was given. Left unanswered,
    // the request fails and finishedSlot follows.
    SetBusy(false);
    m_pError->show();
    m_bAccepted = false;
    disconnect(m_pTestManager, &QNetworkAccessManager::proxyAuthenticationRequired, this,
               &QTProxyLoginDialog::needsAuth);
}

void QTProxyLoginDialog::finishedSlot(QNetworkReply* pReply)
{
    pReply->deleteLater();
    // A reply of a test that a newer one replaced, or one more reply of a
    // test already finished, says nothing about the credentials now shown.
    if (m_pTestManager == nullptr || pReply->manager() != m_pTestManager) {
        return;
    }
    SetBusy(false);
    m_pTestManager->deleteLater();
    m_pTestManager = nullptr;
    if (!m_bAccepted) {
        return;
    }
    // The proxy takes these credentials: they are kept, and the online
    // services may go out again.
    kelGA::QMarketplaceManager* pManager = kelGA::QMarketplaceManager::GetInstance();
    pManager->SetProxyUser(m_pUser->text());
    pManager->SetProxyPassword(m_pPassword->text());
    pManager->SaveProxyCredentials();
    pManager->SetProxyAuthorized(true);
    m_pError->hide();
    accept();
}

// The macros end with this file, which may share a unity batch.
#undef FENNIC_API_BASE
