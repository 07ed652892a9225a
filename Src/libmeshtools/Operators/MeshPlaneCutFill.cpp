// The fill stage of the plane cut: fan caps per loop, or constrained Delaunay
// caps over the loops filled by nesting parity (one per level of nested
// solids), optionally remeshed.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>
#include <set>
#include <utility>

#include "Core/MeshToolsAssert.h"
#include "Operators/MeshPlaneCut.h"
#include "Operators/MeshPlaneCutRoutines.h"
#include "geometry/Polygon2.h"
#include "mesh_processing/Delaunay2.h"
#include "mesh_processing/MeshRefinement.h"
#include "mesh_processing/MeshUtilsSubMesh.h"
#include "platform/DebugOutput.h"

namespace xgm {

namespace {

void SetAllNormals(VFTriangleMesh& mesh, const Wm4::Vector3f& vNormal)
{
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        mesh.SetNormal(*it, vNormal);
    }
}

std::vector<unsigned> AllTriangles(const VFTriangleMesh& mesh)
{
    std::vector<unsigned> vTris;
    MeshUtils::GetAllTriangleIDs(mesh, vTris);
    return vTris;
}

double Orient2(const Wm4::Vector2d& a, const Wm4::Vector2d& b, const Wm4::Vector2d& c)
{
    return (b - a).DotPerp(c - a);
}

/// The plane's frame in double precision, its Z axis turned to the fill normal.
Frame3d FillPlaneFrame(const Frame3f& frame, const Wm4::Vector3d& vFillNormalD)
{
    Frame3d planeFrame(Wm4::Vector3d(frame.GetOrigin().X(), frame.GetOrigin().Y(), frame.GetOrigin().Z()),
                       Wm4::Vector3d(frame.GetAxisX().X(), frame.GetAxisX().Y(), frame.GetAxisX().Z()),
                       Wm4::Vector3d(frame.GetAxisY().X(), frame.GetAxisY().Y(), frame.GetAxisY().Z()),
                       Wm4::Vector3d(frame.GetZAxis().X(), frame.GetZAxis().Y(), frame.GetZAxis().Z()));
    planeFrame.AlignZAxis(vFillNormalD);
    return planeFrame;
}

/// One set of loops capped together: the loops (indices into the cut's
/// loops) and each one's nesting depth within its level.
using CapLevel = std::pair<std::vector<int>, std::vector<int>>;

/// The caps of each set of nested loops, one triangulation per level: the
/// kept surface runs each loop with its material on the loop's right (the
/// side its cap goes), so a clockwise loop (seen against the fill normal)
/// bounds material inside and a counter-clockwise one a cavity. Walking
/// in from the outer loop, the winding number (the solids a point of the
/// plane lies in) steps up or down at each loop; a loop bounds the level
/// of the larger of its two windings. Loops that alternate (a solid, its
/// cavities, islands in them) are all one level and are capped together
/// by nesting parity; a solid inside another (two shells, one within the
/// other, as an offset that keeps its source makes them) is a level of
/// its own and gets its own cap, as the two pieces it is.
std::vector<CapLevel> FindCapLevels(const std::vector<std::vector<unsigned>>& vLoops,
                                    const std::vector<std::vector<Wm4::Vector2d>>& vPoints)
{
    // Loops that cannot bound an area take no part in the nesting.
    std::vector<int> vUsable;
    std::vector<std::vector<Wm4::Vector2d>> vUsablePoints;
    for (size_t k = 0; k < vLoops.size(); ++k) {
        if (vLoops[k].size() >= 3) {
            vUsable.push_back(static_cast<int>(k));
            vUsablePoints.push_back(vPoints[k]);
        }
    }
    std::vector<NestedLoopSet> vSets;
    FindNestedLoops(vUsablePoints, vSets);

    std::vector<CapLevel> vLevels;
    for (const NestedLoopSet& set : vSets) {
        std::map<int, int> mapParent, mapWindingIn, mapLevel;
        std::map<int, std::vector<int>> mapLevelLoops;
        std::vector<Polygon2d> vPolygons(vUsablePoints.size());
        for (size_t nLayer = 0; nLayer < set.vLayers.size(); ++nLayer) {
            for (int nLocal : set.vLayers[nLayer]) {
                Polygon2d& polygon = vPolygons[static_cast<size_t>(nLocal)];
                for (const Wm4::Vector2d& p : vUsablePoints[static_cast<size_t>(nLocal)]) {
                    polygon.AppendVertex(p);
                }
                int nParent = -1;
                if (nLayer > 0) {
                    for (int nOuter : set.vLayers[nLayer - 1]) {
                        if (vPolygons[static_cast<size_t>(nOuter)].Contains(
                                vUsablePoints[static_cast<size_t>(nLocal)][0])) {
                            nParent = nOuter;
                            break;
                        }
                    }
                }
                mapParent[nLocal] = nParent;
                const int nOut = nParent >= 0 ? mapWindingIn[nParent] : 0;
                const int nIn = nOut + (polygon.IsClockwise() ? 1 : -1);
                mapWindingIn[nLocal] = nIn;
                mapLevel[nLocal] = std::max(nIn, nOut);
                mapLevelLoops[mapLevel[nLocal]].push_back(nLocal);
            }
        }
        for (const auto& level : mapLevelLoops) {
            // A loop's depth within its level: the loops of the level around it.
            std::vector<int> vSetLoops, vDepth;
            for (int nLocal : level.second) {
                int nDepth = 0;
                for (int n = mapParent[nLocal]; n >= 0; n = mapParent[n]) {
                    nDepth += mapLevel[n] == level.first ? 1 : 0;
                }
                vSetLoops.push_back(vUsable[static_cast<size_t>(nLocal)]);
                vDepth.push_back(nDepth);
            }
            vLevels.emplace_back(vSetLoops, vDepth);
        }
    }
    return vLevels;
}

/// Labels the triangles of a level's triangulation: those along each loop
/// from the loop's constraint edges (its inside gets its nesting depth + 1,
/// its outside the depth), the rest flooded from them; -1 where no label
/// reaches.
std::vector<int> LabelLevelTriangles(const VFTriangleMesh& scratch, const std::vector<Wm4::Vector2d>& vDPoints,
                                     const std::vector<std::vector<int>>& vDelaunayLoops,
                                     const std::vector<int>& vDepth)
{
    std::vector<int> vLabel(scratch.GetMaxTriangleID(), -1);
    std::vector<unsigned> vStack;
    for (size_t i = 0; i < vDelaunayLoops.size(); ++i) {
        std::vector<int> vDL = vDelaunayLoops[i];
        Polygon2d polygon;
        for (int n : vDL) {
            polygon.AppendVertex(vDPoints[static_cast<size_t>(n)]);
        }
        if (polygon.IsClockwise()) {
            std::reverse(vDL.begin(), vDL.end());
        }
        for (size_t j = 0; j < vDL.size(); ++j) {
            const unsigned a = static_cast<unsigned>(vDL[j]);
            const unsigned b = static_cast<unsigned>(vDL[(j + 1) % vDL.size()]);
            const unsigned eID = scratch.FindEdge(a, b);
            if (eID == IMesh::InvalidID) {
                continue;
            }
            std::vector<unsigned> vTris;
            scratch.GetEdgeTriangles(eID, vTris);
            for (unsigned tID : vTris) {
                if (tID == IMesh::InvalidID) {
                    continue;
                }
                const unsigned c = scratch.GetOtherTriVertex(tID, a, b);
                if (c == IMesh::InvalidID) {
                    continue;
                }
                const bool bLeft = Orient2(vDPoints[a], vDPoints[b], vDPoints[c]) > 0.0;
                vLabel[tID] = vDepth[i] + (bLeft ? 1 : 0);
                vStack.push_back(tID);
            }
        }
    }
    while (!vStack.empty()) {
        const unsigned tID = vStack.back();
        vStack.pop_back();
        unsigned nNbrs[3];
        scratch.GetTriNeighbourTris(tID, nNbrs);
        for (unsigned nbr : nNbrs) {
            if (nbr != IMesh::InvalidID && vLabel[nbr] < 0) {
                vLabel[nbr] = vLabel[tID];
                vStack.push_back(nbr);
            }
        }
    }
    return vLabel;
}

/// Closes each loop of a level by a fan of its own around the loop's mean
/// point, wound against the kept surface along it, in place of the level's
/// triangles (removed; the loops' vertices stay).
void FanFillLevel(VFTriangleMesh& fill, const std::vector<int>& vSetLoops,
                  const std::vector<std::vector<unsigned>>& vFillLoops, const std::vector<unsigned>& vLevelTriangles,
                  const Wm4::Vector3f& vFillNormal)
{
    // The loops' vertices stay while the triangles go.
    for (int k : vSetLoops) {
        for (unsigned v : vFillLoops[static_cast<size_t>(k)]) {
            fill.IncrementVertexRefCount(v);
        }
    }
    for (unsigned tID : vLevelTriangles) {
        fill.RemoveTriangle(tID);
    }
    for (int k : vSetLoops) {
        const std::vector<unsigned>& q = vFillLoops[static_cast<size_t>(k)];
        Wm4::Vector3d vSum(0.0, 0.0, 0.0);
        for (unsigned v : q) {
            const Wm4::Vector3f& p = fill.GetVertexRef(v);
            vSum += Wm4::Vector3d(p.X(), p.Y(), p.Z());
        }
        vSum /= static_cast<double>(q.size());
        const unsigned c = fill.AppendVertex(
            Wm4::Vector3f(static_cast<float>(vSum.X()), static_cast<float>(vSum.Y()), static_cast<float>(vSum.Z())),
            &vFillNormal);
        for (size_t j = 0; j < q.size(); ++j) {
            fill.AppendTriangle(c, q[(j + 1) % q.size()], q[j]);
        }
    }
    for (int k : vSetLoops) {
        for (unsigned v : vFillLoops[static_cast<size_t>(k)]) {
            fill.DecrementVertexRefCount(v);
        }
    }
}

/// Caps one level: all its loops in one constrained triangulation, the
/// triangles inside an odd number of loops (caps and islands) appended to
/// the fill wound to face the fill normal and grouped by label. Answers the
/// triangles appended.
std::vector<unsigned> TriangulateLevel(VFTriangleMesh& fill, const CapLevel& level,
                                       const std::vector<std::vector<unsigned>>& vLoops,
                                       const std::vector<std::vector<Wm4::Vector2d>>& vPoints,
                                       const std::vector<std::vector<unsigned>>& vFillLoops,
                                       const Wm4::Vector3f& vFillNormal)
{
    // All loops of the level in one triangulation; a loop's inside gets
    // its nesting depth + 1 and its outside the depth, so areas inside an
    // odd number of loops (caps and islands) have odd labels, holes even
    // ones.
    const std::vector<int>& vSetLoops = level.first;
    const std::vector<int>& vDepth = level.second;
    Delaunay2<double> delaunay;
    Delaunay2Settings<double> settings;
    settings.bRemoveOutside = true;
    settings.fEpsilon = 2.220446049250313e-16;
    settings.nQueryType = Delaunay2Settings<double>::QueryReal;
    delaunay.SetSettings(settings);
    size_t nLongest = 1;
    for (const auto& vLoop : vLoops) {
        nLongest = std::max(nLongest, vLoop.size());
    }
    std::vector<unsigned> vDelaunayToFill;
    std::vector<std::vector<int>> vDelaunayLoops(vSetLoops.size());
    for (size_t i = 0; i < vSetLoops.size(); ++i) {
        const size_t k = static_cast<size_t>(vSetLoops[i]);
        for (size_t j = 0; j < vPoints[k].size(); ++j) {
            const int nIndex = delaunay.AddVertex(vPoints[k][j], static_cast<int>((k + 1) * nLongest + j));
            vDelaunayLoops[i].push_back(nIndex);
            if (vDelaunayToFill.size() <= static_cast<size_t>(nIndex)) {
                vDelaunayToFill.resize(static_cast<size_t>(nIndex) + 1, IMesh::InvalidID);
            }
            vDelaunayToFill[static_cast<size_t>(nIndex)] = vFillLoops[k][j];
        }
        const std::vector<int>& vDL = vDelaunayLoops[i];
        for (size_t j = 0; j < vDL.size(); ++j) {
            delaunay.AddConstraintEdge(vDL[j], vDL[(j + 1) % vDL.size()]);
        }
    }
    std::vector<unsigned> vLevelTriangles;
    if (!delaunay.Compute()) {
        DebugPrintf("[MeshPlaneCut::GenerateFillSurfaces] the cut loops could not be triangulated\n");
    }
    VFTriangleMesh scratch;
    const int nAxes[2] = {0, 1};
    delaunay.ExtractMesh(&scratch, nullptr, nAxes);
    const std::vector<Wm4::Vector2d>& vDPoints = delaunay.GetVertices();

    const std::vector<int> vLabel = LabelLevelTriangles(scratch, vDPoints, vDelaunayLoops, vDepth);

    for (auto it = scratch.TrianglesBegin(); it != scratch.TrianglesEnd(); ++it) {
        const int nLabel = vLabel[*it];
        if (nLabel < 0 || nLabel % 2 == 0) {
            continue;
        }
        const unsigned* t = scratch.GetTriangle(*it);
        unsigned f[3];
        bool bValid = true;
        for (int j = 0; j < 3; ++j) {
            f[j] = t[j] < vDelaunayToFill.size() ? vDelaunayToFill[t[j]] : IMesh::InvalidID;
            bValid = bValid && f[j] != IMesh::InvalidID && fill.IsVertex(f[j]);
        }
        if (!bValid) {
            lgASSERT_AS(false, "false");
            continue;
        }
        if (f[0] == f[1] || f[0] == f[2] || f[1] == f[2]) {
            lgASSERT_AS(false, "false");
            continue;
        }
        // Wound to face -n.
        const Wm4::Vector3f e1 = fill.GetVertexRef(f[1]) - fill.GetVertexRef(f[0]);
        const Wm4::Vector3f e2 = fill.GetVertexRef(f[2]) - fill.GetVertexRef(f[0]);
        if (e1.Cross(e2).Dot(vFillNormal) < 0.0f) {
            std::swap(f[1], f[2]);
        }
        const unsigned tNew = fill.AppendTriangle(f[0], f[1], f[2]);
        if (tNew != IMesh::InvalidID) {
            fill.SetTriangleGroup(tNew, static_cast<unsigned>(nLabel));
            vLevelTriangles.push_back(tNew);
        }
    }
    return vLevelTriangles;
}

}  // namespace

