/*
 * Edits a mesh region in place, by smoothing it, retriangulating it or working a polygon into it.
 * Each Apply changes roi.RegionMesh and returns whether it succeeded. The polygon is stored
 * centred and normalised, and is scaled about the UV origin by params[0] when an edit runs. It can
 * take two paths: InsertPolyLineEditUV::Apply cuts the contour into the existing triangles through
 * InsertPolygon, while the retile, hole and extrude edits share Retriangulate. That one builds a
 * separate mesh and copies it over the region as its last step, so an early false leaves the
 * region as it was.
 */
#include "Stamps/LocalMeshEdit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Stamps/InsertPolygon.h"
#include "base/DebugAssert.h"
#include "mesh_processing/Delaunay2.h"
#include "mesh_processing/ISurfaceProjector.h"
#include "mesh_processing/MeshUtilsBoundaryLoops.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "mesh_processing/MeshUtilsWeights.h"
#include "platform/DebugOutput.h"
#include "spatial/IMeshOctree.h"

namespace xgm {

using Wm4::Vector2f;
using Wm4::Vector3f;

namespace {

constexpr unsigned InvalidID = IMesh::InvalidID;

Wm4::AxisAlignedBox2f DegenerateBoxAtOrigin() { return Wm4::AxisAlignedBox2f(0.0f, 0.0f, 0.0f, 0.0f); }

void GrowBox(Wm4::AxisAlignedBox2f& box, const Vector2f& p)
{
    box.Min[0] = std::min(box.Min[0], p.X());
    box.Min[1] = std::min(box.Min[1], p.Y());
    box.Max[0] = std::max(box.Max[0], p.X());
    box.Max[1] = std::max(box.Max[1], p.Y());
}

bool BoxContains(const Wm4::AxisAlignedBox2f& box, const Vector2f& p)
{
    // Inclusive on all four sides, so a point exactly on the border counts as inside.
    return p.X() >= box.Min[0] && p.X() <= box.Max[0] && p.Y() >= box.Min[1] && p.Y() <= box.Max[1];
}

// The box of the UVs of every live vertex, grown from the degenerate box at the origin.
Wm4::AxisAlignedBox2f RegionUVBox(const VFTriangleMesh& mesh)
{
    // Starting at the origin means the result contains (0, 0) even when the region's UVs lie
    // elsewhere, and an empty mesh gives a box of zero size.
    Wm4::AxisAlignedBox2f box = DegenerateBoxAtOrigin();
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        GrowBox(box, mesh.GetVertexAux(*it));
    }
    return box;
}

Polygon2f DefaultCircle()
{
    Polygon2f circle;
    const float fTwoPi = 6.2831855f;
    // Gives 63 points, from angle 0 to about 6.2. The start point is not repeated at the end, so
    // the circle is closed only by the closed flag passed with it.
    for (float a = 0.0f; a < fTwoPi; a += 0.1f) {
        circle.AppendVertex(Vector2f(std::cos(a), std::sin(a)));
    }
    return circle;
}

}  // namespace

// ---- RelaxMeshUV ---------------------------------------------------------------------------

bool RelaxMeshUV::Apply(LocalEditROI& roi, const float[2], ISurfaceProjector&)
{
    VFTriangleMesh& mesh = roi.RegionMesh;
    std::vector<unsigned> vMoving;
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        // Vertices with flag 1 set are pinned; they still pull on their neighbours through the
        // centroids but never move themselves.
        if (!mesh.IsVertexFlagSet(*it, 1)) {
            vMoving.push_back(*it);
        }
    }
    // Positions are updated in place, so a vertex sees neighbours already moved in the same pass.
    // The result therefore depends on the visiting order, and sorting makes that order independent
    // of the mesh iterator.
    std::sort(vMoving.begin(), vMoving.end());
    auto snapToSource = [&](unsigned vID, const Vector3f& p) {
        Vector3f vNearest;
        unsigned tNearest = InvalidID;
        if (roi.pSourceOctree != nullptr && roi.pSourceOctree->FindNearestPoint(p, vNearest, tNearest)) {
            mesh.SetVertex(vID, vNearest);
        }
    };
    for (int nPass = 0; nPass < 40; ++nPass) {
        for (unsigned vID : vMoving) {
            const Vector3f vCentroid = MeshUtils::GetOneRingCentroid(mesh, vID);
            // Written before the snap because the snap does nothing without a source octree or
            // when the lookup fails; the vertex then stays at the centroid.
            mesh.SetVertex(vID, vCentroid);
            snapToSource(vID, vCentroid);
        }
    }
    for (unsigned vID : vMoving) {
        Vector3f p;
        mesh.GetVertex(vID, p);
        snapToSource(vID, p);
    }
    MeshUtils::EstimateNormals(mesh, 1, false);
    return true;
}

