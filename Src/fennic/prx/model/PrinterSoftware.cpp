/*
 * Builds one in-memory table of printer makers' desktop programs and answers questions from it.
 * BuildPrinterSoftwareTable fills it by asking a VendorRegistry for install locations through the
 * Find...Path helpers, and must run before FindPrinterSoftware or GetPrinterSoftwareTable can give
 * anything back. A program that isn't recorded still gets its row, with an empty path. The row
 * found for a printer's name is then handed to the argument or command-line functions together
 * with the file to open. The table is shared by the whole process and has no lock.
 */
#include "prx/model/PrinterSoftware.h"

#include <QDir>
#include <QSettings>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "sys/SettingsLock.h"

namespace prx {
namespace {

// Made on first use and shared by the functions below. GetPrinterSoftwareTable hands out a
// reference to this same vector, so rows seen through it vanish when DiscardPrinterSoftwareTable
// runs.
std::vector<PrinterSoftwareInfo>& Table()
{
    static std::vector<PrinterSoftwareInfo> s_Table;
    return s_Table;
}

// QSettings takes "/" as its group separator, so "SOFTWARE\Stratasys, Inc.\General" becomes
// "VendorRegistry/SOFTWARE/Stratasys, Inc./General". Reading and recording a value must both go
// through this form of the key.
QString SettingsGroup(const QString& sKey)
{
    QString sGroup = sKey;
    sGroup.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QStringLiteral("VendorRegistry/") + sGroup;
}

// Registry paths name folders with backslashes; either separator is taken.
QString WithSlashes(QString sPath) { return sPath.replace(QLatin1Char('\\'), QLatin1Char('/')); }

// An empty folder means "not recorded" and stays empty; joining it anyway would give a path such
// as "/Dremel3D.exe" that looks like a find.
QString JoinPath(const QString& sFolder, const QString& sTail)
{
    return sFolder.isEmpty() ? QString() : QDir::cleanPath(WithSlashes(sFolder) + QLatin1Char('/') + sTail);
}

// The vendor's page: a setting whose default is the vendor's home page.
QString WebSite(const char* pVendor, const char* pDefault)
{
    const std::unique_ptr<QSettings> pSettings = fc::OpenApplicationSettings();
    return pSettings->value(QStringLiteral("PrinterSoftware/WebSite") + QLatin1String(pVendor), QLatin1String(pDefault))
        .toString();
}

const char* const kInstallerFolders = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Installer\\Folders";

// Two layouts are tried. InstallPath on the main key names the parent folder, so "Vozivezir/" is
// added; InstallPath on the subkey already names the program's own folder and gets the file name
// alone.
QString FindVozivEzirPath(const VendorRegistry& registry)
{
    const QString sKey = QStringLiteral("SOFTWARE\\Wow6432Node\\Makerbot");
    const QString sPath = registry.Value(sKey, QStringLiteral("InstallPath"));
    if (!sPath.isEmpty()) {
        return JoinPath(sPath, QStringLiteral("Vozivezir/VozivEzir.exe"));
    }
    return JoinPath(registry.Value(sKey + QStringLiteral("\\Vozivezir"), QStringLiteral("InstallPath")),
                    QStringLiteral("VozivEzir.exe"));
}

QString FindObjetStudioPath(const VendorRegistry& registry)
{
    return registry.Value(
        QStringLiteral("SOFTWARE\\Wow6432Node\\Graffiti Software Industries Ltd.\\Objet Studio\\8.5.9.3"),
        QStringLiteral("RenderEXE"));
}

// The installer's list holds many folders below the program's own. A tail limit of 5 still accepts
// a root such as "...\CatalystEX\4.5\" (five characters after the text) but passes over
// "...\CatalystEX\nt\bin\", which has eight.
QString FindCatalystExPath(const VendorRegistry& registry)
{
    return JoinPath(FindInstallerFolder(registry, QLatin1String(kInstallerFolders),
                                        QStringLiteral("Program Files\\Dimension\\CatalystEX"), 5),
                    QStringLiteral("nt/CatalystEX.exe"));
}

QString FindInsightPath(const VendorRegistry& registry)
{
    return registry.Value(QStringLiteral("SOFTWARE\\Stratasys, Inc.\\General"), QStringLiteral("Install Directory"));
}

QString FindPrintWizardPath(const VendorRegistry& registry)
{
    return JoinPath(FindInstallerFolder(registry, QLatin1String(kInstallerFolders),
                                        QStringLiteral("Program Files\\Mojo\\Print Wizard"), 5),
                    QStringLiteral("nt/PrintWizard.exe"));
}

QString FindDremel3DPath(const VendorRegistry& registry)
{
    const QString sFolder = registry.Value(
        QStringLiteral("SOFTWARE\\Wow6432Node\\Robert Bosch Tool Corporation\\Dremel 3D"), QStringLiteral("Path"));
    return JoinPath(sFolder, QStringLiteral("Dremel3D.exe"));
}

PrinterSoftwareInfo Row(bool bEnabled, const char* pBrand, const char* pApplication, QString sWebSite,
                        const char* pExtension, QString sProgram)
{
    PrinterSoftwareInfo info;
    info.m_bEnabled = bEnabled;
    info.m_sBrand = QLatin1String(pBrand);
    info.m_sApplication = QLatin1String(pApplication);
    info.m_sWebSite = std::move(sWebSite);
    info.m_sExtension = QLatin1String(pExtension);
    info.m_sProgramPath = std::move(sProgram);
    return info;
}

}  // namespace

// A value that isn't there comes back as an empty string, which the path helpers read as "not
// installed". The settings are opened anew at each call, so a later edit is seen by the next
// build.
QString SettingsVendorRegistry::Value(const QString& sKey, const QString& sName) const
{
    const std::unique_ptr<QSettings> pSettings = fc::OpenApplicationSettings();
    return pSettings->value(SettingsGroup(sKey) + QLatin1Char('/') + sName).toString();
}

QStringList SettingsVendorRegistry::ValueNames(const QString& sKey) const
{
    // Value names that are folder paths cannot be settings keys: the list is
    // kept as one value.
    const std::unique_ptr<QSettings> pSettings = fc::OpenApplicationSettings();
    return pSettings->value(SettingsGroup(sKey) + QStringLiteral("/ValueNames")).toStringList();
}

void BuildPrinterSoftwareTable(const VendorRegistry& registry)
{
    std::vector<PrinterSoftwareInfo>& table = Table();
    // A filled table is kept even when the registry passed in differs from the first one;
    // DiscardPrinterSoftwareTable has to come first for new locations to be read.
    if (!table.empty()) {
        return;
    }
    const QString sMakerBot = WebSite("MakerBot", "https://www.makerbot.com/");
    const QString sStratasys = WebSite("Stratasys", "https://www.stratasys.com/");
    const QString sDremel = WebSite("Dremel", "https://www.dremel.com/3d-printers");
    // Looked up once because the Dimension and uPrint rows share the same program.
    const QString sCatalyst = FindCatalystExPath(registry);
    // Row order matters: FindPrinterSoftware stops at the first brand found in a name, so a name
    // holding two brands gets the upper row.
    table.push_back(Row(true, "Makerbot", "VozivEzir", sMakerBot, "thing", FindVozivEzirPath(registry)));
    table.push_back(Row(false, "Objet", "ObjStudio", sStratasys, "objzf", FindObjetStudioPath(registry)));
    table.push_back(Row(true, "Dimension", "CatalystEx", sStratasys, "stl", sCatalyst));
    table.push_back(Row(true, "uPrint", "CatalystEx", sStratasys, "stl", sCatalyst));
    table.push_back(Row(true, "Fortus", "Insight", sStratasys, "stl", FindInsightPath(registry)));
    // Must directly follow the Fortus row, since back() is whichever row was added last. The empty
    // value makes this a bare option without an argument.
    table.back().m_mArguments[QStringLiteral("-STLmm")] = QString();
    table.push_back(Row(true, "Mojo", "PrintWizard", sStratasys, "stl", FindPrintWizardPath(registry)));
    table.push_back(Row(true, "Dremel", "Dremel3D", sDremel, "stl", FindDremel3DPath(registry)));
}

void DiscardPrinterSoftwareTable() { Table().clear(); }

const std::vector<PrinterSoftwareInfo>& GetPrinterSoftwareTable() { return Table(); }

// "MakerBot Replicator 2" matches the brand "Makerbot" because case is ignored. A disabled row,
// such as Objet, is still copied to info while the answer is false, so false alone doesn't tell
// whether a row was found. Without a match info isn't touched.
bool FindPrinterSoftware(const QString& sPrinterName, PrinterSoftwareInfo& info)
{
    for (const PrinterSoftwareInfo& row : Table()) {
        if (sPrinterName.contains(row.m_sBrand, Qt::CaseInsensitive)) {
            info = row;
            return row.m_bEnabled;
        }
    }
    return false;
}

// Pieces are compared as numbers, not text: "3.10" against "3.9" gives -1, because 10 is above 9.
// Missing pieces count as 0, so "2.4" equals "2.4.0", while "2.4" against "2.4.1" gives 1.
int CompareVersions(const QString& a, const QString& b)
{
    const QStringList vA = a.split(QLatin1Char('.'));
    const QStringList vB = b.split(QLatin1Char('.'));
    // The C runtime's conversion: leading digits, 0 for none.
    auto Piece = [](const QStringList& v, int i) { return i < v.size() ? std::atoi(v[i].toLatin1().constData()) : 0; };
    const int n = std::max(vA.size(), vB.size());
    for (int i = 0; i < n; ++i) {
        const int nA = Piece(vA, i);
        const int nB = Piece(vB, i);
        if (nA != nB) {
            return nA < nB ? 1 : -1;
        }
    }
    return 0;
}

QString GetMakerBotVersion(const VendorRegistry& registry)
{
    return registry.Value(QStringLiteral("SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\MakerBot"),
                          QStringLiteral("DisplayVersion"));
}

// Separators are evened out for the comparison alone; the name is returned as it was recorded.
// Letter case counts, and the tail is measured from the first place where the text occurs.
QString FindInstallerFolder(const VendorRegistry& registry, const QString& sKey, const QString& sText, int nMaxTail)
{
    const QString sWanted = WithSlashes(sText);
    for (const QString& sName : registry.ValueNames(sKey)) {
        const QString sFolder = WithSlashes(sName);
        const int nAt = sFolder.indexOf(sWanted);
        if (nAt >= 0 && sFolder.size() - (nAt + sWanted.size()) <= nMaxTail) {
            return sName;
        }
    }
    return QString();
}

// Each text is a separate argument, so a file path with spaces needs no quotes here. The map's key
// order fixes the order of the options.
QStringList PrinterSoftwareArguments(const PrinterSoftwareInfo& info, const QString& sFile)
{
    QStringList vArguments;
    for (const auto& option : info.m_mArguments) {
        vArguments.append(option.first);
        if (!option.second.isEmpty()) {
            vArguments.append(option.second);
        }
    }
    vArguments.append(sFile);
    return vArguments;
}

// An option with an empty value leaves two spaces behind it: the Fortus row gives a space,
// "-STLmm", two spaces and the quoted file. Without options the result is one space and the quoted
// file.
QString PrinterSoftwareCommandLine(const PrinterSoftwareInfo& info, const QString& sFile)
{
    QString sLine = QStringLiteral(" ");
    for (const auto& option : info.m_mArguments) {
        sLine += option.first + QLatin1Char(' ') + option.second + QLatin1Char(' ');
    }
    return sLine + QLatin1Char('"') + sFile + QLatin1Char('"');
}

}  // namespace prx
