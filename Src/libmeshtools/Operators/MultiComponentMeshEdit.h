#pragma once
// The base of the operators that edit a selected set of surface triangles
// region by region. The selection is split into edge-connected components;
// each becomes a region (ROI) with its own copy of its triangles (ROIMesh).
// The subclass edits a second copy per region (EditMesh) in ApplyEdit; the
// base shows the copies as previews and turns them into one undoable
// SurfaceChange: either the regions are cut out and the edited copies
// inserted in their place, welded onto the surviving border vertices
// (ReplaceRegions), or the surface's own vertices move to the edited
// positions (MoveVertices).
//
// Calling order: SetExecutionController (optional), Initialize (surface),
// SetEditTriangles (selection), the subclass's parameter setup, setters that
// call InvalidateEdit / InvalidateROI, Validate(false) and the preview calls,
// and on acceptance ComputeSurfaceChange. Regions are edited one after
// another in index order; a subclass keeps per-region data in vectors sized in
// ResizeROIData and filled in InitializeEditROI.
//
// Diagnostics go to the debug output (xgm::DebugOutput), never to standard
// output.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/BitSet.h"
#include "base/Signal.h"
#include "geometry/AxisBoxSet.h"
#include "geometry/GeometryBuffer.h"
#include "mesh/core/IDMap.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshUtilsROI.h"

namespace xgm {

class GSurface;
class IExectionController;
class IParallelJobManager;
class IPreviewMeshSink;
class Image;
class MaterialSetChangeList;
class MeshRefinementWatcher;
class ProgressMonitor;
class RefinementConstraint;
class SurfaceChange;

class MultiComponentMeshEdit
{
public:
    enum ChangeType
    {
        MoveVertices = 0,
        ReplaceRegions = 1
    };

    using ROILoop = MeshUtils::ROIBoundaryLoop;

    struct ComponentInfo
    {
        std::set<unsigned> sTriangles;
        std::vector<ROILoop> vLoops;
    };

    struct ROI
    {
        /// Surface triangles of the region.
        std::set<unsigned> sTriangles;
        /// Boundary loops of sTriangles (valid regions only).
        std::vector<ROILoop> vLoops;
        bool bValid = false;
        VFTriangleMesh ROIMesh;
        /// Surface vertex -> ROIMesh vertex; surface triangle -> ROIMesh triangle.
        IDMap ROIVertexMap{IDMap::Sparse};
        IDMap ROITriangleMap{IDMap::Sparse};
        /// The region's triangles of UV layer 0 (when UVs are carried).
        UVLayerMesh UVMesh;
        /// Layer-0 UV vertex -> UVMesh vertex.
        IDMap UVVertexMap{IDMap::Sparse};
        /// UVMesh vertices shared with UV triangles outside the region.
        std::set<unsigned> sUVBorderVertices;

        bool IsROIBorderEdge(const VFTriangleMesh& mesh, unsigned eID) const;
    };

    struct EditROI
    {
        VFTriangleMesh EditMesh;
        bool bEdited = false;
        bool bRenumbered = false;
        /// Old EditMesh vertex -> new one, when bRenumbered.
        IDMap EditToNewMap{IDMap::Sparse};
    };

    struct UVROI
    {
        UVLayerMesh UVEditMesh;
        bool bUVEdited = false;
        bool bUVRenumbered = false;
        IDMap UVEditToNewMap{IDMap::Sparse};
        std::shared_ptr<Image> pMatImage;
    };

    struct EditPreview
    {
        std::vector<const VFTriangleMesh*> vMeshes;
        GeometryBuffer Geometry;
        bool bNotEdited = true;
    };

    struct RegionProgress
    {
        int nCurrent = 0;
        int nMax = 100;
    };

    MultiComponentMeshEdit();
    virtual ~MultiComponentMeshEdit();
    MultiComponentMeshEdit(const MultiComponentMeshEdit&) = delete;
    MultiComponentMeshEdit& operator=(const MultiComponentMeshEdit&) = delete;

