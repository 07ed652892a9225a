#include "sys/analytics/gaEventApp.h"

#include <QString>
#include <QTextStream>

namespace kelGA {

gaEventApp::gaEventApp(int nKind, std::string sUid) : gaEvent(nKind, std::move(sUid)) {}

std::string gaEventApp::ToJSON() const
{
    switch (m_nKind) {
    case kAppOpened: return "\"event_type\":\"app.open\"" + CommonJSON();
    case kAppCrashed: return "\"event_type\":\"app.command\",\"command\":\"crash\"" + CommonJSON();
    case kAppClosed: return "\"event_type\":\"app.close\"" + CommonJSON();
    default:
        // Only a line of an unknown kind makes one: it says so.
        return "\"event_type\":\"app.unknown\",\"kind\":" + JsonString(std::to_string(m_nKind)) + CommonJSON();
    }
}

void gaEventApp::WriteLine(QTextStream& stream) const
{
    stream << QStringLiteral("eventType=%1,timestamp=%2,uid=%3,version=%4")
                  .arg(QString::number(m_nKind), QString::fromStdString(m_sTimestamp), QString::fromStdString(m_sUid),
                       QString::fromStdString(m_sVersion));
}

}  // namespace kelGA