bool CapsCloseLoops(const VFTriangleMesh& fill, const std::vector<unsigned>& vTriangles,
                    const std::vector<int>& vLoops, const std::vector<std::vector<unsigned>>& vFillLoops)
{
    std::map<std::pair<unsigned, unsigned>, int> mapDirected;
    for (unsigned tID : vTriangles) {
        const unsigned* t = fill.GetTriangle(tID);
        for (int j = 0; j < 3; ++j) {
            ++mapDirected[{t[j], t[(j + 1) % 3]}];
        }
    }
    std::set<std::pair<unsigned, unsigned>> sLoopEdges;
    for (int k : vLoops) {
        const std::vector<unsigned>& q = vFillLoops[static_cast<size_t>(k)];
        for (size_t j = 0; j < q.size(); ++j) {
            if (!sLoopEdges.insert({q[j], q[(j + 1) % q.size()]}).second) {
                return false;
            }
        }
    }
    const auto Count = [&mapDirected](unsigned a, unsigned b) {
        const auto it = mapDirected.find({a, b});
        return it == mapDirected.end() ? 0 : it->second;
    };
    for (const auto& edge : sLoopEdges) {
        if (Count(edge.second, edge.first) != 1) {
            return false;
        }
    }
    for (const auto& edge : mapDirected) {
        const unsigned a = edge.first.first, b = edge.first.second;
        if (edge.second != 1 || (sLoopEdges.count({b, a}) == 0 && Count(b, a) != 1)) {
            return false;
        }
    }
    return true;
}

