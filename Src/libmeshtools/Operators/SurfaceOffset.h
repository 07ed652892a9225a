#pragma once
// The region offset operator behind the Offset tool: every selected region
// gets a copy of its surface at a signed distance along the surface normals,
// added as a separate sheet, or (soften above 0) the region itself moves
// outwards in place with a smooth falloff towards its fixed one-ring border.
//
// The offset solve moves the copy's vertices until it lies at the distance
// from the unedited surface: a pre-move towards per-vertex targets, then
// rounds of one remeshing pass and a correction of every vertex along the
// surface normal at its nearest surface point, averaged with the corrections
// of its triangles' centroids. A round moves a vertex at most one step (the
// region's mean edge length, or more when the distance is further than the
// rounds would carry it at that). Nearest points run as block jobs on the job
// manager (the calling thread without one); the surface octree is brought up
// to date before a job starts. Vertices outside every region triangle keep
// their own position as target. The solve watches the progress monitor
// between its steps: a cancelled run stops there and leaves no result.

#include <set>
#include <utility>
#include <vector>

#include "Operators/MultiComponentMeshEdit.h"

namespace xgm {

class SurfaceOffset : public MultiComponentMeshEdit
{
public:
    struct OffsetROI
    {
        /// The selected triangles (without the one-ring) as ROIMesh ids.
        std::set<unsigned> sTriangles;
        /// The component's boundary loops, ROIMesh vertex ids.
        std::vector<ROILoop> vLoops;
        /// Per loop, the same loop on the appended copy (EditMesh ids).
        std::vector<std::vector<unsigned>> vOffsetLoops;
        /// Mean edge length of ROIMesh.
        float fMeanEdgeLength = 0.0f;
        /// Every loop edge is an open boundary edge of the surface.
        bool bOpenPatch = true;
        VFTriangleMesh offsetMesh;
        /// The output triangles in EditMesh ids.
        std::vector<unsigned> vNewTriangles;
    };

    /// Nearest surface point and its triangle, per id.
    struct NearestPoints
    {
        std::vector<Wm4::Vector3f> vPoints;
        std::vector<unsigned> vTriangles;
    };

    enum OffsetMode
    {
        SeparateCopy = 0,
        ClosedShell = 1,
        Replacement = 2
    };

    static constexpr unsigned FixedVertexBit = 17;
    /// Side walls never get more rows than this.
    static constexpr int MaxWallRows = 1000;
    /// The offset stays within this many diagonals of the surface's bounding box.
    static constexpr float MaxOffsetPerBoundsDiagonal = 10.0f;
    static constexpr int MinIterations = 5;
    static constexpr int MaxIterations = 100;

    SurfaceOffset() = default;
    ~SurfaceOffset() override = default;

    /// Non-finite values are ignored; with a surface, clamped to
    /// MaxOffsetPerBoundsDiagonal diagonals of its bounding box.
    void SetOffset(float fOffset);
    /// Clamped to [0, 1].
    void SetDensity(float fDensity);
    void SetSmooth(float fSmooth);
    /// Negative widths store 0.
    void SetSoften(float fSoften);
    void SetConnected(bool bConnected);
    void SetFixedBoundary(bool bFixed);
    void SetPreserveGroups(bool bPreserve);
    /// Defaults from the regions (twice the mean edge length to three
    /// decimals); without regions the offset stays. Keeps the group flag.
    void InitializeParameters();

    float GetOffset() const { return m_fOffset; }
    float GetDensity() const { return m_fDensity; }
    float GetSmooth() const { return m_fSmooth; }
    float GetSoften() const { return m_fSoften; }
    bool GetConnected() const { return m_bConnected; }
    bool GetFixedBoundary() const { return m_bFixedBoundary; }
    bool GetPreserveGroups() const { return m_bPreserveGroups; }
    float GetMeanEdgeLength() const { return m_fMeanEdgeLength; }
    const std::vector<OffsetROI>& GetOffsetROIs() const { return m_vOffsetROIs; }

