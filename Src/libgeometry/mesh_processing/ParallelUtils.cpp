/*
 * Projects vertices and points onto a target, estimates normals and samples colours by running
 * small block jobs, one block per vertex or list entry. A public function checks its arguments,
 * points a job on its own stack at the caller's data, readies the search structure and hands the
 * job to RunOnManager. The jobs write straight into the mesh or the output list, so none of them
 * merges anything in Finish. The job pointers are borrowed and have to stay valid until RunJob
 * returns.
 */
#include "mesh_processing/ParallelUtils.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "base/DebugAssert.h"
#include "geometry/VectorUtil.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh/surface/ISpatialTargetQuery.h"
#include "mesh/surface/MaterialSet.h"
#include "mesh_processing/MeshSurfaceFunction.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "mesh_processing/NullBlockData.h"
#include "mesh_processing/ParallelJobs.h"
#include "spatial/IMeshOctree.h"
#include "wm4/Wm4DistVector3Triangle3.h"
#include "wm4/Wm4Triangle3.h"

namespace xgm {

namespace {

// Runs the job on the lent manager, or on the calling thread without one.
bool RunOnManager(ISimpleBlockJob& job, IParallelJobManager* pManager)
{
    TrivialParallelJobManager local;
    IParallelJobManager* pRun = pManager != nullptr ? pManager : &local;
    // Without a progress callable nothing cancels the run, so by the manager contract the result
    // is true once Finish has returned.
    return pRun->RunJob(&job, nullptr);
}

// Builds the index on the calling thread when it is lazy, so that no block
// builds it while others query.
void PrepareIndex(IMeshSpatialDS* pTarget, unsigned nBlocks)
{
    // With no blocks nobody will query the target, so a possibly costly build is skipped.
    if (pTarget != nullptr && nBlocks > 0) {
        // The returned bounds are dropped; the call is made for the build it sets off in a lazy
        // index.
        pTarget->GetBounds();
    }
}

void PrepareTarget(ISpatialTargetQuery* pTarget, unsigned nBlocks)
{
    if (pTarget != nullptr && nBlocks > 0) {
        pTarget->Prepare();
    }
}

void PrepareOctree(IMeshOctree* pOctree)
{
    // Only a missing root starts a build. An octree that has one is used as it stands, so keeping
    // it current with its mesh is up to the caller.
    if (pOctree != nullptr && pOctree->GetRoot() == nullptr) {
        pOctree->Rebuild();
    }
}

// The nearest point of a spatial index or of a target query to q; false when
// there is none.
bool NearestOnTarget(IMeshSpatialDS* pTarget, const Wm4::Vector3f& q, Wm4::Vector3f& vNearest)
{
    unsigned tID = IMesh::InvalidID;
    return pTarget->FindNearestPoint(q, vNearest, tID);
}

// Same call shape as the overload above, which lets ParallelUtils_ProjectJobPointList serve both
// kinds of target with one body.
bool NearestOnTarget(ISpatialTargetQuery* pTarget, const Wm4::Vector3f& q, Wm4::Vector3f& vNearest)
{
    return pTarget->FindNearestPoint(q, vNearest, nullptr, FLT_MAX);
}

// Every job below hands each block an empty NullBlockData.
class ParallelUtilsJob : public ISimpleBlockJob
{
public:
    void MakeBlockData(std::shared_ptr<IBlockData>& pData) override { pData = std::make_shared<NullBlockData>(); }
};

}  // namespace

// Moves one vertex per block. ProcessBlock skips dead ids and writes the position, while the
// search itself is left to the virtual FindNearest, so a derived job can change how the point is
// found and keep the rest.
class ParallelUtils_ProjectJob : public ParallelUtilsJob
{
public:
    // Must be set before NumBlocks is asked, which dereferences it unchecked.
    VFTriangleMesh* pMesh = nullptr;
    IMeshSpatialDS* pTarget = nullptr;

