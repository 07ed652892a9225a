// The hole filler's fill-mesh generators: the circle disc (CircleUV), the disc
// deformed onto the loop (PlanarGen) and the re-meshing over a free-boundary
// parameterisation (ParamGen), with the grid fill and the clean-up passes
// they share. In every mesh made here vertex i (i below the loop length) is
// loop vertex i: the clean-up passes never remove or move boundary vertices
// and compaction keeps the order of ids.

#include "mesh_processing/HoleFiller.h"

#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "base/DebugAssert.h"
#include "geometry/Polygon2.h"
#include "mesh_processing/Delaunay2.h"
#include "mesh_processing/LaplacianDeformer.h"
#include "mesh_processing/LaplacianSmoother.h"
#include "mesh_processing/MeshUtilsCleanup.h"
#include "mesh_processing/MeshUtilsMeasures.h"
#include "mesh_processing/MeshUtilsMerge.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "parameterization/PlanarParameterization.h"
#include "platform/DebugOutput.h"

namespace xgm {

namespace {

using Clock = std::chrono::steady_clock;
using Point2 = Wm4::Vector2<double>;

constexpr double Pi = 3.14159265358979323846;
constexpr float DeformationWeight = 100.0f;
constexpr int CleanupIterations = 20;
constexpr float MergeToleranceFactor = 0.35f;
// A safety bound on the grid steps where no cap is asked for: sound input
// needs a few hundred at most (each step changes the spacing by a tenth).
constexpr unsigned UncappedGridSteps = 100000;

double Seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

float MeanEdgeLength(const VFTriangleMesh& mesh)
{
    float fMin = 0.0f, fMax = 0.0f, fAverage = 0.0f;
    MeshUtils::GetEdgeLengthStatistics(mesh, fMin, fMax, fAverage);
    return fAverage;
}

// Columns and rows of the grid for spacing s; the counts saturate instead of
// wrapping, so a huge box can never pass for a small grid.
uint64_t GridCount(double fWidth, double fHeight, double s, unsigned& nColumns, unsigned& nRows)
{
    auto count = [](double x) -> unsigned {
        const double c = std::ceil(x);
        if (!(c >= 0.0))
            return 0;
        return c >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<unsigned>(c);
    };
    nColumns = count(fWidth / s);
    nRows = count(fHeight / HoleFiller::RowHeight(s));
    return static_cast<uint64_t>(nColumns) * static_cast<uint64_t>(nRows);
}

// Grid fill of a boundary polygon whose points are already in the
// triangulation with indices 0 .. n-1: constraint edges along the polygon,
// grid points inside it, then the triangulation itself. False when the grid
// needs more steps than allowed; *pbComputed tells whether the triangulation
// succeeded.
bool FillPolygon(Delaunay2<double>& mesher, const std::vector<Point2>& vPolygon, double fEdgeLength,
                 unsigned nIterationCap, HoleFiller::GridLayout& layout, bool* pbComputed)
{
    *pbComputed = false;
    const int n = static_cast<int>(vPolygon.size());
    for (int i = 0; i < n; ++i)
        mesher.AddConstraintEdge(i, (i + 1) % n);

    Polygon2<double> polygon(vPolygon);
    if (polygon.IsClockwise()) {
        lgASSERT(!"boundary polygon is clockwise");
        polygon.Reverse();
    }
    const Wm4::AxisAlignedBox2<double> box = polygon.GetBounds();
    const double fWidth = box.Max[0] - box.Min[0];
    const double fHeight = box.Max[1] - box.Min[1];
    if (!HoleFiller::ComputeGridLayout(fWidth, fHeight, fEdgeLength, nIterationCap, layout))
        return false;

    const double s = layout.fSpacing;
    const double h = HoleFiller::RowHeight(s);
    for (unsigned r = 0; r <= layout.nRows; ++r) {
        const double y = box.Min[1] + static_cast<double>(r) * h;
        const double fShift = (r % 2 == 0) ? 0.5 * s : 0.0;
        for (unsigned c = 0; c <= layout.nColumns; ++c) {
            const Point2 p(box.Min[0] + static_cast<double>(c) * s + fShift, y);
            if (polygon.Contains(p))
                mesher.AddVertex(p, 0);
        }
    }

    Delaunay2Settings<double> settings;
    settings.bRemoveOutside = true;
    settings.nQueryType = Delaunay2Settings<double>::QueryReal;
    mesher.SetSettings(settings);
    *pbComputed = mesher.Compute();
    return true;
}

// The 2-D triangulation as a mesh in the plane y = 0, normals (0, -1, 0).
void ExtractPlanarMesh(const Delaunay2<double>& mesher, VFTriangleMesh& mesh)
{
    mesh.Clear(false);
    const Wm4::Vector3f vNormal(0.0f, -1.0f, 0.0f);
    const int nAxes[2] = {0, 2};
    mesher.ExtractMesh(&mesh, &vNormal, nAxes);
}

// Clean-up of a planar mesh: smoothing, valence-3 removal and short-edge
// merging until neither changes the mesh (at most 20 rounds), then a final
// smoothing.
void OptimizePlanarMesh(VFTriangleMesh& mesh, float fReferenceLength)
{
    const Clock::time_point start = Clock::now();
    LaplacianSmoother smoother;
    int nIterations = 0;
    for (int k = 0; k < CleanupIterations; ++k) {
        smoother.SetMesh(&mesh);
        smoother.Smooth(10, 0.1f);
        const bool bValence = MeshUtils::RemoveValence3Vertices(mesh, false);
        const bool bMerged = MeshUtils::MergeVertices(mesh, MergeToleranceFactor * fReferenceLength);
        ++nIterations;
        if (!bValence && !bMerged)
            break;
    }
    smoother.SetMesh(&mesh);
    smoother.Smooth(25, 0.5f);
    DebugPrintf("      Converged in %d iters\n", nIterations);
    DebugPrintf("    Optimizing planar mesh took %.5f   (size is %d)\n", Seconds(start),
                static_cast<int>(mesh.GetVertexCount()));
}

// The same passes in 3-D, always 20 rounds.
void SettleMesh(VFTriangleMesh& mesh, float fReferenceLength)
{
    LaplacianSmoother smoother;
    for (int k = 0; k < CleanupIterations; ++k) {
        smoother.SetMesh(&mesh);
        smoother.Smooth(10, 0.25f);
        MeshUtils::RemoveValence3Vertices(mesh, false);
        MeshUtils::MergeVertices(mesh, MergeToleranceFactor * fReferenceLength);
    }
}

// A triangle with its three corners on the boundary and no area (an ear of
// the disc laid along a straight stretch of the loop) makes the fill
// degenerate there: its interior edge is flipped so that it gets a corner off
// the boundary. Boundary vertices keep their ids and positions.
void FlipFlatBoundaryEars(VFTriangleMesh& mesh, float fReferenceLength)
{
    const float fMinArea = 1e-6f * fReferenceLength * fReferenceLength;
    for (int nPass = 0; nPass < 10; ++nPass) {
        std::vector<unsigned> vTriangles;
        for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it)
            vTriangles.push_back(*it);
        bool bFlipped = false;
        for (unsigned tID : vTriangles) {
            if (!mesh.IsTriangle(tID))
                continue;
            unsigned nTri[3];
            mesh.GetTriangle(tID, nTri);
            if (!mesh.IsBoundaryVertex(nTri[0]) || !mesh.IsBoundaryVertex(nTri[1]) || !mesh.IsBoundaryVertex(nTri[2]))
                continue;
            Wm4::Vector3f p[3];
            mesh.GetTriVertices(tID, p);
            if (0.5f * (p[1] - p[0]).Cross(p[2] - p[0]).Length() >= fMinArea)
                continue;
            unsigned eLongest = IMesh::InvalidID;
            float fLongest = -1.0f;
            for (int k = 0; k < 3; ++k) {
                const unsigned eID = mesh.FindEdge(nTri[k], nTri[(k + 1) % 3]);
                const float fLength = (p[(k + 1) % 3] - p[k]).Length();
                if (eID != IMesh::InvalidID && !mesh.IsBoundaryEdge(eID) && fLength > fLongest) {
                    eLongest = eID;
                    fLongest = fLength;
                }
            }
            if (eLongest != IMesh::InvalidID && mesh.FlipEdge(eLongest))
                bFlipped = true;
        }
        if (!bFlipped)
            break;
    }
}

// Solves a membrane through the constrained vertices and puts each exactly on
// its target.
bool SolveAndSnap(LaplacianDeformer& deformer, bool bSkipBoundary)
{
    deformer.ClearVertexOffsets(bSkipBoundary);
    if (!deformer.Solve())
        return false;
    deformer.ApplyPositionConstraints();
    return true;
}

}  // namespace

