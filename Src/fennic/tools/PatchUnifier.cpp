/*
 * Pulls separate mesh pieces toward each other and drops the triangles that end up doubled,
 * working on a list of patches that each carry a mesh copy, an octree and target lists. AddObject
 * fills the list, ComputeTargets records where each element should go, MoveTowardTargets shifts
 * vertices and notes the triangles it touched, RemeshModified refines around those, and
 * RemoveOverlaps reads the triangle targets. The target lists are indexed by mesh ID, so after a
 * remesh they should be computed again before they are used. Each method that changes a mesh also
 * updates that patch's octree, because searches from the other patches run on it.
 */
#include "tools/PatchUnifier.h"

#include <algorithm>
#include <map>

#include "Core/MeshToolsAssert.h"
#include "SceneGraph/MeshSO.h"
#include "geometry/VectorUtil.h"
#include "mesh/core/IMesh.h"
#include "mesh/core/MeshIndexUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshRefinement.h"
#include "mesh_processing/MeshUtilsComponents.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "mesh_processing/MeshUtilsSubMesh.h"
#include "spatial/IMeshOctree.h"

namespace fc {

namespace {

// Components of this many triangles or fewer are left out.
constexpr size_t kMaxLeftOutTriangles = 5;
constexpr int kNormalWeighting = 1;
constexpr int kRefinePasses = 3;
constexpr float kSmoothingAlpha = 0.1f;
// A triangle thinner than this over the other patch is removed.
constexpr float kMaxAspectRatio = 3.0f;
// Below this mismatch (of normal and of area) a triangle duplicates the other patch.
constexpr float kDuplicateScore = 0.1f;

Wm4::Vector3f Centroid(const xgm::VFTriangleMesh& mesh, unsigned t)
{
    const unsigned* v = mesh.GetTriangle(t);
    Wm4::Vector3f a, b, c;
    mesh.GetVertex(v[0], a);
    mesh.GetVertex(v[1], b);
    mesh.GetVertex(v[2], c);
    return (a + b + c) * 0.33333334f;
}

}  // namespace

// InvalidID marks the absence of a target; the other methods test nTriangle for it before they use
// the position.
PatchUnifier::Target::Target() : nTriangle(xgm::IMesh::InvalidID) {}

PatchUnifier::PatchUnifier() = default;

PatchUnifier::~PatchUnifier() = default;

// The object is recorded even when it has no mesh or when all its components are too small. The
// object and patch lists therefore do not match by index; a patch names its source in pObject.
void PatchUnifier::AddObject(const std::shared_ptr<MeshSO>& pObject)
{
    m_vObjects.push_back(pObject);
    const std::shared_ptr<xgm::GSurface> pSource = pObject != nullptr ? pObject->GetSurface() : nullptr;
    if (pSource == nullptr || pSource->GetMesh() == nullptr) {
        return;
    }
    const xgm::VFTriangleMesh& mesh = *pSource->GetMesh();
    // Labelled without marking the object's triangles: the scene's mesh is only read.
    std::set<unsigned> all;
    for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
        if (mesh.IsTriangle(t)) {
            // The IDs come in ascending order, so hinting at the end makes each insertion constant
            // time.
            all.insert(all.end(), t);
        }
    }
    std::vector<int> vLabels;
    int nComponents = 0, nLargest = 0;
    MeshUtils::LabelConnectedComponents(mesh, all, vLabels, nComponents, nLargest);
    std::vector<std::vector<unsigned>> vComponents(size_t(std::max(nComponents, 0)));
    for (unsigned t = 0; t < vLabels.size(); ++t) {
        // Entries with a negative label belong to no component and must not be used as an index.
        if (vLabels[t] >= 0) {
            vComponents[size_t(vLabels[t])].push_back(t);
        }
    }
    for (const std::vector<unsigned>& vComponent : vComponents) {
        // A component of 5 triangles is skipped, one of 6 becomes a patch.
        if (vComponent.size() <= kMaxLeftOutTriangles) {
            continue;
        }
        m_vPatches.emplace_back();
        Patch& patch = m_vPatches.back();
        patch.pObject = pObject;
        patch.pSurface = std::make_shared<xgm::GSurface>();
        MeshUtils::GetSubMesh(mesh, *patch.pSurface->GetMesh(), vComponent, &patch.vertexMap, &patch.triangleMap,
                              true);
        fcASSERT_AS(patch.pSurface->GetMesh()->IsCompact(), "pm.pSurf->Mesh().IsCompact()");
    }
}

