#pragma once
// Who opens the printer properties dialog for the preferences dialog's
// Printers tab (fcSettingsDialog::SetPrinterPropertiesOpener): the printer
// properties dialog installs itself; tests install a recorder.

#include <QString>

namespace fc {

class IPrinterPropertiesOpener
{
public:
    virtual ~IPrinterPropertiesOpener() = default;
    // Shows the dialog empty and editable, for a new printer.
    virtual void AddNewPrinter() = 0;
    // Shows the named printer's properties, read-only.
    virtual void ShowMoreInformation(const QString& sName) = 0;
};

}  // namespace fc