    // ---- Driving the operator ------------------------------------------------------

    virtual void Initialize(GSurface* pSurface);
    /// Copies (or takes) the selection and recomputes the regions; whether
    /// they are usable.
    bool SetEditTriangles(const std::set<unsigned>& sTriangles);
    bool SetEditTriangles(std::set<unsigned>&& sTriangles);
    bool RecomputeROI();
    /// Runs the edit job when needed (and finalizes with bFinalize); whether an
    /// edit is computed.
    virtual bool Validate(bool bFinalize);
    virtual void InvalidateEdit();
    virtual void InvalidateROI();

    void SetExecutionController(IExectionController* pController) { m_pExecutionController = pController; }
    void SetParallelJobManager(IParallelJobManager* pJobManager) { m_pJobManager = pJobManager; }

    /// Applies the edit to the surface and fills the undoable change.
    bool ComputeSurfaceChange(SurfaceChange& change);
    /// Applies the edit to the surface without an undo record.
    bool ApplyToSurface(GSurface& surface);

    // ---- The edit job ------------------------------------------------------------------

    bool ComputeEdits(ProgressMonitor* pMonitor);
    void FinalizeEdits();
    void ResetRegionProgress();
    void SetRegionProgress(unsigned nROI, int nCurrent, int nMax, const char* pMessage = nullptr);
    void SetRegionProgress(unsigned nROI, int nCurrent, int nMax, const std::string& sMessage);
    bool IsCancelRequested() const;
    void SetCancelled() { m_nCancelState = 1; }
    void ClearCancelled() { m_nCancelState = 0; }

    // ---- Previews ------------------------------------------------------------------------

    virtual void GetPreviewGeometry(std::vector<EditPreview>& vPreviews);
    virtual void AppendPreviewMeshes(IPreviewMeshSink& sink);
    unsigned GetEditTimestamp() const { return m_nEditTimestamp; }

    // ---- Hooks ------------------------------------------------------------------------------

    virtual int GetChangeType() { return ReplaceRegions; }
    virtual bool RequireDisjointROIs() { return true; }
    virtual bool RequireManifoldLoops() { return true; }
    virtual bool AllowNonmanifoldMeshBoundaryLoops() { return false; }
    virtual bool AllowMultipleLoops(unsigned /*nLoops*/, const ROILoop* /*pLoops*/) { return true; }
    virtual bool AllowMeshBoundaryEdges() { return false; }
    virtual bool AllowMeshBoundaryVertices() { return false; }
    virtual bool ReportsOutputTriangles() { return false; }
    virtual bool KeepROITriangles() { return false; }
    virtual bool IsCancelable() { return false; }
    virtual bool HasFollowUpChange() { return false; }
    virtual void BuildFollowUpChange(std::shared_ptr<SurfaceChange> /*pChange*/) {}
    virtual bool PreserveUVs() { return false; }
    virtual bool RequireMaterialSet() { return false; }
    virtual bool RequireUVLayer() { return false; }
    virtual bool RepairDuplicateBorderTriangles() { return false; }
    virtual bool ValidateComponents(std::string& /*sError*/) { return true; }
    virtual void ExpandROI(ComponentInfo& /*component*/, ROI& /*roi*/) {}
    virtual void ResizeROIData(unsigned /*nCount*/) {}
    virtual bool InitializeEditROI(EditROI& /*eroi*/, unsigned /*nROI*/) { return true; }
    virtual void PostInitializeEditROIs() {}
    virtual bool ApplyEdit(EditROI& /*eroi*/, unsigned /*nROI*/) { return true; }
    virtual void GetOutputTriangles(EditROI& /*eroi*/, unsigned /*nROI*/, std::vector<unsigned>& /*vTriangles*/) {}
    /// By default, a replaced region of a surface with UVs whose operator does
    /// not carry UVs gets a fresh UV patch (BuildUnitSquareUVROI) with its
    /// vertex colours baked into its texture (BakeVertexColorImage).
    virtual bool FinalizeEdit(unsigned nROI);
    /// The region's EditMesh flattened into its UVEditMesh, fitted into the
    /// unit square at the texel density of the UVs around it and moved onto
    /// the origin.
    void BuildUnitSquareUVROI(unsigned nROI);
    /// The region's vertex colours baked over its UV patch into pMatImage.
    void BakeVertexColorImage(unsigned nROI);

