/*
 * Connects the live brush choices and per-brush records to a QSettings group, and keeps one
 * default polygon part that is built on demand. Stored names become objects only by looking up
 * registered prototypes, so brushes have to be offered before RestoreSettings runs;
 * GetSharedInstance sees to that when it makes the instance. Restoring installs the choices first
 * and then fills m_Settings, the same map SaveSettings walks, so both directions must agree on key
 * and group names.
 */
#include "libraries/PersistentBrushSettingsManager.h"

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cmath>
#include <string>

#include "BrushTools/SmoothBrushTool_InternalBrushOp.h"
#include "BrushTools/StandardBrushOpsRegistration.h"
#include "Brushes/BrushOperation.h"
#include "Brushes/BrushOperation3D.h"
#include "Brushes/BrushOperationUV.h"
#include "geometry/Stamp.h"
#include "libraries/PolygonLibraryPart.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshGenerators.h"

namespace fc {

namespace {

const char* const GroupName = "BrushSettings";

// Names must be plain ASCII to survive a round trip: writing decodes them as UTF-8 with
// fromStdString, while this converts to Latin-1.
std::string ToNarrow(const QString& sText)
{
    return sText.toLatin1().toStdString();
}

// The stored float, or fCurrent when the key is missing or holds no finite
// number (a hand-edited file must not turn a brush value into 0 or NaN).
float ReadFloat(const QSettings& settings, const char* pKey, float fCurrent)
{
    bool bOk = false;
    // An INI file hands values back as text, which toFloat parses. Text such as "abc" clears bOk,
    // but "nan" parses successfully, so the finite test below is needed as well.
    const float fValue = settings.value(pKey, fCurrent).toFloat(&bOk);
    return bOk && std::isfinite(fValue) ? fValue : fCurrent;
}

bool ReadBool(const QSettings& settings, const char* pKey, bool bCurrent)
{
    // There is no failure flag here: QVariant reads the texts "0", "false" and empty as false and
    // other text as true, so bCurrent counts only when the key is missing.
    return settings.value(pKey, bCurrent).toBool();
}

// The nine stored values of one record, read in the stored order, each
// defaulting to what the record holds.
void ReadRecord(const QSettings& settings, xgm::BrushSettings& record)
{
    record.fStrength = ReadFloat(settings, "fStrength", record.fStrength);
    // The key differs from the field name. WriteRecord uses the same key, and a value stored under
    // "fSpacing" is not picked up.
    record.fSpacing = ReadFloat(settings, "fSpacingV2", record.fSpacing);
    record.bHoldBoundary = ReadBool(settings, "bHoldBoundary", record.bHoldBoundary);
    record.bRefine = ReadBool(settings, "bRefine", record.bRefine);
    record.fDepth = ReadFloat(settings, "fDepth", record.fDepth);
    record.fRefinement = ReadFloat(settings, "fRefinement", record.fRefinement);
    record.fReduce = ReadFloat(settings, "fReduce", record.fReduce);
    record.fRefineSmoothing = ReadFloat(settings, "fRefineSmoothing", record.fRefineSmoothing);
    record.fRefineAdaptivity = ReadFloat(settings, "fRefineAdaptivity", record.fRefineAdaptivity);
}

// Writes into whatever group the caller has opened. A key changed here must change in ReadRecord
// too, or the value silently falls back to its default on the next restore.
void WriteRecord(QSettings& settings, const xgm::BrushSettings& record)
{
    settings.setValue("fStrength", record.fStrength);
    settings.setValue("fSpacingV2", record.fSpacing);
    settings.setValue("bHoldBoundary", record.bHoldBoundary);
    settings.setValue("bRefine", record.bRefine);
    settings.setValue("fDepth", record.fDepth);
    settings.setValue("fRefinement", record.fRefinement);
    settings.setValue("fReduce", record.fReduce);
    settings.setValue("fRefineSmoothing", record.fRefineSmoothing);
    settings.setValue("fRefineAdaptivity", record.fRefineAdaptivity);
}

// The stored name of a brush's class or a stamp's type.
std::string KindName(const xgm::BrushOperation& brush) { return brush.GetClassName(); }
// This overload pair lets NameOf serve brushes and stamps with a single template.
std::string KindName(const xgm::Stamp& stamp) { return stamp.GetTypeName(); }

// The name of a chosen brush or stamp; empty while nothing is chosen.
template <class Choice>
QString NameOf(const std::shared_ptr<Choice>& pChoice)
{
    return pChoice ? QString::fromStdString(KindName(*pChoice)) : QString();
}

// Hands the prototype to install when it is of kind Kind; a missing
// prototype or one of another kind leaves the choice alone.
template <class Kind, class Prototype, class Install>
void InstallIfKind(const std::shared_ptr<Prototype>& pPrototype, Install install)
{
    // Casting a null pointer gives null, so this one test covers both an unknown name and a wrong
    // kind, such as a UV brush stored under "PrimaryVolBrush".
    if (std::shared_ptr<Kind> pOfKind = std::dynamic_pointer_cast<Kind>(pPrototype)) {
        install(pOfKind);
    }
}

std::shared_ptr<PersistentBrushSettingsManager>& InstanceHolder()
{
    // Returned by reference so that GetSharedInstance can fill the holder, while ResetInstance can
    // look into it without creating a manager.
    static std::shared_ptr<PersistentBrushSettingsManager> pInstance;
    return pInstance;
}

// The program's brushes: every standard operation is offered (with the
// standard choices where none is made), and the stored choices can name any
// of them.
void OfferTheProgramsBrushes(PersistentBrushSettingsManager& manager)
{
    RegisterStandardBrushOps3D(manager);
    RegisterStandardBrushOpsUV(manager);
    // The smoothing brush's record is restored under its operation's name.
    manager.AddBrushOperationPrototype(std::make_shared<SmoothBrushTool_InternalBrushOp>());
}

}  // namespace

PersistentBrushSettingsManager* PersistentBrushSettingsManager::GetInstance()
{
    // The holder keeps its own reference, so the raw pointer stays usable after the temporary
    // shared pointer is gone. The caller must not delete it.
    return GetSharedInstance().get();
}

std::shared_ptr<PersistentBrushSettingsManager> PersistentBrushSettingsManager::GetSharedInstance()
{
    std::shared_ptr<PersistentBrushSettingsManager>& pInstance = InstanceHolder();
    if (!pInstance) {
        // The holder is filled before the brushes are registered, so a nested call during
        // registration would find this instance instead of making a second one.
        pInstance = std::make_shared<PersistentBrushSettingsManager>();
        OfferTheProgramsBrushes(*pInstance);
    }
    return pInstance;
}

void PersistentBrushSettingsManager::ResetInstance()
{
    const std::shared_ptr<PersistentBrushSettingsManager>& pInstance = InstanceHolder();
    if (!pInstance) {
        return;
    }
    // The object is reset in place rather than replaced, so pointers handed out earlier still
    // refer to the live manager.
    pInstance->ResetToDefaults();
    // Emits no change signal; the next GetDefaultPolygonPart builds the disc again.
    pInstance->m_pDefaultPolygonPart.reset();
    // Has to follow the reset, because standard choices are made only where none exists.
    OfferTheProgramsBrushes(*pInstance);
}

PersistentBrushSettingsManager::PersistentBrushSettingsManager() = default;

PersistentBrushSettingsManager::~PersistentBrushSettingsManager() = default;

void PersistentBrushSettingsManager::RestoreSettings(QSettings& settings)
{
    // Groups nest under whatever prefix the caller has open, so each beginGroup here needs its
    // endGroup, or later keys would land in the wrong place.
    settings.beginGroup(GroupName);

    auto brushNamed = [&](const char* pKey) {
        const std::string sName = ToNarrow(settings.value(pKey, QString()).toString());
        return FindBrushOperation(sName);
    };
    auto stampNamed = [&](const char* pKey) {
        const std::string sName = ToNarrow(settings.value(pKey, QString()).toString());
        return FindStamp(sName);
    };
    using Vol = xgm::BrushOperation3D;
    using Surf = xgm::BrushOperationUV;
    using VolStamp = xgm::ScalarStamp3D;
    using SurfStamp = xgm::ScalarStampUV;
    InstallIfKind<Vol>(brushNamed("PrimaryVolBrush"), [this](const auto& p) { SetPrimaryVolBrush(p); });
    InstallIfKind<Vol>(brushNamed("SecondaryVolBrush"), [this](const auto& p) { SetSecondaryVolBrush(p); });
    InstallIfKind<VolStamp>(stampNamed("PrimaryVolStamp"), [this](const auto& p) { SetPrimaryVolStamp(p); });
    InstallIfKind<VolStamp>(stampNamed("SecondaryVolStamp"), [this](const auto& p) { SetSecondaryVolStamp(p); });
    InstallIfKind<Surf>(brushNamed("PrimarySurfBrush"), [this](const auto& p) { SetPrimarySurfBrush(p); });
    InstallIfKind<Surf>(brushNamed("SecondarySurfBrush"), [this](const auto& p) { SetSecondarySurfBrush(p); });
    InstallIfKind<SurfStamp>(stampNamed("PrimarySurfStamp"), [this](const auto& p) { SetPrimarySurfStamp(p); });
    InstallIfKind<SurfStamp>(stampNamed("SecondarySurfStamp"), [this](const auto& p) { SetSecondarySurfStamp(p); });

    // The list of groups is taken once before the loop, so opening and closing groups in the body
    // does not disturb it.
    for (const QString& sGroup : settings.childGroups()) {
        const std::string sName = ToNarrow(sGroup);
        const std::shared_ptr<xgm::BrushOperation> pBrush = FindBrushOperation(sName);
        if (!pBrush) {
            continue;
        }
        xgm::BrushSettings record;
        // Starts from the brush's defaults, not from the record now in m_Settings. A group holding
        // only fDepth therefore yields that depth and eight default values, whatever was in memory
        // before.
        pBrush->GetDefaultSettings(record);
        settings.beginGroup(sGroup);
        ReadRecord(settings, record);
        settings.endGroup();
        // Replaces an existing record under the name SaveSettings later uses as the sub-group.
        // Brushes without a stored group keep the record they have.
        m_Settings[pBrush->GetClassName()] = record;
    }

    settings.endGroup();
}

void PersistentBrushSettingsManager::SaveSettings(QSettings& settings)
{
    settings.beginGroup(GroupName);
    // The key is written even when nothing is chosen, so an older stored name does not come back
    // at the next restore.
    settings.setValue("PrimaryVolBrush", NameOf(GetPrimaryVolBrush()));
    settings.setValue("SecondaryVolBrush", NameOf(GetSecondaryVolBrush()));
    settings.setValue("PrimarySurfBrush", NameOf(GetPrimarySurfBrush()));
    settings.setValue("SecondarySurfBrush", NameOf(GetSecondarySurfBrush()));
    settings.setValue("PrimaryVolStamp", NameOf(GetPrimaryVolStamp()));
    settings.setValue("SecondaryVolStamp", NameOf(GetSecondaryVolStamp()));
    settings.setValue("PrimarySurfStamp", NameOf(GetPrimarySurfStamp()));
    settings.setValue("SecondarySurfStamp", NameOf(GetSecondarySurfStamp()));
    for (const auto& entry : m_Settings) {
        // Gives nested keys of the form "BrushSettings/<class name>/fStrength", the layout
        // RestoreSettings finds through childGroups.
        settings.beginGroup(QString::fromStdString(entry.first));
        WriteRecord(settings, entry.second);
        settings.endGroup();
    }
    settings.endGroup();
}

std::shared_ptr<PolygonLibraryPart> PersistentBrushSettingsManager::GetDefaultPolygonPart()
{
    if (!m_pDefaultPolygonPart) {
        xgm::VFTriangleMesh disc;
        xgm::DiscGenerator generator;
        // Radius 1 makes the disc 2 units across in the XY plane, unlike parts loaded by the
        // polygon library, which are scaled to a largest side of 1.
        generator.m_fRadius = 1.0f;
        generator.m_nSlices = 64;
        generator.m_vOrigin = Wm4::Vector3f(0.0f, 0.0f, 0.0f);
        generator.m_vAxisX = Wm4::Vector3f(1.0f, 0.0f, 0.0f);
        generator.m_vAxisY = Wm4::Vector3f(0.0f, 1.0f, 0.0f);
        generator.m_vAxisZ = Wm4::Vector3f(0.0f, 0.0f, 1.0f);
        generator.Generate(disc);
        m_pDefaultPolygonPart = std::make_shared<PolygonLibraryPart>();
        // The empty path marks a part that has no file behind it. Building it emits no signal.
        m_pDefaultPolygonPart->Initialize("DEFAULT_POLYGON_PART", QString(), disc);
    }
    return m_pDefaultPolygonPart;
}

void PersistentBrushSettingsManager::SetDefaultPolygonPart(const std::shared_ptr<PolygonLibraryPart>& pPart)
{
    // Stored before the signal, so a listener that calls GetDefaultPolygonPart already gets the
    // new part. Passing null makes that call build the disc afresh. The signal goes out even when
    // the part is unchanged.
    m_pDefaultPolygonPart = pPart;
    m_DefaultPolygonPartChanged.Emit();
}

}  // namespace fc
