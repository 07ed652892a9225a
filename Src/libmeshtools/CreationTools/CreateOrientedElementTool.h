#pragma once
// The base of the tools that place an oriented element (a pivot) on their
// target objects (type 70, "CreateOrientedElement"; abstract).
//
// The tool UI hands the tool view rays on press, drag and release
// (UpdateFromRay). For each ray the placement mode finds a frame on the
// targets (surfaceFrame), which the frame mode turns and the offset shifts
// along its Y axis (elementFrame, the preview). Every frame placed on a
// surface ends with the surface normal in its Y axis. Nothing is created
// until DropElement: it hands the preview frame to the subclass's
// CreateElement, and a copy mirrored across the symmetry plane (x = 0 at
// activation) when symmetric is on, then closes one undo step. A drop
// without a new placement since the last one creates nothing.
//
// Placement modes (positionMode), with the hit of the nearest target along
// the ray:
//    0 surface point           1 nearest vertex         2 nearest edge point
//    3 nearest edge midpoint   4 triangle centroid      5 group border point
//    6 group region centre     7 group border-loop centre
//    8 boundary-loop centre   10 midpoint along the ray 11 midpoint along the normal
//   20 bounding-box centre    21 the object's own frame 25 an existing pivot
//   30 the first frame the previous tool published
// Frame modes (frameMode): 0 world axes, 1 the placed frame, 2 Y towards the
// viewer.
//
// The symmetric and offset setters open a parameter edit; the group's
// checkpoint closes it as one undo step. UI thread only.

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "Core/Tool.h"
#include "CreationTools/ICreateElement.h"
#include "geometry/Frame3.h"
#include "wm4/Wm4Vector3.h"
#include "Core/ToolTypeIds.h"

namespace fc {

class SceneObject;

class CreateOrientedElementTool : public Tool, public ICreateElement
{
public:
    static constexpr int TypeID = ToolTypeId::CreateOrientedElement;
    typedef std::vector<std::shared_ptr<SceneObject>> ObjectList;

    /// Placement modes.
    enum PositionMode
    {
        SurfacePoint = 0,
        SnapToVertex = 1,
        SnapToEdge = 2,
        SnapToEdgeMidpoint = 3,
        SnapToFaceCenter = 4,
        SnapToGroupBorders = 5,
        SnapToGroupCenter = 6,
        SnapToGroupBorderCenter = 7,
        SnapToBoundaryCenter = 8,
        FirstMidpointAlongRay = 10,
        FirstMidpointAlongNormal = 11,
        BoundingBox = 20,
        LocalFrame = 21,
        ExistingPivot = 25,
        FromLastTool = 30
    };
    /// Frame modes.
    enum FrameMode
    {
        WorldFrame = 0,
        GeometryFrame = 1,
        EyeRayFrame = 2
    };

    /// Registers the parameters and the group "ICreateElement".
    CreateOrientedElementTool();
    ~CreateOrientedElementTool() override;

    /// 70.
    int GetType() const override;
    /// "CreateOrientedElement".
    std::string GetTypeName() const override;
    /// Base activation, the defaults (placement 0, frame mode 1, no offset,
    /// not symmetric, no preview, mirror plane x = 0), the values snapshot.
    bool Activate() override;
    bool Deactivate() override;
    void Update() override;
    void OnBeforeDeactivate() override;
    /// Base shutdown, then gives the targets back.
    void Shutdown() override;
    /// 8: the elements already exist.
    int GetAcceptAction() override;
    /// 4.
    int GetCancelAction() override;
    /// Nothing: elements are created by DropElement only.
    void Apply() override;
    void ApplyAsyncParameterChange(bool bApply) override;

    /// Creates the element at the frame on the object (possibly empty).
    virtual void CreateElement(const xgm::Frame3f& frame, const std::shared_ptr<SceneObject>& pTarget) = 0;
    /// The objects elements are placed on; the tool holds them (owner stacks).
    virtual void SetTargets(const ObjectList& vTargets);
    /// Keeps a copy of the triangles; reports a tool without exactly one target.
    virtual void SetTargetTriangles(const std::set<unsigned>& triangles);
    /// Creates the element at the preview frame (and its mirror image when
    /// symmetric, unless placing from the last tool) as one undo step; nothing
    /// without a placement since the last drop.
    virtual void DropElement();
    /// Resets a subclass's own parameters; nothing here.
    virtual void ResetSubclassParameters();
    /// The offset in world units.
    virtual float GetOffsetWorld();
    virtual void SetOffsetWorld(float fOffset);
    int GetPositionModeValue() { return GetPositionMode(); }
    void SetPositionModeValue(int nMode) { SetPositionMode(nMode); }
    int GetFrameModeValue() { return GetFrameMode(); }
    void SetFrameModeValue(int nMode) { SetFrameMode(nMode); }

    const ObjectList& GetTargets() const { return m_vTargets; }
    const std::set<unsigned>& GetTargetTriangles() const { return m_TargetTriangles; }