// ---- DelaunayRetileEditUV ------------------------------------------------------------------

bool DelaunayRetileEditUV::Apply(LocalEditROI& roi, const float params[2], ISurfaceProjector& projector)
{
    // With neither polygon nor hole seed, Retriangulate reads neither entry of params: the same
    // vertices and boundary are triangulated afresh, and any added vertex stays on the projected
    // surface.
    return InsertPolyLineEditUV::Retriangulate(roi, params, projector, nullptr, true, nullptr);
}

// ---- InsertPolyLineEditUV ------------------------------------------------------------------

InsertPolyLineEditUV::InsertPolyLineEditUV() : m_Bounds(DegenerateBoxAtOrigin()) { SetPolygon(DefaultCircle(), true); }

void InsertPolyLineEditUV::SetPolygon(const Polygon2f& polygon, bool bClosed)
{
    Vector2f vCenter;
    float fScale = 1.0f;
    SetPolygon(polygon, bClosed, vCenter, fScale);
}

void InsertPolyLineEditUV::SetPolygon(const Polygon2f& polygon, bool bClosed, Vector2f& vCenter, float& fScale)
{
    m_Polygon = polygon;
    m_bClosed = bClosed;
    // The bounds must be taken before the translation, since the centre and the scale both come
    // from the original box. For a box of 0..4 by 0..1 the centre is (2, 0.5) and the scale 2 / 4
    // = 0.5, so the stored polygon spans -1..1 by -0.25..0.25. The caller gets both values back
    // and can map other points the same way.
    const Wm4::AxisAlignedBox2f box = m_Polygon.GetBounds();
    vCenter = Vector2f(0.5f * (box.Min[0] + box.Max[0]), 0.5f * (box.Min[1] + box.Max[1]));
    m_Polygon.Translate(-vCenter.X(), -vCenter.Y());
    const float w = box.Max[0] - box.Min[0];
    const float h = box.Max[1] - box.Min[1];
    const float fSide = (w >= h) ? w : h;
    // A polygon without extent cannot be normalised: it stays centred, unscaled.
    fScale = (fSide > 0.0f) ? 2.0f / fSide : 1.0f;
    m_Polygon.Scale(fScale, fScale, Vector2f(0.0f, 0.0f));
    // RestrictROI relies on these bounds matching the normalised polygon, so they are taken again
    // after scaling.
    m_Bounds = m_Polygon.GetBounds();
}

void InsertPolyLineEditUV::SetPolygonFromMesh(const VFTriangleMesh* pMesh)
{
    if (pMesh == nullptr) {
        SetPolygon(DefaultCircle(), true);
        return;
    }
    std::vector<std::vector<unsigned>> vLoops;
    MeshUtils::FindBoundaryLoops(*pMesh, vLoops);
    // An unusable shape leaves the earlier polygon and its closed flag in force. Otherwise only
    // the first loop found is used, and further loops are ignored.
    if (vLoops.empty() || vLoops[0].size() < 2) {
        DebugPrintf("[InsertPolyLineEditUV] shape mesh has no usable boundary loop; polygon kept\n");
        return;
    }
    Polygon2f loop;
    for (unsigned vID : vLoops[0]) {
        Vector3f p;
        pMesh->GetVertex(vID, p);
        loop.AppendVertex(Vector2f(p.X(), p.Y()));
    }
    if (loop.GetVertexCount() > 2 && loop.IsClockwise()) {
        loop.Reverse();
    }
    for (unsigned i = 0; i < loop.GetVertexCount(); ++i) {
        const Vector2f p = loop.GetVertex(i);
        // Negating x mirrors the outline, which also turns its winding round compared with the
        // order settled just above.
        loop.SetVertex(i, Vector2f(-p.X(), p.Y()));
    }
    SetPolygon(loop, true);
}

