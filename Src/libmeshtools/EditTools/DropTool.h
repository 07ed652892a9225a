#pragma once
// Drops an open library part (a patch with one boundary loop) onto a mesh
// object at a decal: the paste operator cuts the region under the decal out
// of the target, deforms the part so that its rim meets the cut and joins
// the two; accept writes the result into the target as one surface change.
//
// Built with the target and the decal (builder: exactly a mesh object, then
// a decal). The part comes through SetPart before activation. The eleven
// drop values live in the operator; their edits are recorded by the tool's
// own snapshots: the first change of an edit records the values before it
// (a node of type 1), the checkpoint the values after it (type 0). The
// create-volume switch is stored, never recorded. The decal's own edits are
// the decal tool's; ending either kind of edit arms the other's snapshot.
//
// The operator's result is computed on demand only (preview, accept). A
// change of the decal's placement makes it redo its whole region; any
// other change of target or decal only marks the result stale. UI thread
// only.

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "Core/ShellToolBuilder.h"
#include "EditTools/DecalTool.h"
#include "EditTools/IDragDrop.h"
#include "EditTools/IDropTarget.h"
#include "EditTools/PartActivationHistoryNode.h"
#include "EditTools/PreviewGeometry.h"
#include "Parts/MeshPart.h"
#include "wm4/Wm4AxisAlignedBox3.h"
#include "Core/ToolTypeIds.h"

namespace xgm {
class BitSet;
class MeshPaste;
}  // namespace xgm

namespace fc {

class DropParamsChangedHistoryNode;

// The decal's and the drop's interfaces both name a scale and an end of
// interaction; this gives the drop's their own names.
class DropToolDragDrop : public IDragDrop
{
public:
    float GetScale() override { return GetDropScale(); }
    void SetScale(float fScale) override { SetDropScale(fScale); }
    void OnInteractionCompleted() override { OnDropCheckpoint(); }

    virtual float GetDropScale() = 0;
    virtual void SetDropScale(float fScale) = 0;
    /// The group "IDragDrop"'s checkpoint.
    virtual void OnDropCheckpoint() = 0;
};

class DropTool : public DecalTool, public DropToolDragDrop, public IDropTarget
{
public:
    static constexpr int TypeID = ToolTypeId::DragDrop;
    /// The snapshot source of a drop-value checkpoint (OnToolEvent).
    static constexpr int DropCheckpointSource = 10;
    static const char* GetParameterGroupName() { return IDragDrop::GetParameterGroupName(); }

    DropTool();
    ~DropTool() override;

    // ---- fc::Tool ------------------------------------------------------------------
    int GetType() const override;
    /// "DragDrop".
    std::string GetTypeName() const override;
    bool Activate() override;
    bool Deactivate() override;
    /// Records the values as they are now (a type-0 composite), then the base update.
    void Update() override;
    /// 8 when the paste can be computed; otherwise reported (fatal error 0) and 16.
    int GetAcceptAction() override;
    /// 4.
    int GetCancelAction() override;
    /// Writes the paste into the target as one recorded surface change.
    void Apply() override;
    /// Arms the drop snapshot unless the source is a drop checkpoint (10),
    /// then the decal tool's handling.
    void OnToolEvent(int nCode) override;
    /// The decal notified: the result goes stale (the whole region with a
    /// placement change) and the display-changed signal is emitted.
    void OnDecalChanged(bool bPlacementChanged) override;

    // ---- added operations ------------------------------------------------------------
    /// Copies the part and keeps its owner; 2 (0 would refuse the part).
    virtual int SetPart(const xgm::MeshPart& part, const std::shared_ptr<void>& pOwner);
    const xgm::MeshPart& GetPartDefinition() const { return m_Part; }
    const std::shared_ptr<void>& GetPartOwner() const { return m_pPartOwner; }
    std::shared_ptr<MeshSO> GetTargetObject() const { return GetTargetSO(); }
    /// The target triangles the preview replaces, pBounds (when given) grown
    /// to hold the region's box; null when there are none.
    virtual const xgm::BitSet* GetPreviewTriangles(Wm4::AxisAlignedBox3f* pBounds);
    /// One record: the result mesh, no primitives, invalid when the paste failed.
    virtual void GetPreviewMeshes(std::list<PreviewGeometry>& vPreviews);
    virtual bool IsPreviewReady();
    bool ComputeResultValid();
    /// The face groups the pasted part takes in the target, ascending.
    void GetResultGroups(std::vector<unsigned>& vGroups);
    /// Publishes the decal's frame again and brings the paste up to date
    /// through the tool manager's guarded executor, as accept does; whether
    /// the result is valid.
    bool UpdateDrop();
    /// Appends the IDs the dropped part's region takes in the target (its
    /// face groups there, ascending, without duplicates).
    void GetResultIDs(std::vector<int>& vIDs);
    /// Nothing: the drop values have no reset.
    void OnResetToDefaults() {}
    /// The group "IDragDrop"'s checkpoint: the end snapshot of a changed edit.
    void OnDropCheckpoint() override;
    xgm::MeshPaste& GetPaste() { return *m_pPaste; }
    bool IsSnapshotPending() const { return m_bSnapshotPending; }