double HoleFiller::RowHeight(double fSpacing)
{
    return 0.5 * fSpacing * std::tan(30.0 * Pi / 180.0);
}

bool HoleFiller::ComputeGridLayout(double fWidth, double fHeight, double fEdgeLength, unsigned nIterationCap,
                                   GridLayout& layout)
{
    layout = GridLayout();
    if (!(fWidth > 0.0) || !(fHeight > 0.0) || !(fEdgeLength > 0.0) || !std::isfinite(fWidth) ||
        !std::isfinite(fHeight) || !std::isfinite(fEdgeLength))
        return false;
    double s = InitialSpacingFactor * fEdgeLength;
    unsigned nColumns = 0, nRows = 0, nSteps = 0;
    do {
        if (++nSteps > nIterationCap)
            return false;
        s *= GrowthFactor;
    } while (GridCount(fWidth, fHeight, s, nColumns, nRows) > PointBudget);
    do {
        if (++nSteps > nIterationCap || !(s > 0.0))
            return false;
        s *= ShrinkFactor;
    } while (GridCount(fWidth, fHeight, s, nColumns, nRows) < MinimumGrid);
    layout.fSpacing = s;
    layout.nColumns = nColumns;
    layout.nRows = nRows;
    layout.nIterations = nSteps;
    return true;
}