void InsertPolyLineEditUV::RestrictROI(LocalEditROI& roi, const float params[2])
{
    if (roi.pSourceMesh == nullptr) {
        return;
    }
    // The box constructor takes x min, x max, y min, y max. With stored bounds of -1..1 and
    // params[0] = 0.5 this covers -0.5..0.5. A negative params[0] would swap the minima and
    // maxima, so callers must pass zero or more.
    const Wm4::AxisAlignedBox2f P(m_Bounds.Min[0] * params[0], m_Bounds.Max[0] * params[0],
                                  m_Bounds.Min[1] * params[0], m_Bounds.Max[1] * params[0]);
    const VFTriangleMesh& source = *roi.pSourceMesh;
    std::vector<unsigned> vKept;
    vKept.reserve(roi.vROITriangles.size());
    for (unsigned tID : roi.vROITriangles) {
        if (!source.IsTriangle(tID)) {
            continue;
        }
        unsigned nTri[3];
        source.GetTriangle(tID, nTri);
        const Vector2f uv0 = source.GetVertexAux(nTri[0]);
        Wm4::AxisAlignedBox2f box(uv0.X(), uv0.X(), uv0.Y(), uv0.Y());
        GrowBox(box, source.GetVertexAux(nTri[1]));
        GrowBox(box, source.GetVertexAux(nTri[2]));
        // Compares boxes, not shapes, so a triangle close to the polygon may be kept without
        // touching it. The test errs towards a larger region. If nothing overlaps, the list ends
        // up empty.
        if (box.HasXOverlap(P) && box.HasYOverlap(P)) {
            vKept.push_back(tID);
        }
    }
    if (vKept.size() < roi.vROITriangles.size()) {
        roi.vROITriangles = std::move(vKept);
    }
}

bool InsertPolyLineEditUV::Apply(LocalEditROI& roi, const float params[2], ISurfaceProjector&)
{
    VFTriangleMesh& mesh = roi.RegionMesh;
    const Wm4::AxisAlignedBox2f B = RegionUVBox(mesh);
    std::vector<Vector2f> vScaled;
    bool bOutside = false;
    for (const Vector2f& q : m_Polygon.GetVertices()) {
        const Vector2f p = params[0] * q;
        // Only remembered for the debug message at the end; a polygon reaching past the box is
        // still inserted, unlike in Retriangulate, which refuses it.
        bOutside = bOutside || !BoxContains(B, p);
        vScaled.push_back(p);
    }
    m_vInserted.clear();
    m_vNewGroups.clear();

    PlanarPolygon polygon = MakeClosedPolygon(vScaled);
    if (!m_bClosed && !polygon.vEdges.empty()) {
        // The last edge is the one from the final vertex back to the first, so dropping it leaves
        // an open polyline.
        polygon.vEdges.pop_back();
    }
    std::vector<UVLayerMesh*> vLayers;
    for (UVLayerMesh& layer : roi.vRegionUVLayers) {
        vLayers.push_back(&layer);
    }
    // Snapshot of the live ids, needed because a new vertex may fill a gap in the numbering. With
    // ids 0, 1, 3 and 4 live beforehand, both a later 2 and a later 5 are recognised as inserted.
    std::vector<bool> bExisted(mesh.GetMaxVertexID(), false);
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        bExisted[*it] = true;
    }
    PolygonVertexMap mVertexMap;
    PolygonEdgeSplitMap mEdgeSplits;
    std::vector<unsigned> vRegionGroups;
    // InsertPolygon returns true even when it could insert only part of the contour, so a true
    // result here does not prove that the whole polygon is in the mesh.
    const bool bOK = InsertPolygon(mesh, vLayers, nullptr, polygon, roi.vRegionBoundaryLoop, mVertexMap, mEdgeSplits,
                                   vRegionGroups);
    if (bOK) {
        for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
            if (*it >= bExisted.size() || !bExisted[*it]) {
                m_vInserted.push_back(*it);
            }
        }
        std::sort(m_vInserted.begin(), m_vInserted.end());
        m_vNewGroups = vRegionGroups;
        if (bOutside) {
            char buffer[1024];
            std::snprintf(buffer, sizeof(buffer), "Polygon was outside UV bounds, but still did the insert\n");
            DebugOutput(buffer);
        }
    }
    return bOK;
}

