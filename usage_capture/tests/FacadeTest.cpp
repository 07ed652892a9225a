// The facade's life cycle and its frames, against a stand-in recorder
// listening on the recorder's local socket; the download page is caught by a
// URL handler.

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTest>
#include <QUrl>

#include <string>
#include <vector>

#include <unistd.h>

#include "Facade.h"

namespace {

QGuiApplication& Application()
{
    static int s_nArgc = 1;
    static char s_sName[] = "vorlog_tests";
    static char* s_vArgv[] = {s_sName, nullptr};
    static QGuiApplication* s_pApp = new QGuiApplication(s_nArgc, s_vArgv);
    return *s_pApp;
}

// Keeps the frames it receives, split at their NULs.
class FakeRecorder
{
public:
    FakeRecorder()
    {
        QLocalServer::removeServer(QLatin1String(Vorlog::Facade::recorderSocketName()));
        EXPECT_TRUE(m_Server.listen(QLatin1String(Vorlog::Facade::recorderSocketName())));
        QObject::connect(&m_Server, &QLocalServer::newConnection, [this] {
            QLocalSocket* pSocket = m_Server.nextPendingConnection();
            ++nConnections;
            QObject::connect(pSocket, &QLocalSocket::readyRead, [this, pSocket] {
                m_Buffer += pSocket->readAll();
                int nEnd;
                while ((nEnd = m_Buffer.indexOf('\0')) >= 0) {
                    vFrames.push_back(m_Buffer.left(nEnd).toStdString());
                    m_Buffer.remove(0, nEnd + 1);
                }
            });
        });
    }
    int nConnections = 0;
    std::vector<std::string> vFrames;

private:
    QLocalServer m_Server;
    QByteArray m_Buffer;
};

class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    UrlCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "Open"); }
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }
    std::vector<QUrl> vOpened;

public slots:
    void Open(const QUrl& url) { vOpened.push_back(url); }
};

class FacadeTest : public ::testing::Test
{
protected:
    void SetUp() override { Application(); }
    void TearDown() override { Vorlog::Facade::cleanup(); }
};

TEST_F(FacadeTest, WithoutAControllerEveryOperationIsRefused)
{
    EXPECT_EQ(Vorlog::Facade::cleanup(), Vorlog::NotInitialized);
    EXPECT_EQ(Vorlog::Facade::showUtility(), Vorlog::NotInitialized);
    EXPECT_FALSE(Vorlog::Facade::isInitialized());
}

TEST_F(FacadeTest, TheHandshakeRunsOnceAndTheRecorderWindowIsAskedForByProcess)
{
    FakeRecorder recorder;
    const std::string sPid = std::to_string(::getpid());
    EXPECT_EQ(Vorlog::Facade::initialize(), Vorlog::Ok);
    EXPECT_EQ(Vorlog::Facade::initialize(), Vorlog::Ok);
    EXPECT_TRUE(Vorlog::Facade::isInitialized());
    EXPECT_EQ(Vorlog::Facade::showUtility(), Vorlog::Ok);
    EXPECT_EQ(Vorlog::Facade::cleanup(), Vorlog::Ok);
    EXPECT_FALSE(Vorlog::Facade::isInitialized());
    QTRY_COMPARE_WITH_TIMEOUT(recorder.vFrames.size(), size_t(5), 5000);
    EXPECT_EQ(recorder.nConnections, 1);
    const std::vector<std::string> vExpected = {
        "CONNECT\nreceipt:1\nprocess-id:" + sPid + "\n",
        "SUBSCRIBE\nreceipt:2\n",
        "SEND\nreceipt:3\nquery:recording-state\n",
        "SEND\nreceipt:4\naction:show-window\nprocess-id:" + sPid + "\n",
        "DISCONNECT\nreceipt:5\n",
    };
    EXPECT_EQ(recorder.vFrames, vExpected);
}

TEST_F(FacadeTest, WithoutARecorderTheDownloadPageOpensAndCleanupStillDestroysTheController)
{
    QLocalServer::removeServer(QLatin1String(Vorlog::Facade::recorderSocketName()));
    UrlCatcher catcher;
    EXPECT_EQ(Vorlog::Facade::initialize(), Vorlog::ConnectionFailed);
    EXPECT_FALSE(Vorlog::Facade::isInitialized());
    EXPECT_EQ(Vorlog::Facade::showUtility(), Vorlog::Ok);
    ASSERT_EQ(catcher.vOpened.size(), 1u);
    EXPECT_EQ(catcher.vOpened[0], QUrl(QLatin1String(Vorlog::Facade::downloadPage())));
    EXPECT_EQ(Vorlog::Facade::cleanup(), Vorlog::NotInitialized);
    EXPECT_EQ(Vorlog::Facade::showUtility(), Vorlog::NotInitialized);

    // A later initialize tries again.
    FakeRecorder recorder;
    EXPECT_EQ(Vorlog::Facade::initialize(), Vorlog::Ok);
    EXPECT_TRUE(Vorlog::Facade::isInitialized());
}

}  // namespace

#include "FacadeTest.moc"
