#pragma once
// The application opened (kind 1), crashed (2) or closed (3); kind 0 comes
// only from a line without an event type.

#include "sys/analytics/gaEvent.h"

namespace kelGA {

class gaEventApp : public gaEvent
{
public:
    explicit gaEventApp(int nKind = kNone, std::string sUid = std::string());

    std::string ToJSON() const override;
    void WriteLine(QTextStream& stream) const override;

};

}  // namespace kelGA