bool InsertPolyLineEditUV::Retriangulate(LocalEditROI& roi, const float params[2], ISurfaceProjector& projector,
                                         const Polygon2f* pPolygon, bool bClosed, const Vector2f* pHoleSeed)
{
    const VFTriangleMesh& R = roi.RegionMesh;
    Delaunay2<double> T;
    using Point = Delaunay2<double>::Point;
    const unsigned nMaxID = R.GetMaxVertexID();
    // region vertex -> triangulation index, and back.
    std::vector<int> vIndexOf(nMaxID, -1);
    std::map<int, unsigned> mRegionOf;
    std::vector<Vector3f> vPositions(nMaxID), vNormals(nMaxID);
    Wm4::AxisAlignedBox2f B = DegenerateBoxAtOrigin();

    std::vector<unsigned> vVertices(R.VerticesBegin(), R.VerticesEnd());
    std::sort(vVertices.begin(), vVertices.end());
    for (unsigned v : vVertices) {
        const Vector2f uv = R.GetVertexAux(v);
        // Labels of region vertices run up to nMaxID at most, while polygon points start at nMaxID
        // + 100, so the two ranges cannot collide.
        const int nIndex = T.AddVertex(Point(uv.X(), uv.Y()), static_cast<int>(v + 1));
        vIndexOf[v] = nIndex;
        mRegionOf[nIndex] = v;
        R.GetVertex(v, vPositions[v], &vNormals[v]);
        GrowBox(B, uv);
    }
    const std::vector<unsigned>& vLoop = roi.vRegionBoundaryLoop;
    const size_t n = vLoop.size();
    // Gives -1 for an id that is out of range or not live; a boundary edge with such an end is
    // left out of the constraints.
    auto indexOf = [&](unsigned v) { return (v < nMaxID) ? vIndexOf[v] : -1; };
    for (size_t k = 0; k < n; ++k) {
        const int a = indexOf(vLoop[k]), b = indexOf(vLoop[(k + 1) % n]);
        if (a >= 0 && b >= 0) {
            T.AddConstraintEdge(a, b);
        }
    }

    if (pPolygon != nullptr) {
        std::vector<int> vPolygonIndices;
        const unsigned m = pPolygon->GetVertexCount();
        for (unsigned j = 0; j < m; ++j) {
            const Vector2f p = params[0] * pPolygon->GetVertex(j);
            // One vertex outside the box rejects the whole edit. For a region box of -0.5..0.5 and
            // the default circle, params[0] = 0.6 moves the first vertex to (0.6, 0), and the call
            // returns false. The test uses the box, not the boundary loop itself.
            if (!BoxContains(B, p)) {
                return false;
            }
            vPolygonIndices.push_back(T.AddVertex(Point(p.X(), p.Y()), static_cast<int>(nMaxID + 100 + j)));
        }
        // Written as j + 1 < m because m - 1 would wrap round for an empty polygon.
        for (unsigned j = 0; j + 1 < m; ++j) {
            T.AddConstraintEdge(vPolygonIndices[j], vPolygonIndices[j + 1]);
        }
        if (bClosed && m > 1) {
            T.AddConstraintEdge(vPolygonIndices[m - 1], vPolygonIndices[0]);
        }
    }
    if (pHoleSeed != nullptr) {
        // Scaled by the same params[0] as the polygon, so the seed keeps its place relative to the
        // outline.
        const Vector2f s = params[0] * (*pHoleSeed);
        T.AddHoleSeed(Point(s.X(), s.Y()));
    }

    Delaunay2Settings<double> settings;
    settings.bRemoveOutside = true;
    settings.nQueryType = Delaunay2Settings<double>::QueryReal;
    T.SetSettings(settings);
    if (!T.Compute()) {
        return false;
    }

    VFTriangleMesh M;
    // A placeholder, since every vertex gets its real normal in the loop below. The axes put u
    // into x and v into z, which is why the UV is read back from p.X() and p.Z().
    const Vector3f vNormal(0.0f, -1.0f, 0.0f);
    const int nAxes[2] = {0, 2};
    T.ExtractMesh(&M, &vNormal, nAxes);
    std::vector<unsigned> vNew(M.VerticesBegin(), M.VerticesEnd());
    std::sort(vNew.begin(), vNew.end());
    const bool bLift = (pPolygon != nullptr);
    for (unsigned w : vNew) {
        // Relies on the extracted mesh keeping the indices that AddVertex returned as its vertex
        // ids; otherwise old positions would land on the wrong vertices.
        const auto found = mRegionOf.find(static_cast<int>(w));
        if (found != mRegionOf.end()) {
            // Vertices of the old region get back their exact position and normal instead of a
            // projected one, so the region's rim does not drift from its surroundings.
            M.SetVertex(w, vPositions[found->second], &vNormals[found->second]);
            continue;
        }
        Vector3f p, nrm;
        M.GetVertex(w, p);
        bool bOK = false;
        projector.ProjectFromUV(p, Vector2f(p.X(), p.Z()), &nrm, &bOK);
        lgASSERT(bOK);
        if (bLift) {
            // Offsets along the normal each vertex that was not in the old region. Old vertices
            // never reach this line, even those inside the polygon.
            p = p + params[1] * nrm;
        }
        M.SetVertex(w, p, &nrm);
    }
    // From here on the region uses the vertex ids of the triangulation, so ids taken from the old
    // region mesh may no longer match.
    roi.RegionMesh.Copy(M, false);
    return true;
}

