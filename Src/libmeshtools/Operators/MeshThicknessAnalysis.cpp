/*
 * Estimates wall thickness by casting rays from each vertex into the solid, and groups the
 * triangles around thin vertices into defects that can be repaired or merged. ComputeDefects
 * drives the chain: SampleThickness reduces the rays to one minimum per vertex, FindThinRegions
 * grows connected triangle regions from those minima, and each region becomes a defect. The
 * results live in m_vDefects, the current list, and m_mapT, which leads from a triangle to its
 * defect. Repairs and merges edit that list, and TryAutoRepairAll alternates repairs with
 * recomputation. The octree must be prepared before the parallel jobs start, because the workers
 * share it.
 */
#include "Operators/MeshThicknessAnalysis.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>

#include "Operators/ThicknessDefect.h"
#include "base/DebugAssert.h"
#include "base/ProgressMonitor.h"
#include "mesh/changes/SurfaceChange.h"
#include "mesh/core/MeshIndexUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/ParallelJobs.h"
#include "platform/DebugOutput.h"
#include "platform/LegacyRandom.h"
#include "spatial/IMeshOctree.h"

namespace xgm {

namespace {

using Wm4::Vector3f;

// Handed to the parenthesised lgASSERT calls below; the parentheses keep a function-like macro of
// that name from expanding, so the function gets this name and an explicit number.
const char* const kSource = "Src/libmeshtools/Operators/MeshThicknessAnalysis";
constexpr float kPi = 3.14159265358979f;

// A well-mixed 32-bit seed per vertex id (neighbouring ids give unrelated
// sequences, unlike the raw id in a linear congruential generator).
uint32_t VertexSeed(unsigned vID)
{
    // Each step can be undone in 32-bit arithmetic (both multipliers are odd), so two ids never
    // share a seed. The seed depends on the id alone, which keeps a vertex's rays the same
    // whichever worker casts them.
    uint32_t x = vID + 0x9E3779B9u;
    x ^= x >> 16;
    x *= 0x85EBCA6Bu;
    x ^= x >> 13;
    x *= 0xC2B2AE35u;
    x ^= x >> 16;
    return x;
}

// Two unit axes perpendicular to the unit vector d and to each other.
void PerpendicularAxes(const Vector3f& d, Vector3f& vX, Vector3f& vY)
{
    // The helper axis must not be nearly parallel to d, or the cross product shrinks towards zero.
    // For d = (1, 0, 0) the X axis would give exactly zero, so Y is taken. With the limit at 0.9
    // the product stays longer than about 0.43.
    const Vector3f vAxis = std::fabs(d.X()) < 0.9f ? Vector3f(1.0f, 0.0f, 0.0f) : Vector3f(0.0f, 1.0f, 0.0f);
    vX = vAxis.Cross(d);
    vX.Normalize();
    // Already of unit length, since d and vX are perpendicular unit vectors.
    vY = d.Cross(vX);
}

// Casts one vertex's rays; calls sample(distance, hit, triangle) for each measured one.
class VertexRayCaster
{
public:
    // The mesh pointer is dereferenced here, so the surface must have a mesh and outlive the
    // caster.
    VertexRayCaster(GSurface& surface, float fConeRadians, int nRays, float fOffset)
        : m_Mesh(*surface.GetMesh()), m_Octree(surface.GetOctree()), m_fCone(fConeRadians), m_nRays(nRays),
          m_fOffset(fOffset)
    {
    }

