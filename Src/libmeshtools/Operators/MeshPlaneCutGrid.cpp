// The grid cap of the plane cut ("Fixed Fill"): a regular triangle grid laid
// in the plane is cut along the boundary polygon of the cut, the part inside
// becomes the cap, and the cut mesh's boundary edges are split where the grid
// crosses them, so that cap and cut share their boundary vertices.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>
#include <set>

#include "Core/MeshToolsAssert.h"
#include "Operators/MeshPlaneCut.h"
#include "Operators/MeshPlaneCutRoutines.h"
#include "Stamps/InsertPolygon.h"
#include "mesh/core/UVLayerEditMirror.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshUtilsBoundaryLoops.h"
#include "mesh_processing/MeshUtilsSubMesh.h"
#include "wm4/Wm4Math.h"
#include "wm4/Wm4Matrix3.h"

namespace xgm {

namespace {

const char* const kSource = "Src/libmeshtools/Operators/MeshPlaneCut";

// Grid of nx by ny cells over the box, vertex (i, j) at id j (nx + 1) + i,
// its 2-D position stored as its auxiliary UV.
void MakePlaneGridMesh(VFTriangleMesh& grid, const Frame3f& frame, float fMinX, float fMinY, float fWidth,
                       float fHeight, int nx, int ny)
{
    grid.Clear(false);
    for (int j = 0; j <= ny; ++j) {
        for (int i = 0; i <= nx; ++i) {
            const Wm4::Vector2f uv(fMinX + static_cast<float>(i) * fWidth / static_cast<float>(nx),
                                   fMinY + static_cast<float>(j) * fHeight / static_cast<float>(ny));
            const unsigned v = grid.AppendVertex(frame.FromPlaneUV(uv, 2));
            grid.SetVertexAux(v, uv);
        }
    }
    auto V = [nx](int i, int j) { return static_cast<unsigned>(j * (nx + 1) + i); };
    for (int i = 1; i <= nx; ++i) {
        for (int j = 1; j <= ny; ++j) {
            grid.AppendTriangleInGroup(V(i - 1, j - 1), V(i, j - 1), V(i, j), 0, IMesh::InvalidID);
            grid.AppendTriangleInGroup(V(i - 1, j - 1), V(i, j), V(i - 1, j), 0, IMesh::InvalidID);
        }
    }
}

// Parity of the crossings of the ray from p along +u with the edges: 1 odd,
// 0 even, -1 undecided (the ray runs along an edge or through an end).
int RayParity(const Wm4::Vector2f& p, const std::vector<Wm4::Vector2f>& vPoints,
              const std::vector<std::pair<uint64_t, uint64_t>>& vEdges)
{
    int nCrossings = 0;
    for (const auto& e : vEdges) {
        const Wm4::Vector2f& a = vPoints[e.first];
        const Wm4::Vector2f& b = vPoints[e.second];
        if (a.Y() == p.Y() || b.Y() == p.Y()) {
            if ((a.Y() == p.Y() && a.X() >= p.X()) || (b.Y() == p.Y() && b.X() >= p.X())) {
                return -1;
            }
            continue;
        }
        if ((a.Y() > p.Y()) == (b.Y() > p.Y())) {
            continue;
        }
        const float x = a.X() + (p.Y() - a.Y()) * (b.X() - a.X()) / (b.Y() - a.Y());
        if (x > p.X()) {
            ++nCrossings;
        }
    }
    return nCrossings & 1;
}

// The cut's boundary as a polygon in the plane of the cap's frame: its
// points (the boundary vertices, by first use in the loop edges), the cut
// mesh's vertex of each point and the edges between points.
struct BoundaryPolygon
{
    PlanarPolygon polygon;
    std::vector<unsigned> vPointToCut;
};

BoundaryPolygon ProjectBoundary(const Frame3f& frame, const VFTriangleMesh& cutMesh,
                                const std::vector<std::pair<int, int>>& loopEdges)
{
    BoundaryPolygon boundary;
    std::map<unsigned, uint64_t> cutToPoint;
    std::vector<Wm4::Vector2f>& vPoints = boundary.polygon.vVertices;
    for (const auto& e : loopEdges) {
        for (int w : {e.first, e.second}) {
            const unsigned v = static_cast<unsigned>(w);
            if (!cutMesh.IsVertex(v)) {
                (lgASSERT)(kSource, __LINE__, "cutMesh.IsVertex(nMeshV)");
                continue;
            }
            if (cutToPoint.count(v) == 0) {
                cutToPoint[v] = vPoints.size();
                boundary.vPointToCut.push_back(v);
                vPoints.push_back(frame.ToPlaneUV(cutMesh.GetVertexRef(v), 2));
            }
        }
    }
    for (const auto& e : loopEdges) {
        const auto a = cutToPoint.find(static_cast<unsigned>(e.first));
        const auto b = cutToPoint.find(static_cast<unsigned>(e.second));
        if (a != cutToPoint.end() && b != cutToPoint.end()) {
            boundary.polygon.vEdges.emplace_back(a->second, b->second);
        }
    }
    boundary.polygon.frame = frame;
    return boundary;
}

// The grid's box in the plane (the polygon's box grown by a tenth each way)
// and its cells.
struct GridPlacement
{
    float fMinX, fMinY, fWidth, fHeight;
    int nx, ny;
};

// False when the boundary gives no cell size or has no extent in one direction.
bool PlaceGrid(const PlanarPolygon& polygon, GridPlacement& placement)
{
    const std::vector<Wm4::Vector2f>& vPoints = polygon.vVertices;
    float fMinX = FLT_MAX, fMinY = FLT_MAX, fMaxX = -FLT_MAX, fMaxY = -FLT_MAX;
    for (const Wm4::Vector2f& p : vPoints) {
        fMinX = std::min(fMinX, p.X());
        fMaxX = std::max(fMaxX, p.X());
        fMinY = std::min(fMinY, p.Y());
        fMaxY = std::max(fMaxY, p.Y());
    }
    const float fW0 = fMaxX - fMinX, fH0 = fMaxY - fMinY;
    fMinX -= 0.1f * fW0;
    fMaxX += 0.1f * fW0;
    fMinY -= 0.1f * fH0;
    fMaxY += 0.1f * fH0;
    const float fWidth = fMaxX - fMinX, fHeight = fMaxY - fMinY;

    double dLength = 0.0;
    for (const auto& e : polygon.vEdges) {
        dLength += (vPoints[e.second] - vPoints[e.first]).Length();
    }
    const float s = static_cast<float>(dLength / static_cast<double>(polygon.vEdges.size()));
    if (!(s > 0.0f) || !std::isfinite(s) || !(fWidth > 0.0f) || !(fHeight > 0.0f) || !std::isfinite(fWidth) ||
        !std::isfinite(fHeight)) {
        return false;
    }
    // A loop narrower than one cell still gets one cell each way: a count of
    // 0 would divide by zero when the grid is placed. A loop of very many
    // short edges gets cells larger than its edges rather than a grid of
    // millions of triangles (the cut's boundary is split to match either way).
    const double dNx = std::floor(static_cast<double>(fWidth) / s);
    const double dNy = std::floor(static_cast<double>(fHeight) / s);
    constexpr double kMaxCells = 1024.0;
    placement.fMinX = fMinX;
    placement.fMinY = fMinY;
    placement.fWidth = fWidth;
    placement.fHeight = fHeight;
    placement.nx = static_cast<int>(std::clamp(dNx, 1.0, kMaxCells));
    placement.ny = static_cast<int>(std::clamp(dNy, 1.0, kMaxCells));
    return true;
}

// Lays the grid and inserts the polygon into it: the polygon's points and the
// grid vertices inserted along its edges go to the maps, the regions the
// polygon encloses to vRegionGroups. False when the grid has no single
// boundary loop.
bool CutGridAlongPolygon(VFTriangleMesh& grid, const Wm4::Vector3f& n, const PlanarPolygon& polygon,
                         const GridPlacement& placement, PolygonVertexMap& pointToGrid,
                         PolygonEdgeSplitMap& edgeSplits, std::vector<unsigned>& vRegionGroups)
{
    MakePlaneGridMesh(grid, polygon.frame, placement.fMinX, placement.fMinY, placement.fWidth, placement.fHeight,
                      placement.nx, placement.ny);
    std::vector<std::vector<unsigned>> vGridLoops;
    MeshUtils::FindBoundaryLoops(grid, vGridLoops);
    if (vGridLoops.size() != 1) {
        (lgASSERT)(kSource, __LINE__, "planeMeshBoundaryLoops.size() == 1");
        return false;
    }
    InsertPolygon(grid, {}, nullptr, polygon, vGridLoops[0], pointToGrid, edgeSplits, vRegionGroups);
    for (auto it = grid.VerticesBegin(); it != grid.VerticesEnd(); ++it) {
        grid.SetNormal(*it, -n);
    }
    return true;
}

// The triangles of the regions inside the polygon: per region (but the one
// on the grid's border), the parity of its first triangle that decides.
std::vector<unsigned> TrianglesOfInsideRegions(const VFTriangleMesh& grid, const PlanarPolygon& polygon,
                                               const std::vector<unsigned>& vRegionGroups)
{
    std::vector<unsigned> vMarked;
    unsigned nOutside = IMesh::InvalidID;
    for (auto it = grid.TrianglesBegin(); it != grid.TrianglesEnd() && nOutside == IMesh::InvalidID; ++it) {
        unsigned nEdges[3];
        grid.GetTriEdges(*it, nEdges);
        for (unsigned eID : nEdges) {
            if (eID != IMesh::InvalidID && grid.IsBoundaryEdge(eID)) {
                nOutside = grid.GetTriangleGroup(*it);
                break;
            }
        }
    }
    std::map<unsigned, std::vector<unsigned>> groupTriangles;
    for (auto it = grid.TrianglesBegin(); it != grid.TrianglesEnd(); ++it) {
        groupTriangles[grid.GetTriangleGroup(*it)].push_back(*it);
    }
    for (unsigned g : vRegionGroups) {
        if (g == nOutside) {
            continue;
        }
        const auto found = groupTriangles.find(g);
        if (found == groupTriangles.end()) {
            continue;
        }
        for (unsigned tID : found->second) {
            const unsigned* t = grid.GetTriangle(tID);
            const Wm4::Vector2f c =
                (grid.GetVertexAux(t[0]) + grid.GetVertexAux(t[1]) + grid.GetVertexAux(t[2])) * (1.0f / 3.0f);
            const int nParity = RayParity(c, polygon.vVertices, polygon.vEdges);
            if (nParity < 0) {
                continue;
            }
            if (nParity == 1) {
                vMarked.insert(vMarked.end(), found->second.begin(), found->second.end());
            }
            break;
        }
    }
    return vMarked;
}

// The triangles inside the polygon, each tested on its own: for an insertion
// that found no enclosed region (its contour leaks where the flood passes
// between contour edges). The contour runs along grid edges, so no triangle
// straddles it.
std::vector<unsigned> TrianglesInside(const VFTriangleMesh& grid, const PlanarPolygon& polygon)
{
    std::vector<unsigned> vMarked;
    for (auto it = grid.TrianglesBegin(); it != grid.TrianglesEnd(); ++it) {
        const unsigned* t = grid.GetTriangle(*it);
        const Wm4::Vector2f a = grid.GetVertexAux(t[0]), b = grid.GetVertexAux(t[1]), c = grid.GetVertexAux(t[2]);
        int nParity = RayParity((a + b + c) * (1.0f / 3.0f), polygon.vVertices, polygon.vEdges);
        if (nParity < 0) {
            nParity = RayParity(a * 0.5f + b * 0.3f + c * 0.2f, polygon.vVertices, polygon.vEdges);
        }
        if (nParity == 1) {
            vMarked.push_back(*it);
        }
    }
    return vMarked;
}

// The cap: the grid's triangles inside the polygon, facing along -n, with
// the map grid vertex -> cap vertex.
struct GridCap
{
    VFTriangleMesh fill;
    IDMap gridToFill{IDMap::Sparse};
    bool bEmpty = true;

