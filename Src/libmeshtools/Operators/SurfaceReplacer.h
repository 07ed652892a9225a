#pragma once
// The region replacement operator behind the replace tool and the defect
// repairs: every selected region is replaced by a new patch spanning its
// single interior border loop, or (hole-filling types) keeps its triangles and
// gains fills of the mesh holes it borders.
//
// Patches come from a chain of fills cached per region and rebuilt only when
// invalid: the base fill (a refined, smoothed fan over the loop), the refined
// fill (a finer remesh of the base fill, optionally held on it) and the flat
// fill (a planar layout of the refined fill with mean-value weights of every
// interior vertex against the border polygon), from which the smooth
// reconstruction places the interior by blending the border vertices' frames.
// Every fill keeps the border vertices as ids 0..n-1 in loop order, so that
// the patch welds back onto the surface.

#include <set>
#include <vector>

#include "Operators/MultiComponentMeshEdit.h"
#include "geometry/Frame3.h"

namespace xgm {

class SurfaceReplacer : public MultiComponentMeshEdit
{
public:
    enum ReplaceType
    {
        BaseFillPatch = 0,
        RefinedFillPatch = 1,
        ProjectedFillPatch = 2,
        SmoothFillPatch = 3,
        FlatMinimalHoles = 4,
        FlatRemeshedHoles = 5
    };

    struct BorderVertex
    {
        Wm4::Vector3f vPosition = Wm4::Vector3f::ZERO;
        Wm4::Vector3f vNormal = Wm4::Vector3f::UNIT_Z;
        Frame3f frame;
        float fColor[4] = {0, 0, 0, 1};
    };

    struct VertexWeights
    {
        std::vector<double> vWeights;
        double dSum = 1.0;
    };

    struct ReplaceRegion
    {
        std::set<unsigned> vTriangles;
        float fAvgEdgeLength = 0.0f;
        bool bReady = false;
        std::vector<unsigned> vLoopVertices;
        std::vector<unsigned> vLoopEditVertices;
        std::vector<BorderVertex> vBorder;
        /// Normal of the surface triangle beside each border edge (loop vertex
        /// k to k + 1), zero where there is none.
        std::vector<Wm4::Vector3f> vOutsideNormals;
        /// That triangle's id in the surface, InvalidID where there is none.
        std::vector<unsigned> vOutsideTriangles;
        std::vector<VertexWeights> vWeights;
        float fMinEdgeLength = 0.0f;
        float fTargetEdgeLength = 0.0f;
        VFTriangleMesh BaseFill;
        bool bBaseFillValid = false;
        VFTriangleMesh RefinedFill;
        bool bRefinedFillValid = false;
        VFTriangleMesh FlatFill;
        /// Planar position of every FlatFill vertex, by id.
        std::vector<Wm4::Vector2d> vFlatUVs;
        float fAreaRatio = 1.0f;
        float fOffsetScale = 1.0f;
        bool bFlatFillValid = false;
        unsigned nGroupID = 0;
        unsigned nNewGroupID = 0;
        std::vector<unsigned> vHoleGroupIDs;
    };

    static constexpr int ChordFlipPasses = 5;
    /// Rounds of smoothing a region's border (SmoothBorder).
    static constexpr int MaxBorderRounds = 100;
    /// Rounds of growing a region whose patch folded over its border.
    static constexpr int MaxFoldRounds = 4;
    static constexpr float MaxUVPatchSize = 0.03125f;

    SurfaceReplacer();
    ~SurfaceReplacer() override;

    void SetReplaceType(int nType);
    void SetDensity(float fDensity);
    void SetSmooth(float fSmooth);
    /// Clamped to [1e-5, 999999].
    void SetScale(float fScale);
    /// Radians, clamped to [-pi, pi].
    void SetBoundaryRotate(float fRadians);
    void SetCreateNewGroups(bool bCreate);
    /// Tool defaults; the mean of the regions' average edge lengths (0 without regions).
    float ResetParameters();

    int GetReplaceType() const { return m_nReplaceType; }
    float GetDensity() const { return m_fDensity; }
    float GetSmooth() const { return m_fSmooth; }
    float GetScale() const { return m_fScale; }
    float GetBoundaryRotate() const { return m_fBoundaryRotate; }
    bool GetCreateNewGroups() const { return m_bCreateNewGroups; }
    float GetMeanEdgeLength() const { return m_fMeanEdgeLength; }
    const std::vector<ReplaceRegion>& GetRegions() const { return m_vRegions; }