    // Counts ids up to the bound, not live vertices. Block number and vertex id are therefore the
    // same, and holes in the id range become blocks that do nothing.
    unsigned NumBlocks() override { return pMesh->GetMaxVertexID(); }
    void ProcessBlock(IBlockData*, unsigned nBlock) override
    {
        if (!pMesh->IsVertex(nBlock)) {
            return;
        }
        Wm4::Vector3f vPos, vNearest;
        pMesh->GetVertex(nBlock, vPos);
        if (FindNearest(nBlock, vPos, vNearest)) {
            // The block reads and writes just this one vertex of pMesh, so the result does not
            // depend on block order as long as the target is not built over pMesh itself.
            pMesh->SetVertex(nBlock, vNearest);
        }
    }

protected:
    virtual bool FindNearest(unsigned /*vID*/, const Wm4::Vector3f& vPos, Wm4::Vector3f& vNearest)
    {
        unsigned tID = IMesh::InvalidID;
        return pTarget->FindNearestPoint(vPos, vNearest, tID);
    }
};

// Each vertex's search bounded by the distance to the triangle it was moved
// onto before, which then becomes the one it is moved onto now.
class ParallelUtils_WarmProjectJob : public ParallelUtils_ProjectJob
{
public:
    IMeshOctree* pOctree = nullptr;
    // Entry v is read and written by block v alone, so no lock is needed. The list must reach the
    // vertex id bound before the run, because growing it during the run would invalidate the
    // references held by other blocks.
    std::vector<unsigned>* pLast = nullptr;

protected:
    bool FindNearest(unsigned vID, const Wm4::Vector3f& vPos, Wm4::Vector3f& vNearest) override
    {
        unsigned& tLast = (*pLast)[vID];
        unsigned tID = IMesh::InvalidID;
        const float fBound = LastTriangleBound(vPos, tLast);
        // A hit within the bound skips the second search. The unbounded search runs when there is
        // no bound or when nothing was found within it.
        if ((fBound > 0.0f && pOctree->FindNearestPointWithin(vPos, fBound, vNearest, tID)) ||
            pOctree->FindNearestPoint(vPos, vNearest, tID)) {
            tLast = tID;
            return true;
        }
        return false;
    }

private:
    // A little beyond the distance to the triangle (so that the nearest
    // point, were it on that very triangle, still lies within); 0 when the
    // triangle is none.
    float LastTriangleBound(const Wm4::Vector3f& vPos, unsigned tID) const
    {
        const IMesh* pSurface = pOctree->GetMesh();
        // The id may stem from an earlier call, so it is range checked first and IsTriangle sees
        // only ids below the mesh's bound.
        if (tID == IMesh::InvalidID || tID >= pSurface->GetMaxTriangleID() || !pSurface->IsTriangle(tID)) {
            return 0.0f;
        }
        Wm4::Vector3d v[3];
        pSurface->GetTriVertices(tID, v);
        const Wm4::Vector3d p(vPos.X(), vPos.Y(), vPos.Z());
        const double fDistance = std::sqrt(Wm4::DistVector3Triangle3d(p, Wm4::Triangle3d(v)).GetSquared());
        // A distance of 2.0 gives a bound of 2.002. For a point lying on the triangle the product
        // is 0, which FindNearest would take for "no bound", so the result is raised to FLT_MIN.
        return std::max(static_cast<float>(fDistance * 1.001), FLT_MIN);
    }
};

// Writes the nearest point of list entry i to output slot i and leaves the mesh as it is. Slots go
// by list position, not by vertex id: the list 7, 3, 7 fills slots 0, 1 and 2, with equal results
// in 0 and 2, so blocks never share a slot even when ids repeat.
class ParallelUtils_ProjectJobVertexList : public ParallelUtilsJob
{
public:
    VFTriangleMesh* pMesh = nullptr;
    const std::vector<unsigned>* pVertices = nullptr;
    std::vector<Wm4::Vector3f>* pOut = nullptr;
    IMeshSpatialDS* pTarget = nullptr;

