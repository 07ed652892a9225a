/*
 * Turns the closed 2-D loops of a flat part into triangle meshes, in two independent passes. The
 * wall pass takes each loop by itself and joins a top and a bottom ring of vertices with two
 * triangles per edge. The cap pass groups the loops by containment, smooths them, then
 * triangulates group by group, where a loop's direction decides whether it is a hole and a point
 * inside it marks the area to remove. The groups refer to loops by index, so the list of plane
 * loops must keep its order from grouping to the last triangulation.
 */
#include "tools/TessellatePart.h"

#include <algorithm>
#include <cmath>

#include "base/DebugAssert.h"
#include "mesh/core/IDMap.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/Delaunay2.h"
#include "platform/DebugOutput.h"
#include "wm4/Wm4AxisAlignedBox2.h"

namespace TessellatePart {

namespace {

using Wm4::Vector2f;
using Wm4::Vector3f;

// A plane loop while the loops are grouped: its index, box and box area.
struct LoopRecord
{
    unsigned nIndex;
    Wm4::AxisAlignedBox2f box;
    float fArea;
};

float BoxArea(const Wm4::AxisAlignedBox2f& box) { return (box.Max[0] - box.Min[0]) * (box.Max[1] - box.Min[1]); }

// The limits count as inside, so a loop that touches the outer box from within still passes.
bool InBox(const Wm4::AxisAlignedBox2f& box, float x, float y)
{
    return x >= box.Min[0] && x <= box.Max[0] && y >= box.Min[1] && y <= box.Max[1];
}

}  // namespace

void LoopVertexNormal(const std::vector<Vector3f>& vPoints, unsigned j, const Vector3f& vPlaneNormal,
                      Vector3f& vNormal)
{
    const size_t n = vPoints.size();
    const Vector3f& p = vPoints[j];
    const Vector3f& pNext = vPoints[(j + 1) % n];
    const Vector3f& pPrev = vPoints[(j + n - 1) % n];
    // On a counter-clockwise loop an edge along (1, 0, 0) crossed with (0, 0, h) gives (0, -h, 0),
    // which points away from the interior. Each vector is divided by its own length below, so h
    // drops out and a long edge weighs no more than a short one.
    const Vector3f a = (pNext - p).Cross(vPlaneNormal);
    const Vector3f b = (p - pPrev).Cross(vPlaneNormal);
    const float fA = a.Length(), fB = b.Length();
    // The negated comparisons also catch a NaN length. Repeated neighbouring points end here, and
    // so does every vertex of a wall of thickness 0, whose plane normal is the zero vector.
    if (!(fA > 0.0f) || !(fB > 0.0f)) {
        vNormal = Vector3f(1.0f, 0.0f, 0.0f);
        return;
    }
    vNormal = a / fA + b / fB;
    const float fSum = vNormal.Length();
    // Where the loop turns straight back on itself the two unit normals cancel, and the zero
    // vector is left as it is.
    if (fSum > 0.0f) {
        vNormal /= fSum;
    }
}

bool computeWalls(const LoopSet& vLoops, MeshList& vOut, double dThickness, bool bMirror)
{
    const float h = static_cast<float>(dThickness / 2.0);
    const float m = bMirror ? -1.0f : 1.0f;
    const Vector3f vPlaneNormal(0.0f, 0.0f, h);
    for (const Loop& loop : vLoops) {
        // The band needs a loop of three points at least.
        const unsigned n = static_cast<unsigned>(loop.size());
        if (n < 3) {
            continue;
        }
        std::vector<Vector3f> vPoints(n);
        for (unsigned j = 0; j < n; ++j) {
            vPoints[j] = Vector3f(m * static_cast<float>(loop[j][0]), static_cast<float>(loop[j][1]), 0.0f);
        }
        auto pWall = std::make_shared<xgm::VFTriangleMesh>();
        std::vector<unsigned> vTop(n), vBottom(n);
        for (unsigned j = 0; j < n; ++j) {
            Vector3f vNormal;
            LoopVertexNormal(vPoints, j, vPlaneNormal, vNormal);
            vTop[j] = pWall->AppendVertex(Vector3f(vPoints[j][0], vPoints[j][1], h), &vNormal);
            vBottom[j] = pWall->AppendVertex(Vector3f(vPoints[j][0], vPoints[j][1], -h), &vNormal);
        }
        // A loop of 4 points has 8 vertices and 8 triangles: six from this loop for the edges 0-1,
        // 1-2 and 2-3, and two after it for the edge 3-0.
        for (unsigned a = 0; a + 1 < n; ++a) {
            const unsigned b = a + 1;
            pWall->AppendTriangle(vTop[a], vBottom[a], vTop[b]);
            pWall->AppendTriangle(vBottom[a], vBottom[b], vTop[b]);
        }
        // The closing edge, with a = n - 1 and b = 0. The corners start at a different vertex than
        // in the loop above but run in the same cycle, so these triangles face the same way as the
        // rest of the band.
        pWall->AppendTriangle(vTop[0], vTop[n - 1], vBottom[n - 1]);
        pWall->AppendTriangle(vBottom[n - 1], vBottom[0], vTop[0]);
        vOut.push_back(pWall);
    }
    return true;
}

bool ContainsLoop(const xgm::Polygon2f& outer, const xgm::Polygon2f& candidate)
{
    const Wm4::AxisAlignedBox2f outerBox = outer.GetBounds();
    const Wm4::AxisAlignedBox2f box = candidate.GetBounds();
    // Two opposite corners settle whether one axis-aligned box lies in another, which turns away
    // most separate loops before the costlier test of every point.
    if (!InBox(outerBox, box.Min[0], box.Min[1]) || !InBox(outerBox, box.Max[0], box.Max[1])) {
        return false;
    }
    for (const Vector2f& p : candidate.GetVertices()) {
        if (!outer.Contains(p)) {
            return false;
        }
    }
    return true;
}

void ComputeLoopComplexes(const std::vector<xgm::Polygon2f>& vLoops, std::vector<LoopComplex>& vComplexes)
{
    vComplexes.clear();
    if (vLoops.empty()) {
        return;
    }
    std::vector<LoopRecord> vRecords;
    for (unsigned i = 0; i < vLoops.size(); ++i) {
        const Wm4::AxisAlignedBox2f box = vLoops[i].GetBounds();
        vRecords.push_back({i, box, BoxArea(box)});
    }
    // Ascending by box area, so the largest loop is the last record. Of loops with equal boxes the
    // one with the higher index is taken first, because the records are read from the back.
    std::stable_sort(vRecords.begin(), vRecords.end(), [](const LoopRecord& a, const LoopRecord& b) {
        return a.fArea < b.fArea || (a.fArea == b.fArea && a.nIndex < b.nIndex);
    });
    LoopComplex first;
    first.nOuter = vRecords.back().nIndex;
    vComplexes.push_back(first);
    // Starts just below the largest record: with three records k takes the values 1 and 0. Going
    // from large to small places a possible outer loop before the smaller loops it may contain.
    for (size_t k = vRecords.size() - 1; k-- > 0;) {
        const unsigned nLoop = vRecords[k].nIndex;
        bool bPlaced = false;
        // Only outer loops are tested, so a loop lying inside a hole joins the same complex as a
        // further entry in vHoles. The name is thus about containment; computeCaps decides by
        // direction which entries are cut out.
        for (LoopComplex& complex : vComplexes) {
            if (ContainsLoop(vLoops[complex.nOuter], vLoops[nLoop])) {
                complex.vHoles.push_back(nLoop);
                bPlaced = true;
                break;
            }
        }
        if (!bPlaced) {
            LoopComplex complex;
            complex.nOuter = nLoop;
            vComplexes.push_back(complex);
        }
    }
}

bool FindInteriorPoint(const xgm::Polygon2f& loop, Vector2f& vPoint)
{
    const unsigned n = loop.GetVertexCount();
    if (n == 0) {
        return false;
    }
    auto TryMidpoint = [&](unsigned i) {
        const Vector2f vMid = 0.5f * (loop.GetVertex(0) + loop.GetVertex(i));
        if (loop.Contains(vMid)) {
            vPoint = vMid;
            return true;
        }
        return false;
    };
    // Points 1 and n - 1 are left out because they are the neighbours of point 0, and those
    // midpoints would lie on the loop's own edges.
    for (unsigned i = 3; i + 1 < n; ++i) {
        if (TryMidpoint(i)) {
            return true;
        }
    }
    // A loop of four or five points would otherwise find none: a square hole
    // must still be seeded.
    if (n > 3 && TryMidpoint(2)) {
        return true;
    }
    // A triangle comes straight here, as it has no point that is not a neighbour of point 0: (0,
    // 0), (3, 0), (0, 3) gives (1, 1).
    const Vector2f vMean = loop.VertexCentroid();
    if (loop.Contains(vMean)) {
        vPoint = vMean;
        return true;
    }
    return false;
}

bool computeCaps(const LoopSet& vLoops, MeshList& vOut, bool bMirror, std::vector<CapComplexReport>* pReport)
{
    const float m = bMirror ? -1.0f : 1.0f;
    std::vector<xgm::Polygon2f> vPlane;
    unsigned nMaxPoints = 0;
    bool bFirst = true;
    for (const Loop& loop : vLoops) {
        if (loop.empty()) {
            continue;
        }
        xgm::Polygon2f polygon;
        for (const Wm4::Vector2d& p : loop) {
            polygon.AppendVertex(Vector2f(m * static_cast<float>(p[0]), static_cast<float>(p[1])));
        }
        // Only the first loop that has points is tested, and before vOut or the report is touched.
        // An area of exactly 0 passes.
        if (bFirst && polygon.SignedArea() < 0.0f) {
            return false;
        }
        bFirst = false;
        nMaxPoints = std::max(nMaxPoints, polygon.GetVertexCount());
        vPlane.push_back(std::move(polygon));
    }
    std::vector<LoopComplex> vComplexes;
    // Containment is judged on the loops as given, before smoothing moves their points. The
    // complexes hold indices, so they still fit the smoothed loops.
    ComputeLoopComplexes(vPlane, vComplexes);
    for (xgm::Polygon2f& polygon : vPlane) {
        polygon.Smooth(0.1f, 3, false);
    }
    // One mesh collects all complexes. It is appended even when no loop has points, so the caller
    // then gets an empty mesh and true.
    auto pCaps = std::make_shared<xgm::VFTriangleMesh>();
    vOut.push_back(pCaps);
    xgm::DebugPrintf("[TessellatePart::computeCaps] Found %d complexes from %d loops\n",
                     static_cast<int>(vComplexes.size()), static_cast<int>(vPlane.size()));
    if (pReport != nullptr) {
        pReport->clear();
    }

    xgm::VFTriangleMesh scratch;
    for (const LoopComplex& complex : vComplexes) {
        std::vector<unsigned> vK{complex.nOuter};
        vK.insert(vK.end(), complex.vHoles.begin(), complex.vHoles.end());

        xgm::Delaunay2<double> triangulation;
        std::vector<std::vector<int>> vIndices(vK.size());
        for (size_t j = 0; j < vK.size(); ++j) {
            const xgm::Polygon2f& polygon = vPlane[vK[j]];
            for (unsigned k = 0; k < polygon.GetVertexCount(); ++k) {
                const Vector2f& p = polygon.GetVertex(k);
                // Gives each loop its own block of ids, wide enough for the longest loop: with
                // nMaxPoints = 10, point 3 of the second loop (j = 1) gets 10 * 2 + 3 = 23. The
                // ids stay distinct only while no loop has more than nMaxPoints points.
                const int nID = static_cast<int>(nMaxPoints * (j + 1) + k);
                vIndices[j].push_back(triangulation.AddVertex(Wm4::Vector2d(p[0], p[1]), nID));
            }
        }
        for (const std::vector<int>& vLoop : vIndices) {
            for (size_t k = 0; k < vLoop.size(); ++k) {
                triangulation.AddConstraintEdge(vLoop[k], vLoop[(k + 1) % vLoop.size()]);
            }
        }

        // The largest loop by box area; the outer loop when every area is 0.
        unsigned nLargest = complex.nOuter;
        // The boxes are measured again because smoothing has moved the points. The comparison is
        // strict and the outer loop comes first in vK, so it wins a tie.
        float fLargest = 0.0f;
        for (unsigned nLoop : vK) {
            const float fArea = BoxArea(vPlane[nLoop].GetBounds());
            if (fArea > fLargest) {
                fLargest = fArea;
                nLargest = nLoop;
            }
        }
        xgm::DebugPrintf("[TessellatePart::computeCaps] largest %d  area %f  loops %d\n", static_cast<int>(nLargest),
                         static_cast<double>(fLargest), static_cast<int>(vPlane.size()));
        lgASSERT_AS(nLargest < vPlane.size(), "nLargestLoop < vPlaneLoops.size()");

        const bool bLargestClockwise = vPlane[nLargest].IsClockwise();
        std::vector<bool> vMarked(vK.size());
        unsigned nMarked = 0;
        for (size_t j = 0; j < vK.size(); ++j) {
            // The largest loop matches itself, so nMarked is at least 1, and a complex of a single
            // loop never looks for seeds.
            vMarked[j] = vPlane[vK[j]].IsClockwise() == bLargestClockwise;
            nMarked += vMarked[j] ? 1 : 0;
            xgm::DebugPrintf("[TessellatePart::computeCaps] Loop %d (idx %d) - %s\n", static_cast<int>(j),
                             static_cast<int>(vK[j]), vMarked[j] ? "cw" : "ccw");
        }
        // The loops against the largest one's direction are holes; counted
        // within the complex, so one complex's holes do not hang on the
        // number of loops in the others.
        unsigned nSeeds = 0;
        if (nMarked != vK.size()) {
            for (size_t j = 0; j < vK.size(); ++j) {
                Vector2f vSeed;
                // A loop in which no interior point is found adds no seed. The report shows this:
                // 3 loops, 1 marked and 1 seed mean that one of the two holes went without.
                if (!vMarked[j] && FindInteriorPoint(vPlane[vK[j]], vSeed)) {
                    triangulation.AddHoleSeed(Wm4::Vector2d(vSeed[0], vSeed[1]));
                    ++nSeeds;
                }
            }
        }
        if (pReport != nullptr) {
            pReport->push_back({static_cast<unsigned>(vK.size()), nMarked, nSeeds});
        }

        xgm::Delaunay2Settings<double> settings;
        settings.bRemoveOutside = true;
        settings.fEpsilon = std::ldexp(1.0, -52);
        settings.nQueryType = xgm::Delaunay2Settings<double>::QueryReal;
        triangulation.SetSettings(settings);
        const bool bOK = triangulation.Compute();
        lgASSERT(bOK);

        // The scratch mesh is reused, so it is emptied first; otherwise the triangles of earlier
        // complexes would be inserted into the caps again.
        scratch.Clear(false);
        const Vector3f vNormal(0.0f, 1.0f, 0.0f);
        const int nAxes[2] = {0, 1};
        triangulation.ExtractMesh(&scratch, &vNormal, nAxes);
        if (scratch.GetTriangleCount() > 0) {
            xgm::IDMap vertexMap;
            pCaps->InsertMeshAtIDs(scratch, vertexMap, nullptr, nullptr, nullptr, nullptr, false);
        }
    }
    return true;
}

}  // namespace TessellatePart
