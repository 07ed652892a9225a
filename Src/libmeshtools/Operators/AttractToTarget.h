#pragma once
// The operator behind Attract To Target: every selected region is pulled onto
// the projection target (optionally at a signed offset from it) by a
// MeshAttractor of its own, at three edge-length scales, while a remesher
// keeps its edges near a length chosen by the density (refinement mode 1), or
// without remeshing (mode 0, where only vertex positions change and the
// commit is a vertex change). A remeshed region replaces the selected one;
// on a surface with UVs it gets a UV island of its own, at most 0.03125 wide
// and high, with the surface's texture baked into an image for it.
//
// The region's border stays where it is. Only when the border is not to be
// preserved and the selection's border lies wholly on the surface's open
// boundary (nothing is welded to it) may the border move and be remeshed.
// Without a target the regions are not edited and nothing is committed.
// Nor is a closed region (a whole shell) that folds onto itself on the
// target, as one that lies mostly off the target does: it would keep less
// than MinVolumeRatio of the volume it enclosed, or fewer than four
// triangles.

#include <memory>
#include <set>
#include <vector>

#include "Operators/MultiComponentMeshEdit.h"

namespace xgm {

class ISpatialTargetQuery;
class MeshAttractor;

class AttractToTarget : public MultiComponentMeshEdit
{
public:
    struct AttractROI
    {
        /// The component's triangles as ROIMesh ids.
        std::set<unsigned> vTriangles;
        /// Average edge length of the region's ROIMesh.
        float fMeanEdgeLength = 0.0f;
        /// This region's attractor, made new whenever the regions are.
        std::shared_ptr<MeshAttractor> pAttractor;
        /// What the last edit of a closed region measured: the volume it
        /// enclosed before and after, and its triangle count after; bFolded
        /// when it was refused for folding onto itself.
        double fVolumeBefore = 0.0;
        double fVolumeAfter = 0.0;
        unsigned nTrianglesAfter = 0;
        bool bFolded = false;
    };

    static constexpr float MaxUVPatchSize = 0.03125f;

    AttractToTarget();
    ~AttractToTarget() override;

    void SetTarget(std::shared_ptr<ISpatialTargetQuery> pTarget);
    /// Clamped to [0, 1].
    void SetDensity(float fDensity);
    void SetSmooth(float fSmooth);
    void SetOffset(float fOffset);
    /// Stored only.
    void SetNormalThreshold(float fThreshold);
    /// 0: attract only; 1: remesh while attracting.
    void SetRefinementMode(int nMode);
    void SetPreserveBoundary(bool bPreserve);
    void SetPreserveGroups(bool bPreserve);
    void SetFindSharpEdges(bool bFind);
    /// The tool's defaults; the mean edge length from the regions.
    void InitializeParameters();

    const std::shared_ptr<ISpatialTargetQuery>& GetTarget() const { return m_pTarget; }
    float GetDensity() const { return m_fDensity; }
    float GetSmooth() const { return m_fSmooth; }
    float GetOffset() const { return m_fOffset; }
    float GetNormalThreshold() const { return m_fNormalThreshold; }
    int GetRefinementMode() const { return m_nRefinementMode; }
    bool GetPreserveBoundary() const { return m_bPreserveBoundary; }
    bool GetPreserveGroups() const { return m_bPreserveGroups; }
    bool GetFindSharpEdges() const { return m_bFindSharpEdges; }
    float GetMeanEdgeLength() const { return m_fMeanEdgeLength; }
    const std::vector<AttractROI>& GetAttractROIs() const { return m_vAttractROIs; }

    /// The edge length the remesher aims at: (1.5 - density) x the region's
    /// mean edge length.
    static float TargetEdgeLength(float fDensity, float fMeanEdgeLength) { return (1.5f - fDensity) * fMeanEdgeLength; }
    /// The edge length a region of the given bounding-box diagonal is
    /// remeshed at: TargetEdgeLength, except for a coarse region (a CAD box
    /// of 12 triangles), whose length reaches CoarseRegionRatio of its
    /// diagonal: the first, coarser, scale of the attraction would collapse
    /// it whole, and its few triangles could not take the target's shape. It
    /// is remeshed at its diagonal over CoarseRegionDivisions instead.
    static float RegionEdgeLength(float fDensity, float fMeanEdgeLength, float fDiagonal);
    static constexpr float CoarseRegionRatio = 0.25f;
    static constexpr float CoarseRegionDivisions = 12.0f;
    /// Whether region nROI keeps its border in place: always, except when the
    /// border is not to be preserved and every loop of the region lies on the
    /// surface's open boundary.
    bool KeepsBorder(unsigned nROI) const;
    /// Whether a closed region (before: no open edge) came out of the edit
    /// enclosing less than MinVolumeRatio of its volume, or with fewer than
    /// four triangles.
    static bool CollapsedOntoItself(const VFTriangleMesh& before, const VFTriangleMesh& after);
    /// The volume a closed mesh encloses; 0 for a mesh with an open edge.
    static double EnclosedVolume(const VFTriangleMesh& mesh);
    static constexpr double MinVolumeRatio = 0.01;

    bool FinalizeEdit(unsigned nROI) override;
    int GetChangeType() override { return m_nRefinementMode != 0 ? ReplaceRegions : MoveVertices; }
    bool AllowMeshBoundaryEdges() override { return true; }
    bool AllowMeshBoundaryVertices() override { return true; }
    bool PreserveUVs() override { return true; }
    void ExpandROI(ComponentInfo& /*component*/, ROI& /*roi*/) override {}
    void ResizeROIData(unsigned nCount) override;
    bool InitializeEditROI(EditROI& eroi, unsigned nROI) override;
    void PostInitializeEditROIs() override {}
    bool ApplyEdit(EditROI& eroi, unsigned nROI) override;
    void GetOutputTriangles(EditROI& eroi, unsigned nROI, std::vector<unsigned>& vTriangles) override;
    using MultiComponentMeshEdit::GetOutputTriangles;

private:
    std::shared_ptr<ISpatialTargetQuery> m_pTarget;
    float m_fDensity = 0.5f;
    float m_fSmooth = 0.2f;
    float m_fOffset = 0.0f;
    float m_fNormalThreshold = 0.5f;
    int m_nRefinementMode = 1;
    bool m_bPreserveBoundary = true;
    bool m_bPreserveGroups = false;
    bool m_bFindSharpEdges = false;
    float m_fMeanEdgeLength = 0.0f;
    std::vector<AttractROI> m_vAttractROIs;
};

}  // namespace xgm
