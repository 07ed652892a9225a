// The proxy user name and password: kept in the keyring, never in the
// settings file, the log or standard error; values scrambled into the file by
// earlier versions are moved to the keyring.

#include <gtest/gtest.h>

#include <QSettings>

#include "FennicTestUtil.h"
#include "credentials/StringScrambler.h"
#include "sys/Config.h"
#include "sys/detail/ConfigData.h"
#include "sys/fcLog.h"

using fc::test::Keyring;
using fc::test::ReadTextFile;
using fc::test::UseFreshSettingsFile;
using fc::test::WriteTextFile;

namespace {

// These texts are unusual enough that finding one in the file, the log or standard error points to
// a leak, not to a chance match.
const char kUser[] = "proxy-user-7Qx";
const char kPassword[] = "pa55-w0rd-Zk9";

// Scrambles with the same key constant that the store needs for reading old values back, so the
// migration tests go through a real unscrambling and not a stub.
QString Legacy(const char* pText)
{
    StringScrambler scrambler(fc::detail::kLegacyProxyScramblerKey);
    return scrambler.ScrambleToString(QString::fromUtf8(pText));
}

// An earlier version's settings file holding both credentials scrambled.
void WriteLegacyFile(const QString& sFile)
{
    // QSettings writes its pending changes when it is destroyed, so the file is complete once this
    // function returns and a Config may then be constructed on it.
    QSettings settings(sFile, QSettings::IniFormat);
    settings.setValue(QStringLiteral("Options/FirstInstallationDone"), true);
    settings.setValue(QStringLiteral("ProxySettings/ProxyUserId"), Legacy(kUser));
    settings.setValue(QStringLiteral("ProxySettings/ProxyUserPwd"), Legacy(kPassword));
}

// Keyring() hands out state that is shared between tests, so each test has to start with the
// keyring available, both proxy entries gone and a settings file of its own.
class ConfigProxyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Keyring().SetAvailable(true);
        for (const char* pKey : {"ProxyUserId", "ProxyUserPwd"}) {
            Keyring().Remove(QLatin1String(pKey));
        }
        // One test counts notices and expects exactly one. A notice already given by an earlier
        // test must not use that one up.
        fc::ResetCredentialNotice();
        m_sFile = UseFreshSettingsFile();
    }
    void TearDown() override
    {
        Keyring().SetAvailable(true);
        // The handler installed by a test captures a local counter by reference. It has to be
        // dropped here, or a notice in a later test would write to a variable that no longer
        // exists.
        fc::SetCredentialNoticeHandler(nullptr);
    }

    // Searches the raw text and not the values as QSettings reads them, so group names, key names
    // and values in any position count as a mention.
    bool FileMentions(const char* pText) const { return ReadTextFile(m_sFile).find(pText) != std::string::npos; }

    QString m_sFile;
};

std::string LogHistory()
{
    std::string sHistory;
    fcLog::GetHistory(sHistory);
    return sHistory;
}

}  // namespace

TEST_F(ConfigProxyTest, CredentialsGoToTheKeyringOnly)
{
    // Capturing starts before the first Config exists and ends after the second is built, so it
    // covers construction, both setters, destruction and the next read.
    testing::internal::CaptureStderr();
    {
        Config config;
        config.SetProxyUserId(QString::fromUtf8(kUser));
        config.SetProxyUserPassword(QString::fromUtf8(kPassword));
        EXPECT_EQ(config.GetProxyUserId(), QString::fromUtf8(kUser));
    }
    // The first Config is already destroyed, so the values read from this one cannot come from its
    // memory.
    const Config next;
    const std::string sErr = testing::internal::GetCapturedStderr();
    EXPECT_EQ(next.GetProxyUserId(), QString::fromUtf8(kUser));
    EXPECT_EQ(next.GetProxyUserPassword(), QString::fromUtf8(kPassword));
    EXPECT_EQ(Keyring().Entries().at(QStringLiteral("ProxyUserPwd")), QString::fromUtf8(kPassword));
    for (const char* pSecret : {kUser, kPassword}) {
        EXPECT_FALSE(FileMentions(pSecret));
        EXPECT_EQ(LogHistory().find(pSecret), std::string::npos);
        EXPECT_EQ(sErr.find(pSecret), std::string::npos);
    }
    // Stricter than the loop above: not even the group name may appear, which also rules out empty
    // or scrambled entries.
    EXPECT_FALSE(FileMentions("ProxySettings"));
}

