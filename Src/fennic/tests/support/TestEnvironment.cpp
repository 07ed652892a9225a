// Gives every test program its own temporary folder and settings location and
// an in-memory keyring, before the first test runs.

#include <unistd.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "FennicTestUtil.h"

namespace fc {
namespace test {

namespace {

QString& Root()
{
    static QString s_sRoot;
    return s_sRoot;
}

// The same as the system names it.
std::string& RootPath()
{
    static std::string s_sRoot;
    return s_sRoot;
}

class FennicTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        const char* pTmp = std::getenv("TMPDIR");
        std::string sTemplate = std::string(pTmp != nullptr && *pTmp != '\0' ? pTmp : "/tmp") + "/fennic_test_XXXXXX";
        ASSERT_NE(mkdtemp(sTemplate.data()), nullptr);
        Root() = QString::fromUtf8(sTemplate.c_str());
        RootPath() = sTemplate;
        for (const char* pSub : {"config", "home", "root", "tmp"}) {
            ASSERT_TRUE(QDir(Root()).mkpath(QLatin1String(pSub)));
        }
        // What the program and the libraries put in the temporary folder (the
        // usage-capture log, Qt's runtime folder where XDG_RUNTIME_DIR is not
        // set, the converters' scratch files) goes with the program's folder.
        setenv("TMPDIR", (sTemplate + "/tmp").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (sTemplate + "/config").c_str(), 1);
        setenv("HOME", (sTemplate + "/home").c_str(), 1);
        // The application-data folder (the printers list file) too.
        setenv("XDG_DATA_HOME", (sTemplate + "/home/.local/share").c_str(), 1);
        setenv("_HLVD_ROOT", (sTemplate + "/root").c_str(), 1);
        // The view's programs come from the root's shader folder in development
        // mode: the source tree's, so that windows draw with the shaders users
        // have instead of falling back to fixed-function drawing.
        const std::string sShaders = sTemplate + "/root/Src/fennic/resources";
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(sShaders)));
        ASSERT_EQ(symlink((std::string(FENNIC_SOURCE_ROOT) + "/Src/fennic/resources/shaders").c_str(), (sShaders + "/shaders").c_str()), 0);
        SetCredentialStore(&Keyring());
    }

    void TearDown() override
    {
        SetCredentialStore(nullptr);
        if (!RootPath().empty()) {
            // By the names' bytes: files a test names with bytes that are no
            // UTF-8 are beyond QDir.
            std::error_code ignored;
            std::filesystem::remove_all(RootPath(), ignored);
        }
    }
};

[[maybe_unused]] ::testing::Environment* const s_pEnvironment = ::testing::AddGlobalTestEnvironment(new FennicTestEnvironment);

}  // namespace

QString TemporaryRoot()
{
    return Root();
}

MemoryCredentialStore& Keyring()
{
    static MemoryCredentialStore s_Keyring;
    return s_Keyring;
}

QString UseFreshSettingsFile()
{
    static int s_nCount = 0;
    const QString sFolder = Root() + QStringLiteral("/config/settings_%1").arg(++s_nCount);
    QDir().mkpath(sFolder);
    setenv("XDG_CONFIG_HOME", sFolder.toUtf8().constData(), 1);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, sFolder);
    return sFolder + QStringLiteral("/Halvard/fennic.ini");
}

std::string ReadTextFile(const QString& sPath)
{
    std::ifstream in(sPath.toStdString(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteTextFile(const QString& sPath, const std::string& sText)
{
    QDir().mkpath(QFileInfo(sPath).absolutePath());
    std::ofstream out(sPath.toStdString(), std::ios::binary | std::ios::trunc);
    out << sText;
}

ScopedEnvironment::ScopedEnvironment(const char* pName, const char* pValue) : m_sName(pName)
{
    const char* pOld = std::getenv(pName);
    m_bHad = pOld != nullptr;
    m_sOld = m_bHad ? pOld : "";
    if (pValue != nullptr) {
        setenv(pName, pValue, 1);
    } else {
        unsetenv(pName);
    }
}

ScopedEnvironment::~ScopedEnvironment()
{
    if (m_bHad) {
        setenv(m_sName.c_str(), m_sOld.c_str(), 1);
    } else {
        unsetenv(m_sName.c_str());
    }
}

RecordingSettingSink::RecordingSettingSink() : m_pPrevious(SetSettingChangeSink(this)) {}

RecordingSettingSink::~RecordingSettingSink()
{
    SetSettingChangeSink(m_pPrevious);
}

void RecordingSettingSink::SettingChanged(const std::string& sName, const SettingValue& value,
                                          const SettingValue& previous)
{
    vReports.push_back(Report{sName, value, previous});
}

}  // namespace test
}  // namespace fc