// ---- InsertHoleEditUV ----------------------------------------------------------------------

void InsertHoleEditUV::SetPolygonFromMesh(const VFTriangleMesh* pMesh)
{
    if (pMesh == nullptr) {
        InsertPolyLineEditUV::SetPolygonFromMesh(nullptr);
        // The origin is the centre of the default circle, so the seed lies inside it.
        m_vHoleSeed = Vector2f(0.0f, 0.0f);
        return;
    }
    InsertPolyLineEditUV::SetPolygonFromMesh(pMesh);
    if (!pMesh->IsTriangle(0)) {
        return;
    }
    // The seed goes through the same mirroring, centring and scaling as the
    // polygon, so that it lies inside the stored polygon for every shape. The
    // centring and scale are those of the mirrored boundary loop.
    unsigned nTri[3];
    pMesh->GetTriangle(0, nTri);
    float sx = 0.0f, sy = 0.0f;
    for (unsigned k = 0; k < 3; ++k) {
        Vector3f p;
        pMesh->GetVertex(nTri[k], p);
        sx += p.X();
        sy += p.Y();
    }
    // Centroid of triangle 0, with x negated as for the outline. For corners (0, 0), (3, 0) and
    // (0, 1.5) in a loop spanning 0..4 by 0..2, this is about (-1, 0.5). The mirrored box has
    // centre (-2, 1) and scale 0.5, so the seed becomes about (0.5, -0.25).
    const Vector2f vRaw(-sx * 0.33333f, sy * 0.33333f);
    std::vector<std::vector<unsigned>> vLoops;
    MeshUtils::FindBoundaryLoops(*pMesh, vLoops);
    if (vLoops.empty() || vLoops[0].size() < 2) {
        // In this case the base class kept its old polygon as well, so leaving the seed alone
        // keeps the two matched.
        return;
    }
    Polygon2f mirrored;
    for (unsigned vID : vLoops[0]) {
        Vector3f p;
        pMesh->GetVertex(vID, p);
        mirrored.AppendVertex(Vector2f(-p.X(), p.Y()));
    }
    const Wm4::AxisAlignedBox2f box = mirrored.GetBounds();
    const Vector2f vCenter(0.5f * (box.Min[0] + box.Max[0]), 0.5f * (box.Min[1] + box.Max[1]));
    const float w = box.Max[0] - box.Min[0], h = box.Max[1] - box.Min[1];
    const float fSide = (w >= h) ? w : h;
    const float fScale = (fSide > 0.0f) ? 2.0f / fSide : 1.0f;
    m_vHoleSeed = fScale * (vRaw - vCenter);
}

bool InsertHoleEditUV::Apply(LocalEditROI& roi, const float params[2], ISurfaceProjector& projector)
{
    return Retriangulate(roi, params, projector, &m_Polygon, m_bClosed, &m_vHoleSeed);
}

// ---- ExtrudeEditUV -------------------------------------------------------------------------

bool ExtrudeEditUV::Apply(LocalEditROI& roi, const float params[2], ISurfaceProjector& projector)
{
    // Same route as the hole edit but without a seed, so no hole is requested and the new vertices
    // are moved by params[1] along their normals.
    return Retriangulate(roi, params, projector, &m_Polygon, m_bClosed, nullptr);
}

}  // namespace xgm
