#pragma once
// Generate complex (tool type 71, "GenerateComplex"): adds interior surfaces
// to a mesh object along the borders between its face groups. Each border (a
// surface key: two face-group ids, the smaller first) gets a fill surface
// (mode 1), an offset shell on one side (modes 2 and 3) or nothing (mode 0),
// with settings of its own kept by the operator (xgm::CreateInteriorSurface).
//
// The parameters ("mode", "remesh", "refineIters", "projectToFlat",
// "postSmoothAlpha", "offsetDistance", "offsetDistanceWorld", group
// "GenerateComplex") read and write the settings of the current surface,
// picked by SetCurrentSurfaceIndex; without one every getter reads 0 and
// every setter does nothing. Every activation starts without a current
// surface, from a new operator. No activation node; an option change is an
// undoable values change closed by the checkpoint.
//
// The surfaces are computed on demand (GetResult, through the tool manager's
// progress executor). Accept needs them: when their computation failed or
// was cancelled, accept reports ErrorNoResult and answers 16, adding nothing.
// Apply adds the source's mesh merged with the interior surfaces as a new
// NonManifoldMeshSO "<source> (complex)" (made unique), hides the source and
// leaves the new object alone selected (so that the status line counts its
// triangles and Export writes it at once), as one undo step. UI thread only, apart from the operator's computation.

#include <map>
#include <memory>
#include <string>

#include "Core/ShellToolBuilder.h"
#include "Core/Tool.h"
#include "Operators/CreateInteriorSurface.h"
#include "Core/ToolTypeIds.h"

namespace fc {

class MeshSO;

class CreateInteriorSurfaceTool : public Tool
{
public:
    typedef xgm::CreateInteriorSurface::BoundaryID SurfaceKey;
    typedef std::map<SurfaceKey, xgm::CreateInteriorSurface::SurfaceInfo> SurfaceMap;

    static constexpr int TypeID = ToolTypeId::CreateInteriorSurface;
    static constexpr const char* ParameterGroup = "GenerateComplex";
    /// The keys of the current surface's settings.
    static constexpr const char* kMode = "mode";
    static constexpr const char* kRemesh = "remesh";
    static constexpr const char* kRefineIters = "refineIters";
    static constexpr const char* kProjectToFlat = "projectToFlat";
    static constexpr const char* kPostSmoothAlpha = "postSmoothAlpha";
    static constexpr const char* kOffsetDistance = "offsetDistance";
    static constexpr const char* kOffsetDistanceWorld = "offsetDistanceWorld";
    /// Reported by accept when the interior surfaces could not be made.
    static constexpr unsigned int ErrorNoResult = 171;

    CreateInteriorSurfaceTool();
    ~CreateInteriorSurfaceTool() override;

    /// 71.
    int GetType() const override;
    /// "GenerateComplex".
    std::string GetTypeName() const override;
    /// Base activation; a new operator on the target's surface with one
    /// millimetre (in scene units) as its length scale; no current surface.
    bool Activate() override;
    /// Base shutdown, then the target gives up the tool (once).
    void Shutdown() override;
    /// 8 when the surfaces are (or can now be) computed; else ErrorNoResult
    /// reported and 16.
    int GetAcceptAction() override;
    /// 4.
    int GetCancelAction() override;
    /// Nothing: the tool opens no asynchronous change.
    void ApplyAsyncParameterChange(bool bApply) override;
    void Apply() override;
    /// Base update, then the surfaces are computed when out of date, as
    /// GetResult does, for the preview.
    void PreRenderUpdate() override;

    /// Stores the object and pushes the tool onto its owner stack.
    void SetTargetObject(const std::shared_ptr<MeshSO>& pTarget);
    std::shared_ptr<MeshSO> GetTargetObject() const { return m_pTarget; }
    /// The operator made at activation; null before.
    std::shared_ptr<xgm::CreateInteriorSurface> GetInteriorSurfaceOperator() const { return m_pOperator; }

    // ---- parameters of the current surface -------------------------------------------------

