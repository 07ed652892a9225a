#pragma once
// The brushes of one kind of sculpting tool: the primary and secondary
// operation and falloff stamp, typed as the tool applies them (UV operations
// and stamps for the surface brush, 3D ones for the volume brush), with their
// slots in the shared brush settings, and the kind's brush interface (IBrush,
// IVolBrush) with the answers both brushes give alike: strength, size,
// symmetry, lazyness and flow are supported and read from the sculpting
// core; the setters of strength, size and lazyness, which clamp as each
// interface says, are the tools'.
//
// A setter takes only an operation or a stamp of the tool's kind and ignores
// any other. A new operation brings its settings record from the shared
// settings, is stored there and is announced by the tool; a new stamp takes
// the brush size as its radius and is stored.
//
// UI thread only.

#include <memory>

#include "BrushTools/IBrush.h"
#include "BrushTools/IVolBrush.h"
#include "BrushTools/SculptBrushTool.h"

namespace xgm {
class BrushOperation3D;
class BrushOperationUV;
class ScalarStamp3D;
class ScalarStampUV;
}  // namespace xgm

namespace fc {

class BrushSettingsManager;

/// The surface brush's kind: UV operations and stamps in the shared
/// settings' surface-brush slots.
struct SurfaceBrushKind
{
    using Interface = IBrush;
    using OperationType = xgm::BrushOperationUV;
    using StampType = xgm::ScalarStampUV;
    static std::shared_ptr<OperationType> StoredOperation(const BrushSettingsManager& shared, bool bSecondary);
    static void StoreOperation(BrushSettingsManager& shared, bool bSecondary,
                               const std::shared_ptr<OperationType>& pOperation);
    static std::shared_ptr<StampType> StoredStamp(const BrushSettingsManager& shared, bool bSecondary);
    static void StoreStamp(BrushSettingsManager& shared, bool bSecondary, const std::shared_ptr<StampType>& pStamp);
};

/// The volume brush's kind: 3D operations and stamps in the shared settings'
/// volume-brush slots.
struct VolumeBrushKind
{
    using Interface = IVolBrush;
    using OperationType = xgm::BrushOperation3D;
    using StampType = xgm::ScalarStamp3D;
    static std::shared_ptr<OperationType> StoredOperation(const BrushSettingsManager& shared, bool bSecondary);
    static void StoreOperation(BrushSettingsManager& shared, bool bSecondary,
                               const std::shared_ptr<OperationType>& pOperation);
    static std::shared_ptr<StampType> StoredStamp(const BrushSettingsManager& shared, bool bSecondary);
    static void StoreStamp(BrushSettingsManager& shared, bool bSecondary, const std::shared_ptr<StampType>& pStamp);
};

template <class TKind>
class TypedSculptBrushTool : public SculptBrushTool, public TKind::Interface
{
public:
    using OperationType = typename TKind::OperationType;
    using StampType = typename TKind::StampType;

    ~TypedSculptBrushTool() override;

    // ---- BrushTool -----------------------------------------------------------------------

    void SetPrimaryBrush(std::shared_ptr<xgm::BrushOperation> pOperation) override { TakeOperation(false, pOperation); }
    std::shared_ptr<xgm::BrushOperation> GetPrimaryBrush() override;
    void SetPrimaryStamp(std::shared_ptr<xgm::Stamp> pStamp) override { TakeStamp(false, pStamp); }
    std::shared_ptr<xgm::Stamp> GetPrimaryStamp() override;
    void SetSecondaryBrush(std::shared_ptr<xgm::BrushOperation> pOperation) override
    {
        TakeOperation(true, pOperation);
    }
    std::shared_ptr<xgm::BrushOperation> GetSecondaryBrush() override;
    void SetSecondaryStamp(std::shared_ptr<xgm::Stamp> pStamp) override { TakeStamp(true, pStamp); }
    std::shared_ptr<xgm::Stamp> GetSecondaryStamp() override;

    // ---- the kind's brush interface ------------------------------------------------------

    bool SupportsStrength() override { return true; }
    float GetStrength() override { return ActiveSettings().fStrength; }
    bool SupportsSize() override { return true; }
    float GetSize() override { return m_fSize; }
    bool SupportsSymmetry() override { return true; }
    bool GetSymmetry() override { return m_bSymmetric; }
    void SetSymmetry(bool bSymmetric) override { SetSymmetryValue(bSymmetric); }
    bool SupportsLazyness() override { return true; }
    float GetLazyness() override { return m_fLazyness; }
    /// The volume brush calls it "continuous": the UI keeps stamping while
    /// the button is held still.
    bool SupportsFlow() override { return true; }
    bool GetFlow() override { return GetFlowValue(); }
    void SetFlow(bool bFlow) override { SetFlowValue(bFlow); }

protected:
    TypedSculptBrushTool();

    /// The operation of the brush in use.
    std::shared_ptr<OperationType> SelectedOperation() const
    {
        return m_bSecondary ? m_pSecondaryOperation : m_pPrimaryOperation;
    }
    /// The falloff of the brush in use.
    std::shared_ptr<StampType> SelectedStamp() const { return m_bSecondary ? m_pSecondaryStamp : m_pPrimaryStamp; }

    /// Tells the listeners that a new operation was taken.
    virtual void AnnounceOperation() = 0;
    void EmitBrushChanged() override { this->m_BrushChangedSignal.Emit(); }

    void LoadBrushes() override;
    void ResizeStamps(float fSize) override;

    std::shared_ptr<OperationType> m_pPrimaryOperation;
    std::shared_ptr<OperationType> m_pSecondaryOperation;
    std::shared_ptr<StampType> m_pPrimaryStamp;
    std::shared_ptr<StampType> m_pSecondaryStamp;

private:
    void TakeOperation(bool bSecondary, const std::shared_ptr<xgm::BrushOperation>& pOperation);
    void TakeStamp(bool bSecondary, const std::shared_ptr<xgm::Stamp>& pStamp);
};

extern template class TypedSculptBrushTool<SurfaceBrushKind>;
extern template class TypedSculptBrushTool<VolumeBrushKind>;

}  // namespace fc