// Asks the octree of each other patch in turn and keeps the closest hit. With a radius of 0.1,
// hits at 0.08 on patch 0 and 0.05 on patch 2 compare as 0.0064 and 0.0025, so patch 2 wins. At
// equal distances the patch with the lower index stays. On failure the target is left in its empty
// state.
bool PatchUnifier::FindNearestOnOtherPatches(const Wm4::Vector3f& p, int nPatch, float fRadius, Target& target)
{
    target = Target();
    float fBest = fRadius * fRadius;
    bool bFound = false;
    for (size_t i = 0; i < m_vPatches.size(); ++i) {
        if (int(i) == nPatch) {
            continue;
        }
        Wm4::Vector3f q;
        unsigned t = xgm::IMesh::InvalidID;
        if (!m_vPatches[i].pSurface->GetOctree().FindNearestPoint(p, q, t)) {
            continue;
        }
        const float d2 = (q - p).SquaredLength();
        // The bFound test lets a first hit at exactly the radius count, although it is not less
        // than the starting value of fBest.
        if (d2 <= fRadius * fRadius && (!bFound || d2 < fBest)) {
            fBest = d2;
            bFound = true;
            target.vPosition = q;
            target.nTriangle = t;
            target.nPatch = int(i);
        }
    }
    return bFound;
}

// Works in two passes: the first only reads positions and fills the lists, the second writes
// colours. No vertex moves here, so the result does not depend on the order of the patches.
void PatchUnifier::ComputeTargets(bool bBoundaryOnly, bool bVertexTargets, bool bTriangleTargets)
{
    for (size_t b = 0; b < m_vPatches.size(); ++b) {
        Patch& patch = m_vPatches[b];
        const xgm::VFTriangleMesh& mesh = *patch.pSurface->GetMesh();
        if (bVertexTargets) {
            // The list covers the whole ID range, so that a vertex ID can index it directly;
            // unused IDs keep an empty target.
            patch.vVertexTargets.assign(mesh.GetMaxVertexID(), Target());
            for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
                if (!mesh.IsVertex(v)) {
                    continue;
                }
                Target& target = patch.vVertexTargets[v];
                Wm4::Vector3f p;
                mesh.GetVertex(v, p);
                // With bBoundaryOnly the first test spares interior vertices the search
                // altogether.
                if ((bBoundaryOnly && !mesh.IsBoundaryVertex(v)) ||
                    !FindNearestOnOtherPatches(p, int(b), SearchRadius, target)) {
                    // An element without a target gets its own position, so that vPosition still
                    // holds a meaningful point, while nTriangle stays invalid.
                    target = Target();
                    target.vPosition = p;
                }
            }
        }
        if (bTriangleTargets) {
            patch.vTriangleTargets.assign(mesh.GetMaxTriangleID(), Target());
            for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
                if (!mesh.IsTriangle(t)) {
                    continue;
                }
                Target& target = patch.vTriangleTargets[t];
                const Wm4::Vector3f c = Centroid(mesh, t);
                if ((bBoundaryOnly && !mesh.IsBoundaryTriangle(t)) ||
                    !FindNearestOnOtherPatches(c, int(b), SearchRadius, target)) {
                    target = Target();
                    target.vPosition = c;
                }
            }
        }
    }
    // Runs even when the vertex targets were not recomputed, and then shows the existing list. The
    // size test covers a list that is empty or shorter than the mesh's ID range.
    for (Patch& patch : m_vPatches) {
        xgm::VFTriangleMesh& mesh = *patch.pSurface->GetMesh();
        for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
            if (!mesh.IsVertex(v)) {
                continue;
            }
            const bool bHasTarget = v < patch.vVertexTargets.size() &&
                                    patch.vVertexTargets[v].nTriangle != xgm::IMesh::InvalidID;
            if (!bHasTarget) {
                mesh.SetVertexColor(v, Wm4::Vector4f(1.0f, 1.0f, 1.0f, 1.0f));
                continue;
            }
            Wm4::Vector3f p;
            mesh.GetVertex(v, p);
            const float d = (patch.vVertexTargets[v].vPosition - p).Length();
            // At a distance of 0.025 the value is 0.75 and the colour (0.75, 0.25, 0.25). The
            // clamp matters when older targets are reused and now lie beyond the search radius.
            const float l = std::min(1.0f, std::max(0.0f, 1.0f - d / SearchRadius));
            mesh.SetVertexColor(v, Wm4::Vector4f(l, 1.0f - l, 1.0f - l, 1.0f));
        }
    }
}

