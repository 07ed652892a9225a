// The system keyring where no keyring service can be reached (the session
// bus is pointed at nothing, so no user's keyring is touched): every call
// fails at once, and the secret is not kept anywhere else instead.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDirIterator>

#include <cstdlib>

#include "FennicTestUtil.h"
#include "credentials/KeychainCredentialStore.h"

using fc::ICredentialStore;

TEST(KeychainCredentialStoreTest, WithoutAKeyringServiceNothingIsSavedAnywhere)
{
    const QString sNoBus = fc::test::TemporaryRoot() + QStringLiteral("/no-session-bus");
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + sNoBus).toUtf8().constData(), 1);
    fc::KeychainCredentialStore store(QStringLiteral("fennic-test"), 5000);
    const QString sSecret = QStringLiteral("keyring-secret-W4v");
    QString sValue;

    // No application object: no keyring job can run.
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    EXPECT_EQ(store.Write(QStringLiteral("ProxyUserPwd"), sSecret), ICredentialStore::Result::Failed);

    int nArgs = 1;
    char sName[] = "fennic_app_tests";
    char* args[] = {sName, nullptr};
    QCoreApplication application(nArgs, args);
    QCoreApplication::setOrganizationName(QStringLiteral("Halvard"));
    QCoreApplication::setApplicationName(QStringLiteral("fennic"));
    EXPECT_EQ(store.Write(QStringLiteral("ProxyUserPwd"), sSecret), ICredentialStore::Result::Failed);
    EXPECT_EQ(store.Read(QStringLiteral("ProxyUserPwd"), sValue), ICredentialStore::Result::Failed);
    EXPECT_TRUE(sValue.isEmpty());
    EXPECT_EQ(store.Remove(QStringLiteral("ProxyUserPwd")), ICredentialStore::Result::Failed);

    QDirIterator files(fc::test::TemporaryRoot(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString sPath = files.next();
        EXPECT_EQ(fc::test::ReadTextFile(sPath).find(sSecret.toStdString()), std::string::npos) << sPath.toStdString();
    }
}
