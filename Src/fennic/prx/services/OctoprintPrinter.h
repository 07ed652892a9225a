#pragma once
// A printer driven by an OctoPrint server: its name, the server's API key and
// base address, and its parameters for the printer database; the state
// flags a server reports for its printer.

#include <QString>

#include "prx/model/PrinterParameters.h"

namespace prx {

struct OctoprintPrinter
{
    QString name;
    QString apiKey;
    /// Scheme, "://", host, ":" and port.
    QString baseUrl;
    PrinterParameters parameters;
};

struct OctoprintPrinterState
{
    bool operational = false;
    bool ready = false;
    bool printing = false;
};

}  // namespace prx
