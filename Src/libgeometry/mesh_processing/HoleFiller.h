#pragma once
// Spans the boundary loop of a connected region of a surface's triangles (the
// cut region) with a new mesh, the fill: its boundary vertices sit exactly on
// the region's loop vertices, it carries a planar parameterisation in UV set 0
// and, by fill type, it is reshaped so that it meets the surface around the
// loop with a chosen bulge angle and scale.
//
// The surface is never modified: the region is copied into the cut mesh, the
// generators (MakeFillMesh_*) build the fill from the cut mesh's loop, and the
// fill's loop is paired vertex by vertex with the region's loop (positions
// within 1e-6). Fill types:
//   COILS        the fill is flattened onto its parameterisation and rebuilt
//                by the layered boundary deformer from the loop's positions,
//                normals and surrounding triangles;
//   RotInvCoord  the fill is flattened and rebuilt by the rotation-invariant
//                deformer held by the loop's positions and tangent frames; the
//                bulge tilts those frames and the scale is optimised once;
//   Membrane     the generated smooth membrane itself; bulge and scale do not
//                apply.
//
// The bulge angle (radians) and the scale live in the layered deformer, which
// callers reach through GetBoundaryDeformer (twist angle) and SetScale; after
// setting the bulge they call InvalidateDeformation. Changing the surface, the
// seed or the type regenerates the fill at the next validation; changing the
// bulge or the scale only reshapes it.
//
// Generators: CircleUV lays the loop on a circle by arc length and fills the
// disc with an equilateral grid through the constrained Delaunay
// triangulation; PlanarGen cleans that disc up and deforms it onto the loop in
// 3-D; ParamGen re-meshes a fill over its own free-boundary parameterisation.
// Grids hold no more than about a thousand points whatever the hole's size.
//
// Diagnostics go to the debug output. One object serves one thread at a time.

#include <chrono>
#include <cstdint>
#include <set>
#include <vector>

#include "base/BitSet.h"
#include "geometry/Frame3.h"
#include "mesh/core/IDMap.h"
#include "mesh/core/MeshPolygons.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/COILSDeformer.h"
#include "mesh_processing/MeshUtilsBoundaryLoops.h"
#include "mesh_processing/RotInvCoordDeformer.h"

namespace xgm {

class GSurface;

class HoleFiller
{
public:
    enum HoleFillType : int32_t
    {
        COILS = 0,
        RotInvCoord = 1,
        Membrane = 3
    };

    // One matched pair of loops: vLoop1 in base mesh ids, vLoop2 in fill mesh ids.
    using LoopMap = MeshUtils::BoundaryLoopMap;

    // Type RotInvCoord, one per loop vertex.
    struct BoundaryFrameRecord
    {
        Frame3f relativeFrame;  // the deformer's frame at the fill vertex, in the fill's loop frame
        Frame3f baseFrame;      // the base mesh's loop frame at the paired base vertex, origin zero
        Wm4::Vector3f vTangent = Wm4::Vector3f::ZERO;  // unit, previous to next base loop vertex
    };

    // The regular grid laid over a boundary polygon's bounding box.
    struct GridLayout
    {
        double fSpacing = 0.0;   // distance between neighbouring points of one row
        unsigned nColumns = 0;
        unsigned nRows = 0;
        unsigned nIterations = 0;  // growth and shrink steps together
    };

    // Grid constants.
    static constexpr double InitialSpacingFactor = 2.5;
    static constexpr double GrowthFactor = 1.1;
    static constexpr unsigned PointBudget = 1000;
    static constexpr double ShrinkFactor = 0.9;
    static constexpr unsigned MinimumGrid = 16;
    static constexpr unsigned ParamGenIterationCap = 1000;
    // Fill loops are paired with the region's loops within this distance.
    static constexpr float LoopMatchTolerance = 1e-6f;

    HoleFiller();
    HoleFiller(const HoleFiller&) = delete;
    HoleFiller& operator=(const HoleFiller&) = delete;
    ~HoleFiller();

    // ---- Settings ----------------------------------------------------------------------

    // Not owned; it must outlive the filler's use of it. Regenerates the fill.
    void SetSurface(GSurface* pSurface);
    // A vertex of the surface's mesh on the loop to fill (IMesh::InvalidID:
    // none). Regenerates the fill.
    void SetSeedVertex(unsigned vID);
    unsigned GetSeedVertex() const { return m_nSeedVertex; }
    void SetFillType(HoleFillType eType);
    HoleFillType GetFillType() const { return m_eFillType; }
    // RotInvCoord: the value last set (the deformer works with it plus the
    // optimised offset). Other types: the deformer's scale.
    float GetScale() const;
    void SetScale(float fScale);
    // The next Validate reshapes the fill (after a bulge change).
    void InvalidateDeformation();
    // The layered deformer; its twist angle is the bulge angle.
    IBoundaryDeformer* GetBoundaryDeformer() { return &m_COILSDeformer; }

    // ---- Computing ---------------------------------------------------------------------

    // Records the region and computes the fill; returns whether the fill is
    // valid. A region that is empty or not edge-connected is refused and
    // everything stays as it was. The same region again keeps the fill.
    bool SetCutRegion(const std::set<unsigned>& triangles);
    // Generates the fill when it is not valid; returns whether it is.
    bool ValidateDeformer();
    // After a successful cut: validates the fill and reshapes it when needed.
    void Validate();
    // Validate, then whether the fill is generated and shaped.
    bool IsValid();
    // Call Validate first.
    const VFTriangleMesh& GetFillMesh() const { return m_FillMesh; }
    // Base mesh vertex -> fill mesh vertex for every loop pair; false unless
    // exactly one pair of loops was matched.
    bool GetFillToBaseVertexMap(IDMap& map) const;
    // Pairs the fill's boundary loop with the cut region's loops.
    bool FindFillBoundaryCorrespondence();
    // Reshapes the fill for the current type, bulge and scale.
    void UpdateDeformation();