    /// The tool's labels ("Flat Minimal", "Flat Remeshed", "Smooth MVC" = 0, 1, 2) as replace types.
    static int ReplaceTypeForToolValue(int nToolValue);
    /// Target edge length factor on the average edge length: 3.5 d^2 - 6.5 d + 4.
    static float EdgeLengthFactor(float fDensity);

    /// The base validation; where a patch came out folded over the surface
    /// beside its border, the region grows over the triangles there (and its
    /// border is smoothed: SmoothBorder) and is filled again.
    bool Validate(bool bFinalize) override;
    bool FinalizeEdit(unsigned nROI) override;
    bool AllowNonmanifoldMeshBoundaryLoops() override { return true; }
    bool AllowMeshBoundaryEdges() override { return true; }
    bool AllowMeshBoundaryVertices() override { return true; }
    bool PreserveUVs() override { return false; }
    /// The fills run behind the progress window and stop between their steps.
    bool IsCancelable() override { return true; }
    void ExpandROI(ComponentInfo& component, ROI& roi) override;
    void ResizeROIData(unsigned nCount) override;
    bool InitializeEditROI(EditROI& eroi, unsigned nROI) override;
    bool ApplyEdit(EditROI& eroi, unsigned nROI) override;
    using MultiComponentMeshEdit::GetOutputTriangles;
    void GetOutputTriangles(EditROI& eroi, unsigned nROI, std::vector<unsigned>& vTriangles) override;

    // ---- The fills ----------------------------------------------------------------------

    virtual void BuildBaseFill(ReplaceRegion& region);
    virtual bool BuildRefinedFill(ReplaceRegion& region, unsigned nROI);
    virtual bool BuildFlatFill(ReplaceRegion& region);
    bool ReconstructSmoothFill(const ReplaceRegion& region, VFTriangleMesh& mesh) const;
    /// Sum over border vertices of 1 - N.n for the placement at t x area ratio.
    double OffsetScaleObjective(ReplaceRegion& region, const std::vector<unsigned>& vBand, float t);
    /// Interior vertex placement from the border frames with planar position uv.
    static Wm4::Vector3d PlaceVertex(const ReplaceRegion& region, const std::vector<Frame3f>& vFrames,
                                     const Wm4::Vector2d& uv, const VertexWeights& weights, double s);
    /// Flips patch chords between border vertices that the surface already joins
    /// outside the region; false when they do not settle within five passes.
    bool FlipBorderChords(VFTriangleMesh& patch, unsigned nROI) const;

protected:
    /// Small islands of unselected triangles inside the region join it.
    void AbsorbIslands(ComponentInfo& component, ROI& roi) const;
    /// Unselected triangles at a vertex the region's border passes twice,
    /// and with bNotches those with two or three sides or all three corners
    /// on it, join it, round after round, so that the border runs without
    /// notches.
    void SmoothBorder(ROI& roi, bool bNotches) const;
    /// Whether the edit is to stop: the stop the progress window asked for
    /// is noted as the cancel state.
    bool StopRequested();
    void InvalidateBaseFills();
    void InvalidateRefinedFills();
    unsigned NeighbourGroup(const std::vector<unsigned>& vLoop, const std::set<unsigned>* pComponent) const;
    bool FillHoles(EditROI& eroi, unsigned nROI, bool& bHadHoles);
    bool EnsureFills(ReplaceRegion& region, unsigned nROI, int nType);

    int m_nReplaceType = SmoothFillPatch;
    float m_fDensity = 0.5f;
    float m_fSmooth = 1.0f;
    int m_nRefineRounds = 10;
    int m_nOptimizeLevels = 10;
    float m_fScale = 1.0f;
    float m_fBoundaryRotate = 0.0f;
    bool m_bCreateNewGroups = false;
    float m_fMaxUVPatchSize = MaxUVPatchSize;
    float m_fMeanEdgeLength = 0.0f;
    std::vector<ReplaceRegion> m_vRegions;
    // Growing folded regions: the rounds so far, for the selection they were
    // made for; the surface triangles the regions take in; the ones the last
    // computation found folded over.
    int m_nBorderRounds = 0;
    std::set<unsigned> m_sRoundsSelection;
    std::set<unsigned> m_sAbsorb;
    std::set<unsigned> m_sFoldsFound;
    bool m_bPatchFolded = false;
    bool m_bGrowthDone = false;
    VFTriangleMesh m_WorkMesh;
};

}  // namespace xgm
