#pragma once
// The print service the five exported functions ask: the platform's own
// until another is put in (tests put in a stand-in). Not for concurrent use:
// the functions run on the application's UI thread.

#include <memory>

namespace triform {

class PrintService;

// The current service; never null.
PrintService& CurrentPrintService();

// Puts `service` in (null restores the platform's own) and returns the one
// it replaces.
std::unique_ptr<PrintService> ReplacePrintService(std::unique_ptr<PrintService> service);

}  // namespace triform