// Targets are stored points, not live lookups, so moving one patch does not change where the next
// one goes. Two vertices at 0 and 0.08 that target each other both arrive at 0.04 with a fraction
// of 0.5. The list of touched triangles is rebuilt on each call and is the input of
// RemeshModified.
void PatchUnifier::MoveTowardTargets(float fFraction)
{
    for (Patch& patch : m_vPatches) {
        xgm::VFTriangleMesh& mesh = *patch.pSurface->GetMesh();
        patch.modifiedTriangles.clear();
        // Vertices with IDs past the end of the list have no target; the added empty entries make
        // the loop below skip them.
        if (patch.vVertexTargets.size() < mesh.GetMaxVertexID()) {
            patch.vVertexTargets.resize(mesh.GetMaxVertexID(), Target());
        }
        std::vector<unsigned> vTriangles;
        for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
            const Target& target = patch.vVertexTargets[v];
            if (!mesh.IsVertex(v) || target.nTriangle == xgm::IMesh::InvalidID) {
                continue;
            }
            Wm4::Vector3f p;
            mesh.GetVertex(v, p);
            mesh.SetVertex(v, p + (target.vPosition - p) * fFraction);
            if (mesh.GetVertexTriangles(v, vTriangles, false)) {
                patch.modifiedTriangles.insert(vTriangles.begin(), vTriangles.end());
            }
        }
        if (patch.modifiedTriangles.empty()) {
            continue;
        }
        std::vector<unsigned> vVertices;
        // All corners of the touched triangles need new normals, including those that did not move
        // themselves, because the faces next to them have turned.
        MeshIndexUtil::TrianglesToVertices(mesh, patch.modifiedTriangles, vVertices);
        MeshIndexUtil::SortUniqueIDs(vVertices);
        MeshUtils::EstimateNormals(mesh, vVertices, kNormalWeighting, false);
        const std::vector<unsigned> vModified(patch.modifiedTriangles.begin(), patch.modifiedTriangles.end());
        xgm::IMeshOctree& octree = patch.pSurface->GetOctree();
        // Taking the triangles out and putting them back files them under their new positions;
        // without it later searches would work from where they used to be.
        octree.RemoveTriangles(vModified);
        octree.InsertTriangles(vModified);
    }
}

// Uses the triangle list of the last move and skips patches where nothing moved. Refinement can
// replace triangles, so their IDs, and the targets stored under them, may no longer fit
// afterwards.
void PatchUnifier::RemeshModified()
{
    for (Patch& patch : m_vPatches) {
        if (patch.modifiedTriangles.empty()) {
            continue;
        }
        xgm::VFTriangleMesh& mesh = *patch.pSurface->GetMesh();
        // A copy is widened, so the patch's own list stays as the move left it. The extra ring
        // gives the refinement room to blend into the untouched mesh.
        std::set<unsigned> region = patch.modifiedTriangles;
        MeshIndexUtil::ExpandByOneRings(mesh, region);
        const std::vector<unsigned> vRegion(region.begin(), region.end());
        xgm::MeshRefinement refine;
        refine.Initialize(&mesh, nullptr);
        // The boundary has to stay free to change, since after a boundary-only run that is where
        // the moved vertices lie.
        refine.SetFixedBoundary(false);
        refine.SetSmoothingAlpha(kSmoothingAlpha);
        refine.SetROI(vRegion, false);
        for (int k = 0; k < kRefinePasses; ++k) {
            refine.RefineStep(nullptr);
        }
        xgm::IMeshOctree& octree = patch.pSurface->GetOctree();
        // The octree loses the region as it was before refinement and all triangles refinement
        // removed, then gains the region as it is now. The old list must be the one removed,
        // because the refiner's region may hold new triangles.
        octree.RemoveTriangles(vRegion);
        octree.RemoveTriangles(refine.GetRemovedTriangles());
        octree.InsertTriangles(refine.GetROI());
    }
}