void MeshPlaneCut::GenerateFillSurfaces(bool bNoRemesh, const Frame3f& frame, const VFTriangleMesh& cutMesh,
                                        const std::vector<std::vector<unsigned>>& vLoops,
                                        std::vector<std::vector<unsigned>>& vFillLoops,
                                        std::vector<VFTriangleMesh>& vFillSurfaces)
{
    const int nFillType = (m_nCutType == CutSliceGroups) ? FillNone : m_nFillType;
    switch (nFillType) {
        case FillNone:
            vFillLoops.clear();
            vFillSurfaces.clear();
            break;
        case FillFan:
            GenerateFanFills(bNoRemesh, frame, cutMesh, vLoops, vFillLoops, vFillSurfaces);
            break;
        case FillMinimal:
            GenerateDelaunayFill(false, frame, cutMesh, vLoops, vFillLoops, vFillSurfaces);
            break;
        case FillRemeshed:
            GenerateDelaunayFill(!bNoRemesh, frame, cutMesh, vLoops, vFillLoops, vFillSurfaces);
            break;
        default:
            lgASSERT_AS(false, "false");
            vFillLoops.clear();
            vFillSurfaces.clear();
            break;
    }
}

void MeshPlaneCut::GenerateFanFills(bool bNoRemesh, const Frame3f& frame, const VFTriangleMesh& cutMesh,
                                    const std::vector<std::vector<unsigned>>& vLoops,
                                    std::vector<std::vector<unsigned>>& vFillLoops,
                                    std::vector<VFTriangleMesh>& vFillSurfaces)
{
    const Wm4::Vector3f vFillNormal = -frame.GetZAxis();
    vFillLoops.assign(vLoops.size(), std::vector<unsigned>());
    vFillSurfaces.assign(vLoops.size(), VFTriangleMesh());
    for (size_t k = 0; k < vLoops.size(); ++k) {
        const std::vector<unsigned>& vLoop = vLoops[k];
        if (vLoop.size() < 3) {
            continue;
        }
        VFTriangleMesh& fill = vFillSurfaces[k];
        std::vector<unsigned>& q = vFillLoops[k];
        Wm4::Vector3d vSum(0.0, 0.0, 0.0);
        for (unsigned v : vLoop) {
            const Wm4::Vector3f& p = cutMesh.GetVertexRef(v);
            q.push_back(fill.AppendVertex(p, &vFillNormal));
            vSum += Wm4::Vector3d(p.X(), p.Y(), p.Z());
        }
        vSum /= static_cast<double>(vLoop.size());
        const Wm4::Vector3f vCentre(static_cast<float>(vSum.X()), static_cast<float>(vSum.Y()),
                                    static_cast<float>(vSum.Z()));
        const unsigned c = fill.AppendVertex(vCentre, &vFillNormal);
        const size_t n = q.size();
        for (size_t j = 0; j < n; ++j) {
            fill.AppendTriangle(c, q[(j + 1) % n], q[j]);
        }
        if (!bNoRemesh) {
            MeshRefinement refine;
            refine.Initialize(&fill, nullptr);
            refine.SetFixedBoundary(true);
            refine.SetROI(AllTriangles(fill), false);
            refine.SetEdgeLengthRange(0.5f * m_fEdgeLength, m_fEdgeLength);
            refine.SetSmoothingAlpha(0.8f);
            for (int nStep = 0; nStep < 5; ++nStep) {
                refine.RefineStep(nullptr);
            }
            SetAllNormals(fill, vFillNormal);
        }
    }
}

