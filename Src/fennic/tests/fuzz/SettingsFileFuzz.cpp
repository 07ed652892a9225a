// Any bytes through the settings file's reader, as a corrupt fennic.ini
// would reach it at start: it reads without fault and costs no more than the
// file's bytes, and the keys it read write out again without fault.

#include <QByteArray>
#include <QSettings>

#include <cstddef>
#include <cstdint>

#include "sys/SettingsFileFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(pData), static_cast<int>(nSize));
    QSettings::SettingsMap map;
    fc::detail::ReadSettingsIni(bytes, map);
    (void)fc::detail::WriteSettingsIni(map);
    return 0;
}