// Projects each triangle's corners onto the other patch and compares the triangle with its
// projection. A sliver goes without comparison; otherwise area and direction must nearly agree.
void PatchUnifier::RemoveOverlaps()
{
    for (Patch& patch : m_vPatches) {
        xgm::VFTriangleMesh& mesh = *patch.pSurface->GetMesh();
        std::vector<unsigned> vRemove;
        // Triangles with IDs beyond the target list have no target and are left alone.
        const unsigned nMax = std::min<unsigned>(mesh.GetMaxTriangleID(), unsigned(patch.vTriangleTargets.size()));
        for (unsigned t = 0; t < nMax; ++t) {
            const Target& target = patch.vTriangleTargets[t];
            if (!mesh.IsTriangle(t) || target.nTriangle == xgm::IMesh::InvalidID || target.nPatch < 0 ||
                size_t(target.nPatch) >= m_vPatches.size()) {
                continue;
            }
            Patch& other = m_vPatches[size_t(target.nPatch)];
            const xgm::VFTriangleMesh& otherMesh = *other.pSurface->GetMesh();
            const unsigned* v = mesh.GetTriangle(t);
            Wm4::Vector3f corners[3], nearest[3];
            unsigned nearestTriangles[3];
            bool bFound = true;
            for (int k = 0; k < 3 && bFound; ++k) {
                mesh.GetVertex(v[k], corners[k]);
                bFound = other.pSurface->GetOctree().FindNearestPoint(corners[k], nearest[k], nearestTriangles[k]);
            }
            if (!bFound) {
                continue;
            }
            // When all three corners land on border triangles of the other patch, the triangle
            // probably lies beside that patch and not over it, so it is kept.
            if (otherMesh.IsBoundaryTriangle(nearestTriangles[0]) && otherMesh.IsBoundaryTriangle(nearestTriangles[1]) &&
                otherMesh.IsBoundaryTriangle(nearestTriangles[2])) {
                continue;
            }
            if (xgm::TriangleAspectRatio(corners[0], corners[1], corners[2]) > kMaxAspectRatio) {
                vRemove.push_back(t);
                continue;
            }
            const float fArea = xgm::TriangleArea<float>(corners[0], corners[1], corners[2]);
            const float fOtherArea = xgm::TriangleArea<float>(nearest[0], nearest[1], nearest[2]);
            // A projection squeezed to zero area gives a = 0, which alone contributes 0.5 to the
            // score and keeps the triangle.
            const float a = fOtherArea > 0.0f ? fArea / fOtherArea : 0.0f;
            // n is 0 for equal directions, 1 at a right angle and 2 for opposite ones. The second
            // normal is built from the projected corners in the same order, so the other patch's
            // own winding plays no part.
            const float n = 1.0f - xgm::TriangleNormal<float>(corners[0], corners[1], corners[2])
                                       .Dot(xgm::TriangleNormal<float>(nearest[0], nearest[1], nearest[2]));
            // An area ratio of 0.8 with a dot product of 0.9 scores 0.005 + 0.02 = 0.025, and the
            // triangle goes. A ratio of 0.5 scores 0.125 even with equal normals, and it stays.
            if (0.5f * n * n + 0.5f * (1.0f - a) * (1.0f - a) < kDuplicateScore) {
                vRemove.push_back(t);
            }
        }
        // Removal waits until the scan of this patch is done, but happens before the next patch's
        // turn. The next patch is thus compared with what is left of this one; otherwise two
        // patches covering each other could both lose the shared area.
        for (unsigned t : vRemove) {
            mesh.RemoveTriangle(t);
        }
        patch.pSurface->GetOctree().RemoveTriangles(vRemove);
    }
}

}  // namespace fc
