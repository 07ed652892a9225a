#pragma once
// The proxy login: asks for the HTTP proxy's user name and password; "Validate
// and Save" installs them as the application-wide proxy credentials, sends
// one test request through the proxy and, unless the proxy refuses them,
// stores them (in the system keyring, never in the clear) and closes.
//
// UI thread only; the test reply arrives while the dialog's modal loop runs.

#include <QAuthenticator>
#include <QDialog>
#include <QNetworkProxy>


class QLabel;
class QLineEdit;
class QNetworkAccessManager;
class QNetworkReply;
class QProgressBar;
class QPushButton;

class QTProxyLoginDialog : public QDialog
{
    Q_OBJECT
public:
    // A new dialog filled with the stored credentials, run modally; accepted
    // once the credentials were stored.
    static int ExecProxyLogin();

    // The proxy the application goes through: the application-wide HTTP
    // proxy, else the system's for the service address; NoProxy when none.
    static QNetworkProxy CurrentProxy();
    // The address the test request goes to: the service's base + "/API/v1/Server/Download".
    static QString TestUrl();
    static void SetServiceBaseUrl(const QString& sBase);

    explicit QTProxyLoginDialog(QWidget* pParent = nullptr);

    QLineEdit* GetUserEdit() const { return m_pUser; }
    QLineEdit* GetPasswordEdit() const { return m_pPassword; }
    QPushButton* GetOkButton() const { return m_pOk; }
    QLabel* GetErrorLabel() const { return m_pError; }

public slots:
    void userIdEntered(const QString& sText);
    void validate();
    void needsAuth(const QNetworkProxy& proxy, QAuthenticator* pAuthenticator);
    void finishedSlot(QNetworkReply* pReply);

private:
    void SetBusy(bool bBusy);

    QLineEdit* m_pUser = nullptr;
    QLineEdit* m_pPassword = nullptr;
    QLabel* m_pError = nullptr;
    QProgressBar* m_pProgress = nullptr;
    QPushButton* m_pOk = nullptr;
    QPushButton* m_pCancel = nullptr;
    QNetworkAccessManager* m_pTestManager = nullptr;
    QNetworkProxy m_Proxy;
    bool m_bAccepted = false;
};
