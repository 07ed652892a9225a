#pragma once
// A command with one information text (kind 5), posted as a command whose data
// repeats the command name as key.

#include <string>

#include "sys/analytics/gaEvent.h"

namespace kelGA {

class gaEventInfo : public gaEvent
{
public:
    gaEventInfo(std::string sCommand, std::string sInfo, std::string sUid = std::string());

    std::string ToJSON() const override;
    void WriteLine(QTextStream& stream) const override;

    const std::string& GetCommand() const { return m_sCommand; }
    const std::string& GetInfo() const { return m_sInfo; }

private:
    std::string m_sCommand;
    std::string m_sInfo;
};

}  // namespace kelGA
