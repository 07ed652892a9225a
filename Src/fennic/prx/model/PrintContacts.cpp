/*
 * Finds the vertices and triangles a mesh rests on, outlines them in the bed's plane, and
 * separately thins scored samples so that they keep their distance. The footprint takes two passes
 * over the vertices, first for the lowest height, then for those near it; triangles and hull
 * follow from that vertex list. The sample picker shares no state with it and appends to its
 * caller's lists.
 */
#include "prx/model/PrintContacts.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numeric>
#include <set>

#include "mesh/core/MeshIndexUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "platform/DebugOutput.h"
#include "wm4/Wm4ConvexHull2.h"

namespace prx {

void ComputeContactFootprint(const xgm::VFTriangleMesh& mesh, ContactFootprint& footprint)
{
    footprint.vVertices.clear();
    footprint.vTriangles.clear();
    footprint.vHull.clear();
    const Wm4::AxisAlignedBox3f box = mesh.GetBounds();
    const float h = box.Min[1] <= box.Max[1] ? box.Max[1] - box.Min[1] : 0.0f;
    footprint.fEpsilon = h * 1e-4f;
    footprint.fTolerance2 = h * 0.01f;
    footprint.fTolerance = h * 0.005f;

    float yMin = FLT_MAX;
    Wm4::Vector3f p;
    for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
        if (mesh.IsVertex(v)) {
            mesh.GetVertex(v, p);
            yMin = std::min(yMin, p[1]);
        }
    }
    for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
        if (!mesh.IsVertex(v)) {
            continue;
        }
        mesh.GetVertex(v, p);
        // Strictly less: a mesh 20 high has a tolerance of 0.1, so a vertex 0.05 above the lowest
        // counts and one 0.2 above does not. At height 0 the tolerance is 0 and no vertex passes.
        if (std::abs(double(p[1]) - double(yMin)) < double(footprint.fTolerance)) {
            footprint.vVertices.push_back(v);
        }
    }
    xgm::DebugPrintf("Found %d contact verts\n", int(footprint.vVertices.size()));
    const std::set<unsigned> contacts(footprint.vVertices.begin(), footprint.vVertices.end());
    MeshIndexUtil::VerticesToEnclosedTriangles(mesh, contacts, footprint.vTriangles);

    // The bed's plane under the object: its normal (Z) is y, so the plane's
    // coordinates run along the frame's X and Y.
    footprint.frame = xgm::Frame3f(Wm4::Vector3f(0.0f, yMin, 0.0f), Wm4::Vector3f(0.0f, 0.0f, 1.0f),
                                   Wm4::Vector3f(1.0f, 0.0f, 0.0f), Wm4::Vector3f(0.0f, 1.0f, 0.0f));
    std::vector<Wm4::Vector2f> vPoints;
    vPoints.reserve(footprint.vVertices.size());
    for (unsigned v : footprint.vVertices) {
        mesh.GetVertex(v, p);
        // The frame's X is scene z and its Y is scene x, so a point becomes (z, x).
        vPoints.push_back(footprint.frame.ToPlaneUV(p, 2));
    }
    if (vPoints.size() >= 4) {
        const Wm4::ConvexHull2<float> hull(vPoints, 1e-4f);
        if (hull.GetDimension() == 2) {
            for (int i : hull.GetIndices()) {
                footprint.vHull.push_back(vPoints[size_t(i)]);
            }
            return;
        }
    }
    footprint.vHull = std::move(vPoints);
}

void SelectSeparatedSamples(const std::vector<Wm4::Vector3f>& vCandidates, const std::vector<float>& vValues,
                            float fMinDistance, int nMinCount, std::vector<Wm4::Vector3f>& vPoints,
                            std::vector<float>& vPickedValues)
{
    const size_t n = std::min(vCandidates.size(), vValues.size());
    std::vector<size_t> vOrder(n);
    std::iota(vOrder.begin(), vOrder.end(), size_t(0));
    // Stable, so candidates of equal value are visited in the order given.
    std::stable_sort(vOrder.begin(), vOrder.end(), [&](size_t a, size_t b) { return vValues[a] < vValues[b]; });
    const float fMin2 = fMinDistance * fMinDistance;
    size_t nVisited = 0;
    int nPicked = 0;
    // Either unmet quota keeps the loop going: 50 candidates with nMinCount 3 mean at least 5
    // visits, and more until 3 are picked or the candidates run out. Points already in vPoints on
    // entry block close candidates but do not count towards nPicked.
    for (size_t k = 0; k < n && (nVisited < n / 10 || nPicked < nMinCount); ++k, ++nVisited) {
        const Wm4::Vector3f& c = vCandidates[vOrder[k]];
        const bool bClose = std::any_of(vPoints.begin(), vPoints.end(),
                                        [&](const Wm4::Vector3f& q) { return (q - c).SquaredLength() < fMin2; });
        if (!bClose) {
            vPoints.push_back(c);
            vPickedValues.push_back(vValues[vOrder[k]]);
            ++nPicked;
        }
    }
}

}  // namespace prx
