#pragma once
// The process-wide signals through which the user interface reports what the
// user did ("Fennic.Undo", "Fennic.File.Save" with its parameters). Start-up
// connects them to the analytics client; until then emissions go nowhere.
// Emitted on the UI thread.

#include <QVariant>

#include <string>
#include <utility>
#include <vector>

#include "base/Signal.h"

namespace kelGA {

// Named parameter values of a command, in order.
using CMD_PARAMS = std::vector<std::pair<std::string, QVariant>>;

extern xgm::Signal<const std::string&> g_sigCommand;
extern xgm::Signal<const std::string&, const CMD_PARAMS&> g_sigCommandWithParams;

}  // namespace kelGA