    int GetMode() const;
    /// Stores the mode of the current surface (no edit opened, no comparison).
    void SetMode(int nMode);
    bool GetRemesh() const;
    void SetRemesh(bool bRemesh);
    int GetRefineIters() const;
    void SetRefineIters(int nIterations);
    bool GetProjectToFlat() const;
    void SetProjectToFlat(bool bProject);
    float GetPostSmoothAlpha() const;
    void SetPostSmoothAlpha(float fAlpha);
    /// Scene units.
    virtual float GetOffsetDistance() const;
    virtual void SetOffsetDistance(float fDistance);
    /// World units.
    virtual float GetOffsetDistanceWorld() const;
    virtual void SetOffsetDistanceWorld(float fDistance);
    /// The index SetCurrentSurfaceIndex last stored; -1 after activation.
    virtual int GetCurrentSurfaceIndex() const;
    /// While active and for another index: closes an open edit of the old
    /// surface (checkpoint), stores the index, makes the operator's surface
    /// at that index current (none for an index outside its list) and
    /// notifies. The switch is no change of values: it is recorded as a
    /// tool-state change of its own (one undo step, with a manager).
    virtual void SetCurrentSurfaceIndex(int nIndex);
    /// Makes the index and its surface current and notifies; nothing is
    /// recorded (undo and redo of a pick use it).
    void RestoreCurrentSurfaceIndex(int nIndex);
    /// When updated and a value changed since the snapshot: one values node
    /// and an interaction guard.
    virtual void OnStateCheckpoint();
    /// While active: opens an edit and notifies; no value changes.
    virtual void OnResetToDefaults();

    // ---- surfaces ---------------------------------------------------------------------------

    /// The interior surfaces, computed when out of date; null when the
    /// computation failed or was cancelled (or before activation).
    const SurfaceMap* GetResult();
    /// The surfaces the update step (or GetResult) computed, without
    /// computing; null while out of date or after a failure. The renderer
    /// reads them.
    const SurfaceMap* GetPreview() const;
    /// Every surface gets the operator's automatic settings (a fill), then
    /// GetResult. Nothing while inactive.
    const SurfaceMap* AutoGenerate();
    /// The mode of the surface (no activity test); 0 before activation.
    int GetSurfaceMode(const SurfaceKey& key) const;
    /// The operator's index of the surface; -1 when it has none.
    int GetSurfaceIndex(const SurfaceKey& key) const;
    /// For another mode than the surface's: stores it, marks the surfaces out
    /// of date and notifies.
    void SetSurfaceMode(const SurfaceKey& key, int nMode);
    /// Stores every listed mode, marks the surfaces out of date and notifies
    /// once.
    void SetSurfaceModes(const std::map<SurfaceKey, int>& modes);
    /// 0 while inactive or without a current surface; else its mode.
    int GetCurrentMode() const;
    bool HasCurrentSurface() const;

private:
    void RegisterParameters();
    void NotifyParametersChanged();
    /// The surfaces must be computed anew (also after a failed run).
    void MarkOutOfDate();
    SurfaceKey CurrentKey() const;
    /// The setter steps of the fill options and the offset distance.
    template <class T>
    void SetOption(T (xgm::CreateInteriorSurface::*get)(const SurfaceKey&) const,
                   void (xgm::CreateInteriorSurface::*set)(const SurfaceKey&, T), T value);
    void ReleaseTarget();

    std::shared_ptr<MeshSO> m_pTarget;
    std::shared_ptr<xgm::CreateInteriorSurface> m_pOperator;
    int m_nCurrentSurfaceIndex = -1;
    bool m_bHoldsTarget = false;
};

/// Builds the tool when one mesh or one non-manifold object is selected, no
/// tool is active and no faces are selected; the tool is finished without
/// the Accept and Cancel row of the properties (its panel has its own).
class CreateInteriorSurfaceToolBuilder : public ShellToolBuilder
{
public:
    CreateInteriorSurfaceToolBuilder();

protected:
    std::shared_ptr<Tool> MakeTool() override;
    void BindTargets(Tool& tool, const ObjectList& vTargets) override;
};

}  // namespace fc