    /// Rounds of the solve for an offset and largest step: |offset| / step x 1.5, within [5, 100].
    static int IterationCount(float fOffset, float fMaxStep);
    /// Rows of a side wall: ceil(|scale x offset| / mean edge) + 1, at most MaxWallRows.
    static int WallRowCount(float fOffset, float fMeanEdgeLength, float fHeightScale);
    const std::vector<unsigned>& GetWallTriangles() const { return m_vWallTriangles; }
    /// The splits and collapses of each round's remeshing pass in the latest solve.
    const std::vector<size_t>& GetRoundEdits() const { return m_vRoundEdits; }

    /// Writes the wall UVs of a connected, textured region to the debug output.
    bool FinalizeEdit(unsigned nROI) override;
    bool IsCancelable() override { return true; }
    bool RequireDisjointROIs() override { return true; }
    bool RequireManifoldLoops() override { return true; }
    bool AllowMeshBoundaryEdges() override { return true; }
    bool AllowMeshBoundaryVertices() override { return true; }
    bool ReportsOutputTriangles() override { return true; }
    bool PreserveUVs() override { return true; }
    void ExpandROI(ComponentInfo& component, ROI& roi) override;
    void ResizeROIData(unsigned nCount) override;
    bool InitializeEditROI(EditROI& eroi, unsigned nROI) override;
    void PostInitializeEditROIs() override {}
    bool ApplyEdit(EditROI& eroi, unsigned nROI) override;
    using MultiComponentMeshEdit::GetOutputTriangles;
    void GetOutputTriangles(EditROI& eroi, unsigned nROI, std::vector<unsigned>& vTriangles) override;
    bool UpdateUVMaterial(unsigned /*nROI*/, SurfaceChange* /*pChange*/) override { return true; }

    // ---- The offset solve ------------------------------------------------------------

    void ComputeOffsetTargets(const VFTriangleMesh& mesh, unsigned nROI, std::vector<Wm4::Vector3f>& vTargets);
    /// False when the run was cancelled (the operator's cancel state is set).
    bool SolveOffset(VFTriangleMesh& mesh, const std::vector<UVLayerMesh*>& vLayers, float fOffset, float fMaxStep,
                     bool bFixBoundary, const std::vector<std::pair<unsigned, unsigned>>& vFixedEdges,
                     const std::vector<Wm4::Vector3f>& vTargets, float fSoften);
    /// One round's remeshing of the whole mesh to edges around fMaxStep (the
    /// fixed edges kept); answers the number of splits and collapses.
    size_t RefineRound(VFTriangleMesh& mesh, const std::vector<UVLayerMesh*>& vLayers, float fMaxStep,
                       bool bFixBoundary, const std::vector<std::pair<unsigned, unsigned>>& vFixedEdges);
    void FindVertexNearestPoints(const VFTriangleMesh& mesh, NearestPoints& out);
    void FindCentroidNearestPoints(const VFTriangleMesh& mesh, NearestPoints& out);

protected:
    bool ApplyOffset(VFTriangleMesh& mesh, unsigned nROI, int nMode);
    /// K rows of triangles from every loop to its offset loop (closed shell,
    /// or replacement where loops on the open boundary get none).
    /// With pUVs (the region's UV copy) the walls get UVs there too.
    void BuildWalls(VFTriangleMesh& editMesh, const OffsetROI& oroi, int nMode, UVLayerMesh* pUVs);
    bool ApplySoftOffset(VFTriangleMesh& mesh, unsigned nROI);
    /// The correction step towards distance T along the surface normal at q.
    float CorrectionStep(const Wm4::Vector3f& p, const Wm4::Vector3f& q, unsigned tNearest, float fTarget,
                         float fMaxStep, Wm4::Vector3f& vNormal) const;

    float m_fOffset = 0.1f;
    float m_fDensity = 0.5f;
    float m_fSmooth = 0.25f;
    float m_fWallHeightScale = 1.0f;
    bool m_bConnected = false;
    bool m_bFixedBoundary = false;
    bool m_bPreserveGroups = false;
    float m_fSoften = 0.0f;
    float m_fMeanEdgeLength = 0.0f;
    std::vector<OffsetROI> m_vOffsetROIs;
    std::vector<Wm4::Vector3f> m_vTargets;
    /// EditMesh ids of the walls of the latest connected edit.
    std::vector<unsigned> m_vWallTriangles;
    std::vector<size_t> m_vRoundEdits;
};

}  // namespace xgm
