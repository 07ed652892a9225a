/*
 * Closes holes in a triangle mesh by building a separate small patch for each simple loop and
 * stitching it to the loop's vertices. A patch starts as a fan, is remeshed, has its interior
 * vertices collapsed and its edges flipped flat, and may then be refined; one that would duplicate
 * mesh elements is dropped. Building only reads the bound mesh and merging writes it, so block
 * jobs can build many patches before they are merged in loop order. Patch vertex i below the
 * loop's length n stands for loop vertex i throughout, so loop vertices are appended first and
 * must keep their ids.
 */
#include "mesh_processing/SimpleHoleFiller.h"

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <memory>
#include <utility>

#include "base/DebugAssert.h"
#include "geometry/VectorUtil.h"
#include "mesh/core/IDMap.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/BoundaryLoopSplit.h"
#include "mesh_processing/HolePatchMesh.h"
#include "mesh_processing/HolePatchRemesher.h"
#include "mesh_processing/LaplacianSmoother.h"
#include "mesh_processing/MeshRefinement.h"
#include "mesh_processing/MeshUtilsBoundaryLoops.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "mesh_processing/ParallelJobs.h"
#include "platform/DebugOutput.h"
#include "spatial/IMeshBVTree.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

namespace {

constexpr unsigned kInvalid = IMesh::InvalidID;
constexpr int kAreaWeighted = 1;
// The three limits below bound searches that need not settle by themselves: flips may keep undoing
// each other, and removing one duplicate chord may create another.
constexpr int kMaxFlatnessPasses = 25;
constexpr int kMaxUnfoldDepth = 20;
constexpr int kMaxChordPasses = 5;

// A snapshot of the ids: triangles added to the mesh later are not in it.
std::vector<unsigned> LiveTriangles(const VFTriangleMesh& mesh)
{
    return std::vector<unsigned>(mesh.TrianglesBegin(), mesh.TrianglesEnd());
}

// ---- Patch construction ------------------------------------------------------------

Wm4::Vector3f PatchVertexNormal(const VFTriangleMesh& patch, unsigned vID)
{
    return MeshUtils::EstimateNormal(patch, vID, kAreaWeighted);
}

// Overload for the flat patch mesh, so that the BuildFanPatch template serves both patch types.
Wm4::Vector3f PatchVertexNormal(const HolePatchMesh& patch, unsigned vID) { return patch.EstimateNormal(vID); }

// Patch vertex i is loop vertex i; vertex n is the centroid, fanned to the loop.
template<class Patch>
void BuildFanPatch(const VFTriangleMesh& mesh, const std::vector<unsigned>& vLoop, Patch& patch)
{
    // The patch must be empty on entry: the indices 0..n-1 used for the fan are correct only if
    // the appended vertices receive ids in that order from 0.
    const unsigned n = static_cast<unsigned>(vLoop.size());
    Wm4::Vector3f vCentroid(FLT_MAX, FLT_MAX, FLT_MAX);
    if (n > 0) {
        vCentroid = Wm4::Vector3f::ZERO;
        for (unsigned v : vLoop) {
            vCentroid += mesh.GetVertexRef(v);
        }
        vCentroid /= static_cast<float>(n);
    }
    for (unsigned v : vLoop) {
        Wm4::Vector3f p, normal;
        mesh.GetVertex(v, p, &normal);
        patch.AppendVertex(p, &normal);
    }
    // Placeholder normal for the centroid; the real one can be estimated only once the fan's
    // triangles exist, which is done on the last line.
    const Wm4::Vector3f vUp = Wm4::Vector3f::UNIT_Z;
    const unsigned c = patch.AppendVertex(vCentroid, &vUp);
    for (unsigned i = 0; i < n; ++i) {
        // The modulo closes the fan: with n = 4 the triangles are (c,0,1), (c,1,2), (c,2,3) and
        // (c,3,0). Each runs along its side in loop order, so the order of the loop decides which
        // way the patch faces.
        patch.AppendTriangle(c, i, (i + 1) % n);
    }
    patch.SetNormal(c, PatchVertexNormal(patch, c));
}

// Includes the closing side from the last vertex to the first. A side that is no edge of the mesh
// still counts with its straight length, which matters for loops with missing sides. An empty loop
// gives 0.
float LoopPerimeter(const VFTriangleMesh& mesh, const std::vector<unsigned>& vLoop)
{
    float fPerimeter = 0.0f;
    for (size_t i = 0; i < vLoop.size(); ++i) {
        fPerimeter += (mesh.GetVertexRef(vLoop[i]) - mesh.GetVertexRef(vLoop[(i + 1) % vLoop.size()])).Length();
    }
    return fPerimeter;
}

// Makes the whole patch the region to remesh while its border stays fixed. The border has to match
// the mesh's loop vertex for vertex when the patch is merged, so no step may split, collapse or
// move it.
void SetUpRemesher(MeshRefinement& refine, VFTriangleMesh& patch, float fMin, float fMax)
{
    refine.Initialize(&patch, nullptr);
    refine.SetROI(LiveTriangles(patch), false);
    refine.SetCollapseTest(MeshRefinement::CollapseTestPlainLength);
    refine.SetEdgeLengthRange(fMin, fMax);
    refine.SetSmoothingAlpha(1.0f);
    refine.SetFixedBoundary(true);
    refine.SetPreserveROIBoundary(false);
    // The loop is fixed: a sliver on it could never be mended.
    refine.SetRefuseBorderSlivers(true);
}

// ---- Clean-up: collapses, flatness flips, unfolding ---------------------------------

// True when the list was empty or some collapse happened.
template<class Patch>
bool CollapseInteriorVertices(Patch& patch, const std::vector<unsigned>& vVertices)
{
    // An empty list counts as success by definition; otherwise one successful collapse is enough,
    // even if others in the list were refused.
    bool bCollapsed = vVertices.empty();
    for (unsigned a : vVertices) {
        // An earlier collapse in this same pass may already have removed the vertex.
        if (!patch.IsVertex(a)) {
            continue;
        }
        std::vector<unsigned> ring;
        patch.GetVertexOneRing(a, ring, false);
        unsigned b = kInvalid;
        float fBest = FLT_MAX;
        // The nearest neighbour is chosen so that the collapse runs along the shortest edge at
        // this vertex. Squared lengths give the same order as lengths and need no root.
        for (unsigned r : ring) {
            const float fDist = (patch.GetVertexRef(r) - patch.GetVertexRef(a)).SquaredLength();
            if (fDist < fBest) {
                fBest = fDist;
                b = r;
            }
        }
        if (b == kInvalid) {
            continue;
        }
        const unsigned eID = patch.FindEdge(a, b);
        if (eID != kInvalid && patch.CanCollapseEdge(eID, nullptr, false)) {
            patch.CollapseEdge(eID);
            bCollapsed = true;
        } else {
            DebugOutput("collapse failed\n");
        }
    }
    return bCollapsed;
}

// Gain in flatness from flipping edge (a, b): the dot product of the two triangle normals after
// the flip minus the one before, or 0 when there is no gain or the flip is not possible. Two
// triangles folded right back on each other score -1 before; if the flipped pair is coplanar and
// scores 1, the gain is 2. A pair that is already flat both ways scores 1 - 1 = 0 and is left
// alone.
template<class Patch>
float FlipScore(const Patch& patch, unsigned a, unsigned b)
{
    const unsigned eID = patch.FindEdge(a, b);
    if (eID == kInvalid || patch.IsBoundaryEdge(eID)) {
        return 0.0f;
    }
    typename Patch::EdgeNbrhood nb;
    if (!patch.GetEdgeNbrhood(eID, nb)) {
        return 0.0f;
    }
    const unsigned o0 = nb.vOpposite[0], o1 = nb.vOpposite[1];
    // With equal opposite vertices the flipped edge would join a vertex to itself, and with an
    // existing edge between them the flip would add a second one.
    if (o0 == o1 || patch.FindEdge(o0, o1) != kInvalid) {
        return 0.0f;
    }
    Wm4::Vector3f n0, n1;
    patch.ComputeTriNormal(nb.tEdge[0], n0);
    patch.ComputeTriNormal(nb.tEdge[1], n1);
    const float E = n0.Dot(n1);
    const Wm4::Vector3f& pa = patch.GetVertexRef(a);
    const Wm4::Vector3f& pb = patch.GetVertexRef(b);
    const Wm4::Vector3f& p0 = patch.GetVertexRef(o0);
    const Wm4::Vector3f& p1 = patch.GetVertexRef(o1);
    // These are the triangles the flip would create. They pass along the new edge in opposite
    // directions, p0 to p1 and p1 to p0, so their normals can be compared directly.
    const float G = TriangleNormal<float>(pa, p0, p1).Dot(TriangleNormal<float>(pb, p1, p0));
    return E <= G ? G - E : 0.0f;
}

// One pass; true when some flip was tried.
template<class Patch>
bool FlipForFlatness(Patch& patch)
{
    bool bTried = false;
    const unsigned nMax = patch.GetMaxTriangleID();
    for (unsigned t = 0; t < nMax; ++t) {
        if (!patch.IsTriangle(t)) {
            continue;
        }
        unsigned v[3];
        patch.GetTriangle(t, v);
        float score[3];
        // All three sides are scored before anything is flipped, since a flip would change this
        // triangle and make the remaining scores meaningless.
        for (int i = 0; i < 3; ++i) {
            score[i] = FlipScore(patch, v[i], v[(i + 1) % 3]);
        }
        // Picks the side with the largest gain, ties going to the later side: scores 0.3, 0.3, 0.1
        // pick side 1. If all are 0, side 2 is picked and the zero test below skips the flip.
        int nPick = 2;
        if (score[0] > score[1] && score[0] > score[2]) {
            nPick = 0;
        } else if (score[1] > score[2]) {
            nPick = 1;
        }
        if (score[nPick] != 0.0f) {
            bTried = true;
            patch.FlipEdge(patch.FindEdge(v[nPick], v[(nPick + 1) % 3]));
        }
    }
    return bTried;
}

// Repeats passes until one finds no gain. A pass reports an attempted flip even when the mesh
// refused it, so an edge that is refused each time would keep this going without the cap of 25
// passes.
template<class Patch>
void FlipUntilFlat(Patch& patch)
{
    for (int k = 0; k < kMaxFlatnessPasses && FlipForFlatness(patch); ++k) {
    }
}

// An edge is folded when the normals of its two triangles are more than 90 degrees apart; at
// exactly 90 degrees the dot product is 0 and it is not. Dead, boundary and non-manifold edges do
// not count as folded, because they lack a single pair of triangles to compare.
template<class Patch>
bool IsFoldedEdge(const Patch& patch, unsigned eID)
{
    if (!patch.IsEdge(eID) || patch.IsNonManifold(eID)) {
        return false;
    }
    unsigned v[2], t[2];
    patch.GetEdge(eID, v, t);
    if (t[0] == kInvalid || t[1] == kInvalid) {
        return false;
    }
    Wm4::Vector3f n0, n1;
    patch.ComputeTriNormal(t[0], n0);
    patch.ComputeTriNormal(t[1], n1);
    return n0.Dot(n1) < 0.0f;
}

// Depth-limited search for a sequence of flips that removes a fold.
template<class Patch>
class Unfolder
{
public:
    explicit Unfolder(Patch& patch) : m_Patch(patch) {}

