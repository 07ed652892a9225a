#include "sys/analytics/gaEvent.h"

#include <QString>
#include <QStringList>

#include <cstdio>
#include <ctime>
#include <map>

#include <nlohmann/json.hpp>

#include "sys/analytics/gaEventApp.h"
#include "sys/analytics/gaEventCommand.h"
#include "sys/analytics/gaEventInfo.h"

namespace kelGA {

namespace {

const char* const kVersion = "11.0.544";

std::string Std(const QString& s)
{
    return s.toUtf8().toStdString();
}

}  // namespace

gaEvent::gaEvent(int nKind, std::string sUid)
    : m_sTimestamp(TimestampText(std::chrono::system_clock::now())),
      m_nKind(nKind),
      m_sUid(std::move(sUid)),
      m_sVersion(kVersion)
{
}

std::string gaEvent::TimestampText(std::chrono::system_clock::time_point time)
{
    const auto nMilliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    std::time_t nSeconds = static_cast<std::time_t>(nMilliseconds / 1000);
    int nMillisecond = static_cast<int>(nMilliseconds % 1000);
    if (nMillisecond < 0) {
        nMillisecond += 1000;
        --nSeconds;
    }
    std::tm utc{};
    gmtime_r(&nSeconds, &utc);
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%04i-%02i-%02iT%02i:%02i:%02i.%03i", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, nMillisecond);
    return buffer;
}

std::string gaEvent::JsonString(const std::string& sText)
{
    // Bytes that are not UTF-8 become U+FFFD instead of failing the event.
    return nlohmann::json(sText).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string gaEvent::CommonJSON() const
{
    return ",\"timestamp\":" + JsonString(m_sTimestamp) + ",\"uid\":" + JsonString(m_sUid) +
           ",\"version\":" + JsonString(m_sVersion);
}

std::unique_ptr<gaEvent> gaEvent::FromLine(const QString& sLine)
{
    if (sLine.isEmpty()) {
        return nullptr;
    }
    std::map<QString, QString> fields;
    for (const QString& sPiece : sLine.split(QLatin1Char(','))) {
        const int nEquals = sPiece.indexOf(QLatin1Char('='));
        if (nEquals < 0) {
            continue;
        }
        const int nSecond = sPiece.indexOf(QLatin1Char('='), nEquals + 1);
        fields[sPiece.left(nEquals)] =
            sPiece.mid(nEquals + 1, nSecond < 0 ? -1 : nSecond - nEquals - 1);
    }
    const auto Field = [&fields](const char* pKey) {
        const auto it = fields.find(QLatin1String(pKey));
        return it != fields.end() ? it->second : QString();
    };
    bool bNumber = false;
    int nKind = Field("eventType").toInt(&bNumber, 10);
    if (!bNumber) {
        nKind = kNone;
    }
    const std::string sTimestamp = Std(Field("timestamp"));
    const std::string sUid = Std(Field("uid"));
    const QString sVersion = Field("version");
    const std::string sCommand = Std(Field("command"));
    const QString sData = Field("command_data");

    std::unique_ptr<gaEvent> pEvent;
    if (nKind == kCommand) {
        gaEventCommand::Data vData;
        if (!sData.isEmpty()) {
            for (const QString& sPair : sData.split(QLatin1Char('&'))) {
                const QStringList vParts = sPair.split(QLatin1Char(':'));
                if (vParts.size() >= 2) {
                    vData.emplace_back(Std(vParts[0]), Std(vParts[1]));
                }
            }
        }
        pEvent = std::make_unique<gaEventCommand>(sCommand, std::move(vData), sUid);
    } else if (nKind == kInfo) {
        pEvent = std::make_unique<gaEventInfo>(sCommand, Std(sData), sUid);
    } else {
        pEvent = std::make_unique<gaEventApp>(nKind, sUid);
    }
    pEvent->m_sTimestamp = sTimestamp;
    pEvent->m_sVersion = sVersion.isEmpty() ? std::string("unknown") : Std(sVersion);
    return pEvent;
}

}  // namespace kelGA
