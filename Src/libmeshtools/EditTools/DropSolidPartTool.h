#pragma once
// Places a closed library part (a solid) on a mesh object at a decal and, on
// accept, appends it to the target mesh (operation 0), makes it a new object
// "Dropped Part N" (1), or unites it with the target (2) or subtracts it
// from the target (3) by a mesh boolean. The placement is rigid: the solid
// paste turns the part into the decal's surface frame, scales it by radius /
// reference size and lifts it by the offset.
//
// The tool keeps its own copies of the decal's radius, angle, position and
// frame (it is no decal tool). Its parameters ("radius", "radiusWorld",
// "angle", "position" in "IDecal"; "operationType", "flip", "offset",
// "offsetWorld", "initialFrameX" in "IDragDropSolid") are recorded by the
// parameter set's values node at each checkpoint. Every activation starts
// from operation 0, no flip, no offset and the part's own size.
//
// A union or difference whose boolean fails is reported and the accept
// answers 16: the part is never appended in its place. UI thread only.

#include <list>
#include <memory>
#include <string>

#include "Core/HistoryNode.h"
#include "Core/ShellToolBuilder.h"
#include "Core/Tool.h"
#include "EditTools/IDecal.h"
#include "EditTools/IDragDropSolid.h"
#include "EditTools/PartActivationHistoryNode.h"
#include "EditTools/PreviewGeometry.h"
#include "Parts/MeshPart.h"
#include "SceneGraph/SceneObject.h"
#include "Core/ToolTypeIds.h"

namespace xgm {
class MeshChange;
class MeshPasteSolid;
}  // namespace xgm

namespace fc {

class DecalSO;
class MeshSO;

class DropSolidPartTool : public Tool, public SceneObject::IListener, public IDecal, public IDragDropSolid
{
public:
    static constexpr int TypeID = ToolTypeId::DragDropSolid;
    static constexpr float MinRadius = 0.00001f;

    DropSolidPartTool();
    ~DropSolidPartTool() override;

    // ---- fc::Tool ------------------------------------------------------------------
    int GetType() const override;
    /// "DragDropSolid".
    std::string GetTypeName() const override;
    bool Activate() override;
    bool Deactivate() override;
    void Update() override;
    void OnBeforeDeactivate() override;
    void Shutdown() override;
    /// 16 (after fatal error 0) when the part cannot be placed, or when the
    /// boolean of operation 2 or 3 fails (fatal error 1); else 8.
    int GetAcceptAction() override;
    /// 4.
    int GetCancelAction() override;
    void Apply() override;

    // ---- added operations ------------------------------------------------------------
    /// Takes both objects as their owner, listens to the decal and becomes one of its users.
    void Initialize(const std::shared_ptr<MeshSO>& pTarget, const std::shared_ptr<DecalSO>& pDecal);
    void InvalidateResult(bool bPlacementChanged);
    /// Copies the part and keeps its owner; 2 (0 would refuse the part).
    virtual int SetPart(const xgm::MeshPart& part, const std::shared_ptr<void>& pOwner);
    const xgm::MeshPart& GetPartDefinition() const { return m_Part; }
    std::shared_ptr<MeshSO> GetTargetObject() const { return m_pTarget; }
    std::shared_ptr<MeshSO> GetTargetSO() const { return m_pTarget; }
    std::shared_ptr<DecalSO> GetDecal() const { return m_pDecal; }
    virtual void GetPreviewMeshes(std::list<PreviewGeometry>& vPreviews);
    virtual bool IsPreviewReady();
    float GetRadiusWorld();
    void SetRadiusWorld(float fRadius);
    float GetOffsetWorld();
    void SetOffsetWorld(float fOffset);
    float GetReferenceSize() const { return m_fReferenceSize; }
    /// Computes the boolean of operations 2 and 3 into the stored result;
    /// false when the placement is not valid or the boolean fails.
    bool RunBoolean();
    xgm::MeshPasteSolid& GetPaste() { return *m_pPaste; }