    unsigned NumBlocks() override { return static_cast<unsigned>(pVertices->size()); }
    void ProcessBlock(IBlockData*, unsigned nBlock) override
    {
        // Listed ids are used whether live or not, but never beyond the table.
        const unsigned vID = (*pVertices)[nBlock];
        if (vID >= pMesh->GetMaxVertexID()) {
            return;
        }
        Wm4::Vector3f vPos, vNearest;
        pMesh->GetVertex(vID, vPos);
        unsigned tID = IMesh::InvalidID;
        if (pTarget->FindNearestPoint(vPos, vNearest, tID)) {
            (*pOut)[nBlock] = vNearest;
        }
    }
};

// Projects point nBlock onto the target (through float coordinates); a point
// without a nearest point keeps its output entry.
template <class Real, class Target>
class ParallelUtils_ProjectJobPointList : public ParallelUtilsJob
{
public:
    const std::vector<Wm4::Vector3<Real>>* pPoints = nullptr;
    // Needs at least as many entries as pPoints before the run; blocks write by index and do not
    // grow it.
    std::vector<Wm4::Vector3<Real>>* pOut = nullptr;
    Target* pTarget = nullptr;

    unsigned NumBlocks() override { return static_cast<unsigned>(pPoints->size()); }
    void ProcessBlock(IBlockData*, unsigned nBlock) override
    {
        const Wm4::Vector3<Real>& p = (*pPoints)[nBlock];
        // The query is a copy and the input entry is not read again, so pOut may be the same list
        // as pPoints. For double input the cast rounds: 16777217.0 is searched as 16777216.0f.
        const Wm4::Vector3f vQuery(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]));
        Wm4::Vector3f vNearest;
        if (NearestOnTarget(pTarget, vQuery, vNearest)) {
            (*pOut)[nBlock] = Wm4::Vector3<Real>(vNearest[0], vNearest[1], vNearest[2]);
        }
    }
};

// Serves both EstimateNormals forms. With pVertices null the block number is itself the vertex id;
// otherwise it is a position in the list.
class ParallelUtils_EstimateNormalsJob : public ParallelUtilsJob
{
public:
    VFTriangleMesh* pMesh = nullptr;
    const std::vector<unsigned>* pVertices = nullptr;

    unsigned NumBlocks() override
    {
        return pVertices != nullptr ? static_cast<unsigned>(pVertices->size()) : pMesh->GetMaxVertexID();
    }
    void ProcessBlock(IBlockData*, unsigned nBlock) override
    {
        unsigned vID = nBlock;
        if (pVertices != nullptr) {
            vID = (*pVertices)[nBlock];
            // Listed ids get this range check alone, as in ParallelUtils_ProjectJobVertexList;
            // IsVertex is asked only when the whole mesh is visited.
            if (vID >= pMesh->GetMaxVertexID()) {
                return;
            }
        } else if (!pMesh->IsVertex(vID)) {
            return;
        }
        pMesh->SetNormal(vID, MeshUtils::EstimateNormal(*pMesh, vID, 1));
    }
};

namespace {

// Nearest source point of a target vertex and its barycentric coordinates.
struct ColorSample
{
    // vPos and vNormal belong to the target vertex, vNearest to the source surface. vBary weighs
    // the corners of triangle tID in the order of nTri.
    Wm4::Vector3f vPos, vNormal, vNearest, vBary;
    unsigned tID = IMesh::InvalidID;
    unsigned nTri[3] = {0, 0, 0};
};

// Fills s for one target vertex; on false the callers leave that vertex's colour alone. The octree
// must be built over source, because the triangle id it returns is looked up there.
bool FindColorSample(const VFTriangleMesh& target, unsigned vID, const VFTriangleMesh& source, IMeshOctree& octree,
                     ColorSample& s)
{
    target.GetVertex(vID, s.vPos, &s.vNormal);
    if (!octree.FindNearestPoint(s.vPos, s.vNearest, s.tID) || !source.IsTriangle(s.tID)) {
        return false;
    }
    source.GetTriangle(s.tID, s.nTri);
    Wm4::Vector3f vTri[3];
    source.GetTriVertices(s.tID, vTri);
    float b0 = 0, b1 = 0, b2 = 0;
    BarycentricCoords(vTri[0], vTri[1], vTri[2], s.vNearest, b0, b1, b2);
    // The third weight is derived from the other two instead of taken from b2, so the weights sum
    // to one up to rounding: 0.2 and 0.3 leave 0.5.
    s.vBary = Wm4::Vector3f(b0, b1, 1.0f - b0 - b1);
    return true;
}

void StoreClamped(VFTriangleMesh& mesh, unsigned vID, const Wm4::Vector4f& vColor)
{
    Wm4::Vector4f vClamped;
    for (int k = 0; k < 4; ++k) {
        // Rounding can push a weight slightly out of range. A weight of -0.0001 on a corner value
        // of 1, with the other corners at 0, gives -0.0001, which is stored as 0.
        vClamped[k] = Clamp<float>(vColor[k], 0.0f, 1.0f);
    }
    mesh.SetVertexColor(vID, vClamped);
}

}  // namespace

