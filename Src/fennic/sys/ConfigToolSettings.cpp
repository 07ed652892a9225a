// Three small stores inside the configuration: typed per-tool settings
// sections, the remembered answers of three dialogs, and the shader-compile
// marks with which the renderer notices that compiling its shaders crashed an
// earlier run.

#include "sys/Config.h"

#include <QStringList>

#include <algorithm>

#include "sys/SettingChangeSink.h"
#include "sys/detail/ConfigData.h"

namespace {

const char kToolSettingsPrefix[] = "ToolSettings_";

struct DialogKey
{
    int nID;
    const char* pKey;
};
const DialogKey kDialogKeys[] = {{1, "Import"}, {2, "BackToFC"}, {3, "ScaleUpImport"}};

QString BeginKey(const QString& sName)
{
    return QStringLiteral("OpenGLSupport/") + sName + QStringLiteral("ShaderBeginCompile");
}

QString EndKey(const QString& sName)
{
    return QStringLiteral("OpenGLSupport/") + sName + QStringLiteral("ShaderEndCompile");
}

const ToolSettingEntry* FindEntry(const std::vector<ToolSettingSection>& vSections, const std::string& sSection,
                                  const std::string& sKey, int nType)
{
    for (const ToolSettingSection& section : vSections) {
        if (section.sName != sSection) {
            continue;
        }
        for (const ToolSettingEntry& entry : section.vEntries) {
            if (entry.sKey == sKey && entry.nType == nType) {
                return &entry;
            }
        }
        return nullptr;
    }
    return nullptr;
}

// The type a value read from the file is given: booleans and the texts "true"
// and "false" are bools; integers and every other text are integers (a text
// that is not a number reads as 0); anything else (a float in Qt's variant
// encoding) is a float.
int TypeOfStoredValue(const QVariant& value)
{
    const int nType = value.userType();
    if (nType == QMetaType::Bool) {
        return ToolSettingBool;
    }
    if (nType == QMetaType::QString) {
        const QString sText = value.toString();
        return sText == QLatin1String("true") || sText == QLatin1String("false") ? ToolSettingBool : ToolSettingInt;
    }
    if (nType == QMetaType::Int || nType == QMetaType::UInt || nType == QMetaType::LongLong ||
        nType == QMetaType::ULongLong) {
        return ToolSettingInt;
    }
    return ToolSettingFloat;
}

}  // namespace

namespace fc {
namespace detail {

void SetDefaultDialogAnswers(Config::Data& data)
{
    data.possibleAnswers = {
        {1, {QStringLiteral("Append"), QStringLiteral("Replace"), QStringLiteral("Ask")}},
        {2, {QStringLiteral("Ask"), QStringLiteral("DontAsk")}},
        {3, {QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("Ask")}},
    };
    data.defaultAnswers = {{1, QStringLiteral("Ask")}, {2, QStringLiteral("Ask")}, {3, QStringLiteral("Ask")}};
    data.currentAnswers = data.defaultAnswers;
}

}  // namespace detail
}  // namespace fc

// ---- Tool settings sections -----------------------------------------------------

bool Config::GetToolSettingInt(const std::string& sSection, const std::string& sKey, int& nValue) const
{
    const ToolSettingEntry* pEntry = FindEntry(m_pData->vToolSections, sSection, sKey, ToolSettingInt);
    if (pEntry != nullptr) {
        nValue = pEntry->nValue;
    }
    return pEntry != nullptr;
}

bool Config::GetToolSettingFloat(const std::string& sSection, const std::string& sKey, float& fValue) const
{
    const ToolSettingEntry* pEntry = FindEntry(m_pData->vToolSections, sSection, sKey, ToolSettingFloat);
    if (pEntry != nullptr) {
        fValue = pEntry->fValue;
    }
    return pEntry != nullptr;
}

bool Config::GetToolSettingBool(const std::string& sSection, const std::string& sKey, bool& bValue) const
{
    const ToolSettingEntry* pEntry = FindEntry(m_pData->vToolSections, sSection, sKey, ToolSettingBool);
    if (pEntry != nullptr) {
        bValue = pEntry->bValue;
    }
    return pEntry != nullptr;
}

void Config::SetToolSettingInt(const std::string& sSection, const std::string& sKey, int nValue)
{
    SetToolSetting(sSection, sKey, ToolSettingInt, nValue, 0.0f, false);
}

void Config::SetToolSettingFloat(const std::string& sSection, const std::string& sKey, float fValue)
{
    SetToolSetting(sSection, sKey, ToolSettingFloat, 0, fValue, false);
}

void Config::SetToolSettingBool(const std::string& sSection, const std::string& sKey, bool bValue)
{
    SetToolSetting(sSection, sKey, ToolSettingBool, 0, 0.0f, bValue);
}

