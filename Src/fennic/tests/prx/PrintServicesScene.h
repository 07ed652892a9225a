#pragma once
// The print tool's scene (PrintToolScene.h) as the print services see it:
// they find the print tool through this scene's tool manager, and the
// services manager with its models is discarded after each test. Each test's
// temporary files go into a folder of its own, and the files a service
// exports for an upload must be gone from it when the test ends.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

#include "PrintToolScene.h"
#include "prx/services/PrintServicesMgr.h"
#include "prx/services/PrintToolAccess.h"

namespace prx {
namespace test {

class PrintServicesScene : public PrintToolScene
{
protected:
    void SetUp() override
    {
        m_bHadTemporaryFolder = qEnvironmentVariableIsSet("TMPDIR");
        m_sTemporaryFolder = qgetenv("TMPDIR");
        m_pTemporaryFolder = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(m_pTemporaryFolder->isValid());
        qputenv("TMPDIR", QFile::encodeName(m_pTemporaryFolder->path()));
        PrintToolScene::SetUp();
        PrintServicesMgr::DiscardInstance();
        SetPrintToolManagerSource([this] { return Manager(); });
    }
    void TearDown() override
    {
        PrintServicesMgr::DiscardInstance();
        // Models dropped from the bed go once control is back in the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetPrintToolManagerSource(nullptr);
        PrintToolScene::TearDown();
        // An upload's export folder is named by 32 hexadecimal digits.
        const QStringList vLeft = QDir(m_pTemporaryFolder->path())
                                      .entryList({QString(32, QLatin1Char('?'))}, QDir::Dirs | QDir::NoDotAndDotDot);
        EXPECT_TRUE(vLeft.isEmpty()) << "upload exports left behind: " << vLeft.join(QStringLiteral(", ")).toStdString();
        if (m_bHadTemporaryFolder) {
            qputenv("TMPDIR", m_sTemporaryFolder);
        } else {
            qunsetenv("TMPDIR");
        }
        m_pTemporaryFolder.reset();
    }

private:
    std::unique_ptr<QTemporaryDir> m_pTemporaryFolder;
    QByteArray m_sTemporaryFolder;
    bool m_bHadTemporaryFolder = false;
};

}  // namespace test
}  // namespace prx
