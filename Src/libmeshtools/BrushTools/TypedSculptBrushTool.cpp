/*
 * Keeps a sculpting tool's primary and secondary operation and stamp in step with the shared brush
 * settings. The kind structs map a secondary flag to the matching surface or volume slot, so the
 * template holds the logic once for both brushes. Setters go through TakeOperation and TakeStamp,
 * which check the type, update the members and write through to the shared slot; LoadBrushes goes
 * the other way and reads the slots back into the members. Stamps are shared objects that carry
 * the brush size, so each path that brings one in also sets its size.
 */
#include "BrushTools/TypedSculptBrushTool.h"

#include "BrushTools/BrushSettingsManager.h"
#include "Brushes/BrushOperation3D.h"
#include "Brushes/BrushOperationUV.h"
#include "geometry/Stamp.h"

namespace fc {

// ---- the kinds -----------------------------------------------------------------------------

std::shared_ptr<xgm::BrushOperationUV> SurfaceBrushKind::StoredOperation(const BrushSettingsManager& shared,
                                                                        bool bSecondary)
{
    return bSecondary ? shared.GetSecondarySurfBrush() : shared.GetPrimarySurfBrush();
}

void SurfaceBrushKind::StoreOperation(BrushSettingsManager& shared, bool bSecondary,
                                      const std::shared_ptr<xgm::BrushOperationUV>& pOperation)
{
    // The flag picks exactly one slot and leaves the other as it was; StoredOperation must use the
    // same mapping, or LoadBrushes would swap the two brushes.
    if (bSecondary) {
        shared.SetSecondarySurfBrush(pOperation);
    } else {
        shared.SetPrimarySurfBrush(pOperation);
    }
}

std::shared_ptr<xgm::ScalarStampUV> SurfaceBrushKind::StoredStamp(const BrushSettingsManager& shared, bool bSecondary)
{
    return bSecondary ? shared.GetSecondarySurfStamp() : shared.GetPrimarySurfStamp();
}

void SurfaceBrushKind::StoreStamp(BrushSettingsManager& shared, bool bSecondary,
                                  const std::shared_ptr<xgm::ScalarStampUV>& pStamp)
{
    if (bSecondary) {
        shared.SetSecondarySurfStamp(pStamp);
    } else {
        shared.SetPrimarySurfStamp(pStamp);
    }
}

// May return null when no volume brush is set, which LoadBrushes checks before it asks for
// settings.
std::shared_ptr<xgm::BrushOperation3D> VolumeBrushKind::StoredOperation(const BrushSettingsManager& shared,
                                                                       bool bSecondary)
{
    return bSecondary ? shared.GetSecondaryVolBrush() : shared.GetPrimaryVolBrush();
}

void VolumeBrushKind::StoreOperation(BrushSettingsManager& shared, bool bSecondary,
                                     const std::shared_ptr<xgm::BrushOperation3D>& pOperation)
{
    if (bSecondary) {
        shared.SetSecondaryVolBrush(pOperation);
    } else {
        shared.SetPrimaryVolBrush(pOperation);
    }
}

std::shared_ptr<xgm::ScalarStamp3D> VolumeBrushKind::StoredStamp(const BrushSettingsManager& shared, bool bSecondary)
{
    return bSecondary ? shared.GetSecondaryVolStamp() : shared.GetPrimaryVolStamp();
}

void VolumeBrushKind::StoreStamp(BrushSettingsManager& shared, bool bSecondary,
                                 const std::shared_ptr<xgm::ScalarStamp3D>& pStamp)
{
    if (bSecondary) {
        shared.SetSecondaryVolStamp(pStamp);
    } else {
        shared.SetPrimaryVolStamp(pStamp);
    }
}

// ---- the brushes ---------------------------------------------------------------------------

template <class TKind>
TypedSculptBrushTool<TKind>::TypedSculptBrushTool() = default;

template <class TKind>
TypedSculptBrushTool<TKind>::~TypedSculptBrushTool() = default;

// The four getters are defined here because turning the typed pointer into a base pointer needs
// the full operation and stamp classes, which the header only forward-declares.
template <class TKind>
std::shared_ptr<xgm::BrushOperation> TypedSculptBrushTool<TKind>::GetPrimaryBrush()
{
    return m_pPrimaryOperation;
}

template <class TKind>
std::shared_ptr<xgm::Stamp> TypedSculptBrushTool<TKind>::GetPrimaryStamp()
{
    return m_pPrimaryStamp;
}

template <class TKind>
std::shared_ptr<xgm::BrushOperation> TypedSculptBrushTool<TKind>::GetSecondaryBrush()
{
    return m_pSecondaryOperation;
}

template <class TKind>
std::shared_ptr<xgm::Stamp> TypedSculptBrushTool<TKind>::GetSecondaryStamp()
{
    return m_pSecondaryStamp;
}

template <class TKind>
void TypedSculptBrushTool<TKind>::TakeOperation(bool bSecondary, const std::shared_ptr<xgm::BrushOperation>& pOperation)
{
    auto pTyped = std::dynamic_pointer_cast<OperationType>(pOperation);
    // The cast gives null both for a null argument and for an operation of the other kind, so
    // either leaves members, settings and shared slot untouched.
    if (pTyped == nullptr) {
        return;
    }
    (bSecondary ? m_pSecondaryOperation : m_pPrimaryOperation) = pTyped;
    (bSecondary ? m_SecondarySettings : m_PrimarySettings) = Shared()->GetSettings(pTyped);
    TKind::StoreOperation(*Shared(), bSecondary, pTyped);
    // Comes last so that listeners who query the tool find the new operation, its settings and the
    // shared slot already in place.
    AnnounceOperation();
}

template <class TKind>
void TypedSculptBrushTool<TKind>::TakeStamp(bool bSecondary, const std::shared_ptr<xgm::Stamp>& pStamp)
{
    auto pTyped = std::dynamic_pointer_cast<StampType>(pStamp);
    if (pTyped == nullptr) {
        return;
    }
    (bSecondary ? m_pSecondaryStamp : m_pPrimaryStamp) = pTyped;
    // Changes the caller's own stamp object, not a copy, and replaces whatever size it had; unlike
    // a new operation, a new stamp is not announced here.
    pTyped->SetShapeParameter(m_fSize);
    TKind::StoreStamp(*Shared(), bSecondary, pTyped);
}

template <class TKind>
void TypedSculptBrushTool<TKind>::LoadBrushes()
{
    BrushSettingsManager* pShared = Shared();
    m_pPrimaryOperation = TKind::StoredOperation(*pShared, false);
    m_pSecondaryOperation = TKind::StoredOperation(*pShared, true);
    // With an empty slot the operation member becomes null while the settings member keeps its
    // previous values.
    if (m_pPrimaryOperation != nullptr) {
        m_PrimarySettings = pShared->GetSettings(m_pPrimaryOperation);
    }
    if (m_pSecondaryOperation != nullptr) {
        m_SecondarySettings = pShared->GetSettings(m_pSecondaryOperation);
    }
    m_pPrimaryStamp = TKind::StoredStamp(*pShared, false);
    m_pSecondaryStamp = TKind::StoredStamp(*pShared, true);
    // Stamps from the shared slots may carry another size, so they are brought to this tool's;
    // null stamps are skipped.
    ResizeStamps(m_fSize);
}

template <class TKind>
void TypedSculptBrushTool<TKind>::ResizeStamps(float fSize)
{
    // Copies only the pointers, so the stamps themselves are resized. m_fSize is not updated here,
    // and a later LoadBrushes applies that value again.
    for (const auto& pStamp : {m_pPrimaryStamp, m_pSecondaryStamp}) {
        if (pStamp != nullptr) {
            pStamp->SetShapeParameter(fSize);
        }
    }
}

// The template bodies live in this file and the header declares both instantiations extern, so a
// further kind needs a line in each place to link.
template class TypedSculptBrushTool<SurfaceBrushKind>;
template class TypedSculptBrushTool<VolumeBrushKind>;

}  // namespace fc