// Mixes the corner colours of the nearest source triangle. The source is only read, and a block
// writes the colour of its own target vertex.
class ParallelUtils_SampleVertexColorsJob : public ParallelUtilsJob
{
public:
    VFTriangleMesh* pTarget = nullptr;
    VFTriangleMesh* pSource = nullptr;
    IMeshOctree* pOctree = nullptr;

    unsigned NumBlocks() override { return pTarget->GetMaxVertexID(); }
    void ProcessBlock(IBlockData*, unsigned nBlock) override
    {
        ColorSample s;
        if (!pTarget->IsVertex(nBlock) || !FindColorSample(*pTarget, nBlock, *pSource, *pOctree, s)) {
            return;
        }
        Wm4::Vector4f c[3];
        for (int k = 0; k < 3; ++k) {
            pSource->GetVertexColor(s.nTri[k], c[k]);
        }
        Wm4::Vector4f vColor;
        for (int k = 0; k < 4; ++k) {
            // Weights 0.2, 0.3 and 0.5 over corner values 1, 0 and 0.4 give 0.2 + 0 + 0.2 = 0.4.
            // The fourth channel is mixed like the others.
            vColor[k] = (s.vBary[0] * c[0][k] + s.vBary[1] * c[1][k]) + s.vBary[2] * c[2][k];
        }
        StoreClamped(*pTarget, nBlock, vColor);
    }
};

// Finds its sample just as ParallelUtils_SampleVertexColorsJob does, but takes the colour from
// pFunction. All blocks share that one function object, so EvaluateAtTriangle has to allow calls
// from several threads at once.
class ParallelUtils_SampleVertexColorsFromMeshSurfaceFunction : public ParallelUtilsJob
{
public:
    VFTriangleMesh* pTarget = nullptr;
    VFTriangleMesh* pSource = nullptr;
    IMeshOctree* pOctree = nullptr;
    MeshSurfaceFunction* pFunction = nullptr;

    unsigned NumBlocks() override { return pTarget->GetMaxVertexID(); }
    void ProcessBlock(IBlockData*, unsigned nBlock) override
    {
        ColorSample s;
        if (!pTarget->IsVertex(nBlock) || !FindColorSample(*pTarget, nBlock, *pSource, *pOctree, s)) {
            return;
        }
        StoreClamped(*pTarget, nBlock,
                     pFunction->EvaluateAtTriangle(s.vPos, s.vNormal, s.vNearest, s.tID, s.nTri, s.vBary));
    }
};

}  // namespace xgm

