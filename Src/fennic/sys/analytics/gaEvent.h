#pragma once
// One usage fact of a run (the application opened, closed or crashed, or a
// command ran), as the analytics client queues and posts it: its JSON members
// for the posted array and a one-line text form with its reader.

#include <chrono>
#include <memory>
#include <string>

class QString;
class QTextStream;

namespace kelGA {

class gaEvent
{
public:
    enum Kind { kNone = 0, kAppOpened = 1, kAppCrashed = 2, kAppClosed = 3, kCommand = 4, kInfo = 5 };

    virtual ~gaEvent() = default;

    /// The members, without the enclosing braces: "name":"value" pairs
    /// separated by single commas, no spaces.
    virtual std::string ToJSON() const = 0;
    /// The line form, without a line end.
    virtual void WriteLine(QTextStream& stream) const = 0;

    /// The event a line form describes; null for an empty line. Malformed
    /// pieces are skipped; a missing or non-numeric event type gives kind 0.
    static std::unique_ptr<gaEvent> FromLine(const QString& sLine);

    /// "2015-03-01T09:05:07.042": UTC, milliseconds, no zone.
    static std::string TimestampText(std::chrono::system_clock::time_point time);
    /// A JSON string literal of the text (quotes included).
    static std::string JsonString(const std::string& sText);

    int GetKind() const { return m_nKind; }
    const std::string& GetTimestamp() const { return m_sTimestamp; }
    const std::string& GetUid() const { return m_sUid; }
    const std::string& GetVersion() const { return m_sVersion; }

protected:
    /// Now, the run's identifier, the application version.
    gaEvent(int nKind, std::string sUid);

    // "timestamp", "uid" and "version", each preceded by a comma.
    std::string CommonJSON() const;

    std::string m_sTimestamp;
    int m_nKind = kNone;
    std::string m_sUid;
    std::string m_sVersion;
};

}  // namespace kelGA