    // ---- Change building ----------------------------------------------------------------

    virtual bool ComputeReplacementChange(SurfaceChange& change);
    virtual bool ApplyReplacement(GSurface& surface);
    virtual bool ComputeVertexChange(SurfaceChange& change);
    virtual bool ApplyVertexMoves(GSurface& surface);
    virtual bool UpdateUVMaterials(SurfaceChange* pChange);
    virtual bool UpdateUVMaterial(unsigned nROI, SurfaceChange* pChange);

    static void RemoveDuplicateBorderTriangles(VFTriangleMesh& insertMesh, const VFTriangleMesh& surfaceMesh,
                                               const IDMap& weldMap);
    /// Each id through the chain (old -> new); out records result -> id.
    static bool ChainInverseMaps(const std::vector<unsigned>& vIDs, const std::vector<const IDMap*>& vChain,
                                 IDMap& out);
    /// Appends the vertices of every interior loop.
    static bool GetInteriorLoopVertices(const std::vector<ROILoop>& vLoops, std::vector<unsigned>& vVertices);

    // ---- Regions and their state ------------------------------------------------------------

    /// Sets the bit of every region triangle.
    void GetROITriangles(BitSet& vBits) const;
    /// Exactly one of the edge's triangles (non-manifold extras included) is in sTris.
    bool IsSetBorderEdge(const std::set<unsigned>& sTris, unsigned eID) const;

    /// Region nROI's refinement watcher (owned); an ApplyEdit that remeshes or
    /// reduces sets its own region's watcher, which maps that region alone.
    void SetRefinementWatcher(unsigned nROI, std::unique_ptr<MeshRefinementWatcher> pWatcher);
    MeshRefinementWatcher* GetRefinementWatcher(unsigned nROI) const;

    // ---- Steps the refining and reducing edits share ------------------------------------------

    /// The average edge length of region nROI's ROIMesh.
    float RegionAverageEdgeLength(unsigned nROI) const;
    /// Constrains every non-manifold surface edge that region nROI's edit mesh
    /// holds, in edge order; those on the region's border also go to
    /// vBorderPairs (surface vertex ids) and borderMap (surface -> edit vertex).
    void ConstrainNonManifoldEdges(unsigned nROI, const VFTriangleMesh& editMesh, RefinementConstraint& constraint,
                                   IDMap& borderMap, std::vector<std::pair<unsigned, unsigned>>& vBorderPairs) const;
    /// Sets region nROI's watcher over the edits of editMesh: the surface edits
    /// its replay makes are tracked for the region's change, and the replay
    /// runs when the region replacement tells the watcher's listeners.
    MeshRefinementWatcher* WatchRegionEdits(unsigned nROI, VFTriangleMesh& editMesh,
                                            const std::vector<std::pair<unsigned, unsigned>>& vBorderPairs,
                                            const IDMap& borderMap);
    /// Region nROI's UV edit mesh, bound to editMesh, when the edit carries
    /// UVs; null otherwise.
    UVLayerMesh* BindRegionUVLayer(unsigned nROI, VFTriangleMesh& editMesh);
    /// The mean of the regions' average edge lengths; 0 without regions.
    template <class Region>
    static float MeanEdgeLength(const std::vector<Region>& vRegions)
    {
        float fSum = 0.0f;
        for (const Region& region : vRegions) {
            fSum += region.fAvgEdgeLength;
        }
        return vRegions.empty() ? 0.0f : fSum / static_cast<float>(vRegions.size());
    }