void MeshPlaneCut::GenerateDelaunayFill(bool bRemesh, const Frame3f& frame, const VFTriangleMesh& cutMesh,
                                        const std::vector<std::vector<unsigned>>& vLoops,
                                        std::vector<std::vector<unsigned>>& vFillLoops,
                                        std::vector<VFTriangleMesh>& vFillSurfaces)
{
    const Wm4::Vector3f vFillNormal = -frame.GetZAxis();
    const Wm4::Vector3d vFillNormalD(vFillNormal.X(), vFillNormal.Y(), vFillNormal.Z());
    const Frame3d planeFrame = FillPlaneFrame(frame, vFillNormalD);

    vFillSurfaces.assign(1, VFTriangleMesh());
    vFillLoops.assign(vLoops.size(), std::vector<unsigned>());
    VFTriangleMesh& fill = vFillSurfaces[0];

    std::vector<std::vector<Wm4::Vector2d>> vPoints(vLoops.size());
    for (size_t k = 0; k < vLoops.size(); ++k) {
        for (unsigned v : vLoops[k]) {
            const Wm4::Vector3f& p = cutMesh.GetVertexRef(v);
            vPoints[k].push_back(planeFrame.ToPlaneUV(Wm4::Vector3d(p.X(), p.Y(), p.Z()), 2));
            vFillLoops[k].push_back(fill.AppendVertex(p, &vFillNormal));
        }
    }

    for (const CapLevel& level : FindCapLevels(vLoops, vPoints)) {
        const std::vector<unsigned> vLevelTriangles =
            TriangulateLevel(fill, level, vLoops, vPoints, vFillLoops, vFillNormal);
        // Loops that cross themselves or each other (a mesh that passes
        // through itself) have no planar cap: the triangulation leaves some
        // of their edges open or covers them twice. Such a level's loops are
        // closed by fans instead, each loop its own, wound against the kept
        // surface along it, so the cut stays closed as its input was.
        if (!CapsCloseLoops(fill, vLevelTriangles, level.first, vFillLoops)) {
            FanFillLevel(fill, level.first, vFillLoops, vLevelTriangles, vFillNormal);
        }
    }
    SetAllNormals(fill, vFillNormal);

    if (bRemesh && fill.GetTriangleCount() > 0) {
        MeshRefinement refine;
        refine.Initialize(&fill, nullptr);
        refine.SetFixedBoundary(true);
        refine.SetSplitInterpolation(0);
        refine.SetROI(AllTriangles(fill), false);
        refine.SetEdgeLengthRange(0.5f * m_fEdgeLength, m_fEdgeLength);
        refine.SetSmoothingAlpha(1.0f);
        refine.SetPreventNormalFlips(true);
        for (int nStep = 0; nStep < 5; ++nStep) {
            refine.RefineStep(nullptr);
        }
        SetAllNormals(fill, vFillNormal);
    }
}

}  // namespace xgm