    // ---- fc::IDecal ------------------------------------------------------------------
    bool IsEnabled() override { return true; }
    bool SupportsRadius() override { return true; }
    float GetRadius() override { return m_fRadius; }
    void SetRadius(float fRadius) override;
    bool SupportsAngle() override { return true; }
    float GetAngle() override { return m_fAngle; }
    void SetAngle(float fAngle) override;
    bool SupportsPosition() override { return true; }
    Wm4::Vector3f GetPosition() override { return m_Frame.GetOrigin(); }
    void SetPosition(const Wm4::Vector3f& vPosition) override;
    bool SupportsFrame() override { return true; }
    xgm::Frame3f GetFrame() override { return m_Frame; }
    void OnStateCheckpoint() override;
    bool SupportsSize() override { return true; }
    float GetSize() override { return GetRadius(); }
    void SetSize(float fSize) override { SetRadius(fSize); }
    void OnInteractionCompleted() override { OnStateCheckpoint(); }
    void SetFrame(const xgm::Frame3f& frame) override { SetPosition(frame.GetOrigin()); }
    float GetRotation() override { return GetAngle(); }
    void SetRotation(float fAngle) override { SetAngle(fAngle); }
    float GetScale() override { return GetRadiusWorld(); }
    void SetScale(float fScale) override { SetRadiusWorld(fScale); }
    /// Both interfaces' end of a handle drag: the checkpoint.
    void EndEdit() override { OnStateCheckpoint(); }

    // ---- fc::IDragDropSolid ----------------------------------------------------------
    bool SupportsOperationType() override { return true; }
    int GetOperationType() override { return m_nOperationType; }
    void SetOperationType(int nType) override;
    bool SupportsFlip() override { return true; }
    bool GetFlip() override;
    void SetFlip(bool bFlip) override;
    bool SupportsOffset() override { return true; }
    float GetOffset() override;
    void SetOffset(float fOffset) override;
    Wm4::Vector3f GetInitialFrameX() override { return m_vInitialFrameX; }
    void SetInitialFrameX(const Wm4::Vector3f& vX) override;
    void OnDragDropSolidCheckpoint() override { OnStateCheckpoint(); }
    /// The "IDragDropSolid" reset: offset 0, no flip, the part's own size.
    void OnResetToDefaults();

    // ---- listener ------------------------------------------------------------------
    void OnChanged(SceneObject* pObject, SOChangedFlagSet flags) override;

private:
    void PushActivationChange(bool bActivated);
    void PreparePart();
    /// The part prepared and every value as a new activation has it.
    void StartFromPart();
    void CopyDecalFrame();
    void NotifyDecalParametersChanged();
    void NotifyDropParametersChanged();
    void UpdateDecal();

    std::shared_ptr<MeshSO> m_pTarget;
    std::shared_ptr<DecalSO> m_pDecal;
    xgm::MeshPart m_Part;
    std::shared_ptr<void> m_pPartOwner;
    float m_fReferenceSize = 1.0f;
    float m_fRadius = 1.0f;
    Wm4::Vector3f m_vInitialFrameX = Wm4::Vector3f(1.0f, 0.0f, 0.0f);
    float m_fAngle = 0.0f;
    xgm::Frame3f m_Frame;
    int m_nOperationType = 0;
    bool m_bFlip = false;
    float m_fOffset = 0.0f;
    xgm::MeshPasteSolid* m_pPaste;
    std::shared_ptr<xgm::MeshChange> m_pBooleanResult;
};

class DropSolidPartToolBuilder : public ShellToolBuilder
{
public:
    DropSolidPartToolBuilder();

protected:
    std::shared_ptr<Tool> MakeTool() override;
    void BindTargets(Tool& tool, const ObjectList& vTargets) override;
};

class DropSolidPartActivationChangedHistoryNode : public PartActivationHistoryNode<DropSolidPartTool>
{
public:
    using PartActivationHistoryNode<DropSolidPartTool>::PartActivationHistoryNode;
    /// "[DropSolidPartTool - ActivationChanged (Activated)]" or "(Deactivated)".
    std::string Describe() const override { return DescribeFor("DropSolidPartTool"); }
};

}  // namespace fc
