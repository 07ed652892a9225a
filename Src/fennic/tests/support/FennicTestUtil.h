#pragma once
// Shared support of the application's test programs (TestEnvironment.cpp).

#include <QString>

#include <string>
#include <vector>

#include "credentials/CredentialStore.h"
#include "sys/SettingChangeSink.h"

namespace fc {
namespace test {

// The program's temporary folder (removed when the program ends).
QString TemporaryRoot();

// The in-memory keyring installed for the whole program.
MemoryCredentialStore& Keyring();

// Points the settings file at a new empty folder for the calling test and
// returns the file's path. Each call gives a fresh file.
QString UseFreshSettingsFile();

// Sets (or, with a null value, removes) an environment variable for the life
// of the object.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char* pName, const char* pValue);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string m_sName;
    std::string m_sOld;
    bool m_bHad = false;
};

// The settings file as text.
std::string ReadTextFile(const QString& sPath);
void WriteTextFile(const QString& sPath, const std::string& sText);

// Collects setting-change reports while it lives.
class RecordingSettingSink : public ISettingChangeSink
{
public:
    struct Report
    {
        std::string sName;
        SettingValue value;
        SettingValue previous;
    };

    RecordingSettingSink();
    ~RecordingSettingSink() override;
    void SettingChanged(const std::string& sName, const SettingValue& value, const SettingValue& previous) override;

    std::vector<Report> vReports;

private:
    ISettingChangeSink* m_pPrevious;
};

}  // namespace test
}  // namespace fc