    // The cap's vertex of grid vertex g, or InvalidID when the cap has none.
    unsigned FillVertexOf(unsigned g) const
    {
        if (bEmpty || g == IMesh::InvalidID) {
            return IMesh::InvalidID;
        }
        const unsigned f = gridToFill.GetNew(g);
        return (f != IDMap::InvalidID && fill.IsVertex(f)) ? f : IMesh::InvalidID;
    }
};

void MakeGridCap(const VFTriangleMesh& grid, const std::vector<unsigned>& vMarked, const Wm4::Vector3f& n,
                 GridCap& cap)
{
    MeshUtils::GetSubMesh(grid, cap.fill, vMarked, &cap.gridToFill, nullptr, false);
    for (auto it = cap.fill.VerticesBegin(); it != cap.fill.VerticesEnd(); ++it) {
        cap.fill.SetNormal(*it, -n);
    }
    cap.bEmpty = vMarked.empty();
}

// Splits the cut mesh's boundary edges where the grid crossed them, at the
// grid's vertices, and the loop edges with them (in place, in loop order);
// each new boundary vertex is mapped to its cap vertex in cutToFill.
void SplitBoundaryAtGrid(VFTriangleMesh& cutMesh, UVLayerMesh* pUVLayer, std::vector<std::pair<int, int>>& loopEdges,
                         const BoundaryPolygon& boundary, const PolygonEdgeSplitMap& edgeSplits,
                         const VFTriangleMesh& grid, const GridCap& cap, IDMap& cutToFill)
{
    const std::vector<unsigned>& vPointToCut = boundary.vPointToCut;
    std::vector<UVLayerMesh*> vLayers;
    if (pUVLayer != nullptr && pUVLayer->GetTriangleCount() > 0) {
        vLayers.push_back(pUVLayer);
    }
    for (const auto& entry : edgeSplits) {
        const std::vector<unsigned>& vInserted = entry.second;
        if (vInserted.empty() || entry.first.first >= vPointToCut.size() ||
            entry.first.second >= vPointToCut.size()) {
            continue;
        }
        const unsigned a = vPointToCut[entry.first.first];
        const unsigned b = vPointToCut[entry.first.second];
        if (!cutMesh.IsVertex(a)) {
            (lgASSERT)(kSource, __LINE__, "cutMesh.IsVertex(nCutMeshEdgeVertexA)");
            continue;
        }
        if (!cutMesh.IsVertex(b)) {
            (lgASSERT)(kSource, __LINE__, "cutMesh.IsVertex(nCutMeshEdgeVertexB)");
            continue;
        }
        if (cutMesh.FindEdge(a, b) == IMesh::InvalidID) {
            continue;
        }
        auto found = std::find(loopEdges.begin(), loopEdges.end(),
                               std::make_pair(static_cast<int>(a), static_cast<int>(b)));
        if (found == loopEdges.end()) {
            found = std::find(loopEdges.begin(), loopEdges.end(),
                              std::make_pair(static_cast<int>(b), static_cast<int>(a)));
        }
        if (found == loopEdges.end()) {
            (lgASSERT)(kSource, __LINE__, "foundIter != vPolyEdges.end()");
            continue;
        }
        size_t nPos = static_cast<size_t>(found - loopEdges.begin());
        loopEdges.erase(found);
        unsigned nPrev = a;
        for (unsigned g : vInserted) {
            const unsigned eID = cutMesh.FindEdge(nPrev, b);
            VFTriangleMesh::EdgeSplitInfo info;
            if (eID == IMesh::InvalidID || !UVLayerEditMirror::SplitEdge(cutMesh, vLayers, eID, true, &info) ||
                !cutMesh.IsVertex(info.newV)) {
                if (eID != IMesh::InvalidID) {
                    (lgASSERT)(kSource, __LINE__, "bOK");
                }
                break;
            }
            const unsigned v = info.newV;
            cutMesh.SetVertex(v, grid.GetVertexRef(g));
            loopEdges.insert(loopEdges.begin() + static_cast<std::ptrdiff_t>(nPos),
                             std::make_pair(static_cast<int>(nPrev), static_cast<int>(v)));
            ++nPos;
            const unsigned f = cap.FillVertexOf(g);
            if (f != IMesh::InvalidID) {
                if (cutToFill.GetNew(v) != IDMap::InvalidID) {
                    (lgASSERT)(kSource, __LINE__, "mCutMeshToFillSurfaceMap.GetNew( nCutMeshVID ) == IMesh::InvalidID");
                }
                if (cutToFill.GetOld(f) != IDMap::InvalidID) {
                    (lgASSERT)(kSource, __LINE__, "mCutMeshToFillSurfaceMap.GetOld( nFillMeshVID ) == IMesh::InvalidID");
                }
                cutToFill.SetMapping(v, f);
            }
            nPrev = v;
        }
        loopEdges.insert(loopEdges.begin() + static_cast<std::ptrdiff_t>(nPos),
                         std::make_pair(static_cast<int>(nPrev), static_cast<int>(b)));
    }
}

// Maps the boundary vertices that the polygon's points landed on to their
// cap vertices.
void MapBoundaryCornersToCap(const BoundaryPolygon& boundary, const PolygonVertexMap& pointToGrid, const GridCap& cap,
                             IDMap& cutToFill)
{
    for (const auto& entry : pointToGrid) {
        if (entry.first >= boundary.vPointToCut.size()) {
            continue;
        }
        const unsigned f = cap.FillVertexOf(entry.second);
        if (f != IMesh::InvalidID) {
            cutToFill.SetMapping(boundary.vPointToCut[entry.first], f);
        }
    }
}

}  // namespace

void MeshPlaneCut::GeneratePlaneMeshFillSurface(const Frame3f& planeFrame, VFTriangleMesh& cutMesh,
                                                UVLayerMesh* pUVLayer, std::vector<std::pair<int, int>>& loopEdges,
                                                std::vector<VFTriangleMesh>& vFillSurfaces,
                                                std::vector<IDMap>& vFillMaps)
{
    const Wm4::Vector3f n = planeFrame.GetZAxis();
    Frame3f frame(planeFrame.GetOrigin(), planeFrame.GetAxisX(), planeFrame.GetAxisY(), planeFrame.GetZAxis());
    frame.AlignZAxis(-n);

    const BoundaryPolygon boundary = ProjectBoundary(frame, cutMesh, loopEdges);
    if (boundary.polygon.vVertices.empty() || boundary.polygon.vEdges.empty()) {
        return;
    }
    GridPlacement placement;
    if (!PlaceGrid(boundary.polygon, placement)) {
        return;
    }
    VFTriangleMesh grid;
    PolygonVertexMap pointToGrid;
    PolygonEdgeSplitMap edgeSplits;
    std::vector<unsigned> vRegionGroups;
    if (!CutGridAlongPolygon(grid, n, boundary.polygon, placement, pointToGrid, edgeSplits, vRegionGroups)) {
        return;
    }

    std::vector<unsigned> vMarked = vRegionGroups.empty()
                                        ? TrianglesInside(grid, boundary.polygon)
                                        : TrianglesOfInsideRegions(grid, boundary.polygon, vRegionGroups);
    std::sort(vMarked.begin(), vMarked.end());
    GridCap cap;
    MakeGridCap(grid, vMarked, n, cap);

    IDMap cutToFill(IDMap::Sparse);
    SplitBoundaryAtGrid(cutMesh, pUVLayer, loopEdges, boundary, edgeSplits, grid, cap, cutToFill);
    MapBoundaryCornersToCap(boundary, pointToGrid, cap, cutToFill);
    vFillSurfaces.push_back(std::move(cap.fill));
    vFillMaps.push_back(std::move(cutToFill));
}

void MeshPlaneCut::RebuildLoopsFromEdges(const VFTriangleMesh& cutMesh,
                                         const std::vector<std::pair<int, int>>& loopEdges, const IDMap& fillMap,
                                         std::vector<std::vector<unsigned>>& vLoops,
                                         std::vector<std::vector<unsigned>>& vFillLoops)
{
    vLoops.clear();
    vFillLoops.clear();
    size_t i = 0;
    while (i < loopEdges.size()) {
        const int nStart = loopEdges[i].first;
        std::vector<unsigned> vLoop, vFill;
        while (i < loopEdges.size()) {
            const auto& e = loopEdges[i];
            const unsigned v = static_cast<unsigned>(e.first);
            if (!cutMesh.IsVertex(v)) {
                (lgASSERT)(kSource, __LINE__, "m_refineMesh.IsVertex( nFirst )");
            }
            vLoop.push_back(v);
            vFill.push_back(fillMap.GetNew(v));
            ++i;
            if (e.second == nStart || e.first == e.second) {
                break;
            }
            if (i < loopEdges.size() && loopEdges[i].first != e.second) {
                break;
            }
        }
        vLoops.push_back(std::move(vLoop));
        vFillLoops.push_back(std::move(vFill));
    }
}

namespace {

// Whether a grid cap closes its loops (one cap, every loop).
bool GridCapClosesLoops(const std::vector<VFTriangleMesh>& vFillSurfaces,
                        const std::vector<std::vector<unsigned>>& vFillLoops)
{
    if (vFillLoops.empty()) {
        return true;
    }
    if (vFillSurfaces.size() != 1) {
        return false;
    }
    std::vector<unsigned> vTriangles;
    for (auto it = vFillSurfaces[0].TrianglesBegin(); it != vFillSurfaces[0].TrianglesEnd(); ++it) {
        vTriangles.push_back(*it);
    }
    std::vector<int> vLoops;
    for (size_t k = 0; k < vFillLoops.size(); ++k) {
        if (vFillLoops[k].size() >= 3) {
            vLoops.push_back(static_cast<int>(k));
        }
    }
    return CapsCloseLoops(vFillSurfaces[0], vTriangles, vLoops, vFillLoops);
}

}  // namespace

void MeshPlaneCut::ComputeGridFills()
{
    std::vector<IDMap> vMaps;
    UVLayerMesh* pUV = m_pSurface->GetUVLayerCount() > 0 ? &m_refineUV : nullptr;
    GeneratePlaneMeshFillSurface(m_PlaneFrame, m_refineMesh, pUV, m_LoopEdges, m_FillSurfaces, vMaps);
    if (!vMaps.empty()) {
        RebuildLoopsFromEdges(m_refineMesh, m_LoopEdges, vMaps[0], m_Loops, m_FillLoops);
    }
    // The grid is clipped to the openings by parity over all loops: a solid
    // nested in another with the same winding, or loops that cross (a mesh
    // passing through itself), leave it open. Those loops (split where the
    // grid crossed them) get the Delaunay caps, which cap such loops.
    if (!GridCapClosesLoops(m_FillSurfaces, m_FillLoops)) {
        GenerateDelaunayFill(false, m_PlaneFrame, m_refineMesh, m_Loops, m_FillLoops, m_FillSurfaces);
    }
    if (m_nCutType == CutKeepBoth) {
        // Both pieces are kept, so both get a cap; the second faces the other way.
        Frame3f flipped = m_PlaneFrame;
        flipped.Rotate(Wm4::Matrix3f(m_PlaneFrame.GetAxisX(), static_cast<float>(Wm4::Math<float>::PI)), true);
        std::vector<IDMap> vSecondMaps;
        UVLayerMesh* pSecondUV = m_pSurface->GetUVLayerCount() > 0 ? &m_SecondSideUV : nullptr;
        GeneratePlaneMeshFillSurface(flipped, m_SecondSideMesh, pSecondUV, m_SecondSideLoopEdges,
                                     m_SecondSideFillSurfaces, vSecondMaps);
        if (!vSecondMaps.empty()) {
            RebuildLoopsFromEdges(m_SecondSideMesh, m_SecondSideLoopEdges, vSecondMaps[0], m_SecondSideLoops,
                                  m_SecondSideFillLoops);
        }
        if (!GridCapClosesLoops(m_SecondSideFillSurfaces, m_SecondSideFillLoops)) {
            GenerateDelaunayFill(false, flipped, m_SecondSideMesh, m_SecondSideLoops, m_SecondSideFillLoops,
                                 m_SecondSideFillSurfaces);
        }
    }
}

}  // namespace xgm
