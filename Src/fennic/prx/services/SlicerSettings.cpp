#include "prx/services/SlicerSettings.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <boost/algorithm/string/replace.hpp>
#include <boost/property_tree/ptree.hpp>

#include "prx/services/IniReader.h"
#include "sys/AbstractUI.h"

namespace prx {

using boost::property_tree::ptree;

namespace {

bool Contains(const std::string& sText, const char* pPart)
{
    return sText.find(pPart) != std::string::npos;
}

void RemoveKey(ptree& tree, const char* pSection, const char* pKey)
{
    if (boost::optional<ptree&> section = tree.get_child_optional(pSection)) {
        section->erase(pKey);
    }
}

}  // namespace

std::string SlicerSettings::GetProfileFileName(const std::string& sPrinterName)
{
    if (Contains(sPrinterName, "Type A") || Contains(sPrinterName, "series1")) {
        return "typeA_series1_2014.ini";
    }
    if (Contains(sPrinterName, "Printrbot") && Contains(sPrinterName, "Metal")) {
        return "Printerbot_simple_metal.ini";
    }
    if (Contains(sPrinterName, "Printrbot")) {
        return "Printerbot_simple.ini";
    }
    return "standard.ini";
}

std::string SlicerSettings::GetProfilePath(const std::string& sPrinterName)
{
    const QString sFile = QString::fromStdString(GetProfileFileName(sPrinterName));
    const QString sPath = xgm::AbstractUI::HasRootOverride()
                              ? xgm::AbstractUI::GetResourcesPath(QStringLiteral("prx/printers/") + sFile)
                              : xgm::AbstractUI::GetApplicationDirPath() + QStringLiteral("/resources/") + sFile;
    return sPath.toStdString();
}

SlicerSettings::SlicerSettings(const std::string& sProfilePath)
    : m_profile(std::make_unique<ptree>()), m_settings(std::make_unique<ptree>())
{
    prx2::read_ini(sProfilePath, *m_profile);
    *m_settings = *m_profile;
    RemoveKey(*m_settings, "Global", "temperature");
    RemoveKey(*m_settings, "Codes", "startCode");
    RemoveKey(*m_settings, "Codes", "endCode");
}

SlicerSettings::~SlicerSettings() = default;

void SlicerSettings::SetSupport(int nSupport)
{
    m_settings->put("Global.supportEverywhere", nSupport);
    if (nSupport == 0) {
        m_settings->put("Global.supportAngle", -1);
    }
}

void SlicerSettings::GetPosition(int& x, int& y) const
{
    x = m_profile->get("Global.posx", 0);
    y = m_profile->get("Global.posy", 0);
}

void SlicerSettings::SetPosition(int x, int y)
{
    m_settings->put("Global.posx", x);
    m_settings->put("Global.posy", y);
}

int SlicerSettings::GetTemperature() const
{
    return m_profile->get<int>("Global.temperature");
}

int SlicerSettings::GetSpeed() const
{
    return m_profile->get<int>("Global.retractionSpeed") * 100;
}

std::string SlicerSettings::GetStartCode() const
{
    const std::string sNote = QStringLiteral("\n;Basic settings: Layer height: %1 Walls: %2 Fill: %3;")
                                  .arg(QStringLiteral("0.2"), QStringLiteral("1"), QStringLiteral("15"))
                                  .toStdString();
    const std::string sSpeed = std::to_string(GetSpeed());
    const std::string sTemperature = std::to_string(GetTemperature());
    std::string sCode = m_profile->get<std::string>("Codes.startCode");
    const std::string sTime =
        QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("ddd dd-MMM-yyyy hh:mm:ss")).toStdString();
    boost::replace_all(sCode, "#F_TIME#", sTime);
    boost::replace_all(sCode, "#F_SETTINGS#", sNote);
    boost::replace_all(sCode, "#F_SPEED#", sSpeed);
    boost::replace_all(sCode, "#F_DEG#", sTemperature);
    return sCode;
}

std::string SlicerSettings::GetEndCode() const
{
    const std::string sSpeed = std::to_string(GetSpeed());
    std::string sCode = m_profile->get<std::string>("Codes.endCode");
    boost::replace_all(sCode, "#F_SPEED#", sSpeed);
    return sCode;
}

std::string SlicerSettings::BuildCommandLine() const
{
    // The settings as they are, the two codes (the last two pairs) quoted.
    const std::vector<std::string> vArguments = BuildArguments();
    std::string sLine;
    for (size_t i = 0; i + 1 < vArguments.size(); i += 2) {
        const bool bCode = i + 4 >= vArguments.size();
        sLine += " " + vArguments[i] + " " + (bCode ? "\"" + vArguments[i + 1] + "\"" : vArguments[i + 1]);
    }
    return sLine;
}

std::vector<std::string> SlicerSettings::BuildArguments() const
{
    std::vector<std::string> vArguments;
    for (const ptree::value_type& section : *m_settings) {
        if (section.first != "Global" && section.first != "Normal") {
            continue;
        }
        for (const ptree::value_type& key : section.second) {
            vArguments.push_back("-s");
            vArguments.push_back(key.first + "=" + key.second.data());
        }
    }
    vArguments.insert(vArguments.end(), {"-s", "startCode=" + GetStartCode(), "-s", "endCode=" + GetEndCode()});
    return vArguments;
}

}  // namespace prx