    // ---- Generators ----------------------------------------------------------------------

    // A flat disc in the plane y = 0: vertex i (i below the loop length) is
    // loop vertex i laid on a circle by arc length, the rest are grid points.
    // The loop is the source's first boundary loop through nSeed (a source
    // vertex id), else its longest; it is kept as the fill loop source.
    bool MakeFillMesh_CircleUV(const VFTriangleMesh& source, VFTriangleMesh& output, unsigned nSeed);
    // The disc cleaned up and deformed so that its vertex i sits exactly on
    // the base vertex of loop vertex i (cutVertexMap: base id -> source id).
    bool MakeFillMesh_PlanarGen(const VFTriangleMesh& source, VFTriangleMesh& output, const VFTriangleMesh& base,
                                const IDMap& cutVertexMap, unsigned nSeed);
    // Re-meshes a mesh with exactly one boundary loop over its free-boundary
    // parameterisation; the loop vertices keep their positions exactly. The
    // output may be the input. On failure the output is left as it was.
    bool MakeFillMesh_ParamGen(VFTriangleMesh& input, VFTriangleMesh& output);

    // The grid over a W x H box for the reference edge length e: spacing
    // 2.5 e grown by 1.1 (at least once) until columns x rows <= 1000, then
    // shrunk by 0.9 (at least once) until columns x rows >= 16; rows are
    // 0.5 s tan 30 degrees apart. False for a box or length that is not
    // finite and positive, or when more than nIterationCap steps are needed.
    static bool ComputeGridLayout(double fWidth, double fHeight, double fEdgeLength, unsigned nIterationCap,
                                  GridLayout& layout);
    // Distance between neighbouring grid rows for the spacing s.
    static double RowHeight(double fSpacing);

    // ---- Read access for callers and tests ---------------------------------------------------

    GSurface* GetSurface() const { return m_pSurface; }
    const VFTriangleMesh& GetCutMesh() const { return m_CutMesh; }
    const IDMap& GetCutVertexMap() const { return m_CutVertexMap; }
    const std::vector<unsigned>& GetCutTriangles() const { return m_vCutTriangles; }
    const std::vector<unsigned>& GetFillLoopSource() const { return m_vFillLoopSource; }
    const std::vector<LoopMap>& GetLoopMaps() const { return m_vLoopMaps; }
    unsigned GetCenterVertex() const { return m_nCenterVertex; }
    const Frame3f& GetCenterFrame() const { return m_CenterFrame; }
    float GetScaleOffset() const { return m_fScaleOffset; }
    const std::vector<BoundaryFrameRecord>& GetBoundaryFrames() const { return m_vBoundaryFrames; }
    COILSDeformer& GetCOILSDeformer() { return m_COILSDeformer; }
    const RotInvCoordDeformer& GetRotInvDeformer() const { return m_RotInvDeformer; }
    // The grids of the last CircleUV and ParamGen runs.
    const GridLayout& GetCircleGrid() const { return m_CircleGrid; }
    const GridLayout& GetParamGrid() const { return m_ParamGrid; }
    bool IsCutValid() const { return m_bCutValid; }
    bool IsFillValid() const { return m_bFillValid; }
    bool IsDeformed() const { return m_bDeformed; }

private:
    bool ExtractCutRegion();
    bool MakeFill_COILS();
    bool MakeFill_RotInvCoord();
    bool MakeFill_Membrane();
    bool GenerateFill();
    void FindCenter();
    void ParameterizeFill(bool bScaleToArea);
    void FlattenFill();
    void SetUpRotInvConstraints();
    void ScaleOptimization();
    float FillEnergy();
    void UpdateDeformation_COILS();
    void UpdateDeformation_RotInvCoord();
    double CutSeconds() const;

    GSurface* m_pSurface;
    VFTriangleMesh* m_pBaseMesh;
    MeshPolygons* m_pBasePolygons;
    std::vector<unsigned> m_vCutTriangles;
    BitSet m_CutTriangleSet;
    unsigned m_nSeedVertex;  // base mesh id, as given
    unsigned m_nFillSeed;    // base mesh id the last fill used (the given seed, or the region's only loop)
    VFTriangleMesh m_CutMesh;
    MeshPolygons m_CutPolygons;
    IDMap m_CutVertexMap;    // base -> cut
    IDMap m_CutTriangleMap;  // base -> cut
    VFTriangleMesh m_FillMesh;
    unsigned m_nCenterVertex;
    Frame3f m_CenterFrame;
    std::vector<unsigned> m_vFillLoopSource;
    std::vector<LoopMap> m_vLoopMaps;
    HoleFillType m_eFillType;
    bool m_bFillValid;
    COILSDeformer m_COILSDeformer;
    RotInvCoordDeformer m_RotInvDeformer;
    float m_fScaleOffset;
    std::vector<BoundaryFrameRecord> m_vBoundaryFrames;
    bool m_bCutValid;
    bool m_bDeformed;

    std::chrono::steady_clock::time_point m_CutStart;
    GridLayout m_CircleGrid;
    GridLayout m_ParamGrid;
};

}  // namespace xgm