    GSurface* GetSurface() const { return m_pSurface; }
    VFTriangleMesh& Mesh() const;
    /// Whether every edge of the loops is an open edge of the mesh, so that
    /// the component is a whole open sheet.
    bool LoopsAreMeshBoundary(const std::vector<ROILoop>& vLoops) const;
    /// The component's triangles under their ids in the region's edit mesh.
    static std::set<unsigned> ROITrianglesOf(const ComponentInfo& component, const ROI& roi);
    const std::string& GetError() const { return m_sError; }
    const std::set<unsigned>& GetOutputTriangles() const { return m_sOutputTriangles; }
    const std::vector<ROI>& GetROIs() const { return m_vROIs; }
    const std::vector<EditROI>& GetEditedROIs() const { return m_vEditedROIs; }
    const std::vector<UVROI>& GetUVROIs() const { return m_vUVROIs; }
    const std::vector<ComponentInfo>& GetComponents() const { return m_vComponents; }
    const std::vector<ROILoop>& GetNonmanifoldLoops() const { return m_vNonmanifoldLoops; }
    const BitSet& GetROITriangleBits() const { return m_ROITriangles; }
    const AxisBoxSet& GetROIBounds() const { return m_ROIBounds; }
    bool IsROIValid() const { return m_bROIValid; }
    bool IsEditComputed() const { return m_bEditComputed; }
    int GetCancelState() const { return m_nCancelState; }
    const std::vector<RegionProgress>& GetRegionProgress() const { return m_vRegionProgress; }
    /// The UV layer and the generated material that the operator requires and
    /// the bound surface lacks: they are made when the edit is written (and
    /// are part of its change), never while it is only previewed.
    bool MakesUVLayer() const { return m_bMakeUVLayer; }
    bool MakesMaterial() const { return m_bMakeMaterial; }
    Signal<>& GetROIChangedSignal() { return m_ROIChangedSignal; }

protected:
    Signal<> m_ROIChangedSignal;
    IParallelJobManager* m_pJobManager = nullptr;
    GSurface* m_pSurface = nullptr;
    std::string m_sError;
    bool m_bHaveUVs = false;
    bool m_bHaveMaterials = false;
    std::set<unsigned> m_sEditTriangles;
    /// Each component's triangles (those of m_vComponents) in increasing order.
    std::vector<std::vector<unsigned>> m_vComponentTriangles;
    std::set<unsigned> m_sOutputTriangles;
    std::vector<ComponentInfo> m_vComponents;
    std::vector<ROI> m_vROIs;
    BitSet m_ROITriangles;
    AxisBoxSet m_ROIBounds;
    bool m_bROIValid = false;
    std::vector<EditROI> m_vEditedROIs;
    std::vector<UVROI> m_vUVROIs;
    bool m_bEditComputed = false;
    bool m_bEditFinalized = false;
    unsigned m_nEditTimestamp = 0;
    bool m_bMakeUVLayer = false;
    bool m_bMakeMaterial = false;
    std::vector<ROILoop> m_vNonmanifoldLoops;
    IExectionController* m_pExecutionController = nullptr;
    ProgressMonitor* m_pProgress = nullptr;
    std::vector<RegionProgress> m_vRegionProgress;
    int m_nCancelState = 0;
    /// One watcher per region, indexed like m_vROIs (empty entries for none).
    std::vector<std::unique_ptr<MeshRefinementWatcher>> m_vRefinementWatchers;

private:
    /// The edit triangles' components (joined across any edge, non-manifold
    /// ones included), each as a sorted list, a set and its border loops.
    void FindComponents(VFTriangleMesh& mesh);
    // Region replacement, one region at a time.
    bool PrepareChange(SurfaceChange* pChange);
    /// Gives the surface the layer and material the operator requires and
    /// lacks; with a change, the record that takes them away again on undo
    /// goes into it.
    void MakeRequiredLayers(SurfaceChange* pChange);
    void ReplaceRegion(unsigned nROI, SurfaceChange* pChange);
};

}  // namespace xgm