    // To be called before each new top-level edge, so that the depth and the flips recorded for
    // one search do not restrict the next.
    void Reset()
    {
        m_nDepth = 0;
        m_vStack.clear();
    }

    // Flips the edge, then looks for folds on the new edge and the outer sides of the two flipped
    // triangles. With none left the flip stays; with exactly one outer side to try, the search
    // goes on there; with several it gives up. A false result from deeper down makes this level
    // take back its own flip, so a failed chain is undone from the last flip to the first.
    bool UnfoldByFlips(unsigned eID)
    {
        // The count includes this call, so a chain started after Reset makes at most 19 nested
        // flips; the twentieth call is refused.
        if (++m_nDepth >= kMaxUnfoldDepth) {
            return false;
        }
        typename Patch::EdgeNbrhood nb;
        if (!m_Patch.GetEdgeNbrhood(eID, nb)) {
            return false;
        }
        if (!m_Patch.FlipEdge(eID, &nb)) {
            --m_nDepth;
            return false;
        }
        // Recorded by vertices rather than edge ids, so that the flip can be recognised and undone
        // after further flips in the chain.
        const Flip flip{nb.vEdge[0], nb.vEdge[1], nb.vOpposite[0], nb.vOpposite[1]};
        m_vStack.push_back(flip);

        const unsigned nNew = m_Patch.FindEdge(flip.c, flip.d);
        const bool bNewFolded = IsFoldedEdge(m_Patch, nNew);
        std::vector<unsigned> vCandidates;
        bool bFoundFolded = false;
        for (unsigned t : nb.tFlipped) {
            if (!m_Patch.IsTriangle(t)) {
                continue;
            }
            unsigned v[3];
            m_Patch.GetTriangle(t, v);
            for (int i = 0; i < 3; ++i) {
                const unsigned e = m_Patch.FindEdge(v[i], v[(i + 1) % 3]);
                if (e == nNew || e == kInvalid || !IsFoldedEdge(m_Patch, e)) {
                    continue;
                }
                // Set even when the edge is not accepted as a candidate. A fold on an edge that
                // this chain itself created must still count as a failure, although flipping it
                // back would only go round in circles.
                bFoundFolded = true;
                if (!WasFlippedTo(v[i], v[(i + 1) % 3]) &&
                    std::find(vCandidates.begin(), vCandidates.end(), e) == vCandidates.end()) {
                    vCandidates.push_back(e);
                }
            }
        }
        // The search is not continued past a non-manifold edge. Clearing the candidates leaves the
        // flip in place only if no folded side was found.
        if (nNew != kInvalid && m_Patch.IsNonManifold(nNew)) {
            vCandidates.clear();
        }

        bool bKeep = false;
        if (vCandidates.empty()) {
            bKeep = !bNewFolded && !bFoundFolded;
        } else if (vCandidates.size() == 1) {
            bKeep = UnfoldByFlips(vCandidates[0]);
        }
        if (bKeep) {
            --m_nDepth;
            m_vStack.pop_back();
            return true;
        }
        m_vStack.pop_back();
        --m_nDepth;
        // Looked up afresh by its end vertices, because the deeper levels have flipped edges and
        // flipped them back in the meantime.
        const unsigned eBack = m_Patch.FindEdge(flip.c, flip.d);
        if (eBack != kInvalid) {
            m_Patch.FlipEdge(eBack);
        }
        return false;
    }

private:
    struct Flip
    {
        unsigned a, b;  // the edge before the flip
        unsigned c, d;  // the edge after it
    };

