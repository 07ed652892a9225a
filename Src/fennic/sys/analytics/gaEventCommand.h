#pragma once
// A command the user ran, with its data pairs in order (kind 4).

#include <string>
#include <utility>
#include <vector>

#include "sys/analytics/gaEvent.h"

namespace kelGA {

class gaEventCommand : public gaEvent
{
public:
    using Data = std::vector<std::pair<std::string, std::string>>;

    gaEventCommand(std::string sCommand, Data vData, std::string sUid = std::string());

    std::string ToJSON() const override;
    void WriteLine(QTextStream& stream) const override;

    /// Each pair as "key":"value" (quotes as written), joined by the separator.
    std::string JoinCommandData(char cSeparator) const;

    const std::string& GetCommand() const { return m_sCommand; }
    const Data& GetData() const { return m_vCommandData; }

private:
    std::string m_sCommand;
    Data m_vCommandData;
};

}  // namespace kelGA
