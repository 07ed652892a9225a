/*
 * Holds the current brush, stamp and texture choices and hands them to tools. Choices pass through
 * small copy helpers in both directions, so a tool's object and the stored one are separate, while
 * textures, the stamp edit and the prototypes are answered as shared pointers. Settings records
 * hang on the operation's class name rather than on the object, which is why a fresh copy from a
 * getter still finds the record its predecessor used. Operation prototypes have to be added before
 * FindBrushOperation can find them; the stamp prototypes are there from construction.
 */
#include "BrushTools/BrushSettingsManager.h"

#include "Brushes/BrushOperation.h"
#include "Brushes/BrushOperation3D.h"
#include "Brushes/BrushOperationUV.h"
#include "Core/MeshToolsAssert.h"
#include "Stamps/LocalMeshEdit.h"
#include "geometry/FalloffStamps.h"
#include "geometry/VectorUtil.h"

namespace fc {

namespace {

// The frame at vOrigin whose Z axis is the normalised normal, with X and Y
// the perpendicular pair of the normal.
xgm::Frame3f FrameFromNormal(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vNormal)
{
    // Normalised first because the perpendicular pair is built from vZ and all three vectors
    // become the frame's axes.
    const Wm4::Vector3f vZ = xgm::Normalized(vNormal);
    Wm4::Vector3f vX, vY;
    xgm::ComputePerpVectors(vZ, vX, vY, true);
    return xgm::Frame3f(vOrigin, vX, vY, vZ);
}

template <class Operation>
std::shared_ptr<Operation> CopyOf(const std::shared_ptr<Operation>& pOperation)
{
    return pOperation ? pOperation->Copy() : nullptr;
}

// These overloads let the templates below pick Clone3D or CloneUV from the stamp's static type.
// They must stay above those templates: the stamp types belong to xgm, so argument-dependent
// lookup would not find functions declared later in this namespace.
std::shared_ptr<xgm::ScalarStamp3D> CloneStamp(const xgm::ScalarStamp3D& stamp) { return stamp.Clone3D(); }
std::shared_ptr<xgm::ScalarStampUV> CloneStamp(const xgm::ScalarStampUV& stamp) { return stamp.CloneUV(); }

template <class ScalarStamp>
std::shared_ptr<ScalarStamp> CloneOf(const std::shared_ptr<ScalarStamp>& pStamp)
{
    return pStamp ? CloneStamp(*pStamp) : nullptr;
}

// Stores a new operation made from pOperation; a null argument is a caller's
// mistake and keeps the current choice.
template <class Operation>
void StoreCopy(std::shared_ptr<Operation>& pStored, const std::shared_ptr<Operation>& pOperation)
{
    fcASSERT(pOperation != nullptr);
    if (pOperation) {
        // The stored pointer is replaced and the old operation is not modified, so anyone still
        // holding the old one sees no change.
        pStored = pOperation->Copy();
    }
}

template <class ScalarStamp>
void StoreClone(std::shared_ptr<ScalarStamp>& pStored, const std::shared_ptr<ScalarStamp>& pStamp)
{
    fcASSERT(pStamp != nullptr);
    if (pStamp) {
        pStored = CloneStamp(*pStamp);
    }
}

}  // namespace

// The symmetry frame starts at the origin with its Z axis along +X, so the default mirror plane is
// x = 0. The four brush operations stay null here, and their getters answer null until a setter
// has been given an operation; the four stamps and the stamp edit are set from the start.
BrushSettingsManager::BrushSettingsManager()
    : m_SymmetryFrame(FrameFromNormal(Wm4::Vector3f(0.0f, 0.0f, 0.0f), Wm4::Vector3f(1.0f, 0.0f, 0.0f)))
{
    MakeStampPrototypes();
    // The default stamp choices are objects of their own, not the prototypes.
    m_pPrimarySurfStamp = std::make_shared<xgm::WyvillDiscStampUV>(1.0f, 0.4f);
    m_pSecondarySurfStamp = std::make_shared<xgm::CosineStampUV>(1.0f);
    m_pPrimaryVolStamp = std::make_shared<xgm::WyvillDiscStamp3D>(1.0f, 0.3f);
    m_pSecondaryVolStamp = std::make_shared<xgm::CosineStamp3D>(1.0f);
    m_pStampEdit = std::make_shared<xgm::InsertPolyLineEditUV>();
}

void BrushSettingsManager::SetStampEdit(const std::shared_ptr<xgm::LocalMeshEdit>& pEdit)
{
    // Null is ignored without an assert here, unlike in the brush and stamp setters.
    if (pEdit != nullptr) {
        m_pStampEdit = pEdit->MakeNew();
    }
}

BrushSettingsManager::~BrushSettingsManager() = default;

void BrushSettingsManager::ResetToDefaults()
{
    // A temporary manager supplies the defaults, so they are written down once, in the member
    // initialisers and the constructor. Copying is deleted for the class, hence the
    // member-by-member list: a new option has to be added to it or it will survive a reset. The
    // stamps taken over outlive the temporary through their shared pointers.
    const BrushSettingsManager fresh;
    m_Settings.clear();
    m_fBrushSize = fresh.m_fBrushSize;
    m_vBrushColor = fresh.m_vBrushColor;
    m_bSymmetric = fresh.m_bSymmetric;
    // Assigned directly, since SetEditingSymmetryPlane would emit when the value differs.
    m_bEditingSymmetryPlane = fresh.m_bEditingSymmetryPlane;
    m_SymmetryFrame = fresh.m_SymmetryFrame;
    m_mSymmetryRotation = fresh.m_mSymmetryRotation;
    m_vSymmetryOrigin = fresh.m_vSymmetryOrigin;
    m_bSurfSnap = fresh.m_bSurfSnap;
    m_bSurfaceBrushFlag = fresh.m_bSurfaceBrushFlag;
    m_bAlignToStroke = fresh.m_bAlignToStroke;
    m_bContinuous = fresh.m_bContinuous;
    m_fLazyness = fresh.m_fLazyness;
    m_bRestrictToGroup = fresh.m_bRestrictToGroup;
    m_bRestrictToExterior = fresh.m_bRestrictToExterior;
    m_bHoldBoundary = fresh.m_bHoldBoundary;
    m_bPreserveGroups = fresh.m_bPreserveGroups;
    m_fCreaseAngleThreshold = fresh.m_fCreaseAngleThreshold;
    m_bAllowBackFaces = fresh.m_bAllowBackFaces;
    m_nExpandMode = fresh.m_nExpandMode;
    m_pPrimarySurfBrush = fresh.m_pPrimarySurfBrush;
    m_pSecondarySurfBrush = fresh.m_pSecondarySurfBrush;
    m_pPrimarySurfStamp = fresh.m_pPrimarySurfStamp;
    m_pSecondarySurfStamp = fresh.m_pSecondarySurfStamp;
    m_pPrimaryVolBrush = fresh.m_pPrimaryVolBrush;
    m_pSecondaryVolBrush = fresh.m_pSecondaryVolBrush;
    m_pPrimaryVolStamp = fresh.m_pPrimaryVolStamp;
    m_pSecondaryVolStamp = fresh.m_pSecondaryVolStamp;
    m_pStampEdit = fresh.m_pStampEdit;
    m_pPrimaryBrushTexture = fresh.m_pPrimaryBrushTexture;
    m_pSecondaryBrushTexture = fresh.m_pSecondaryBrushTexture;
    m_DetachedSettings = fresh.m_DetachedSettings;
}

// The order is visible through GetStampPrototypes, so inserting a shape shifts the indices after
// it: the 3-D shapes take 0 to 5 and the UV shapes 6 to 10, which puts CosineStampUV at 9.
void BrushSettingsManager::MakeStampPrototypes()
{
    m_vStampPrototypes = {
        std::make_shared<xgm::WyvillPointStamp3D>(1.0f),
        std::make_shared<xgm::WyvillDiscStamp3D>(1.0f, 0.3f),
        std::make_shared<xgm::CosineStamp3D>(1.0f),
        std::make_shared<xgm::LinearStamp3D>(1.0f),
        std::make_shared<xgm::SpikeStamp3D>(1.0f),
        std::make_shared<xgm::HemisphereStamp3D>(1.0f),
        std::make_shared<xgm::ConstantStampUV>(1.0f, 1.0f),
        std::make_shared<xgm::WyvillPointStampUV>(1.0f),
        std::make_shared<xgm::WyvillDiscStampUV>(1.0f, 0.4f),
        std::make_shared<xgm::CosineStampUV>(1.0f),
        std::make_shared<xgm::HemisphereStampUV>(1.0f),
    };
}

// ---- brush choices ---------------------------------------------------------------------

std::shared_ptr<xgm::BrushOperationUV> BrushSettingsManager::GetPrimarySurfBrush() const
{
    return CopyOf(m_pPrimarySurfBrush);
}

void BrushSettingsManager::SetPrimarySurfBrush(const std::shared_ptr<xgm::BrushOperationUV>& pBrush)
{
    StoreCopy(m_pPrimarySurfBrush, pBrush);
}

std::shared_ptr<xgm::BrushOperationUV> BrushSettingsManager::GetSecondarySurfBrush() const
{
    return CopyOf(m_pSecondarySurfBrush);
}

void BrushSettingsManager::SetSecondarySurfBrush(const std::shared_ptr<xgm::BrushOperationUV>& pBrush)
{
    StoreCopy(m_pSecondarySurfBrush, pBrush);
}

std::shared_ptr<xgm::BrushOperation3D> BrushSettingsManager::GetPrimaryVolBrush() const
{
    return CopyOf(m_pPrimaryVolBrush);
}

void BrushSettingsManager::SetPrimaryVolBrush(const std::shared_ptr<xgm::BrushOperation3D>& pBrush)
{
    StoreCopy(m_pPrimaryVolBrush, pBrush);
}

std::shared_ptr<xgm::BrushOperation3D> BrushSettingsManager::GetSecondaryVolBrush() const
{
    return CopyOf(m_pSecondaryVolBrush);
}

void BrushSettingsManager::SetSecondaryVolBrush(const std::shared_ptr<xgm::BrushOperation3D>& pBrush)
{
    StoreCopy(m_pSecondaryVolBrush, pBrush);
}

// ---- stamp choices ---------------------------------------------------------------------

std::shared_ptr<xgm::ScalarStampUV> BrushSettingsManager::GetPrimarySurfStamp() const
{
    return CloneOf(m_pPrimarySurfStamp);
}

void BrushSettingsManager::SetPrimarySurfStamp(const std::shared_ptr<xgm::ScalarStampUV>& pStamp)
{
    StoreClone(m_pPrimarySurfStamp, pStamp);
}

std::shared_ptr<xgm::ScalarStampUV> BrushSettingsManager::GetSecondarySurfStamp() const
{
    return CloneOf(m_pSecondarySurfStamp);
}

void BrushSettingsManager::SetSecondarySurfStamp(const std::shared_ptr<xgm::ScalarStampUV>& pStamp)
{
    StoreClone(m_pSecondarySurfStamp, pStamp);
}

std::shared_ptr<xgm::ScalarStamp3D> BrushSettingsManager::GetPrimaryVolStamp() const
{
    return CloneOf(m_pPrimaryVolStamp);
}

void BrushSettingsManager::SetPrimaryVolStamp(const std::shared_ptr<xgm::ScalarStamp3D>& pStamp)
{
    StoreClone(m_pPrimaryVolStamp, pStamp);
}

std::shared_ptr<xgm::ScalarStamp3D> BrushSettingsManager::GetSecondaryVolStamp() const
{
    return CloneOf(m_pSecondaryVolStamp);
}

void BrushSettingsManager::SetSecondaryVolStamp(const std::shared_ptr<xgm::ScalarStamp3D>& pStamp)
{
    StoreClone(m_pSecondaryVolStamp, pStamp);
}

// ---- brush textures ----------------------------------------------------------------------

std::shared_ptr<xgm::Image> BrushSettingsManager::GetPrimaryBrushTexture() const
{
    return m_pPrimaryBrushTexture;
}

void BrushSettingsManager::SetPrimaryBrushTexture(const std::shared_ptr<xgm::Image>& pTexture)
{
    // Stored before the signal goes out, so that a handler calling the getter already receives the
    // new texture.
    m_pPrimaryBrushTexture = pTexture;
    m_TextureChanged.Emit(0);
}

std::shared_ptr<xgm::Image> BrushSettingsManager::GetSecondaryBrushTexture() const
{
    return m_pSecondaryBrushTexture;
}

void BrushSettingsManager::SetSecondaryBrushTexture(const std::shared_ptr<xgm::Image>& pTexture)
{
    m_pSecondaryBrushTexture = pTexture;
    m_TextureChanged.Emit(1);
}

// ---- settings records ------------------------------------------------------------------

xgm::BrushSettings& BrushSettingsManager::GetSettings(const std::shared_ptr<const xgm::BrushOperation>& pOperation)
{
    fcASSERT(pOperation != nullptr);
    if (!pOperation) {
        // Cleared on each null request, so values written by an earlier caller do not carry over.
        // Those callers share this one object: a second null request also resets the record that
        // the first still refers to.
        m_DetachedSettings = xgm::BrushSettings();
        return m_DetachedSettings;
    }
    // Operations with equal class names share one record, whichever object is passed in.
    const std::string sName = pOperation->GetClassName();
    auto found = m_Settings.find(sName);
    if (found == m_Settings.end()) {
        xgm::BrushSettings settings;
        // Runs only when the class has no record yet. Once one exists, whether made here or by
        // SetSettings, the operation's defaults are not applied again; fields the operation leaves
        // alone keep the record's own defaults.
        pOperation->GetDefaultSettings(settings);
        found = m_Settings.emplace(sName, settings).first;
    }
    // Map entries do not move when others are inserted, so this reference survives later requests
    // for new classes. Erasing the entry would end it.
    return found->second;
}

void BrushSettingsManager::SetSettings(const std::shared_ptr<const xgm::BrushOperation>& pOperation,
                                       const xgm::BrushSettings& settings)
{
    fcASSERT(pOperation != nullptr);
    if (pOperation) {
        // An existing entry is assigned in place, so a reference obtained earlier from GetSettings
        // shows the new values at once. For a class without a record this creates one.
        m_Settings[pOperation->GetClassName()] = settings;
    }
}

// ---- prototypes --------------------------------------------------------------------------

void BrushSettingsManager::AddBrushOperationPrototype(const std::shared_ptr<xgm::BrushOperation>& pPrototype)
{
    fcASSERT(pPrototype != nullptr);
    if (!pPrototype) {
        return;
    }
    const std::string sName = pPrototype->GetClassName();
    for (std::shared_ptr<xgm::BrushOperation>& pKnown : m_vOperationPrototypes) {
        if (pKnown->GetClassName() == sName) {
            // Replacing in place keeps the list position and leaves one entry per class name, so
            // FindBrushOperation has at most one match. An operation found earlier stays alive for
            // whoever holds it, but later searches give the new one.
            pKnown = pPrototype;
            return;
        }
    }
    m_vOperationPrototypes.push_back(pPrototype);
}

// The result is the registered object itself, so changing it changes what later searches answer;
// passing it to a brush setter stores a separate copy. It has the base type and needs a downcast
// before the volume or surface setters accept it.
std::shared_ptr<xgm::BrushOperation> BrushSettingsManager::FindBrushOperation(const std::string& sName) const
{
    // An unknown script name comes out of BrushOpNameTable as an empty text and so ends as null
    // here.
    if (sName.empty()) {
        return nullptr;
    }
    for (const std::shared_ptr<xgm::BrushOperation>& pPrototype : m_vOperationPrototypes) {
        if (pPrototype->GetClassName() == sName) {
            return pPrototype;
        }
    }
    return nullptr;
}

std::shared_ptr<xgm::Stamp> BrushSettingsManager::FindStamp(const std::string& sName) const
{
    if (sName.empty()) {
        return nullptr;
    }
    for (const std::shared_ptr<xgm::Stamp>& pPrototype : m_vStampPrototypes) {
        // Stamps are matched by GetTypeName, whereas operations are matched by GetClassName. The
        // result is the shared prototype, so resizing it would alter the list entry too.
        if (pPrototype->GetTypeName() == sName) {
            return pPrototype;
        }
    }
    return nullptr;
}

}  // namespace fc