    template <class Sink>
    void Cast(unsigned vID, Sink&& sample)
    {
        // Callers run through every id below the maximum, and some of those may be unused.
        if (!m_Mesh.IsVertex(vID)) {
            return;
        }
        m_vRing.clear();
        IMesh::VtxNbrIterator it;
        it.vID = vID;
        m_Mesh.BeginVtxTriangles(it);
        // The area-weighted normal of the one-ring: stored normals may be stale or absent.
        Vector3f n(0.0f, 0.0f, 0.0f);
        for (unsigned tID = m_Mesh.GetNextVtxTriangle(it); tID != IMesh::InvalidID; tID = m_Mesh.GetNextVtxTriangle(it)) {
            m_vRing.push_back(tID);
            Vector3f t[3];
            m_Mesh.GetTriVertices(tID, t);
            // The cross product is twice the triangle's area long, which provides the weighting
            // without a separate factor.
            n += (t[1] - t[0]).Cross(t[2] - t[0]);
        }
        if (m_vRing.empty()) {
            return;
        }
        // The sum vanishes when the triangles are degenerate or cancel each other out. The stored
        // normal is then the fallback, and without a usable one the vertex yields no samples.
        if (n.Normalize() <= 0.0f) {
            m_Mesh.GetNormal(vID, n);
            if (n.Normalize() <= 0.0f) {
                return;
            }
        }
        Vector3f p;
        m_Mesh.GetVertex(vID, p);
        // Into the solid, given triangles wound so that their normals point outwards.
        const Vector3f d = -n;
        Vector3f vX, vY;
        PerpendicularAxes(d, vX, vY);
        // The step must survive rounding: at coordinates above about one a
        // step of FLT_EPSILON vanishes, every ray starts on the surface and
        // meets the vertex's own triangles first, and nothing is measured.
        const float fLargest = std::max(std::fabs(p.X()), std::max(std::fabs(p.Y()), std::fabs(p.Z())));
        // Four float steps at the largest coordinate: near 100 the spacing is about 7.6e-6, so the
        // start moves by at least about 3.1e-5, where FLT_EPSILON (1.2e-7) would be rounded away.
        const float fStep = std::max(m_fOffset, 4.0f * (std::nextafter(fLargest, FLT_MAX) - fLargest));
        const Vector3f o = p - n * fStep;
        LegacyRandom random(VertexSeed(vID));
        int nCast = 0;
        // Directions come from a square around d and those outside the cone are thrown away. A
        // narrow cone rejects most draws, so the cap of 20 tries per ray ends the loop, possibly
        // with fewer rays than asked for. The square's corners tilt about 54.7 degrees, so a wider
        // cone accepts every draw.
        for (int nTry = 0; nCast < m_nRays && nTry < 20 * m_nRays; ++nTry) {
            const float u = static_cast<float>(random.NextUnit() * 2.0 - 1.0);
            const float w = static_cast<float>(random.NextUnit() * 2.0 - 1.0);
            Vector3f r = d + vX * u + vY * w;
            const float fLength = r.Length();
            r = fLength > 1e-6f ? r / fLength : Vector3f(0.0f, 0.0f, 0.0f);
            // Rounding can push the dot product just past 1, where acos gives NaN; NaN compares
            // false and would slip through the cone test, hence the clamp.
            if (std::acos(std::max(-1.0f, std::min(1.0f, r.Dot(d)))) > m_fCone) {
                continue;
            }
            // Counted before the query, so a ray that hits nothing still uses up one of the
            // vertex's rays.
            ++nCast;
            Vector3f vHit;
            unsigned tHit = IMesh::InvalidID;
            if (!m_Octree.FindRayIntersection(o, r, vHit, tHit)) {
                continue;
            }
            if (IsOwn(tHit) && !NextHitPastOwn(o, r, vHit, tHit)) {
                continue;
            }
            // Measured from the vertex itself, not from the shifted start, so the step does not
            // shorten the thickness.
            sample((vHit - p).Length(), vHit, tHit);
        }
    }

    const VFTriangleMesh& Mesh() const { return m_Mesh; }

private:
    // A linear search is enough, as the list holds just the triangles around one vertex.
    bool IsOwn(unsigned tID) const { return std::find(m_vRing.begin(), m_vRing.end(), tID) != m_vRing.end(); }

    // The first hit met off the vertex's own triangles, for a ray whose first
    // hit is one of them. A ray that leaves the solid through an own triangle
    // measures nothing; one that enters through it started on the surface (a
    // start step lost to rounding where a corner lies on two side planes) and
    // goes on to the first other triangle.
    bool NextHitPastOwn(const Vector3f& o, const Vector3f& r, Vector3f& vHit, unsigned& tHit)
    {
        m_vHits.clear();
        // The loop decides at the first foreign or outgoing triangle, so it relies on the hits
        // coming nearest first.
        m_Octree.FindAllRayIntersections(o, r, m_vHits, true);
        for (const IMeshOctree::RayHit& hit : m_vHits) {
            if (!IsOwn(hit.tID)) {
                vHit = hit.vHit;
                tHit = hit.tID;
                return true;
            }
            Vector3f t[3];
            m_Mesh.GetTriVertices(hit.tID, t);
            // A ray running exactly along an own triangle gives zero and counts as leaving.
            if ((t[1] - t[0]).Cross(t[2] - t[0]).Dot(r) >= 0.0f) {
                return false;
            }
        }
        return false;
    }