// One family for the three setters: only the type and the value field differ.
// An existing entry takes the new type and value (its other value fields keep
// their contents) without a report; only a new entry is reported.
void Config::SetToolSetting(const std::string& sSection, const std::string& sKey, int nType, int nInt,
                            float fFloat, bool bBool)
{
    std::vector<ToolSettingSection>& vSections = m_pData->vToolSections;
    auto itSection = std::find_if(vSections.begin(), vSections.end(),
                                  [&](const ToolSettingSection& s) { return s.sName == sSection; });
    if (itSection == vSections.end()) {
        vSections.push_back(ToolSettingSection{sSection, {}});
        itSection = vSections.end() - 1;
    }
    std::vector<ToolSettingEntry>& vEntries = itSection->vEntries;
    auto itEntry = std::find_if(vEntries.begin(), vEntries.end(),
                                [&](const ToolSettingEntry& e) { return e.sKey == sKey; });
    const bool bNew = itEntry == vEntries.end();
    if (bNew) {
        vEntries.push_back(ToolSettingEntry{sKey, nType, 0, 0.0f, false});
        itEntry = vEntries.end() - 1;
    }
    itEntry->nType = nType;
    fc::SettingValue value;
    switch (nType) {
    case ToolSettingInt:
        itEntry->nValue = nInt;
        value = nInt;
        break;
    case ToolSettingFloat:
        itEntry->fValue = fFloat;
        value = fFloat;
        break;
    default:
        itEntry->bValue = bBool;
        value = bBool;
        break;
    }
    if (bNew) {
        fc::ReportSettingChanged(sSection + ": " + sKey, value);
    }
}

void Config::StoreToolSettings(QSettings& settings)
{
    for (const ToolSettingSection& section : m_pData->vToolSections) {
        settings.beginGroup(QLatin1String(kToolSettingsPrefix) + QString::fromUtf8(section.sName.c_str()));
        for (const ToolSettingEntry& entry : section.vEntries) {
            const QString sKey = QString::fromUtf8(entry.sKey.c_str());
            switch (entry.nType) {
            case ToolSettingInt:
                settings.setValue(sKey, entry.nValue);
                break;
            case ToolSettingFloat:
                settings.setValue(sKey, entry.fValue);
                break;
            case ToolSettingBool:
                settings.setValue(sKey, entry.bValue);
                break;
            default:
                break;
            }
        }
        settings.endGroup();
    }
}

// Every group whose name starts with "ToolSettings_" (case-sensitive) is a
// section; each of its keys goes through the setter of the type its value
// reads as, so restored entries are reported like new ones.
void Config::RestoreToolSettings(QSettings& settings)
{
    const QString sPrefix = QLatin1String(kToolSettingsPrefix);
    for (const QString& sGroup : settings.childGroups()) {
        if (!sGroup.startsWith(sPrefix, Qt::CaseSensitive)) {
            continue;
        }
        const std::string sSection = QString(sGroup).remove(sPrefix, Qt::CaseSensitive).toUtf8().toStdString();
        settings.beginGroup(sGroup);
        for (const QString& sKeyText : settings.childKeys()) {
            const std::string sKey = sKeyText.toUtf8().toStdString();
            const QVariant value = settings.value(sKeyText);
            switch (TypeOfStoredValue(value)) {
            case ToolSettingBool:
                SetToolSettingBool(sSection, sKey, value.toBool());
                break;
            case ToolSettingInt:
                SetToolSettingInt(sSection, sKey, value.toInt());
                break;
            default:
                SetToolSettingFloat(sSection, sKey, value.toFloat());
                break;
            }
        }
        settings.endGroup();
    }
}

// ---- Dialog answers -----------------------------------------------------------------

QString Config::GetDialogActiveOption(int nDialogID)
{
    return m_pData->currentAnswers[nDialogID];
}

void Config::SetDialogActiveOption(int nDialogID, const QString& sAnswer)
{
    m_pData->currentAnswers[nDialogID] = sAnswer;
    fc::ReportSettingChanged("SetDialogActiveOption", sAnswer.toStdWString());
    StoreConfig();
}

void Config::RestoreDialogAnswers(QSettings& settings)
{
    settings.beginGroup(QStringLiteral("DialogSettings"));
    for (const DialogKey& dialog : kDialogKeys) {
        if (settings.contains(QLatin1String(dialog.pKey))) {
            m_pData->currentAnswers[dialog.nID] = settings.value(QLatin1String(dialog.pKey)).toString();
        }
    }
    settings.endGroup();
}

void Config::StoreDialogAnswers(QSettings& settings)
{
    settings.beginGroup(QStringLiteral("DialogSettings"));
    for (const DialogKey& dialog : kDialogKeys) {
        settings.setValue(QLatin1String(dialog.pKey), m_pData->currentAnswers[dialog.nID]);
    }
    settings.endGroup();
}

// ---- Shader-compile marks -------------------------------------------------------------

void Config::MarkShaderCompileBegin(const QString& sName)
{
    const std::unique_ptr<QSettings> pSettings = fc::detail::OpenSettings();
    pSettings->setValue(BeginKey(sName), 1);
    pSettings->sync();
}

void Config::MarkShaderCompileEnd(const QString& sName)
{
    const std::unique_ptr<QSettings> pSettings = fc::detail::OpenSettings();
    pSettings->setValue(EndKey(sName), 1);
    pSettings->sync();
    m_pData->shaderStates[sName] = 1;
}

int Config::GetShaderCompileState(const QString& sName)
{
    const auto it = m_pData->shaderStates.find(sName);
    if (it != m_pData->shaderStates.end()) {
        return it->second;
    }
    const std::unique_ptr<QSettings> pSettings = fc::detail::OpenSettings();
    if (pSettings->contains(EndKey(sName))) {
        m_pData->shaderStates[sName] = 1;
        return 1;
    }
    if (pSettings->contains(BeginKey(sName))) {
        m_pData->shaderStates[sName] = 2;
        return 2;
    }
    return 0;
}