TEST_F(ConfigProxyTest, AnEmptyValueRemovesTheKeyringEntry)
{
    Config config;
    config.SetProxyUserId(QString::fromUtf8(kUser));
    // A null QString counts as empty. The entry is deleted, not overwritten with empty text, which
    // is why the next check counts entries instead of comparing a value.
    config.SetProxyUserId(QString());
    EXPECT_EQ(Keyring().Entries().count(QStringLiteral("ProxyUserId")), 0u);
    EXPECT_TRUE(Config().GetProxyUserId().isEmpty());
}

TEST_F(ConfigProxyTest, ScrambledValuesOfEarlierVersionsMoveToTheKeyring)
{
    WriteLegacyFile(m_sFile);
    // Guards the later check that the group is gone, which would also pass if the old values had
    // never reached the file.
    ASSERT_TRUE(FileMentions("ProxyUserPwd"));
    {
        // Construction alone does the move; no setter or save is called before the keyring and the
        // file are checked.
        const Config config;
        EXPECT_EQ(config.GetProxyUserId(), QString::fromUtf8(kUser));
        EXPECT_EQ(config.GetProxyUserPassword(), QString::fromUtf8(kPassword));
    }
    EXPECT_EQ(Keyring().Entries().at(QStringLiteral("ProxyUserId")), QString::fromUtf8(kUser));
    EXPECT_EQ(Keyring().Entries().at(QStringLiteral("ProxyUserPwd")), QString::fromUtf8(kPassword));
    EXPECT_FALSE(FileMentions("ProxySettings"));
    EXPECT_EQ(Config().GetProxyUserPassword(), QString::fromUtf8(kPassword));
}

TEST_F(ConfigProxyTest, WithoutAKeyringOldValuesStayAndNewOnesLastTheRun)
{
    WriteLegacyFile(m_sFile);
    // The keyring must be off before Config is constructed, because construction is when the move
    // would take place.
    Keyring().SetAvailable(false);
    int nNotices = 0;
    fc::SetCredentialNoticeHandler([&](const QString&) { ++nNotices; });
    {
        Config config;
        EXPECT_EQ(config.GetProxyUserId(), QString::fromUtf8(kUser));
        EXPECT_TRUE(FileMentions("ProxyUserId"));  // nothing lost
        // Failing to move old values is silent. The notice comes only when a setter is given a
        // credential that cannot be kept.
        EXPECT_EQ(nNotices, 0);

        config.SetProxyUserPassword(QStringLiteral("new-secret-Jq2"));
        config.SetProxyUserId(QStringLiteral("new-user-Jq2"));
        EXPECT_EQ(config.GetProxyUserPassword(), QStringLiteral("new-secret-Jq2"));
        EXPECT_EQ(nNotices, 1);  // told once
    }
    // Both new values end in this text, so one search covers the user name and the password.
    EXPECT_FALSE(FileMentions("Jq2"));
    EXPECT_FALSE(FileMentions("ProxySettings"));  // the replaced values are gone
    // The next start finds nothing: the new user name lived in memory only, and setting it had
    // already removed the old one from the file.
    EXPECT_TRUE(Config().GetProxyUserId().isEmpty());
}

TEST_F(ConfigProxyTest, AValueTheScramblerCannotReadIsLeftAlone)
{
    {
        // The inner scope destroys this object and so writes the file before Config reads it.
        QSettings settings(m_sFile, QSettings::IniFormat);
        settings.setValue(QStringLiteral("ProxySettings/ProxyUserId"), QStringLiteral("not scrambled"));
    }
    const Config config;
    EXPECT_TRUE(config.GetProxyUserId().isEmpty());
    EXPECT_TRUE(FileMentions("not scrambled"));
    EXPECT_EQ(Keyring().Entries().count(QStringLiteral("ProxyUserId")), 0u);
}