namespace ParallelUtils {

using namespace xgm;

void ProjectVertices(VFTriangleMesh* pMesh, IMeshSpatialDS* pTarget, IParallelJobManager* pManager)
{
    if (pMesh == nullptr || pTarget == nullptr) {
        return;
    }
    ParallelUtils_ProjectJob job;
    job.pMesh = pMesh;
    job.pTarget = pTarget;
    // NumBlocks reads the job's mesh, so this can come only after the job's pointers are set.
    PrepareIndex(pTarget, job.NumBlocks());
    RunOnManager(job, pManager);
}

void ProjectVertices(VFTriangleMesh* pMesh, IMeshOctree* pOctree, IParallelJobManager* pManager,
                     std::vector<unsigned>& vLastTriangles)
{
    if (pMesh == nullptr || pOctree == nullptr) {
        return;
    }
    if (vLastTriangles.size() < pMesh->GetMaxVertexID()) {
        // New entries start as InvalidID, for which LastTriangleBound returns 0, so the first run
        // searches those vertices without a bound. This happens before the job starts, as blocks
        // index the list directly.
        vLastTriangles.resize(pMesh->GetMaxVertexID(), IMesh::InvalidID);
    }
    ParallelUtils_WarmProjectJob job;
    job.pMesh = pMesh;
    job.pTarget = pOctree;
    job.pOctree = pOctree;
    job.pLast = &vLastTriangles;
    PrepareIndex(pOctree, job.NumBlocks());
    // LastTriangleBound uses the octree's mesh unchecked, so without one the call ends here and no
    // vertex moves.
    if (pOctree->GetMesh() != nullptr) {
        RunOnManager(job, pManager);
    }
}

bool ProjectVertexList(VFTriangleMesh* pMesh, const std::vector<unsigned>& vVertices, IMeshSpatialDS* pTarget,
                       IParallelJobManager* pManager, std::vector<Wm4::Vector3f>& vPositions)
{
    // Done before the early returns, so the output covers the list even when the result is false.
    // Added entries are zero and stay zero where no nearest point is found.
    if (vPositions.size() < vVertices.size()) {
        vPositions.resize(vVertices.size(), Wm4::Vector3f(0.0f, 0.0f, 0.0f));
    }
    // Tested before the null check: an empty list succeeds even without a mesh or target.
    if (vVertices.empty()) {
        return true;
    }
    if (pMesh == nullptr || pTarget == nullptr) {
        return false;
    }
    ParallelUtils_ProjectJobVertexList job;
    job.pMesh = pMesh;
    job.pVertices = &vVertices;
    job.pOut = &vPositions;
    job.pTarget = pTarget;
    PrepareIndex(pTarget, job.NumBlocks());
    return RunOnManager(job, pManager);
}

namespace {

// Projects every point of the list onto the target in blocks; prepare readies
// the target for that many blocks first.
template <class Target, class Real>
bool RunPointJob(const std::vector<Wm4::Vector3<Real>>& vPoints, Target* pTarget, void (*prepare)(Target*, unsigned),
                 IParallelJobManager* pManager, std::vector<Wm4::Vector3<Real>>& vOut)
{
    // Nothing to project counts as success, even with a null target.
    if (vPoints.empty()) {
        return true;
    }
    // An output shorter than the list would be written past its end.
    if (pTarget == nullptr || vOut.size() < vPoints.size()) {
        // Speaks up only for a short output; a null target with enough room just returns false.
        lgASSERT(vOut.size() >= vPoints.size());
        return false;
    }
    ParallelUtils_ProjectJobPointList<Real, Target> job;
    job.pPoints = &vPoints;
    job.pOut = &vOut;
    job.pTarget = pTarget;
    prepare(pTarget, job.NumBlocks());
    return RunOnManager(job, pManager);
}

// Used by the double forms, whose callers may pass a short or empty output. The float forms skip
// it and depend on the size check in RunPointJob.
template <class Real>
void GrowTo(std::vector<Wm4::Vector3<Real>>& vOut, size_t nCount)
{
    if (vOut.size() < nCount) {
        vOut.resize(nCount, Wm4::Vector3<Real>(0, 0, 0));
    }
}

}  // namespace

bool ProjectPoints(const std::vector<Wm4::Vector3f>& vPoints, IMeshSpatialDS* pTarget, IParallelJobManager* pManager,
                   std::vector<Wm4::Vector3f>& vOut)
{
    return RunPointJob(vPoints, pTarget, PrepareIndex, pManager, vOut);
}

bool ProjectPoints(const std::vector<Wm4::Vector3d>& vPoints, IMeshSpatialDS* pTarget, IParallelJobManager* pManager,
                   std::vector<Wm4::Vector3d>& vOut)
{
    // Makes the size check in RunPointJob pass, so a false result then means a null target or a
    // run that was not completed.
    GrowTo(vOut, vPoints.size());
    return RunPointJob(vPoints, pTarget, PrepareIndex, pManager, vOut);
}

bool ProjectPointsToTarget(const std::vector<Wm4::Vector3f>& vPoints, ISpatialTargetQuery* pTarget,
                           IParallelJobManager* pManager, std::vector<Wm4::Vector3f>& vOut)
{
    return RunPointJob(vPoints, pTarget, PrepareTarget, pManager, vOut);
}

bool ProjectPointsToTarget(const std::vector<Wm4::Vector3d>& vPoints, ISpatialTargetQuery* pTarget,
                           IParallelJobManager* pManager, std::vector<Wm4::Vector3d>& vOut)
{
    GrowTo(vOut, vPoints.size());
    return RunPointJob(vPoints, pTarget, PrepareTarget, pManager, vOut);
}

void EstimateNormals(VFTriangleMesh* pMesh, IParallelJobManager* pManager)
{
    if (pMesh == nullptr) {
        return;
    }
    // pVertices stays null, which selects the run over all live vertices.
    ParallelUtils_EstimateNormalsJob job;
    job.pMesh = pMesh;
    RunOnManager(job, pManager);
}

void EstimateNormals(VFTriangleMesh* pMesh, const std::vector<unsigned>& vVertices, IParallelJobManager* pManager)
{
    // An empty list means no vertices, not all of them; the full run is chosen by a null pVertices
    // alone.
    if (pMesh == nullptr || vVertices.empty()) {
        return;
    }
    ParallelUtils_EstimateNormalsJob job;
    job.pMesh = pMesh;
    job.pVertices = &vVertices;
    RunOnManager(job, pManager);
}

void SampleVertexColors(VFTriangleMesh* pTarget, VFTriangleMesh* pSource, IMeshOctree* pSourceOctree,
                        IParallelJobManager* pManager)
{
    if (pTarget == nullptr || pSource == nullptr || pSourceOctree == nullptr) {
        return;
    }
    PrepareOctree(pSourceOctree);
    ParallelUtils_SampleVertexColorsJob job;
    job.pTarget = pTarget;
    job.pSource = pSource;
    job.pOctree = pSourceOctree;
    // The jobs set colours of distinct vertices on several threads.
    job.pTarget->PrepareVertexColors();
    RunOnManager(job, pManager);
}

void SampleVertexColorsFromMaterials(VFTriangleMesh* pTarget, GSurface* pSource, IParallelJobManager* pManager)
{
    if (pTarget == nullptr || pSource == nullptr) {
        return;
    }
    const bool bHasLayer = pSource->GetUVLayerCount() >= 1;
    const bool bHasMaterials = pSource->GetMaterialSet() != nullptr;
    lgASSERT_AS(bHasLayer, "pSource->UVLayers().size() >= 1");
    lgASSERT_AS(bHasMaterials, "pSource->GetMaterials() != MaterialSetPtr()");
    // Leaves after the reports, since the setup below asks for layer 0 and the material set.
    if (!bHasLayer || !bHasMaterials) {
        return;
    }
    // Lent to the job by pointer from this stack frame, which works because RunOnManager returns
    // only when the run is over.
    MeshMaterialSurfaceFunction function;
    function.SetMesh(pSource->GetMesh(), &pSource->GetOctree());
    function.SetMaterials(pSource->GetUVLayer(0, false), pSource->GetMaterialSet().get());
    // Has to precede RunOnManager, as blocks may query this octree from several threads at once.
    PrepareOctree(&pSource->GetOctree());
    ParallelUtils_SampleVertexColorsFromMeshSurfaceFunction job;
    job.pTarget = pTarget;
    job.pSource = pSource->GetMesh();
    job.pOctree = &pSource->GetOctree();
    job.pFunction = &function;
    // The jobs set colours of distinct vertices on several threads.
    job.pTarget->PrepareVertexColors();
    RunOnManager(job, pManager);
}

}  // namespace ParallelUtils