    // ---- fc::IDragDrop ---------------------------------------------------------------
    bool IsEnabled() override { return true; }
    bool SupportsDropType() override { return true; }
    int GetDropType() override;
    void SetDropType(int nType) override;
    bool SupportsOptimize() override { return true; }
    bool GetOptimize() override;
    void SetOptimize(bool bOptimize) override;
    bool SupportsCreateVolume() override { return true; }
    bool GetCreateVolume() override;
    void SetCreateVolume(bool bCreate) override;
    bool SupportsFlip() override { return true; }
    bool GetFlip() override;
    void SetFlip(bool bFlip) override;
    bool SupportsBend() override { return true; }
    float GetBend() override;
    void SetBend(float fBend) override;
    bool SupportsOffset() override { return true; }
    float GetOffset() override;
    void SetOffset(float fOffset) override;
    bool SupportsBulge() override { return true; }
    float GetBulge() override;
    void SetBulge(float fBulge) override;
    bool SupportsSmoothRadius() override { return true; }
    float GetSmoothRadius() override;
    void SetSmoothRadius(float fRadius) override;
    bool SupportsScale() override { return true; }
    float GetDropScale() override;
    void SetDropScale(float fScale) override;
    bool SupportsScaleFalloff() override { return true; }
    float GetScaleFalloff() override;
    void SetScaleFalloff(float fFalloff) override;
    bool SupportsTweakRadius() override { return true; }
    float GetTweakRadius() override;
    void SetTweakRadius(float fRadius) override;
    /// The gizmo's tilt, heading and twist are the deformer vector.
    void SetOrientation(float fTilt, float fHeading, float fTwist) override;
    void EndOrientationEdit() override { OnDropCheckpoint(); }

    bool HasDeformerVector() const { return true; }
    void GetDeformerVector(float& a, float& b, float& c) const;
    void SetDeformerVector(float a, float b, float c);

    // ---- fc::IDropTarget -------------------------------------------------------------
    std::shared_ptr<MeshSO> GetDropTarget() override { return GetTargetSO(); }

private:
    std::shared_ptr<DropParamsChangedHistoryNode> MakeParamsNode(bool bIsEnd);
    /// Steps 2 (begin snapshot) before a drop value is stored.
    void BeginDropEdit();
    /// The steps after a drop value was stored.
    void EndDropEdit();
    void PreparePart();
    /// Brings the decal's map up to date for the operator.
    void UpdateDecal();

    xgm::MeshPart m_Part;
    std::shared_ptr<void> m_pPartOwner;
    xgm::MeshPaste* m_pPaste;
    float m_vDeformer[3] = {0.0f, 0.0f, 0.0f};
    bool m_bChangedSinceSnapshot = false;
    bool m_bSnapshotPending = false;
};

class DropToolBuilder : public ShellToolBuilder
{
public:
    DropToolBuilder();

protected:
    std::shared_ptr<Tool> MakeTool() override;
    void BindTargets(Tool& tool, const ObjectList& vTargets) override;
};

/// The drop values at one moment; type 0 after an edit, 1 before it.
class DropParamsChangedHistoryNode : public ToolHistoryNode
{
public:
    explicit DropParamsChangedHistoryNode(bool bIsEnd) : m_bIsEnd(bIsEnd) {}
    int32_t GetType() const override { return m_bIsEnd ? 0 : 1; }
    /// "[DropTool - ParamsChanged]".
    std::string Describe() const override;
    /// Sets every value back through the tool's setters (both directions).
    void Apply(const std::shared_ptr<Tool>& pTool, bool bRedo) override;

    bool m_bIsEnd;
    int m_nDeformType = 0;
    bool m_bOptimize = false;
    bool m_bFlip = false;
    float m_fBend = 0.0f;
    float m_fOffset = 0.0f;
    float m_fBulge = 0.0f;
    float m_fSmoothRadius = 0.0f;
    float m_fScale = 0.0f;
    float m_fScaleFalloff = 0.0f;
    float m_fTweakRadius = 0.0f;
    float m_vDeformer[3] = {0.0f, 0.0f, 0.0f};
};

/// The operator's captured reference decal size.
class DropInternalParamsChangedHistoryNode : public ToolHistoryNode
{
public:
    explicit DropInternalParamsChangedHistoryNode(float fReferenceSize) : m_fReferenceSize(fReferenceSize) {}
    int32_t GetType() const override { return 0; }
    /// "[DropTool - InternalParams]".
    std::string Describe() const override;
    void Apply(const std::shared_ptr<Tool>& pTool, bool bRedo) override;

    float m_fReferenceSize;
};

/// The part handed to the tool, given back to a tool rebuilt by undo or redo.
class DropActivationChangedHistoryNode : public PartActivationHistoryNode<DropTool>
{
public:
    using PartActivationHistoryNode<DropTool>::PartActivationHistoryNode;
    /// "[DropTool - ActivationChanged (Activated)]" or "(Deactivated)".
    std::string Describe() const override { return DescribeFor("DropTool"); }
};

}  // namespace fc
