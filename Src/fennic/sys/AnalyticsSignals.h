#pragma once
// The process-wide analytics signals: user-interface commands report what
// the user did by name ("Fennic.File.Save"), optionally with named values.
// The analytics client connects to them; until it does, emissions go nowhere.

#include <string>
#include <utility>
#include <vector>

#include "base/Signal.h"

namespace kelGA {

/// Named parameter values of a command, in order.
typedef std::vector<std::pair<std::string, float>> CMD_PARAMS;

/// A command by name.
xgm::Signal<std::string>& CommandSignal();
/// A command by name with its parameters.
xgm::Signal<std::string, CMD_PARAMS>& CommandWithParamsSignal();

}  // namespace kelGA
