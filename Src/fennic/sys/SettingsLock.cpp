#include "sys/SettingsLock.h"

#include <QSettings>

#include "sys/SettingsFileFormat.h"

namespace fc {

namespace {

struct SettingsLockHolder
{
    std::unique_lock<std::recursive_mutex> lock{GetSettingsWriteMutex()};
};

// The lock is a base before QSettings: taken before the file is opened,
// released after the destructor has synchronised it. The file is an INI
// file whose writes fail rather than leave it short (SettingsFileFormat).
class LockedSettings : private SettingsLockHolder, public QSettings
{
public:
    LockedSettings()
        : QSettings(SettingsFileFormat(), QSettings::UserScope, QStringLiteral("Halvard"), QStringLiteral("fennic"))
    {
    }
};

}  // namespace

std::recursive_mutex& GetSettingsWriteMutex()
{
    static std::recursive_mutex s_Mutex;
    return s_Mutex;
}

std::unique_ptr<QSettings> OpenApplicationSettings()
{
    return std::make_unique<LockedSettings>();
}

}  // namespace fc