    /// Places the preview frame from the ray (see the placement modes); a ray
    /// that finds nothing changes nothing.
    void UpdateFromRay(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vDirection);
    void SetSymmetryFrame(const xgm::Frame3f& frame) { m_SymmetryFrame = frame; }
    const xgm::Frame3f& GetSymmetryFrame() const { return m_SymmetryFrame; }
    /// A frame was placed and not yet dropped.
    bool HasPreviewFrame() const { return m_bPending; }
    const xgm::Frame3f& GetPreviewFrame() const { return m_ElementFrame; }
    /// The preview frame mirrored across the symmetry plane.
    xgm::Frame3f GetMirroredElementFrame() const { return MirrorFrame(m_ElementFrame); }
    xgm::Frame3f GetMirroredPreviewFrame() const { return GetMirroredElementFrame(); }
    const xgm::Frame3f& GetSurfaceFrame() const { return m_SurfaceFrame; }
    /// The last UpdateFromRay placed a frame.
    bool HasHit() const { return m_bHasHit; }
    std::shared_ptr<SceneObject> GetHitObject() const { return m_pHitObject; }
    unsigned GetHitTriangle() const { return m_nHitTriangle; }

    /// The nearest target hit in front of the origin: the object, its hit
    /// frame (rebuilt at the hit point from the interpolated normal for a mesh
    /// object) and the triangle. Empty when no target is hit.
    std::shared_ptr<SceneObject> FindTargetHit(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vDirection,
                                               xgm::Frame3f& frame, unsigned& nTriangle);
    /// The midpoint between the surface hit and the next surface crossing,
    /// along the ray (bAlongNormal false) or inward along the hit triangle's
    /// normal. False when there is no second crossing.
    bool FindMidpointHit(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vDirection, bool bAlongNormal,
                         xgm::Frame3f& frame, std::shared_ptr<SceneObject>& pObject, unsigned& nTriangle);
    /// Turns the frame by the frame mode, then shifts it by the offset along its Y axis.
    void ApplyFrameMode(xgm::Frame3f& frame) const;
    /// The frame reflected through the symmetry plane (origin and Z axis).
    xgm::Frame3f MirrorFrame(const xgm::Frame3f& frame) const;

    // ---- ICreateElement -----------------------------------------------------------------
    bool IsCreateElementEnabled() override;
    bool HasPositionMode() override;
    int GetPositionMode() override;
    /// Mode 30 places the frame at once from the current ray.
    void SetPositionMode(int nMode) override;
    bool HasFrameMode() override;
    int GetFrameMode() override;
    void SetFrameMode(int nMode) override;
    bool HasSymmetric() override;
    bool GetSymmetric() override;
    void SetSymmetric(bool bSymmetric) override;
    bool HasOffset() override;
    float GetOffset() override;
    void SetOffset(float fOffset) override;
    /// When updated: a changed symmetric option or offset becomes one undo step.
    void OnStateCheckpoint() override;
    /// While active: offset 0 and the subclass's defaults; the preview stays.
    void OnResetToDefaults() override;

    /// The ICreateElement signal, the group's panels, the listeners.
    void NotifyParametersChanged();

    /// Re-axes a frame whose Z axis is the normal so that the normal is its
    /// Y axis: X' = -Y, Y' = Z, Z' = -X.
    static void ToYUp(xgm::Frame3f& frame);

protected:
    /// A subclass's setter opened a parameter edit: the next checkpoint closes it.
    void NoteParameterEditOpened() { m_bEditOpen = true; }

    ObjectList m_vTargets;
    std::set<unsigned> m_TargetTriangles;

private:
    /// The frame of the placement mode; false when it places nothing.
    bool PlaceByMode(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vDirection, xgm::Frame3f& frame,
                     std::shared_ptr<SceneObject>& pObject, unsigned& nTriangle);
    bool PlaceOnMesh(int nMode, const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vDirection,
                     const std::shared_ptr<SceneObject>& pObject, unsigned nTriangle, xgm::Frame3f& frame);
    void ReleaseTargets();

    std::map<int, std::vector<std::vector<unsigned>>> m_BoundaryLoopCache;
    bool m_bHoldsTargets = false;
    // A setter opened a parameter edit that the next checkpoint closes.
    bool m_bEditOpen = false;
    int m_nPositionMode = 0;
    int m_nFrameMode = 1;
    float m_fOffset = 0.0f;
    bool m_bSymmetric = false;
    xgm::Frame3f m_SymmetryFrame;
    Wm4::Vector3f m_vCurrentRayOrigin = Wm4::Vector3f(0.0f, 0.0f, 0.0f);
    Wm4::Vector3f m_vCurrentRayDirection = Wm4::Vector3f(0.0f, 0.0f, 1.0f);
    Wm4::Vector3f m_vLastRayOrigin = Wm4::Vector3f(0.0f, 0.0f, 0.0f);
    Wm4::Vector3f m_vLastRayDirection = Wm4::Vector3f(0.0f, 0.0f, 1.0f);
    xgm::Frame3f m_SurfaceFrame;
    xgm::Frame3f m_ElementFrame;
    bool m_bPending = false;
    bool m_bHasHit = false;
    std::shared_ptr<SceneObject> m_pHitObject;
    unsigned m_nHitTriangle = 0xFFFFFFFFu;
};

}  // namespace fc
