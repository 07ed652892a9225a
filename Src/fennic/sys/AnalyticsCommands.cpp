#include "sys/AnalyticsCommands.h"

namespace kelGA {

xgm::Signal<const std::string&> g_sigCommand;
xgm::Signal<const std::string&, const CMD_PARAMS&> g_sigCommandWithParams;

}  // namespace kelGA