    // Compares in both directions, since an edge has no fixed order of its ends here. Only flips
    // of the current chain are on the stack.
    bool WasFlippedTo(unsigned u, unsigned v) const
    {
        for (const Flip& f : m_vStack) {
            if ((f.c == u && f.d == v) || (f.c == v && f.d == u)) {
                return true;
            }
        }
        return false;
    }

    // Referenced, not owned: the patch has to outlive the unfolder.
    Patch& m_Patch;
    int m_nDepth = 0;
    std::vector<Flip> m_vStack;
};

template<class Patch>
void Untangle(Patch& patch)
{
    // Folded edges are gathered first and kept as vertex pairs, because unfolding one edge flips
    // others and must not disturb the iteration. A pair that no longer has an edge by its turn is
    // skipped.
    std::vector<std::pair<unsigned, unsigned>> vFolded;
    for (auto it = patch.EdgesBegin(); it != patch.EdgesEnd(); ++it) {
        if (IsFoldedEdge(patch, *it)) {
            unsigned v[2];
            patch.GetEdgeV(*it, v);
            vFolded.emplace_back(v[0], v[1]);
        }
    }
    Unfolder<Patch> unfolder(patch);
    for (const auto& pair : vFolded) {
        const unsigned eID = patch.FindEdge(pair.first, pair.second);
        if (eID == kInvalid) {
            continue;
        }
        unfolder.Reset();
        unfolder.UnfoldByFlips(eID);
    }
}

// Takes the interior vertices out again, so that the loop's vertices are spanned with few or no
// extra points, then flattens the result. The earlier remeshing thus serves mainly to arrive at
// good connectivity.
template<class Patch>
void CleanupPatch(Patch& patch)
{
    for (;;) {
        std::vector<unsigned> vInterior;
        for (auto it = patch.VerticesBegin(); it != patch.VerticesEnd(); ++it) {
            if (!patch.IsBoundaryVertex(*it)) {
                vInterior.push_back(*it);
            }
        }
        // The loop ends because each further round has removed at least one vertex. Testing for an
        // empty list first is required: CollapseInteriorVertices returns true for one, which would
        // repeat for ever.
        if (vInterior.empty() || !CollapseInteriorVertices(patch, vInterior)) {
            break;
        }
        FlipForFlatness(patch);
    }
    FlipUntilFlat(patch);
    // Unfolding accepts flips by folds alone and not by flatness, so a flattening run follows it
    // as well as precedes it.
    Untangle(patch);
    FlipUntilFlat(patch);
}

// ---- Second refinement ------------------------------------------------------------------

void RefinePatch(const VFTriangleMesh& mesh, const std::vector<unsigned>& vLoop, VFTriangleMesh& patch,
                 const SimpleHoleFiller::FillOptions& options, float e, float& fMin, float& fMax)
{
    // The target length is 1.5 times that of the first pass, with the same relative band. For e =
    // 1 the first pass uses 0.8 to about 1.33, and this one 1.2 to about 2.0.
    fMin = 1.5f * e * 0.8f;
    fMax = 1.5f * e * 1.3333334f;
    MeshRefinement refine;
    SetUpRemesher(refine, patch, fMin, fMax);

    std::unique_ptr<VFTriangleMesh> pFirstFill;
    std::unique_ptr<IMeshBVTree> pTree;
    if (options.bProjectToInitialFill) {
        // A copy is needed: the patch is about to be remeshed, while the tree must keep answering
        // for the surface as it was before. The tree is declared after the copy it points to and
        // is therefore destroyed before it.
        pFirstFill.reset(new VFTriangleMesh(patch));
        pTree.reset(new IMeshBVTree(pFirstFill.get()));
    }
    for (int k = 0; k < options.nRefineIterations; ++k) {
        refine.RefineStep(nullptr);
        if (pTree) {
            // Projecting after each step rather than once at the end stops the vertices from
            // drifting away from the first fill as steps add up.
            for (auto it = patch.VerticesBegin(); it != patch.VerticesEnd(); ++it) {
                Wm4::Vector3f vNearest;
                unsigned tNearest = kInvalid;
                if (pTree->FindNearestPoint(patch.GetVertexRef(*it), vNearest, tNearest)) {
                    patch.GetVertexRef(*it) = vNearest;
                }
            }
        }
    }
    MeshUtils::EstimateNormals(patch, kAreaWeighted, false);
    if (options.fSmoothAlpha > 0.0f) {
        LaplacianSmoother smoother;
        smoother.SetMesh(&patch);
        smoother.Smooth(5, options.fSmoothAlpha);
    }
    const VFTriangleMesh& spanMesh = patch;
    // Puts back the mesh's own positions and normals on the loop. Projection and smoothing may
    // have shifted the positions, and the normals estimated above know only the patch's triangles,
    // not the surface around the hole.
    for (unsigned k = 0; k < vLoop.size(); ++k) {
        lgASSERT(spanMesh.IsVertex(k));
        if (!spanMesh.IsVertex(k)) {
            continue;
        }
        Wm4::Vector3f p, normal;
        mesh.GetVertex(vLoop[k], p, &normal);
        patch.SetVertex(k, p, &normal);
    }
}

// ---- Merging ---------------------------------------------------------------------------------

// Flips patch chords (i, r), both loop vertices, whose loop vertices are
// already joined by an edge of the mesh; at most one per loop vertex.
template<class Patch>
int FlipDuplicateChords(const VFTriangleMesh& mesh, const std::vector<unsigned>& vLoop, Patch& patch)
{
    const unsigned n = static_cast<unsigned>(vLoop.size());
    int nFlipped = 0;
    for (unsigned i = 0; i < n; ++i) {
        if (!patch.IsVertex(i)) {
            continue;
        }
        std::vector<unsigned> ring;
        patch.GetVertexOneRing(i, ring, false);
        for (unsigned r : ring) {
            // Passed over: neighbours inside the patch, the loop's own sides, chords whose two
            // ends are the same mesh vertex, and chords the mesh has no edge for.
            if (r >= n || patch.IsBoundaryEdge(i, r) || vLoop[i] == vLoop[r] ||
                mesh.FindEdge(vLoop[i], vLoop[r]) == kInvalid) {
                continue;
            }
            if (patch.FlipEdge(patch.FindEdge(i, r))) {
                ++nFlipped;
            }
            // Stops after the first attempt, successful or not, because a flip makes the collected
            // ring out of date. Chords that remain are left to the caller's next pass.
            break;
        }
    }
    return nFlipped;
}

// Whether merging the patch would give the mesh a triangle twice or an edge
// a third triangle: a patch triangle on three loop vertices that the mesh
// already joins in a triangle (the sides of a triangle left hanging by its
// corners, a loop around a flat sheet of two), or a chord the flips could not
// take off an edge the mesh has. Such a loop is no hole and stays open.
template<class Patch>
bool DuplicatesMeshElement(const VFTriangleMesh& mesh, const std::vector<unsigned>& vLoop, const Patch& patch)
{
    const unsigned n = static_cast<unsigned>(vLoop.size());
    for (auto it = patch.TrianglesBegin(); it != patch.TrianglesEnd(); ++it) {
        const unsigned* v = patch.GetTriangle(*it);
        // A triangle with a vertex id of n or more uses a point that is new to the mesh and so
        // cannot exist there already.
        if (v[0] < n && v[1] < n && v[2] < n &&
            mesh.FindTriangle(vLoop[v[0]], vLoop[v[1]], vLoop[v[2]]) != IMesh::InvalidID) {
            return true;
        }
    }
    for (auto it = patch.EdgesBegin(); it != patch.EdgesEnd(); ++it) {
        unsigned v[2];
        patch.GetEdgeV(*it, v);
        // The loop's own sides are exempt, since there the patch is meant to share the mesh's
        // edge. Any other edge between two loop vertices brings two patch triangles with it and
        // must not meet an existing one.
        if (v[0] < n && v[1] < n && !patch.IsBoundaryEdge(*it) && vLoop[v[0]] != vLoop[v[1]] &&
            mesh.FindEdge(vLoop[v[0]], vLoop[v[1]]) != IMesh::InvalidID) {
            return true;
        }
    }
    return false;
}

// The patch built in the flat patch mesh with the patch remesher: the same
// steps as the general path below (BuildPatch), to the bit. Smoothing after
// the second pass is left to the general path.
enum class FlatPatchResult { Patch, NoPatch, Broken };

FlatPatchResult BuildFlatPatch(const VFTriangleMesh& mesh, const std::vector<unsigned>& vLoop,
                               const SimpleHoleFiller::FillOptions& options, float e, HolePatchMesh& patch,
                               HolePatchRemesher& remesher, VFTriangleMesh& out, float& fMin, float& fMax)
{
    // The patch mesh is reused from hole to hole, and the fan needs vertex ids that start at 0.
    patch.Clear();
    BuildFanPatch(mesh, vLoop, patch);
    remesher.SetEdgeLengthRange(0.8f * e, 1.3333334f * e);
    for (int k = 0; k < 5; ++k) {
        remesher.RefineStep(patch);
    }
    patch.EstimateNormals();
    CleanupPatch(patch);

    if (options.bRefine) {
        fMin = 1.5f * e * 0.8f;
        fMax = 1.5f * e * 1.3333334f;
        remesher.SetEdgeLengthRange(fMin, fMax);
        std::unique_ptr<VFTriangleMesh> pFirstFill;
        std::unique_ptr<IMeshBVTree> pTree;
        if (options.bProjectToInitialFill) {
            pFirstFill.reset(new VFTriangleMesh());
            patch.CopyTo(*pFirstFill);
            pTree.reset(new IMeshBVTree(pFirstFill.get()));
        }
        // The nearest point of the first fill depends only on the point asked
        // about, so a vertex asked about again at the very same position (the
        // loop's vertices, which never move) is given the answer it had.
        struct Projection
        {
            float fIn[3];
            Wm4::Vector3f vOut;
            bool bFound;
            bool bAsked;
        };
        thread_local std::vector<Projection> vLast;
        // The list outlives the call because it is thread-local, but its answers belong to the
        // previous hole's first fill and must not be used for this one.
        vLast.clear();
        for (int k = 0; k < options.nRefineIterations; ++k) {
            remesher.RefineStep(patch);
            if (pTree) {
                // Refinement can add vertices, and the list is indexed by vertex id. New entries
                // start as not asked.
                if (vLast.size() < patch.GetMaxVertexID()) {
                    vLast.resize(patch.GetMaxVertexID(), Projection{{0.0f, 0.0f, 0.0f}, Wm4::Vector3f::ZERO, false, false});
                }
                for (auto it = patch.VerticesBegin(); it != patch.VerticesEnd(); ++it) {
                    Wm4::Vector3f& p = patch.GetVertexRef(*it);
                    const float fIn[3] = {p.X(), p.Y(), p.Z()};
                    Projection& last = vLast[*it];
                    // Compares the bits of the coordinates, so only an exactly repeated position
                    // reuses the answer. This also covers an id that now belongs to another
                    // vertex: a different position simply leads to a new query.
                    if (!last.bAsked || std::memcmp(last.fIn, fIn, sizeof(fIn)) != 0) {
                        unsigned tNearest = kInvalid;
                        last.bFound = pTree->FindNearestPoint(p, last.vOut, tNearest);
                        std::memcpy(last.fIn, fIn, sizeof(fIn));
                        last.bAsked = true;
                    }
                    if (last.bFound) {
                        p = last.vOut;
                    }
                }
            }
        }
        patch.EstimateNormals();
        for (unsigned k = 0; k < vLoop.size(); ++k) {
            lgASSERT(patch.IsVertex(k));
            if (!patch.IsVertex(k)) {
                continue;
            }
            Wm4::Vector3f p, normal;
            mesh.GetVertex(vLoop[k], p, &normal);
            patch.SetVertex(k, p, &normal);
        }
    }

    // A flip can turn one duplicate chord into another, hence several passes. Chords still left
    // after five are caught by DuplicatesMeshElement.
    for (int k = 0; k < kMaxChordPasses; ++k) {
        if (FlipDuplicateChords(mesh, vLoop, patch) == 0) {
            break;
        }
    }
    // Tested before anything else is concluded from the patch: a broken one is to be rebuilt in
    // the general mesh, whereas NoPatch is final and leaves the loop open.
    if (patch.IsBroken()) {
        return FlatPatchResult::Broken;
    }
    if (DuplicatesMeshElement(mesh, vLoop, patch)) {
        return FlatPatchResult::NoPatch;
    }
    // The output mesh is written only here, so after NoPatch or Broken it is still as the caller
    // passed it.
    patch.CopyTo(out);
    return FlatPatchResult::Patch;
}

}  // namespace