    const VFTriangleMesh& m_Mesh;
    IMeshOctree& m_Octree;
    float m_fCone;
    int m_nRays;
    float m_fOffset;
    // Scratch lists refilled during Cast. They make a caster unfit for use by two threads at once,
    // so each block data object owns its own.
    std::vector<unsigned> m_vRing;
    std::vector<IMeshOctree::RayHit> m_vHits;
};

// What one worker gathers over all its blocks: its samples and the caster that makes them.
struct SampleBlockData : public IBlockData
{
    std::vector<MeshThicknessAnalysis::VertexSample> vSamples;
    std::unique_ptr<VertexRayCaster> pCaster;
};

// Every measured ray, one block per vertex id.
class CollectSamplesJob : public ISimpleBlockJob
{
public:
    CollectSamplesJob(GSurface& surface, float fCone, int nRays, float fOffset,
                      std::vector<MeshThicknessAnalysis::VertexSample>& vOut)
        : m_Surface(surface), m_fCone(fCone), m_nRays(nRays), m_fOffset(fOffset), m_vOut(vOut)
    {
    }
    // One block per possible id, gaps included; the caster returns at once for an id without a
    // vertex.
    unsigned NumBlocks() override { return m_Surface.GetMesh()->GetMaxVertexID(); }
    void MakeBlockData(std::shared_ptr<IBlockData>& pData) override
    {
        auto pNew = std::make_shared<SampleBlockData>();
        pNew->pCaster = std::make_unique<VertexRayCaster>(m_Surface, m_fCone, m_nRays, m_fOffset);
        pData = pNew;
    }
    void ProcessBlock(IBlockData* pData, unsigned nBlock) override
    {
        auto* pSamples = static_cast<SampleBlockData*>(pData);
        VertexRayCaster& caster = *pSamples->pCaster;
        caster.Cast(nBlock, [&](float fDistance, const Vector3f& vHit, unsigned tHit) {
            // The block number is the vertex id, which the sort in Finish relies on.
            pSamples->vSamples.push_back({fDistance, nBlock, vHit, tHit});
        });
    }
    void Finish(std::vector<std::shared_ptr<IBlockData>>& vData) override
    {
        // Samples already in the output keep their place; only the part appended here is sorted.
        const size_t nFirst = m_vOut.size();
        for (const auto& pData : vData) {
            const auto& v = static_cast<SampleBlockData*>(pData.get())->vSamples;
            m_vOut.insert(m_vOut.end(), v.begin(), v.end());
        }
        // Each worker's samples are in vertex order and a vertex's are
        // together, so a stable sort by vertex gives block order.
        std::stable_sort(m_vOut.begin() + static_cast<std::ptrdiff_t>(nFirst), m_vOut.end(),
                         [](const auto& a, const auto& b) { return a.vID < b.vID; });
    }

private:
    GSurface& m_Surface;
    float m_fCone;
    int m_nRays;
    float m_fOffset;
    std::vector<MeshThicknessAnalysis::VertexSample>& m_vOut;
};

struct ThicknessBlockData : public IBlockData
{
    std::vector<float> vThickness;
    // One caster for all the worker's vertices, so that its lists keep
    // their room from one vertex to the next.
    std::unique_ptr<VertexRayCaster> pCaster;
};

// The same rays reduced at once to per-vertex minima: each worker lowers its
// own copy, Finish takes the minimum over the workers (a minimum does not
// depend on the order), so no sample list is kept.
class MinThicknessJob : public ISimpleBlockJob
{
public:
    MinThicknessJob(GSurface& surface, float fCone, int nRays, float fOffset, std::vector<float>& vOut)
        : m_Surface(surface), m_fCone(fCone), m_nRays(nRays), m_fOffset(fOffset), m_vOut(vOut)
    {
    }
    unsigned NumBlocks() override { return m_Surface.GetMesh()->GetMaxVertexID(); }
    void MakeBlockData(std::shared_ptr<IBlockData>& pData) override
    {
        auto pNew = std::make_shared<ThicknessBlockData>();
        // FLT_MAX is the neutral start for a minimum. Every worker holds an entry for each vertex,
        // since a hit can lower corners anywhere on the mesh: a million vertices cost about 4 MB
        // per worker.
        pNew->vThickness.assign(NumBlocks(), FLT_MAX);
        pNew->pCaster = std::make_unique<VertexRayCaster>(m_Surface, m_fCone, m_nRays, m_fOffset);
        pData = pNew;
    }
    void ProcessBlock(IBlockData* pData, unsigned nBlock) override
    {
        auto* pBlock = static_cast<ThicknessBlockData*>(pData);
        std::vector<float>& v = pBlock->vThickness;
        VertexRayCaster& caster = *pBlock->pCaster;
        const VFTriangleMesh& mesh = caster.Mesh();
        // A hit lowers the minima of the vertex and of its triangle's corners,
        // which lie far apart in memory (the far side of the part). The
        // vertex's hits are kept until its rays are all cast, each
        // triangle's record asked for as it is hit, so that the records and
        // then the minima arrive together instead of one miss after another.
        constexpr int kKept = 32;
        float afDistance[kKept];
        const unsigned* apCorners[kKept];
        int nKept = 0;
        // Applies one hit to the three corners of the triangle it struck. A vertex whose own rays
        // miss can thus still get a thickness from rays arriving from the other side.
        auto Lower = [&](float fDistance, const unsigned* pTri) {
            for (int j = 0; j < 3; ++j) {
                v[pTri[j]] = std::min(v[pTri[j]], fDistance);
            }
        };
        caster.Cast(nBlock, [&](float fDistance, const Vector3f&, unsigned tHit) {
            v[nBlock] = std::min(v[nBlock], fDistance);
            const unsigned* pTri = mesh.GetTriangleVertexIDs(tHit);
            // Once the 32 places are taken, further hits are applied directly. They lose the
            // prefetch but not their effect.
            if (nKept == kKept) {
                Lower(fDistance, pTri);
                return;
            }
            __builtin_prefetch(pTri);
            afDistance[nKept] = fDistance;
            apCorners[nKept++] = pTri;
        });
        // Asking for all the minima in a loop of its own lets the loads overlap; the second
        // argument announces a write. The loop after it then does the lowering.
        for (int i = 0; i < nKept; ++i) {
            for (int j = 0; j < 3; ++j) {
                __builtin_prefetch(&v[apCorners[i][j]], 1);
            }
        }
        for (int i = 0; i < nKept; ++i) {
            Lower(afDistance[i], apCorners[i]);
        }
    }
    void Finish(std::vector<std::shared_ptr<IBlockData>>& vData) override
    {
        // A vertex that no ray measured keeps FLT_MAX, which reads as thick against any smaller
        // limit.
        m_vOut.assign(NumBlocks(), FLT_MAX);
        for (const auto& pData : vData) {
            const std::vector<float>& v = static_cast<ThicknessBlockData*>(pData.get())->vThickness;
            for (size_t i = 0; i < m_vOut.size() && i < v.size(); ++i) {
                m_vOut[i] = std::min(m_vOut[i], v[i]);
            }
        }
    }

private:
    GSurface& m_Surface;
    float m_fCone;
    int m_nRays;
    float m_fOffset;
    std::vector<float>& m_vOut;
};

bool RunWith(IParallelJobManager* pManager, ISimpleBlockJob& job, ProgressMonitor* pMonitor)
{
    // Runs the job when no manager is given; it lives on this stack frame, which outlasts the
    // RunJob call.
    TrivialParallelJobManager trivial;
    IParallelJobManager* pRunner = pManager != nullptr ? pManager : &trivial;
    if (pMonitor == nullptr) {
        return pRunner->RunJob(&job, nullptr);
    }
    const JobProgressFunction progress = [pMonitor](unsigned nDone, unsigned nCount) {
        pMonitor->SetProgress(nDone, nCount);
        // Returning false asks the runner to stop.
        return !pMonitor->IsCancelled();
    };
    // The second test catches a cancel that arrives after the last progress call, so a cancelled
    // job is not reported as complete.
    return pRunner->RunJob(&job, &progress) && !pMonitor->IsCancelled();
}

// The octree fully built (and its flat query copy made) before workers read it.
void PrepareOctree(GSurface& surface)
{
    // Both steps change the octree, so they happen here on the calling thread, before any job is
    // started.
    IMeshOctree& octree = surface.GetOctree();
    if (octree.GetRoot() == nullptr) {
        octree.Rebuild();
    }
    octree.BuildQueryLayout();
}

}  // namespace

// Until a smaller limit is set no finite thickness exceeds this one, and FindThinRegions then
// takes the triangles around every vertex.
MeshThicknessAnalysis::MeshThicknessAnalysis() : m_fMinThickness(FLT_MAX) {}

MeshThicknessAnalysis::~MeshThicknessAnalysis() = default;

// A thousandth of the mean edge length, but at least FLT_EPSILON: a mean of 2 gives 0.002. Edges
// are summed per triangle, so an edge shared by two triangles counts twice in both the sum and the
// count. The whole mesh is walked on each call, which is why the jobs receive the result as a
// plain number.
float MeshThicknessAnalysis::RayOffset() const
{
    if (!m_bRelativeRayOffset || m_pSurface == nullptr || m_pSurface->GetMesh() == nullptr) {
        return FLT_EPSILON;
    }
    const VFTriangleMesh& mesh = *m_pSurface->GetMesh();
    double fSum = 0.0;
    unsigned nEdges = 0;
    for (unsigned tID = 0; tID < mesh.GetMaxTriangleID(); ++tID) {
        if (!mesh.IsTriangle(tID)) {
            continue;
        }
        Vector3f t[3];
        mesh.GetTriVertices(tID, t);
        for (int j = 0; j < 3; ++j) {
            fSum += (t[(j + 1) % 3] - t[j]).Length();
        }
        nEdges += 3;
    }
    return nEdges > 0 ? std::max(FLT_EPSILON, static_cast<float>(0.001 * fSum / nEdges)) : FLT_EPSILON;
}

// Keeps every measured ray, where SampleThickness keeps only minima. Without a mesh it succeeds
// with an empty list; a cancelled or failed run returns false and also leaves the list empty, so
// partial samples do not get out.
bool MeshThicknessAnalysis::CollectVertexSamples(std::vector<VertexSample>& vSamples, float fConeAngleDegrees, int nRays,
                                                 IParallelJobManager* pManager, ProgressMonitor* pMonitor)
{
    vSamples.clear();
    if (m_pSurface == nullptr || m_pSurface->GetMesh() == nullptr) {
        return true;
    }
    PrepareOctree(*m_pSurface);
    CollectSamplesJob job(*m_pSurface, fConeAngleDegrees * (kPi / 180.0f), nRays, RayOffset(), vSamples);
    if (!RunWith(pManager, job, pMonitor)) {
        vSamples.clear();
        return false;
    }
    return true;
}

// Dereferences the surface without a test; ComputeDefects checks surface and mesh before calling
// it.
bool MeshThicknessAnalysis::SampleThickness(std::vector<float>& vThickness, ProgressMonitor* pMonitor)
{
    PrepareOctree(*m_pSurface);
    MinThicknessJob job(*m_pSurface, DefaultConeAngleDegrees * (kPi / 180.0f), DefaultRaysPerVertex, RayOffset(),
                        vThickness);
    return RunWith(m_pJobManager, job, pMonitor);
}

bool MeshThicknessAnalysis::ComputeDefects(ProgressMonitor* pMonitor)
{
    // The old results go first, so after a cancelled run the list, the map and the thicknesses are
    // all empty. Listeners are not told from here; that is left to the caller, as FindDefects
    // does.
    m_vDefects.clear();
    m_mapT.clear();
    m_vThickness.clear();
    if (m_pSurface == nullptr || m_pSurface->GetMesh() == nullptr) {
        return true;
    }
    const VFTriangleMesh& mesh = *m_pSurface->GetMesh();
    std::vector<float> vSampled;
    if (!SampleThickness(vSampled, pMonitor)) {
        return false;
    }
    // Unused ids keep 0, which would pass for very thin, so a reader of this array has to ask
    // IsVertex first, as FindThinRegions does.
    m_vThickness.assign(mesh.GetMaxVertexID(), 0.0f);
    for (unsigned vID = 0; vID < mesh.GetMaxVertexID() && vID < vSampled.size(); ++vID) {
        if (mesh.IsVertex(vID)) {
            m_vThickness[vID] = vSampled[vID];
        }
    }
    std::vector<std::vector<unsigned>> vRegions;
    FindThinRegions(mesh, m_vThickness, m_fMinThickness, vRegions);
    for (const std::vector<unsigned>& vRegion : vRegions) {
        auto pDefect = std::make_shared<GenericThinRegionDefect>();
        pDefect->Initialize(m_pSurface, vRegion);
        m_vDefects.push_back(pDefect);
        // The regions share no triangle, so each one must be new to the map that was cleared
        // above, and the assertion is switched on.
        RegisterDefectTriangles(vRegion, pDefect, true, 141);
    }
    return true;
}

void MeshThicknessAnalysis::FindDefects()
{
    ComputeDefects(nullptr);
    // Sent after the lists are complete, since listeners may read them at once.
    NotifyDefectsChanged();
    DebugPrintf("[MeshThicknessAnalysis::FindDefects] Found %d thin regions\n", static_cast<int>(m_vDefects.size()));
}

// Marks the triangles around each thin vertex, then flood-fills the marked ones across shared
// edges, one region per fill. One thin corner is enough to take a triangle in. Marked parts that
// meet only at a vertex come out as separate regions.
void MeshThicknessAnalysis::FindThinRegions(const VFTriangleMesh& mesh, const std::vector<float>& vThickness, float fMin,
                                            std::vector<std::vector<unsigned>>& vRegions)
{
    vRegions.clear();
    std::vector<bool> marked(mesh.GetMaxTriangleID(), false);
    std::vector<unsigned> vSeeds;
    for (unsigned vID = 0; vID < vThickness.size(); ++vID) {
        // A thickness equal to the limit counts as thin.
        if (!mesh.IsVertex(vID) || vThickness[vID] > fMin) {
            continue;
        }
        IMesh::VtxNbrIterator it;
        it.vID = vID;
        mesh.BeginVtxTriangles(it);
        for (unsigned tID = mesh.GetNextVtxTriangle(it); tID != IMesh::InvalidID; tID = mesh.GetNextVtxTriangle(it)) {
            marked[tID] = true;
            // A triangle with several thin corners is pushed once for each; the mark test in the
            // loop below discards the repeats.
            vSeeds.push_back(tID);
        }
    }
    std::vector<unsigned> vWork;
    while (!vSeeds.empty()) {
        const unsigned tSeed = vSeeds.back();
        vSeeds.pop_back();
        // Already taken by an earlier region.
        if (!marked[tSeed]) {
            continue;
        }
        std::vector<unsigned> vRegion;
        marked[tSeed] = false;
        vWork.push_back(tSeed);
        while (!vWork.empty()) {
            const unsigned tID = vWork.back();
            vWork.pop_back();
            vRegion.push_back(tID);
            unsigned nNeighbours[3];
            mesh.GetTriNeighbourTris(tID, nNeighbours);
            for (unsigned tNext : nNeighbours) {
                if (tNext != IMesh::InvalidID && tNext < marked.size() && marked[tNext]) {
                    // The mark is cleared when the triangle is pushed, not when it is popped.
                    // Otherwise two neighbours could both push it and it would appear twice in the
                    // region.
                    marked[tNext] = false;
                    vWork.push_back(tNext);
                }
            }
        }
        vRegions.push_back(std::move(vRegion));
    }
}

template <class Triangles>
void MeshThicknessAnalysis::RegisterDefectTriangles(const Triangles& triangles,
                                                    const std::shared_ptr<ThicknessDefect>& pDefect, bool bAssertNew,
                                                    int nLine)
{
    for (unsigned tID : triangles) {
        // Checked only for freshly computed regions. Appended and merged defects may take over
        // triangles that already have an owner, and the assignment below then replaces that owner.
        if (bAssertNew && m_mapT.find(tID) != m_mapT.end()) {
            (lgASSERT)(kSource, nLine, "m_mapT.find(tID) == m_mapT.end()");
        }
        m_mapT[tID] = pDefect;
    }
}

// Only the list changes. The map is left alone, so TryRepairDefect can undo a removal by restoring
// the list. A defect that is not listed is ignored.
void MeshThicknessAnalysis::RemoveDefect(const std::shared_ptr<ThicknessDefect>& pDefect)
{
    const auto it = std::find(m_vDefects.begin(), m_vDefects.end(), pDefect);
    if (it != m_vDefects.end()) {
        m_vDefects.erase(it);
    }
}

void MeshThicknessAnalysis::AppendDefect(const std::shared_ptr<ThicknessDefect>& pDefect)
{
    if (pDefect == nullptr) {
        return;
    }
    std::vector<unsigned> vTriangles;
    pDefect->GetTriangles(vTriangles);
    // Triangles that belonged to another defect now lead to this one, while the other stays in the
    // list.
    RegisterDefectTriangles(vTriangles, pDefect, false, 141);
    m_vDefects.push_back(pDefect);
}

std::shared_ptr<ThicknessDefect> MeshThicknessAnalysis::GetDefectForTriangle(unsigned tID) const
{
    const auto it = m_mapT.find(tID);
    return it != m_mapT.end() ? it->second : nullptr;
}

// Takes the defect off the list before trying, so that listeners of the repaired signal find a
// list without it. A null defect, or one no longer listed, fails without an attempt.
bool MeshThicknessAnalysis::TryRepairDefect(const std::shared_ptr<ThicknessDefect>& pDefect,
                                            const std::shared_ptr<SurfaceChange>& pChange)
{
    if (pDefect == nullptr || std::find(m_vDefects.begin(), m_vDefects.end(), pDefect) == m_vDefects.end()) {
        return false;
    }
    // Copies the pointers, not the defects. Restoring the copy after a failure also puts the
    // defect back at its old position.
    const std::vector<std::shared_ptr<ThicknessDefect>> vSaved = m_vDefects;
    RemoveDefect(pDefect);
    if (pDefect->TryRepair(pChange)) {
        m_DefectRepairedSignal.Emit(pDefect);
        return true;
    }
    m_vDefects = vSaved;
    return false;
}

// Repairs in rounds and returns the number of defects left at the end, so 0 means that none
// remain. With bRecompute the list is rebuilt from the mesh after each round; without it the list
// just shrinks with each success.
int64_t MeshThicknessAnalysis::TryAutoRepairAll(const std::shared_ptr<SurfaceChange>& pChange, int nMaxIterations,
                                                bool bRecompute, ProgressMonitor* pMonitor)
{
    const int nInitial = static_cast<int>(m_vDefects.size());
    DebugPrintf("[MeshThicknessAnalysis::TryAutoRepairAll] %d initial defects\n", nInitial);
    // The step total for the monitor. It grows after each round by the defects still listed, since
    // these may be tried again.
    unsigned nTotal = static_cast<unsigned>(nInitial);
    unsigned nAttempts = 0;
    if (pMonitor != nullptr) {
        pMonitor->SetStepCount(nTotal);
    }
    for (int k = 1; k <= nMaxIterations; ++k) {
        DebugPrintf("[MeshThicknessAnalysis::TryAutoRepairAll] starting iteration %d , %d defects remaining\n", k,
                    static_cast<int>(m_vDefects.size()));
        // Iterates over a copy, because each successful repair erases its entry from m_vDefects.
        const std::vector<std::shared_ptr<ThicknessDefect>> vRound = m_vDefects;
        const int n = static_cast<int>(vRound.size());
        int nFailed = 0;
        for (int j = 0; j < n; ++j) {
            if (pMonitor != nullptr && pMonitor->IsCancelled()) {
                break;
            }
            // A separate change for each attempt keeps whatever a failed repair recorded out of
            // pChange.
            auto pEach = std::make_shared<SurfaceChange>();
            const bool bRepaired = TryRepairDefect(vRound[j], pEach);
            DebugPrintf("[MeshThicknessAnalysis::TryAutoRepairAll] defect %d: %s\n", j, bRepaired ? "SUCCESS" : "FAILED");
            if (bRepaired) {
                if (pChange != nullptr) {
                    pChange->AddChange(pEach);
                }
            } else {
                ++nFailed;
            }
            ++nAttempts;
            if (pMonitor != nullptr) {
                pMonitor->SetCurrentStep(nAttempts);
                pMonitor->SetTextArgs(static_cast<unsigned>(j + 1), static_cast<unsigned>(n));
                pMonitor->SetText("Trying defect %1 of %2");
            }
        }
        // Taken after the repairs, so it counts the failures of this round, and the recomputed
        // number is compared with that.
        const int nBefore = static_cast<int>(m_vDefects.size());
        bool bChanged = false;
        // Also reached when the round was cancelled halfway. The recomputation gets no monitor, so
        // it runs to its end and the list matches the mesh that the repairs left behind.
        if (bRecompute) {
            if (pMonitor != nullptr) {
                pMonitor->SetText("Recomputing Defects...\n");
            }
            // Listeners are not told from here: the rounds may run off the
            // thread they live on. The caller tells them afterwards.
            ComputeDefects(nullptr);
            DebugPrintf("[MeshThicknessAnalysis::TryAutoRepairAll] recomputed defects, had %d, now have %d\n", nBefore,
                        static_cast<int>(m_vDefects.size()));
            bChanged = static_cast<int>(m_vDefects.size()) != nBefore;
        }
        nTotal += static_cast<unsigned>(m_vDefects.size());
        if (pMonitor != nullptr) {
            pMonitor->SetStepCount(nTotal);
            pMonitor->SetCurrentStep(nAttempts);
        }
        // A mixed round is worth repeating, because the successes changed the surface around the
        // failures: 2 failures out of 5 lead to another round. With 0 or 5 failures the loop goes
        // on only if the recomputation changed the count.
        const bool bSomeFailed = nFailed > 0 && nFailed < n;
        if (pMonitor != nullptr && pMonitor->IsCancelled()) {
            break;
        }
        if (!bChanged && !bSomeFailed) {
            break;
        }
    }
    const int nLeft = static_cast<int>(m_vDefects.size());
    DebugPrintf("[MeshThicknessAnalysis::TryAutoRepairAll] Fixed %d of %d defects, %d could not be repaired\n",
                nInitial - nLeft, nInitial, nLeft);
    return nLeft;
}

// Replaces the given defects by one that covers the union of their triangles and the extra ones.
// Null entries are skipped. It sends no signal, so telling listeners is up to the caller.
void MeshThicknessAnalysis::MergeDefects(const std::set<std::shared_ptr<ThicknessDefect>>& defects,
                                         const std::set<unsigned>* pExtraTriangles)
{
    // A set, so a triangle shared by several inputs enters the merged defect once.
    std::set<unsigned> triangles;
    for (const auto& pCur : defects) {
        if (pCur == nullptr) {
            continue;
        }
        if (pCur->GetType() != ThicknessDefect::GenericThinRegion) {
            (lgASSERT)(kSource, 173, "pCur->GetType() == ThicknessDefect::GenericThinRegion");
        }
        std::vector<unsigned> vTriangles;
        pCur->GetTriangles(vTriangles);
        triangles.insert(vTriangles.begin(), vTriangles.end());
        RemoveDefect(pCur);
    }
    if (pExtraTriangles != nullptr) {
        triangles.insert(pExtraTriangles->begin(), pExtraTriangles->end());
    }
    auto pMerged = std::make_shared<GenericThinRegionDefect>();
    pMerged->Initialize(m_pSurface, triangles);
    // No assertion here: the map still leads from these triangles to the defects just removed, and
    // those entries are meant to be replaced.
    RegisterDefectTriangles(triangles, pMerged, false, 150);
    m_vDefects.push_back(pMerged);
}

// Merges the defects that own the given triangles, together with those reached by growing the
// selection nRings times. Returns false and changes nothing when no defect is touched.
bool MeshThicknessAnalysis::MergeDefectsNear(const std::vector<unsigned>& vTriangles, int nRings)
{
    // Keyed by pointer, so a defect met through several triangles is merged once.
    std::set<std::shared_ptr<ThicknessDefect>> owners;
    for (unsigned tID : vTriangles) {
        if (auto pOwner = GetDefectForTriangle(tID)) {
            owners.insert(pOwner);
        }
    }
    std::set<unsigned> grown;
    if (nRings > 0 && m_pSurface != nullptr && m_pSurface->GetMesh() != nullptr) {
        grown.insert(vTriangles.begin(), vTriangles.end());
        for (int k = 0; k < nRings; ++k) {
            // The set grows in place, so each pass starts from the result of the one before.
            MeshIndexUtil::ExpandByOneRings(*m_pSurface->GetMesh(), grown);
        }
        // A defect touched by a single grown triangle is taken in whole.
        for (unsigned tID : grown) {
            if (auto pOwner = GetDefectForTriangle(tID)) {
                owners.insert(pOwner);
            }
        }
    }
    if (owners.empty()) {
        return false;
    }
    // With nRings above 0 and a mesh present, the grown triangles join the merged defect even
    // where none of them was thin. Otherwise the set is empty and only the defects' own triangles
    // are joined.
    MergeDefects(owners, &grown);
    return true;
}

}  // namespace xgm
