#pragma once
// Throw-away certificates for the tests' https servers on the loopback host
// (127.0.0.1 and localhost), made with the openssl program for the run.

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QString>
#include <QTemporaryDir>

namespace fc {
namespace test {

struct TestCertificate
{
    QSslCertificate certificate;
    QSslKey key;
};

// A self-signed certificate and its key; null when openssl failed.
inline TestCertificate MakeCertificate(const QString& sCommonName)
{
    QTemporaryDir folder;
    const QString sKey = folder.filePath(QStringLiteral("key.pem"));
    const QString sCert = folder.filePath(QStringLiteral("cert.pem"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                   QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-keyout"), sKey, QStringLiteral("-out"), sCert, QStringLiteral("-days"),
                   QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=") + sCommonName,
                   QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost")});
    TestCertificate made;
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) {
        return made;
    }
    QFile certFile(sCert);
    QFile keyFile(sKey);
    if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly)) {
        return made;
    }
    made.certificate = QSslCertificate(certFile.readAll(), QSsl::Pem);
    made.key = QSslKey(keyFile.readAll(), QSsl::Ec, QSsl::Pem);
    return made;
}

// The certificate the tests trust, added to the default authorities once.
inline const TestCertificate& TrustedCertificate()
{
    static const TestCertificate s_Made = [] {
        TestCertificate made = MakeCertificate(QStringLiteral("Fennic test server"));
        if (!made.certificate.isNull()) {
            QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
            configuration.setCaCertificates(configuration.caCertificates() << made.certificate);
            QSslConfiguration::setDefaultConfiguration(configuration);
        }
        return made;
    }();
    return s_Made;
}

}  // namespace test
}  // namespace fc