// Without a mesh the fill calls return true and do nothing; without a job manager all loops are
// filled one after another on the calling thread.
SimpleHoleFiller::SimpleHoleFiller()
    : m_pMesh(nullptr),
      m_pJobManager(nullptr),
      m_bGeneralPatchMesh(false),
      fLastMinEdgeLength(0.0f),
      fLastMaxEdgeLength(0.0f)
{
}

SimpleHoleFiller::~SimpleHoleFiller() = default;

namespace {

// The polygon's vertices lie on the open boundary and each side is either a
// boundary edge or not an edge at all.
bool IsBoundaryPolygon(const VFTriangleMesh& mesh, const std::vector<unsigned>& vLoop)
{
    for (unsigned vID : vLoop) {
        if (!mesh.IsVertex(vID) || mesh.IsIsolatedVertex(vID) || !mesh.IsBoundaryVertex(vID)) {
            return false;
        }
    }
    for (size_t i = 0; i < vLoop.size(); ++i) {
        // A side without an edge is accepted, as the patch will then supply that edge. An interior
        // edge is refused because it already has its triangles, and the patch would add one more.
        const unsigned eID = mesh.FindEdge(vLoop[i], vLoop[(i + 1) % vLoop.size()]);
        if (eID != IMesh::InvalidID && !mesh.IsBoundaryEdge(eID)) {
            return false;
        }
    }
    return true;
}

// Every vertex is live and distinct from the others, and every side is an
// edge of the mesh (boundary or interior).
bool IsEdgeLoop(const VFTriangleMesh& mesh, const std::vector<unsigned>& vLoop)
{
    for (size_t i = 0; i < vLoop.size(); ++i) {
        if (!mesh.IsVertex(vLoop[i]) || mesh.IsIsolatedVertex(vLoop[i])) {
            return false;
        }
        // Comparing all pairs is quadratic in the loop's length, which is acceptable for short
        // loops but grows quickly for long ones.
        for (size_t j = i + 1; j < vLoop.size(); ++j) {
            if (vLoop[i] == vLoop[j]) {
                return false;
            }
        }
        if (mesh.FindEdge(vLoop[i], vLoop[(i + 1) % vLoop.size()]) == IMesh::InvalidID) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Returns true also when a loop is refused or its patch dropped; whether anything was added shows
// in GetAddedTriangles. The simple loops are filled in turn, so each is checked against the mesh
// with the earlier ones already merged.
bool SimpleHoleFiller::FillHole(const std::vector<unsigned>& vLoop, const FillOptions& options)
{
    if (m_pMesh == nullptr) {
        return true;
    }
    std::vector<unsigned> vWork(vLoop);
    std::vector<std::vector<unsigned>> vSimple;
    BoundaryLoopSplit::SplitLoop(*m_pMesh, vWork, vSimple);
    for (std::vector<unsigned>& vSimpleLoop : vSimple) {
        FillSimpleLoop(std::move(vSimpleLoop), options);
    }
    return true;
}

bool SimpleHoleFiller::FillAllHoles(const FillOptions& options)
{
    if (m_pMesh == nullptr) {
        return true;
    }
    std::vector<std::vector<unsigned>> vLoops;
    // The loops are collected once, before any filling. Loops that touch each other are therefore
    // checked again in BuildPatch, against the mesh as it is when their turn comes.
    MeshUtils::FindBoundaryLoops(*m_pMesh, vLoops);
    if (m_pJobManager != nullptr && vLoops.size() > 1) {
        FillLoopsWithJobs(vLoops, options);
        return true;
    }
    for (const std::vector<unsigned>& vLoop : vLoops) {
        FillHole(vLoop, options);
    }
    return true;
}

// Appends to the caller's list without emptying it. The ids collect over all fills until a call
// with bClear set.
void SimpleHoleFiller::GetAddedTriangles(std::vector<unsigned>& vTriangles, bool bClear)
{
    vTriangles.insert(vTriangles.end(), m_vAddedTriangles.begin(), m_vAddedTriangles.end());
    if (bClear) {
        m_vAddedTriangles.clear();
    }
}

// A finished patch waiting to be merged. The edge lengths mean something only if bRefined is set.
struct SimpleHoleFiller::Patch
{
    std::vector<unsigned> vLoop;  // patch vertex i is mesh vertex vLoop[i]
    VFTriangleMesh mesh;
    bool bRefined = false;
    float fMinEdgeLength = 0.0f;
    float fMaxEdgeLength = 0.0f;
};

bool SimpleHoleFiller::FillSimpleLoop(std::vector<unsigned> vLoop, const FillOptions& options)
{
    Patch patch;
    if (BuildPatch(std::move(vLoop), options, patch)) {
        MergePatch(patch);
    }
    return true;
}

// Const and free of writes to the bound mesh, so that several threads can run it at once, each
// with its own output. It requires a bound mesh, which the public fill calls check first. On false
// nothing may be merged.
bool SimpleHoleFiller::BuildPatch(std::vector<unsigned> vLoop, const FillOptions& options, Patch& out) const
{
    const VFTriangleMesh& mesh = *m_pMesh;
    // A loop of fewer than three vertices, or one that does not run along the
    // mesh's boundary, has no hole to close: patching it would add
    // non-manifold edges.
    bool bFillable = false;
    // The interior test takes precedence when both options are set.
    if (options.bAllowInteriorLoop) {
        bFillable = IsEdgeLoop(mesh, vLoop);
    } else if (options.bAllowMissingSides) {
        bFillable = IsBoundaryPolygon(mesh, vLoop);
    } else {
        bFillable = mesh.IsValidBoundaryLoop(vLoop);
    }
    if (vLoop.size() < 3 || !bFillable) {
        return false;
    }

    // The fan follows the loop's order, so reversing it makes the patch run along each side
    // opposite to the direction the caller gave. Everything from here on, including the loop
    // stored in the result, uses the reversed order.
    std::reverse(vLoop.begin(), vLoop.end());
    const unsigned n = static_cast<unsigned>(vLoop.size());
    const float fPerimeter = LoopPerimeter(mesh, vLoop);

    // Half the mean side length, times the scale. A square loop with sides of 2 has a perimeter of
    // 8 and n = 4, so with a scale of 1 the result is 0.5 * 8 / 4 = 1.
    const float e = options.fEdgeLengthScale * 0.5f * fPerimeter / static_cast<float>(n);
    if (!m_bGeneralPatchMesh && !(options.fSmoothAlpha > 0.0f)) {
        // One flat patch mesh per thread: its arrays serve every hole the thread fills.
        thread_local HolePatchMesh flat;
        thread_local HolePatchRemesher remesher;
        const FlatPatchResult result =
            BuildFlatPatch(mesh, vLoop, options, e, flat, remesher, out.mesh, out.fMinEdgeLength, out.fMaxEdgeLength);
        if (result != FlatPatchResult::Broken) {
            if (result == FlatPatchResult::NoPatch) {
                return false;
            }
            out.bRefined = options.bRefine;
            out.vLoop = std::move(vLoop);
            return true;
        }
        // A patch the flat mesh cannot hold (an edge with a third triangle):
        // built again in the general mesh, as it always was.
        out.fMinEdgeLength = 0.0f;
        out.fMaxEdgeLength = 0.0f;
    }

    VFTriangleMesh& patch = out.mesh;
    BuildFanPatch(mesh, vLoop, patch);
    {
        MeshRefinement refine;
        SetUpRemesher(refine, patch, 0.8f * e, 1.3333334f * e);
        for (int k = 0; k < 5; ++k) {
            refine.RefineStep(nullptr);
        }
    }
    MeshUtils::EstimateNormals(patch, kAreaWeighted, false);
    CleanupPatch(patch);

    if (options.bRefine) {
        RefinePatch(mesh, vLoop, patch, options, e, out.fMinEdgeLength, out.fMaxEdgeLength);
        out.bRefined = true;
    }

    for (int k = 0; k < kMaxChordPasses; ++k) {
        if (FlipDuplicateChords(mesh, vLoop, patch) == 0) {
            break;
        }
    }
    if (DuplicatesMeshElement(mesh, vLoop, patch)) {
        return false;
    }
    out.vLoop = std::move(vLoop);
    return true;
}

void SimpleHoleFiller::MergePatch(const Patch& patch)
{
    // After an unrefined patch the last edge lengths keep the values of the latest refined one.
    if (patch.bRefined) {
        fLastMinEdgeLength = patch.fMinEdgeLength;
        fLastMaxEdgeLength = patch.fMaxEdgeLength;
    }
    const unsigned n = static_cast<unsigned>(patch.vLoop.size());
    IDMap preset(IDMap::Sparse);
    preset.Initialize(patch.mesh.GetMaxVertexID(), m_pMesh->GetMaxVertexID());
    for (unsigned i = 0; i < n; ++i) {
        // Ties the patch's border to the existing mesh vertices; without it the patch would be
        // inserted with its own copies of them and not be joined to the hole.
        preset.SetMapping(i, patch.vLoop[i]);
    }
    // Sparse maps: a patch is small, the mesh may be large.
    IDMap vertexMap(IDMap::Sparse), triangleMap(IDMap::Sparse);
    m_pMesh->InsertMeshAtIDs(patch.mesh, vertexMap, &triangleMap, &preset, nullptr, nullptr, false);
    for (auto it = patch.mesh.TrianglesBegin(); it != patch.mesh.TrianglesEnd(); ++it) {
        // The recorded ids are those in the bound mesh, translated from the patch's own.
        m_vAddedTriangles.push_back(triangleMap.GetNew(*it));
    }
}

namespace {

// One simple loop whose patch a block job builds.
struct PatchTask
{
    size_t nLoop = 0;  // index of the boundary loop it came from
    std::vector<unsigned> vSimpleLoop;
    bool bBuilt = false;
};

}  // namespace

// Gives independent loops to block jobs and merges their patches in loop order. Building early is
// valid because a patch is tested only against edges and triangles between its own loop's
// vertices, and merging a loop that shares no vertex with it cannot add any of those.
void SimpleHoleFiller::FillLoopsWithJobs(const std::vector<std::vector<unsigned>>& vLoops,
                                         const FillOptions& options)
{
    // Vertices on more than one loop, or twice on one: a loop through any of
    // them is filled in its turn, after the loops before it are merged.
    std::vector<unsigned> vAll;
    for (const std::vector<unsigned>& vLoop : vLoops) {
        vAll.insert(vAll.end(), vLoop.begin(), vLoop.end());
    }
    // Sorting brings repeated ids together. Loops {4,7,9} and {9,12,15} give 4,7,9,9,12,15, so 9
    // is shared and both loops are filled in turn. The result is itself sorted, as the binary
    // search requires.
    std::sort(vAll.begin(), vAll.end());
    std::vector<unsigned> vShared;
    for (size_t i = 1; i < vAll.size(); ++i) {
        if (vAll[i] == vAll[i - 1] && (vShared.empty() || vShared.back() != vAll[i])) {
            vShared.push_back(vAll[i]);
        }
    }
    auto IsIndependent = [&](const std::vector<unsigned>& vLoop) {
        for (unsigned v : vLoop) {
            if (std::binary_search(vShared.begin(), vShared.end(), v)) {
                return false;
            }
        }
        return true;
    };

    // A window of loops at a time keeps the patches waiting to be merged few.
    constexpr size_t kWindow = 256;
    std::vector<std::unique_ptr<Patch>> vPatches;
    std::vector<PatchTask> vTasks;
    std::vector<char> vIndependent;
    // With 600 loops the windows are 0..255, 256..511 and 512..599. Each starts from a mesh in
    // which the windows before it are fully merged.
    for (size_t i0 = 0; i0 < vLoops.size(); i0 += kWindow) {
        const size_t i1 = std::min(vLoops.size(), i0 + kWindow);
        vTasks.clear();
        vIndependent.assign(i1 - i0, 0);
        for (size_t i = i0; i < i1; ++i) {
            if (!IsIndependent(vLoops[i])) {
                continue;
            }
            vIndependent[i - i0] = 1;
            std::vector<unsigned> vWork(vLoops[i]);
            std::vector<std::vector<unsigned>> vSimple;
            BoundaryLoopSplit::SplitLoop(*m_pMesh, vWork, vSimple);
            for (std::vector<unsigned>& vSimpleLoop : vSimple) {
                PatchTask task;
                task.nLoop = i;
                task.vSimpleLoop = std::move(vSimpleLoop);
                vTasks.push_back(std::move(task));
            }
        }
        vPatches.clear();
        vPatches.resize(vTasks.size());
        // Allocated before the job starts, so that the blocks only fill their own objects and
        // never alter the vector.
        for (std::unique_ptr<Patch>& pPatch : vPatches) {
            pPatch.reset(new Patch());
        }

        class BuildJob : public ISimpleBlockJob
        {
        public:
            BuildJob(const SimpleHoleFiller& filler, const FillOptions& options, std::vector<PatchTask>& vTasks,
                     std::vector<std::unique_ptr<Patch>>& vPatches)
                : m_Filler(filler), m_Options(options), m_vTasks(vTasks), m_vPatches(vPatches)
            {
            }
            unsigned NumBlocks() override { return static_cast<unsigned>(m_vTasks.size()); }
            void MakeBlockData(std::shared_ptr<IBlockData>&) override {}
            void ProcessBlock(IBlockData*, unsigned nBlock) override
            {
                PatchTask& task = m_vTasks[nBlock];
                // Each block touches only the task and patch with its own number, so no lock is
                // needed.
                task.bBuilt = m_Filler.BuildPatch(task.vSimpleLoop, m_Options, *m_vPatches[nBlock]);
            }

        private:
            const SimpleHoleFiller& m_Filler;
            const FillOptions& m_Options;
            std::vector<PatchTask>& m_vTasks;
            std::vector<std::unique_ptr<Patch>>& m_vPatches;
        };
        BuildJob job(*this, options, vTasks, vPatches);
        // The results are read straight after this call, so it has to return only when the blocks
        // are done. With no tasks the job is not started, and the window counts as run.
        const bool bRan = vTasks.empty() || m_pJobManager->RunJob(&job, nullptr);

        size_t nTask = 0;
        for (size_t i = i0; i < i1; ++i) {
            if (!bRan || vIndependent[i - i0] == 0) {
                // Nothing of the window is merged yet when the job did not
                // run to its end: every loop is then filled in its turn.
                FillHole(vLoops[i], options);
                continue;
            }
            // Tasks were added in ascending loop order, so a single cursor finds all those of loop
            // i. Loops filled in turn have no tasks and leave the cursor where it is. Merging
            // here, and not in the blocks, keeps the order of insertion independent of which block
            // finished first.
            for (; nTask < vTasks.size() && vTasks[nTask].nLoop == i; ++nTask) {
                if (vTasks[nTask].bBuilt) {
                    MergePatch(*vPatches[nTask]);
                }
            }
        }
    }
}

}  // namespace xgm
