#pragma once
// The sign-in dialog of the online account: a modal window holding a web view
// on the account service's sign-in page. When, after the user has signed in,
// the view lands on an address of the sign-in host that carries a session in
// its query ("?Session={GUID}&SecureSession=..."), the dialog hands the
// session to the main window, closes and signals it.
//
// Only an https address on the sign-in page's own host and port counts:
// another site reached from the sign-in pages, or a plain-http page, cannot
// hand the application a session. Certificate errors are never ignored, so an
// unverified server shows nothing. A sign-in page that cannot be fetched (no
// network route, an unknown host, nothing listening, a failed handshake)
// shows a short message of the window's own instead of the network layer's
// error text. The view's settings are its own; the
// application-wide web settings are left alone, and the developer extras
// (the web inspector) exist only in debug builds.
//
// The session values are the user's credentials: passed on, never logged or
// shown. The dialog deletes itself when it closes. UI thread only.

#include <QDialog>
#include <QList>
#include <QString>
#include <QUrl>

class QNetworkReply;
class QProgressBar;
class QSslError;
class QWebView;

class fcLoginWebView : public QDialog
{
    Q_OBJECT
public:
    explicit fcLoginWebView(QWidget* pParent);
    ~fcLoginWebView() override;

    // Builds the window at width x height and starts loading the address;
    // the caller shows the dialog afterwards.
    void OpenLoginPage(int nWidth, int nHeight, const QString& sAddress);

    // The session identifier of an address's text: "Session" must be the
    // first query item and hold a GUID (8-4-4-4-12 hexadecimal digits,
    // optionally in braces); empty when none.
    static QString FindSessionInUrl(const QString& sUrl);
    // Whether an address may hand over a session: https, on the sign-in
    // page's host and port.
    bool IsSignInOrigin(const QUrl& url) const;

    QWebView* GetWebView() const { return m_pView; }
    QProgressBar* GetProgressBar() const { return m_pProgress; }

signals:
    void onGetSessionId(QString sSessionId, QString sSecureSession);
    void onClose();

public slots:
    void onPageLoadStarted();
    void onPageLoadProgress(int nProgress);
    void onPageLoadFinished(bool bFinished);
    void sslErrorHandler(QNetworkReply* pReply, const QList<QSslError>& vErrors);

protected:
    void closeEvent(QCloseEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    QWebView* m_pView = nullptr;
    QUrl m_Address;
    QProgressBar* m_pProgress = nullptr;
};