bool HoleFiller::MakeFillMesh_CircleUV(const VFTriangleMesh& source, VFTriangleMesh& output, unsigned nSeed)
{
    const Clock::time_point start = Clock::now();
    std::vector<std::vector<unsigned>> vLoops;
    MeshUtils::FindBoundaryLoops(source, vLoops);
    if (vLoops.empty()) {
        DebugPrintf(" [HoleFiller::MakeFillMesh_CircleUV] no boundary loop \n");
        return false;
    }
    int nChosen = -1;
    if (nSeed != IMesh::InvalidID) {
        for (size_t k = 0; k < vLoops.size() && nChosen < 0; ++k) {
            for (unsigned v : vLoops[k]) {
                if (v == nSeed) {
                    nChosen = static_cast<int>(k);
                    break;
                }
            }
        }
    }
    if (nChosen < 0) {
        float fLongest = -1.0f;
        for (size_t k = 0; k < vLoops.size(); ++k) {
            const float fLength = MeshUtils::GetLoopLength(source, vLoops[k]);
            if (fLength > fLongest) {
                fLongest = fLength;
                nChosen = static_cast<int>(k);
            }
        }
    }
    m_vFillLoopSource = vLoops[static_cast<size_t>(nChosen)];
    const std::vector<unsigned>& vLoop = m_vFillLoopSource;
    const size_t n = vLoop.size();

    // Arc length along the loop, in double so that the circle keeps the
    // edge lengths as closely as the float positions allow.
    std::vector<double> vArc(n + 1, 0.0);
    for (size_t i = 0; i < n; ++i) {
        const Wm4::Vector3f& a = source.GetVertexRef(vLoop[i]);
        const Wm4::Vector3f& b = source.GetVertexRef(vLoop[(i + 1) % n]);
        const double dx = double(b.X()) - double(a.X()), dy = double(b.Y()) - double(a.Y()),
                     dz = double(b.Z()) - double(a.Z());
        vArc[i + 1] = vArc[i] + std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    const double L = vArc[n];
    if (n < 3 || !(L > 0.0) || !std::isfinite(L)) {
        DebugPrintf(" [HoleFiller::MakeFillMesh_CircleUV] DT failed \n");
        return false;
    }
    const double R = L / (2.0 * Pi);
    Delaunay2<double> mesher;
    std::vector<Point2> vCircle(n);
    for (size_t i = 0; i < n; ++i) {
        const double fAngle = 2.0 * Pi * vArc[i] / L;
        vCircle[i] = Point2(R * std::cos(fAngle), R * std::sin(fAngle));
        mesher.AddVertex(vCircle[i], static_cast<int>(i) + 1);
    }

    const float fEdgeLength = MeanEdgeLength(source);
    bool bComputed = false;
    if (!FillPolygon(mesher, vCircle, fEdgeLength, UncappedGridSteps, m_CircleGrid, &bComputed) || !bComputed) {
        DebugPrintf(" [HoleFiller::MakeFillMesh_CircleUV] DT failed \n");
        return false;
    }

    VFTriangleMesh disc;
    ExtractPlanarMesh(mesher, disc);
    for (size_t i = 0; i < n; ++i) {
        if (mesher.GetVertexID(static_cast<int>(i)) != static_cast<int>(i) + 1) {
            lgASSERT(!"boundary vertex missing after DT");
            DebugPrintf(" [HoleFiller::MakeFillMesh_CircleUV] boundary vertex missing after DT\n");
            return false;
        }
    }
    DebugPrintf("    Circle Mesh generation took %.5f\n", Seconds(start));
    output.Copy(disc, false);
    return true;
}

bool HoleFiller::MakeFillMesh_PlanarGen(const VFTriangleMesh& source, VFTriangleMesh& output,
                                        const VFTriangleMesh& base, const IDMap& cutVertexMap, unsigned nSeed)
{
    VFTriangleMesh disc;
    if (!MakeFillMesh_CircleUV(source, disc, nSeed)) {
        DebugPrintf(" [HoleFiller::MakeFillMesh_PlanarGen] MakeFillMesh_CircleUV failed \n");
        return false;
    }
    Clock::time_point start = Clock::now();
    OptimizePlanarMesh(disc, MeanEdgeLength(disc));

    VFTriangleMesh working;
    IDMap discMap;
    working.CopyWithMaps(disc, discMap, nullptr, true);
    MeshUtils::EstimateNormals(working, 1, false);

    // The loop vertices must still be the disc's first vertices, on its boundary.
    const size_t n = m_vFillLoopSource.size();
    std::vector<unsigned> vWorkingLoop(n);
    for (size_t i = 0; i < n; ++i)
        vWorkingLoop[i] = discMap.GetNew(static_cast<unsigned>(i));
    if (!working.IsValidBoundaryLoop(vWorkingLoop)) {
        DebugPrintf(" [HoleFiller::MakeFillMesh_PlanarGen] boundary vertex missing after cleanup \n");
        return false;
    }

    LaplacianDeformer deformer;
    deformer.SetMesh(&working);
    for (size_t i = 0; i < n; ++i) {
        const unsigned vBase = cutVertexMap.GetOld(m_vFillLoopSource[i]);
        lgASSERT(vBase != IMesh::InvalidID);
        if (vBase == IMesh::InvalidID || !base.IsVertex(vBase))
            continue;
        deformer.SetPositionConstraint(static_cast<int>(vWorkingLoop[i]), base.GetVertexRef(vBase), DeformationWeight);
    }
    if (!SolveAndSnap(deformer, true)) {
        DebugPrintf(" [HoleFiller::MakeFillMesh_PlanarGen] deformation failed \n");
        return false;
    }
    DebugPrintf("    Deformation back to 3D took %.5f\n", Seconds(start));

    const float fSettleLength = MeanEdgeLength(working);
    SettleMesh(working, fSettleLength);
    FlipFlatBoundaryEars(working, fSettleLength);

    output.Copy(working, true);
    MeshUtils::EstimateNormals(output, 1, false);
    return true;
}

bool HoleFiller::MakeFillMesh_ParamGen(VFTriangleMesh& input, VFTriangleMesh& output)
{
    Clock::time_point start = Clock::now();
    std::vector<std::vector<unsigned>> vLoops;
    MeshUtils::FindBoundaryLoops(input, vLoops);
    if (vLoops.size() != 1) {
        DebugPrintf(" [HoleFiller::MakeFillMesh_ParamGen] failed to find boundary loops \n");
        return false;
    }
    const std::vector<unsigned> vLoop = vLoops[0];
    const size_t n = vLoop.size();

    // The UVs stay in the parameterisation object: the input is not touched.
    PlanarParameterization param;
    param.m_nOutputMode = 2;
    param.SetMesh(&input);
    param.SetMethod(7);
    if (!param.Compute()) {
        DebugPrintf(" [HoleFiller::MakeFillMesh_ParamGen] DNC parameterization failed\n");
        return false;
    }

    Delaunay2<double> mesher;
    std::vector<Point2> vPolygon(n);
    std::vector<int> vMesherMap(n);
    const std::vector<Wm4::Vector2f>& vUVs = param.GetUVs();
    for (size_t k = 0; k < n; ++k) {
        if (vLoop[k] >= vUVs.size())
            return false;
        const Wm4::Vector2f& uv = vUVs[vLoop[k]];
        vPolygon[k] = Point2(uv.X(), uv.Y());
        vMesherMap[k] = mesher.AddVertex(vPolygon[k], static_cast<int>(k) + 1);
        lgASSERT(vMesherMap[k] == static_cast<int>(k));
    }
    double fPerimeter = 0.0;
    for (size_t k = 0; k < n; ++k)
        fPerimeter += (vPolygon[(k + 1) % n] - vPolygon[k]).Length();
    const double fEdgeLength = n > 0 ? fPerimeter / static_cast<double>(n) : 0.0;

    bool bComputed = false;
    if (!FillPolygon(mesher, vPolygon, fEdgeLength, ParamGenIterationCap, m_ParamGrid, &bComputed))
        return false;
    if (!bComputed) {
        DebugPrintf(" [HoleFiller::MakeFillMesh_ParamGen] DT failed \n");
        return false;
    }

    VFTriangleMesh planar;
    ExtractPlanarMesh(mesher, planar);
    std::vector<unsigned> vPlanarLoop(n);
    for (size_t j = 0; j < n; ++j)
        vPlanarLoop[j] = static_cast<unsigned>(j);
    if (n < 3 || !planar.IsValidBoundaryLoop(vPlanarLoop)) {
        DebugPrintf(" [HoleFiller::MakeFillMesh_ParamGen] boundary vertex missing after DT \n");
        return false;
    }
    DebugPrintf("    Planar Mesh generation took %.5f\n", Seconds(start));

    OptimizePlanarMesh(planar, static_cast<float>(fEdgeLength));

    start = Clock::now();
    VFTriangleMesh working;
    IDMap planarMap;
    working.CopyWithMaps(planar, planarMap, nullptr, true);
    MeshUtils::EstimateNormals(working, 1, false);
    LaplacianDeformer deformer;
    deformer.SetMesh(&working);
    for (size_t j = 0; j < n; ++j) {
        const unsigned w = planarMap.GetNew(static_cast<unsigned>(j));
        if (w == IMesh::InvalidID || !working.IsVertex(w)) {
            DebugPrintf(" [HoleFiller::MakeFillMesh_ParamGen] vFill missing in interiorMap \n");
            return false;
        }
        deformer.SetPositionConstraint(static_cast<int>(w), input.GetVertexRef(vLoop[j]), DeformationWeight);
    }
    if (!SolveAndSnap(deformer, false)) {
        DebugPrintf(" [HoleFiller::MakeFillMesh_ParamGen] deformation failed \n");
        return false;
    }
    DebugPrintf("    Deformation back to 3D took %.5f\n", Seconds(start));

    const float fSettleLength = MeanEdgeLength(working);
    SettleMesh(working, fSettleLength);
    FlipFlatBoundaryEars(working, fSettleLength);

    output.Copy(working, true);
    MeshUtils::EstimateNormals(output, 1, false);
    return true;
}

}  // namespace xgm
