#pragma once
// Printer makers' own desktop programs: the fixed table of them (which
// printers each serves, the file format it opens, where its program is
// installed), the lookup by printer name, the comparison of version texts,
// and the program's argument list for a file. Where a program is installed
// is read from a small registry of values (VendorRegistry), by default the
// program's settings, where nothing is recorded unless a user or an
// installer writes it. The table is made once per process.

#include <map>
#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

namespace prx {

/// The installed programs' records: a value under a key, and the names of
/// a key's values (folder lists). Empty where nothing is recorded.
class VendorRegistry
{
public:
    virtual ~VendorRegistry() = default;
    virtual QString Value(const QString& sKey, const QString& sName) const = 0;
    virtual QStringList ValueNames(const QString& sKey) const = 0;
};

/// The registry in the program's settings: group "VendorRegistry", then the
/// key with its backslashes as groups, then the value's name.
class SettingsVendorRegistry : public VendorRegistry
{
public:
    QString Value(const QString& sKey, const QString& sName) const override;
    QStringList ValueNames(const QString& sKey) const override;
};

struct PrinterSoftwareInfo
{
    bool m_bEnabled = false;
    /// Looked for in the printer's name, letter case ignored.
    QString m_sBrand;
    QString m_sApplication;
    QString m_sWebSite;
    /// Without the dot.
    QString m_sExtension;
    /// Empty when the program was not found.
    QString m_sProgramPath;
    /// Options before the file, in key order; an empty value adds the key alone.
    std::map<QString, QString> m_mArguments;
};

/// Makes the table from the registry when it is empty (the first print
/// action handler does); later calls change nothing.
void BuildPrinterSoftwareTable(const VendorRegistry& registry);
/// Forgets the table, so that the next build probes again (tests).
void DiscardPrinterSoftwareTable();
const std::vector<PrinterSoftwareInfo>& GetPrinterSoftwareTable();

/// The first row whose brand is in the name (case ignored) goes to info;
/// answers its enabled flag. No row: false and info left empty.
bool FindPrinterSoftware(const QString& sPrinterName, PrinterSoftwareInfo& info);

/// 1 when a is older than b, -1 when newer, 0 when equal: the texts split
/// at "." and compared piece by piece as whole numbers; the longer one is
/// newer only when one of its further pieces is above 0.
int CompareVersions(const QString& a, const QString& b);

/// The MakerBot software's recorded version; empty when none is recorded.
QString GetMakerBotVersion(const VendorRegistry& registry);

/// The first value name of the key that contains the text with at most
/// nMaxTail characters after it; empty when none does.
QString FindInstallerFolder(const VendorRegistry& registry, const QString& sKey, const QString& sText, int nMaxTail);

/// The row's options (each key, then its value when not empty), then the file.
QStringList PrinterSoftwareArguments(const PrinterSoftwareInfo& info, const QString& sFile);
/// The same as one command-line text: a space, each key and value followed
/// by a space, then the file in double quotes.
QString PrinterSoftwareCommandLine(const PrinterSoftwareInfo& info, const QString& sFile);

}  // namespace prx
