#pragma once
// Make Slices (tool type 505, "Make"): cuts one mesh object into flat slabs
// of a stock thickness stacked along X, Y or Z ("Stacked"), or into the
// three-dimensional slices of "Stacked3D", the way a model is built from
// sheets of material. The slicing is the flat fabrication API's
// (Bwx::ConvertMeshToSlices); every returned planar slice becomes a wall band
// per contour placed in the slice's frame (TessellatePart), closed by hole
// filling.
//
// Transient, no parameter set and no history of its own: the make panel
// writes the method, direction and thickness (in the scene's world unit)
// straight into the tool before each call. "Compute" runs GenerateSlices
// with the preview flag on the UI thread; each run replaces the preview
// surfaces the renderer draws. The final GenerateSlices hands the slicing
// and hole filling to the tool manager's progress display, whose worker
// touches nothing but the tool's request and its own surfaces; the slicer
// failure message and the new objects come afterwards, on the UI thread.
// The main window's slicing command runs the same steps under a progress
// window of its own (BeginSlices, ComputePendingSlices, EndSlices).
// Accept (8) then runs Apply, which hides the target and adds the objects,
// "<name> (slice k)", the last one selected, as one undo step; Cancel (4)
// drops them. UI thread only, but for that worker.

#include <memory>
#include <string>
#include <vector>

#include "Core/Tool.h"
#include "Core/ToolBuilder.h"
#include "Core/ToolTypeIds.h"
#include "bwx/BrackwaterAPI.h"

namespace xgm {
class GSurface;
class ProgressMonitor;
class VFTriangleMesh;
}  // namespace xgm

namespace fc {

class MeshSO;

class MakeTool : public Tool
{
public:
    static constexpr int TypeID = ToolTypeId::MakeSlices;
    enum Method { Stacked = 0, Stacked3D = 1 };
    enum Direction { AlongX = 0, AlongY = 1, AlongZ = 2 };

    MakeTool();
    ~MakeTool() override;

    /// 505.
    int GetType() const override;
    /// "Make".
    std::string GetTypeName() const override;
    bool IsTransient() const override { return true; }
    /// Base activation, then the target's mesh into the API's record and the
    /// thickness to 0.155 inch in the scene's world unit. True.
    bool Activate() override;
    bool Deactivate() override;
    /// Base shutdown, then gives up the hold on the target (once).
    void Shutdown() override;
    /// 8.
    int GetAcceptAction() override;
    /// 4.
    int GetCancelAction() override;
    /// When objects were made: hides the target (recorded), adds each made
    /// object as the only selected one and names it "<name> (slice k)", made
    /// unique. Nothing without made objects.
    void Apply() override;

    virtual std::shared_ptr<MeshSO> GetTargetSO() { return m_pTargetSO; }
    /// Stores the object and pushes the tool onto its owner stack; the builder calls it.
    void SetTarget(const std::shared_ptr<MeshSO>& pTarget);

    void SetMethod(int nMethod) { m_nMethod = nMethod; }
    void SetDirection(int nDirection) { m_nDirection = nDirection; }
    /// In the scene's world unit.
    void SetThickness(double dThickness) { m_dThickness = dThickness; }
    int GetMethod() const { return m_nMethod; }
    int GetSlicingAxis() const { return m_nDirection; }
    double GetThickness() const { return m_dThickness; }

    /// The request for the current settings: the slice up and normal of the
    /// direction, method 1 or 2, the thickness in scene units.
    Bwx::MakeParams MakeSlicingParams() const;
    /// With bPreview the slices become the preview surfaces (computed on the
    /// calling thread, reporting to pMonitor when given). Otherwise the
    /// slicing runs under the tool manager's progress display, which can
    /// cancel it, and the closed slices become the made objects (none after a
    /// cancel). A slicer failure shows "Invalid model orientation" and leaves
    /// no surfaces. The number of surfaces (or objects) made. UI thread.
    int GenerateSlices(bool bPreview, xgm::ProgressMonitor* pMonitor = nullptr);
    /// The final slicing for a caller with a progress window of its own, in
    /// three steps: BeginSlices empties the previous results and takes the
    /// request (UI thread); ComputePendingSlices slices and closes the slices
    /// on any thread, reporting to pMonitor, touching only the request and
    /// its own surfaces (false after a cancel); EndSlices shows the slicer's
    /// failure or makes the objects Apply adds (UI thread) and answers their
    /// number.
    void BeginSlices();
    bool ComputePendingSlices(xgm::ProgressMonitor* pMonitor);
    int EndSlices();

    /// The preview surfaces in slicing order.
    const std::vector<std::shared_ptr<xgm::GSurface>>& GetSlices() const { return m_vPreviewSurfaces; }
    const std::vector<std::shared_ptr<MeshSO>>& GetMadeObjects() const { return m_vMadeObjects; }
    const Bwx::APIMesh& GetAPIMesh() const { return m_APIMesh; }

    /// The mesh's valid vertices numbered in id order (position, normal,
    /// vertex UV) and its triangles in id order.
    static void MeshToAPIMesh(const xgm::VFTriangleMesh& mesh, Bwx::APIMesh& apiMesh);
    /// The record's vertices and its triangles (indices as vertex ids);
    /// false, adding no triangle, when an index is out of range.
    static bool APIMeshToMesh(const Bwx::APIMesh& apiMesh, xgm::VFTriangleMesh& mesh);
    /// One compacted surface per slice that has walls (planar) or triangles
    /// (three-dimensional); planar slices are placed by their frame and
    /// offset, mirrored in x (and turned outward again) with bMirror.
    static void BuildSliceSurfaces(const Bwx::APISlices& slices, std::vector<std::shared_ptr<xgm::GSurface>>& vOut,
                                   double dThickness, bool bCaps, bool bMirror);
    /// The surface itself when it has no boundary, else a copy with every
    /// boundary loop filled (a loop the filler cannot close stays open).
    static std::shared_ptr<xgm::GSurface> CloseSurfaceHoles(const std::shared_ptr<xgm::GSurface>& pSurface);

private:
    struct SliceRun;
    std::shared_ptr<SliceRun> PrepareSlices(bool bPreview);
    static bool ComputeSlices(SliceRun& run, xgm::ProgressMonitor* pProgress);
    int FinishSlices(SliceRun& run, bool bPreview);
    void ReportSlicingFailure();

    std::shared_ptr<MeshSO> m_pTargetSO;
    bool m_bHoldsTarget = false;
    std::vector<std::shared_ptr<xgm::GSurface>> m_vPreviewSurfaces;
    Bwx::APIMesh m_APIMesh;
    std::vector<std::shared_ptr<MeshSO>> m_vMadeObjects;
    std::shared_ptr<SliceRun> m_pPendingRun;
    int m_nMethod = Stacked;
    int m_nDirection = AlongZ;
    double m_dThickness = 0.155;
};

/// Builds the tool on the one selected object when it is a mesh object and
/// no tool is active.
class MakeToolBuilder : public ToolBuilder
{
public:
    bool UsesAcceptCancel() override { return true; }
    bool CanBuild(const ToolSelectionSummary& summary) override;
    void Build(std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager,
               const std::vector<std::shared_ptr<SceneObject>>& vSelected) override;
};

}  // namespace fc
