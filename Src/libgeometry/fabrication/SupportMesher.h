#pragma once
// Turns the segments of a support post graph into one closed, printable
// triangle mesh. Every segment adds a tapered column around it to a signed
// distance field sampled on a regular voxel grid (negative inside the union
// of the columns); the field's zero level is polygonised, cleaned (vertices
// of non-manifold edges removed, holes filled) and, in a separate step,
// reduced.
//
// Columns are measured horizontally about their axis with flat ends: world Y
// is the build direction. A foot (a segment whose lower end stands on the
// ground and whose upper end is not a tip) rises straight from the plate with
// the ground node's radius for half a millimetre and up to 30 % of its height,
// then flares toward the post radius; its top is turned along the post above.
// Lengths are scene units; fUnitScale (millimetres per scene unit) converts
// them where the shape uses millimetre thresholds.
//
// The grid is bounded: at most 2048 cells across the larger horizontal extent
// and at most m_nMaxCellCount cells in all (the cell size grows to fit).
// Input that gives no grid (no segment, a cell size that is zero or not a
// number, an allocation that fails) ends with a message (GetLastError and the
// debug output) and an empty grid, from which MeshGrid makes an empty mesh.
//
// The caller owns the graph, the grid and the target surface; nothing may
// change them while a step runs.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fabrication/SupportPostGraph.h"
#include "mesh_processing/VoxelGrid.h"
#include "wm4/Wm4AxisAlignedBox3.h"

namespace xgm {

class GSurface;
class ProgressMonitor;

class SupportMesher
{
public:
    typedef VoxelGrid<float, float> Grid;

    /// Value of a cell that no segment reaches.
    static constexpr float FarValue = 99999.0f;
    /// Cells across the larger horizontal extent, at most.
    static constexpr int MaxCellsAcross = 2048;
    /// Default bound of the grid's total cell count (512 MB of samples).
    static constexpr uint64_t DefaultMaxCellCount = uint64_t(1) << 27;

    /// What the overhang tool hands to the tool manager's executor: generate
    /// and mesh, or (with bReduce) reduce the mesh made before.
    struct Job
    {
        SupportMesher* pMesher = nullptr;
        Grid* pGrid = nullptr;
        std::shared_ptr<GSurface> pTarget;
        bool bReduce = false;
    };

    /// No edges of its own (the graph's are used), automatic cell size.
    SupportMesher(SupportPostGraph* pGraph, float fUnitScale);

    void SetCellSize(float fSize) { fCellSize = fSize; }
    void SetEdges(const std::vector<SupportPostGraph::Edge>& vNewEdges) { vEdges = vNewEdges; }
    void SetMaxCellCount(uint64_t nCount) { m_nMaxCellCount = nCount; }

    /// Bounds of the segments' end points, each grown by twice its radius,
    /// and the smallest end radius.
    void ComputeBounds();
    /// Sizes the grid and fills it with the distance field. False, with the
    /// grid emptied and the reason in GetLastError, when no grid can be made.
    bool GenerateSolid(Grid& grid, ProgressMonitor* pProgress);
    /// Polygonises the grid into the surface's mesh (replacing it) and cleans
    /// the result. An empty grid gives an empty mesh.
    void MeshGrid(Grid& grid, GSurface& target, ProgressMonitor* pProgress);
    /// Collapses edges shorter than a quarter of the mean cube size, then
    /// reduces to ReductionTarget of the remaining triangle count.
    void ReduceMesh(Grid& grid, GSurface& target, ProgressMonitor* pProgress);

    /// A quarter of the count from 100000 triangles on, half below.
    static unsigned ReductionTarget(unsigned nTriangles);
    /// The executor's function: ReduceMesh, or GenerateSolid then MeshGrid.
    /// Its answer is whether the step made a grid (always true for ReduceMesh).
    static bool RunJob(const Job& job, ProgressMonitor* pProgress);

    /// Empty after a GenerateSolid that made its grid.
    const std::string& GetLastError() const { return m_sLastError; }

    /// vEdges, or the graph's own edges when vEdges is empty.
    const std::vector<SupportPostGraph::Edge>& ActiveEdges() const;
    /// The field of one segment at a cell centre, as GenerateSolid combines it.
    float SegmentValue(const SupportPostGraph::Edge& edge, const Wm4::Vector3f& vCell) const;

    // ---- data --------------------------------------------------------------------

    SupportPostGraph* pGraph;
    std::vector<SupportPostGraph::Edge> vEdges;
    float fCellSize;
    float fUnitScale;
    Wm4::AxisAlignedBox3f Bounds;
    float fMinRadius;

private:
    // One segment's ends after ordering and the foot's turn.
    struct Column;
    Column MakeColumn(const SupportPostGraph::Edge& edge) const;
    float ColumnValue(const Column& col, const Wm4::Vector3f& vCell) const;
    void CombineColumn(const Column& col, Grid& grid) const;
    // The cell size the step limits give, or a value not above 0 when none fits.
    float ChooseCellSize(const Wm4::Vector3f& vSize, int& nx, int& ny, int& nz) const;
    bool Fail(Grid& grid, const std::string& sMessage);

    uint64_t m_nMaxCellCount;
    std::string m_sLastError;
};

}  // namespace xgm
