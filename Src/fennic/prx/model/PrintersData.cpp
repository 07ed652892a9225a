/*
 * Keeps the process-wide list of printers in step with the back end, the user's printer.xml files
 * and a settings file. LoadPrinters fills the list from the back end and the user's folders, then
 * restores the active printer; later changes pass through UpdatePrinter, AddPrinter and
 * deleteUserPrinter, which ask the back end first and change the list once it agrees. Ids identify
 * records here and are compared without regard to case, while the back end knows printers by name.
 * Enabled flags and chosen materials are kept by printer name and saved through WritePrintersDB;
 * materials are fetched per printer on first request and cached.
 */
#include "prx/model/PrintersData.h"

#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "bwx/BrackwaterAPI.h"
#include "platform/DebugOutput.h"
#include "prx/model/PrinterXmlFile.h"
#include "prx/model/PrintersListFile.h"
#include "prx/services/OctoprintAPI.h"
#include "sys/AbstractUI.h"
#include "sys/Config.h"
#include "triform/Exports.h"

namespace {

// Owns the single instance; resetting the pointer destroys it.
std::unique_ptr<PrintersData>& ThePrintersData()
{
    static std::unique_ptr<PrintersData> s_pInstance;
    return s_pInstance;
}

const int MaxEnabledMaterials = 5;
// The bridge names each system printer in a slot of this many bytes.
const int NameSlotBytes = 256;

// Returns a temporary, so a pointer taken with constData() is good until the end of the calling
// statement and mustn't be stored.
QByteArray ToBackEnd(const QString& s) { return s.toUtf8(); }

bool SameId(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// bed_size runs width, depth, height, unlike the record, which declares depth first.
// InitializeBackEndPrinters unpacks it in the same order; change both together or the beds come
// out turned.
Bwx::PrinterParams ToPrinterParams(const PrinterParameters& params)
{
    Bwx::PrinterParams out;
    out.origin_at_corner = params.m_nOrigin;
    out.bed_size = {{params.m_dWidth, params.m_dDepth, params.m_dHeight}};
    out.thin_threshold = params.m_dThinnessThreshold;
    out.max_materials = 1;
    out.technology = params.m_sTechnology.toStdString();
    return out;
}

// Guesses the maker from words in the name, case ignored, for printers the back end lists. The
// first match wins: "Fortus 400" gives Stratasys, and a name without a known word gives "Custom".
QString CompanyForName(const QString& sName)
{
    const auto contains = [&](const char* pWord) { return sName.contains(QLatin1String(pWord), Qt::CaseInsensitive); };
    if (contains("makerbot")) {
        return QStringLiteral("MakerBot");
    }
    for (const char* pWord : {"dimension", "objet", "fortus", "mojo", "uprint"}) {
        if (contains(pWord)) {
            return QStringLiteral("Stratasys");
        }
    }
    if (contains("type a series")) {
        return QStringLiteral("Type A");
    }
    return QStringLiteral("Custom");
}

// Removes the folder and everything below it; true when it is gone.
bool RemoveDirectoryRecursively(const QString& sPath)
{
    QDir folder(sPath);
    if (!folder.exists()) {
        return true;
    }
    return folder.removeRecursively();
}

// Whether the folder lies strictly inside the parent, links resolved.
bool IsStrictlyInside(const QString& sFolder, const QString& sParent)
{
    // canonicalFilePath is empty for a path that doesn't exist, and then the answer is false. The
    // added "/" in the comparison keeps "/data/printers2" from counting as inside
    // "/data/printers".
    const QString sCanonicalParent = QFileInfo(sParent).canonicalFilePath();
    const QString sCanonical = QFileInfo(sFolder).canonicalFilePath();
    if (sCanonicalParent.isEmpty() || sCanonical.isEmpty()) {
        return false;
    }
    return sCanonical.startsWith(sCanonicalParent + QLatin1Char('/')) && sCanonical.size() > sCanonicalParent.size() + 1;
}

}  // namespace

void PrintersData::InitializeInstance()
{
    if (ThePrintersData() != nullptr) {
        return;
    }
    // The instance is stored before it loads, so a call to Instance() made during loading gets
    // this object rather than starting a second load.
    ThePrintersData().reset(new PrintersData());
    ThePrintersData()->LoadPrinters(Config::GetInstance()->IsLanthornEdition());
}

PrintersData* PrintersData::Instance()
{
    InitializeInstance();
    return ThePrintersData().get();
}

// Pointers got from Instance() dangle after this; the next Instance() call loads everything again.
void PrintersData::DiscardInstance() { ThePrintersData().reset(); }

// The name must stand for exactly one folder below the printers folder. A separator would make
// nested folders, and ".." would lead to the parent.
bool PrintersData::IsSafeFolderName(const QString& sName)
{
    return !sName.trimmed().isEmpty() && sName != QLatin1String(".") && sName != QLatin1String("..") &&
           !sName.contains(QLatin1Char('/')) && !sName.contains(QLatin1Char('\\')) && !sName.contains(QChar(0));
}

// The order of steps matters. The back end's names are taken before user printers are registered
// with it, so that those aren't listed a second time as its own. If the back end gives no names,
// loading stops with empty lists and the settings file isn't rewritten.
void PrintersData::LoadPrinters(bool bEdition)
{
    m_lPrinterNames.clear();
    m_mapMaterials.clear();
    m_lPrinters.clear();
    uint64_t nCount = 0;
    char** pNames = nullptr;
    if (Bwx::GetSupportedPrinters(nCount, pNames) != Bwx::API_OK) {
        return;
    }
    for (uint64_t i = 0; i < nCount && pNames != nullptr; ++i) {
        if (pNames[i] != nullptr) {
            m_lPrinterNames.append(QString::fromUtf8(pNames[i]));
        }
    }
    std::sort(m_lPrinterNames.begin(), m_lPrinterNames.end());
    // Must come before InitializeUserPrinters, whose AddPrinter calls save the settings; otherwise
    // they would write selections and flags that haven't been read yet.
    ReadPrintersDB();
    InitializeWindowsPrinters();
    InitializeUserPrinters();
    InitializeBackEndPrinters();
    // Runs once the user and back-end printers are listed, since it drops the flag of any name not
    // in m_lPrinters.
    RefreshPrinterEnabledFlags();
    if (bEdition) {
        SetActivePrinter(GetDefaultPrinterName(true), false);
    } else {
        const QString sRestored = m_sActivePrinter;
        const QString sId = GetPrinterIDForName(sRestored);
        // Flags are looked up by exact spelling but the restored name is matched without case, so
        // the flag is asked for under the record's own name.
        if (!sId.isEmpty() && IsPrinterEnabled(FindPrinter(sId).m_sName)) {
            SetActivePrinter(sRestored, false);
        } else {
            SetActivePrinter(GetDefaultPrinterName(false), false);
        }
    }
    // One save covers everything above, which is why the SetActivePrinter calls pass false.
    WritePrintersDB();
}

// GetMaterials is called for its effect, filling the cache or enabling materials when none is, and
// its result is dropped. The name is set first because that call can itself save the settings,
// even when bSave is false.
void PrintersData::SetActivePrinter(const QString& sName, bool bSave)
{
    m_sActivePrinter = sName;
    GetMaterials(sName);
    if (bSave) {
        WritePrintersDB();
    }
}

// A printer without a stored flag counts as enabled, so the preferred name is passed over when its
// flag is false. Then the first enabled printer in list order is taken, and if there is none the
// preferred name is returned after all.
QString PrintersData::GetDefaultPrinterName(bool bEdition) const
{
    const QString sCandidate = bEdition ? QStringLiteral("Halvard Lanthorn") : QStringLiteral("MakerBot Replicator 2");
    if (IsPrinterEnabled(sCandidate)) {
        return sCandidate;
    }
    for (const auto& entry : m_lPrinters) {
        if (IsPrinterEnabled(entry.second.m_sName)) {
            return entry.second.m_sName;
        }
    }
    return sCandidate;
}

// Returns a copy, so changing it doesn't change the list; changes go through UpdatePrinter. An
// unknown id gives a default record, recognised by its empty name.
PrinterParameters PrintersData::FindPrinter(const QString& sId) const
{
    for (const auto& entry : m_lPrinters) {
        if (SameId(entry.first, sId)) {
            return entry.second;
        }
    }
    return PrinterParameters();
}

// If several printers share a name, the first in list order answers. Empty when none has it.
QString PrintersData::GetPrinterIDForName(const QString& sName) const
{
    for (const auto& entry : m_lPrinters) {
        if (entry.second.m_sName.compare(sName, Qt::CaseInsensitive) == 0) {
            return entry.first;
        }
    }
    return QString();
}

QString PrintersData::GetUserPrinterFolder(const QString& sId) const
{
    for (const auto& entry : m_lUserPrinterFolders) {
        if (SameId(entry.first, sId)) {
            return entry.second;
        }
    }
    return QString();
}

// UpdatePrinter asks this to check that a folder can be had, and WritePrinterXml asks again to get
// it. Nothing is created here. An empty result means the name can't serve as a folder name.
QString PrintersData::PrinterXmlFolder(const QString& sId, const PrinterParameters& params) const
{
    // A printer read from a folder goes back there, whatever its name says.
    const QString sKnown = GetUserPrinterFolder(sId);
    if (!sKnown.isEmpty()) {
        return sKnown;
    }
    if (!IsSafeFolderName(params.m_sName)) {
        return QString();
    }
    // A new printer never takes over a folder that holds another printer's
    // file (one renamed by hand, or one not read): "<name> (2)" and so on.
    const QDir printers(xgm::AbstractUI::GetPrintersPath(true));
    QString sFolder = printers.filePath(params.m_sName);
    // A folder counts as taken when it holds a printer.xml; one without is used as it is. With
    // files in "Ada" and "Ada (2)", the loop tries both and ends with "Ada (3)".
    for (int n = 2; QFileInfo::exists(QDir(sFolder).filePath(QStringLiteral("printer.xml"))); ++n) {
        sFolder = printers.filePath(QStringLiteral("%1 (%2)").arg(params.m_sName).arg(n));
    }
    return sFolder;
}

// Makes or changes one printer, in the order back end, printer.xml, list, settings. False means
// the list is as it was. bCreate goes to the back end and also silences ActivePrinterUpdated,
// while the record to replace is found by id alone.
bool PrintersData::UpdatePrinter(const QString& sId, const PrinterParameters& params, bool bCreate, bool bSave)
{
    // A user printer whose file would have no folder of its own is refused
    // before the back end hears of it.
    if (params.m_bUserPrinter && PrinterXmlFolder(sId, params).isEmpty()) {
        return false;
    }
    if (Bwx::UpdatePrinterParameters(ToBackEnd(params.m_sName).constData(), ToPrinterParams(params), bCreate) !=
        Bwx::API_OK) {
        return false;
    }
    int nEarlier = -1;
    for (int i = 0; i < m_lPrinters.size(); ++i) {
        if (SameId(m_lPrinters[i].first, sId)) {
            nEarlier = i;
            break;
        }
    }
    // A user printer's file is written before the change is taken in. When
    // it cannot be (a full disk), a changed printer keeps the parameters its
    // file still holds and a new one is not made, in the back end and here:
    // the change is refused, not shown as if it were kept. A printer read
    // from its folder is kept whatever its rewrite does.
    if (params.m_bUserPrinter) {
        // True while InitializeUserPrinters is loading: it records the folder before the printer
        // has a list entry.
        const bool bReadFromFolder = nEarlier < 0 && !GetUserPrinterFolder(sId).isEmpty();
        if (!WritePrinterXml(sId, params) && !bReadFromFolder) {
            if (nEarlier >= 0) {
                const PrinterParameters earlier = m_lPrinters[nEarlier].second;
                // The back end already took the new values, so the earlier ones are sent again to
                // bring it back in line with the list.
                Bwx::UpdatePrinterParameters(ToBackEnd(earlier.m_sName).constData(), ToPrinterParams(earlier), false);
            } else if (GetPrinterIDForName(params.m_sName).isEmpty()) {
                // made by this call
                Bwx::DeletePrinter(ToBackEnd(params.m_sName).constData());
            }
            return false;
        }
    }
    // nEarlier is still right, as nothing since the search has altered m_lPrinters. The changed
    // record moves to the end of the list; AddPrinter sorts afterwards, a direct call leaves it
    // there.
    if (nEarlier >= 0) {
        m_lPrinters.removeAt(nEarlier);
    }
    m_lPrinters.append(qMakePair(sId, params));
    if (bSave) {
        WritePrintersDB();
    }
    if (!bCreate && params.m_sName == m_sActivePrinter) {
        emit ActivePrinterUpdated();
    }
    return true;
}

// Returns the id on success and an empty string when UpdatePrinter refuses, which
// InitializeUserPrinters relies on to undo its folder entry.
QString PrintersData::AddPrinter(const PrinterParameters& params, const QString& sId, bool bNotify, bool bSave)
{
    if (!UpdatePrinter(sId, params, true, bSave)) {
        return QString();
    }
    SortPrinters();
    // Looks like a no-op but gives the printer an explicit entry in the flag map: its stored
    // value, or true when it has none.
    SetPrinterEnabled(params.m_sName, IsPrinterEnabled(params.m_sName));
    if (bNotify) {
        emit NewPrinterAdded(params.m_sName);
    }
    return sId;
}

void PrintersData::typeAPrinterAdded(QString printer)
{
    const prx::OctoprintPrinter* pPrinter = prx::OctoprintAPI::Instance()->FindPrinter(printer);
    if (pPrinter == nullptr) {
        return;
    }
    // The printer's name doubles as its id, so adding the same one again replaces its record
    // instead of making a second. Nothing is saved to the settings file here.
    AddPrinter(pPrinter->parameters, pPrinter->name, true, false);
}

bool PrintersData::deleteUserPrinter(const QString& sId)
{
    // Copied before the entry goes, since the name is needed for the back end and again for the
    // signal at the end. When the back end refuses, the list and the folder stay.
    const PrinterParameters params = FindPrinter(sId);
    if (Bwx::DeletePrinter(ToBackEnd(params.m_sName).constData()) != Bwx::API_OK) {
        return false;
    }
    for (int i = 0; i < m_lPrinters.size(); ++i) {
        if (SameId(m_lPrinters[i].first, sId)) {
            m_lPrinters.removeAt(i);
            break;
        }
    }
    for (int i = 0; i < m_lUserPrinterFolders.size(); ++i) {
        if (!SameId(m_lUserPrinterFolders[i].first, sId)) {
            continue;
        }
        const QString sFolder = m_lUserPrinterFolders[i].second;
        xgm::DebugPrintf("[PrintersData deleteUserPrinter] Printer Directory is %s\n", sFolder.toUtf8().constData());
        // Only a folder of its own below the printers folder is removed.
        if (IsStrictlyInside(sFolder, xgm::AbstractUI::GetPrintersPath(false))) {
            RemoveDirectoryRecursively(sFolder);
        }
        m_lUserPrinterFolders.removeAt(i);
        break;
    }
    WritePrintersDB();
    emit PrinterDeleted(params.m_sName);
    return true;
}

// The lookup is by exact spelling, unlike SetPrinterEnabled, and a name without a flag counts as
// enabled.
bool PrintersData::IsPrinterEnabled(const QString& sName) const { return m_mapPrinterEnabled.value(sName, true); }

// Replaces an entry whose name differs in case, so "mojo" and "Mojo" don't both stay in the map.
// The loop has to stop after erase, which invalidates the iterator. This doesn't save; the flag
// reaches the file with the next WritePrintersDB.
void PrintersData::SetPrinterEnabled(const QString& sName, bool bEnabled)
{
    for (auto it = m_mapPrinterEnabled.begin(); it != m_mapPrinterEnabled.end(); ++it) {
        if (it.key().compare(sName, Qt::CaseInsensitive) == 0) {
            m_mapPrinterEnabled.erase(it);
            break;
        }
    }
    m_mapPrinterEnabled.insert(sName, bEnabled);
}

// Returns the names of all the printer's materials in alphabetical order, enabled or not. The
// first successful call asks the back end and caches the answer; a failed one caches nothing, so
// the next call asks again.
QStringList PrintersData::GetMaterials(const QString& sPrinter)
{
    auto it = m_mapMaterials.find(sPrinter);
    if (it == m_mapMaterials.end()) {
        uint64_t nCount = 0;
        char** pNames = nullptr;
        if (Bwx::GetSupportedMaterials(ToBackEnd(sPrinter).constData(), nCount, pNames) != Bwx::API_OK) {
            return QStringList();
        }
        QList<QPair<QString, bool>> lMaterials;
        for (uint64_t i = 0; i < nCount && pNames != nullptr; ++i) {
            if (pNames[i] != nullptr) {
                // The size is read before the append, so the first five materials start enabled:
                // of seven, numbers 1 to 5 are on and 6 and 7 off.
                lMaterials.append(qMakePair(QString::fromUtf8(pNames[i]), lMaterials.size() < MaxEnabledMaterials));
            }
        }
        m_mapMaterials.insert(sPrinter, lMaterials);
    } else {
        const QList<QPair<QString, bool>>& lMaterials = it.value();
        const bool bAnyEnabled = std::any_of(lMaterials.begin(), lMaterials.end(),
                                             [](const QPair<QString, bool>& m) { return m.second; });
        if (!bAnyEnabled) {
            const int nEnable = std::min(MaxEnabledMaterials, int(lMaterials.size()));
            // The names are copied first because SetMaterialEnabled moves each material to the end
            // of this same list. Walking the live list [A, B, C] by index would turn it into [B,
            // C, A] after the first step and then skip B.
            QStringList lFirst;
            for (int i = 0; i < nEnable; ++i) {
                lFirst.append(lMaterials[i].first);
            }
            for (const QString& sMaterial : lFirst) {
                SetMaterialEnabled(sPrinter, sMaterial, true);
            }
        }
    }
    QStringList lNames;
    for (const auto& material : m_mapMaterials.value(sPrinter)) {
        lNames.append(material.first);
    }
    std::sort(lNames.begin(), lNames.end());
    return lNames;
}

// Answers from the cache without asking the back end, so a printer whose materials GetMaterials
// hasn't fetched yet gives false, as does an unknown material.
bool PrintersData::IsMaterialEnabled(const QString& sPrinter, const QString& sMaterial) const
{
    const auto it = m_mapMaterials.constFind(sPrinter);
    if (it == m_mapMaterials.constEnd()) {
        return false;
    }
    for (const auto& material : it.value()) {
        if (material.first == sMaterial) {
            return material.second;
        }
    }
    return false;
}

void PrintersData::SetMaterialEnabled(const QString& sPrinter, const QString& sMaterial, bool bEnabled)
{
    auto it = m_mapMaterials.find(sPrinter);
    if (it != m_mapMaterials.end()) {
        QList<QPair<QString, bool>>& lMaterials = it.value();
        for (int i = 0; i < lMaterials.size(); ++i) {
            if (lMaterials[i].first == sMaterial) {
                // The changed material goes to the end, so the cached order follows the latest
                // changes; GetMaterials sorts its own copy of the names.
                lMaterials.removeAt(i);
                lMaterials.append(qMakePair(sMaterial, bEnabled));
                break;
            }
        }
    }
    WritePrintersDB();
}

// Each printer keeps its own choice. Without one, the alphabetically first material is taken and
// remembered, and it reaches the settings file at the next save. A remembered choice is returned
// without comparing it with the present material list.
QString PrintersData::GetActiveMaterial()
{
    if (!m_mapSelectedMaterial.contains(m_sActivePrinter)) {
        // A printer without materials has none selected (and none is stored,
        // so the next call asks again).
        const QStringList lMaterials = GetMaterials(m_sActivePrinter);
        if (lMaterials.isEmpty()) {
            return QString();
        }
        m_mapSelectedMaterial.insert(m_sActivePrinter, lMaterials.first());
    }
    return m_mapSelectedMaterial.value(m_sActivePrinter);
}

void PrintersData::SetActiveMaterial(const QString& sMaterial)
{
    m_mapSelectedMaterial.insert(m_sActivePrinter, sMaterial);
    WritePrintersDB();
}

QColor PrintersData::GetMaterialColor(const QString& sPrinter, const QString& sMaterial) const
{
    double r = 0.0, g = 0.0, b = 0.0, a = 0.0;
    if (Bwx::GetMaterialColor(ToBackEnd(sPrinter).constData(), ToBackEnd(sMaterial).constData(), r, g, b, a) !=
        Bwx::API_OK) {
        return QColor(0, 0, 0, 0);
    }
    // Maps 0..1 to 0..255, cutting off fractions and limiting the range: 0.5 gives 127, 1.2 gives
    // 255 and -0.1 gives 0. A refused request gives fully transparent black.
    const auto component = [](double d) { return std::max(0, std::min(255, int(d * 255.0))); };
    return QColor(component(r), component(g), component(b), component(a));
}

// User printers are checked first, so one named "My MakerBot" shows the user picture and not the
// maker's. After that the first word found in the name decides, as in CompanyForName.
QString PrintersData::GetPrinterLogo(const QString& sName) const
{
    for (const auto& entry : m_lPrinters) {
        if (entry.second.m_bUserPrinter && entry.second.m_sName.compare(sName, Qt::CaseInsensitive) == 0) {
            return QStringLiteral(":/prx_user_printer.png");
        }
    }
    const auto contains = [&](const char* pWord) { return sName.contains(QLatin1String(pWord), Qt::CaseInsensitive); };
    if (contains("makerbot")) {
        return QStringLiteral(":/prx_makerbotlogo.png");
    }
    for (const char* pWord : {"dimension", "objet", "fortus", "mojo", "uprint"}) {
        if (contains(pWord)) {
            return QStringLiteral(":/prx_stratasyslogo.png");
        }
    }
    if (contains("type a")) {
        return QStringLiteral(":/prx_typelogo.png");
    }
    if (contains("Printrbot")) {
        return QStringLiteral(":/prx_printrbotlogo.png");
    }
    if (contains("Dremel")) {
        return QStringLiteral(":/prx_dremellogo.png");
    }
    return QStringLiteral(":/prx_default_print.png");
}

void PrintersData::ReadPrintersDB()
{
    const QString sPath = PrintersListFile::GetReadPath();
    PrintersListFile::Contents contents;
    // The contents start from the present values, and the members are assigned after a successful
    // read, so a file that can't be read leaves them as they were.
    contents.sActivePrinter = m_sActivePrinter;
    contents.mapSelectedMaterial = m_mapSelectedMaterial;
    contents.mapPrinterEnabled = m_mapPrinterEnabled;
    if (!PrintersListFile::Read(sPath, contents)) {
        qDebug() << "Could not open " << sPath;
        return;
    }
    m_sActivePrinter = contents.sActivePrinter;
    m_mapSelectedMaterial = contents.mapSelectedMaterial;
    m_mapPrinterEnabled = contents.mapPrinterEnabled;
}

// Saves the active printer, the chosen materials and the printer flags. The enabled flags of
// materials aren't part of it; they live in m_mapMaterials until the next LoadPrinters. A failure
// is logged and not reported to the caller.
void PrintersData::WritePrintersDB()
{
    const QString sPath = PrintersListFile::GetPath();
    PrintersListFile::Contents contents;
    contents.sActivePrinter = m_sActivePrinter;
    contents.mapSelectedMaterial = m_mapSelectedMaterial;
    contents.mapPrinterEnabled = m_mapPrinterEnabled;
    if (!PrintersListFile::Write(sPath, contents)) {
        qDebug() << "Could not open " << sPath;
    }
}

bool PrintersData::WritePrinterXml(const QString& sId, const PrinterParameters& params)
{
    const QString sFolder = PrinterXmlFolder(sId, params);
    if (sFolder.isEmpty() || !QDir().mkpath(sFolder)) {
        return false;
    }
    if (!PrinterXmlFile::Write(QDir(sFolder).filePath(QStringLiteral("printer.xml")), sId, params)) {
        return false;
    }
    // The folder is recorded once the file is written, so a failed first write leaves no entry.
    // From then on PrinterXmlFolder returns this folder, even after the printer is renamed.
    if (GetUserPrinterFolder(sId).isEmpty()) {
        m_lUserPrinterFolders.append(qMakePair(sId, sFolder));
    }
    return true;
}

// Depends on m_lPrinterNames being filled, to skip printers the back end already knows. The others
// are registered with the back end and named in m_lWindowsPrinters, but get no record in
// m_lPrinters here.
void PrintersData::InitializeWindowsPrinters()
{
    m_lWindowsPrinters.clear();
    if (!Is3DPrinterPipelineEnabled()) {
        return;
    }
    int nCount = getNum3DPrintersAvailable();
    if (nCount <= 0) {
        return;
    }
    // One zeroed block serves as an array of fixed slots: three printers need 3 * 256 = 768 bytes.
    // The loop below uses the count as the call leaves it.
    std::vector<char> vSlots(size_t(nCount) * NameSlotBytes, '\0');
    get3DPrintersAvailable(reinterpret_cast<char(*)[NameSlotBytes]>(vSlots.data()), &nCount);
    for (int i = 0; i < nCount; ++i) {
        const char* pSlot = vSlots.data() + size_t(i) * NameSlotBytes;
        // strnlen stops at the slot's end, so a name filling all 256 bytes doesn't run into the
        // next slot. The QByteArray copy adds the terminator that the calls below need.
        const QByteArray name(pSlot, int(strnlen(pSlot, NameSlotBytes)));
        int nWidth = 0, nDepth = 0, nHeight = 0;
        bool bAbs = false, bPla = false;
        if (!IsPrinter3D(name.constData(), nWidth, nDepth, nHeight, bAbs, bPla)) {
            continue;
        }
        const QString sName = QString::fromUtf8(name);
        if (m_lPrinterNames.contains(sName)) {
            continue;
        }
        // Registered with the back end whatever it answers.
        Bwx::CreateNewExtrusionPrinter(name.constData(), double(nWidth), double(nDepth), double(nHeight), bAbs, bPla);
        m_lWindowsPrinters.append(sName);
    }
}

void PrintersData::InitializeUserPrinters()
{
    m_lUserPrinterFolders.clear();
    const QString sPrinters = xgm::AbstractUI::GetPrintersPath(true);
    if (!QFileInfo(sPrinters).isDir()) {
        return;
    }
    // Every folder below, in name order so that the first of two files with
    // one id is the same on every run.
    QStringList lFolders;
    QDirIterator it(sPrinters, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        lFolders.append(it.next());
    }
    std::sort(lFolders.begin(), lFolders.end());
    for (const QString& sFolder : lFolders) {
        xgm::DebugPrintf("[PrintersData InitializeUserPrinters] Printer Directory is %s\n", sFolder.toUtf8().constData());
        const QString sFile = QDir(sFolder).filePath(QStringLiteral("printer.xml"));
        if (!QFileInfo(sFile).isFile()) {
            continue;
        }
        PrinterParameters params;
        QString sId;
        PrinterXmlFile::Read(sFile, params, sId);
        // A file without an id is passed over, and so is one whose id is already loaded:
        // FindPrinter gives an empty name for an unknown id.
        if (sId.isEmpty() || !FindPrinter(sId).m_sName.isEmpty()) {
            continue;
        }
        xgm::DebugPrintf("[PrintersData InitializeUserPrinters] Printer Directory is %s\n", sFolder.toUtf8().constData());
        xgm::DebugPrintf("[PrintersData InitializeUserPrinters] Printer GUID is %s\n", sId.toUtf8().constData());
        // Recorded before AddPrinter so that the rewrite goes back to this folder instead of a new
        // one made from the name. With the folder known, WritePrinterXml adds no entry, so
        // removeLast takes back exactly this one on refusal.
        m_lUserPrinterFolders.append(qMakePair(sId, sFolder));
        if (AddPrinter(params, sId, false, true).isEmpty()) {
            m_lUserPrinterFolders.removeLast();
        }
    }
}

void PrintersData::InitializeBackEndPrinters()
{
    for (const QString& sName : m_lPrinterNames) {
        Bwx::PrinterParams backEnd;
        Bwx::GetPrinterParameters(ToBackEnd(sName).constData(), backEnd);
        PrinterParameters params;
        params.m_sCompany = CompanyForName(sName);
        params.m_sName = sName;
        params.m_sTechnology = QString::fromStdString(backEnd.technology);
        params.m_nOrigin = backEnd.origin_at_corner;
        params.m_nUnits = 0;
        params.m_dWidth = backEnd.bed_size[0];
        params.m_dDepth = backEnd.bed_size[1];
        params.m_dHeight = backEnd.bed_size[2];
        params.m_dThinnessThreshold = backEnd.thin_threshold;
        // The id is made anew at each load, so it can't be stored to find the printer again later;
        // the settings file goes by name for that reason.
        m_lPrinters.append(qMakePair(QUuid::createUuid().toString(), params));
    }
    SortPrinters();
}

// Names are compared by character code, so "Zeta" comes before "alpha". Printers with equal names
// keep their order, which decides which one GetPrinterIDForName finds.
void PrintersData::SortPrinters()
{
    std::stable_sort(m_lPrinters.begin(), m_lPrinters.end(),
                     [](const QPair<QString, PrinterParameters>& a, const QPair<QString, PrinterParameters>& b) {
                         return a.second.m_sName < b.second.m_sName;
                     });
}

// Rebuilds the map from the listed printers: known flags are carried over, new printers get true,
// and flags of printers no longer listed disappear, from the settings file too at the next save.
void PrintersData::RefreshPrinterEnabledFlags()
{
    QMap<QString, bool> mapEnabled;
    for (const auto& entry : m_lPrinters) {
        mapEnabled.insert(entry.second.m_sName, m_mapPrinterEnabled.value(entry.second.m_sName, true));
    }
    m_mapPrinterEnabled = mapEnabled;
}
