/*
 * Bakes one ambient occlusion value per vertex for a surface, with all added surfaces acting as
 * occluders. The bake runs in stages that depend on each other: octrees are built on the calling
 * thread, a parallel job casts rays from each vertex, a second gathers neighbours and weights,
 * smoothing passes blend the values, and the result is scaled so that its largest value is 1.
 * Arrays are indexed by vertex ID and sized by the mesh's maximum ID, so gaps in the IDs keep the
 * value 0. Each job block writes only the entry of its own vertex, which lets blocks run side by
 * side without locks.
 */
#include "sg/MeshBakedLighting.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <random>

#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "mesh_processing/ParallelJobs.h"
#include "base/DebugAssert.h"

namespace xgm {

namespace {

// The share the neighbours' average gets in each pass: a vertex at 0.8 whose neighbours average
// 0.4 becomes 0.6.
constexpr float SmoothingAlpha = 0.5f;
// A fixed seed makes each bake use the same direction table, so repeated bakes of unchanged meshes
// can be compared.
constexpr unsigned DirectionTableSeed = 5489u;

// The block jobs keep no per-worker data.
class MeshVertexAOJob_Data : public IBlockData
{
};
class MeshVertInfoJob_Data : public IBlockData
{
};
class MeshVertexValueSmoothJob_Data : public IBlockData
{
};

// The two lists run in parallel: weight k belongs to neighbour k.
struct VertexInfo
{
    std::vector<unsigned> vNeighbours;
    std::vector<float> vWeights;
};

class MeshVertexAOJob : public ISimpleBlockJob
{
public:
    MeshVertexAOJob(const MeshBakedLighting& store, const MeshBakedLighting::AOParameters& parameters,
                    const VFTriangleMesh& mesh, std::vector<float>& vValues)
        : m_Store(store), m_Parameters(parameters), m_Mesh(mesh), m_vValues(vValues)
    {
    }
    // One block per possible vertex ID, not per existing vertex, which is why ProcessBlock has to
    // skip the IDs that are not in use.
    unsigned NumBlocks() override { return m_Mesh.GetMaxVertexID(); }
    void MakeBlockData(std::shared_ptr<IBlockData>& pData) override { pData = std::make_shared<MeshVertexAOJob_Data>(); }
    void ProcessBlock(IBlockData*, unsigned vID) override
    {
        if (!m_Mesh.IsVertex(vID)) {
            return;
        }
        Wm4::Vector3f vPosition, vNormal;
        m_Mesh.GetVertex(vID, vPosition, &vNormal);
        // The vertex ID doubles as the random seed, so a value does not depend on which worker
        // computes it or in what order.
        m_vValues[vID] = m_Store.ComputeVertexAO(vPosition, vNormal, m_Parameters, vID);
    }

private:
    const MeshBakedLighting& m_Store;
    const MeshBakedLighting::AOParameters& m_Parameters;
    const VFTriangleMesh& m_Mesh;
    std::vector<float>& m_vValues;
};

class MeshVertInfoJob : public ISimpleBlockJob
{
public:
    MeshVertInfoJob(const VFTriangleMesh& mesh, std::vector<VertexInfo>& vInfo) : m_Mesh(mesh), m_vInfo(vInfo) {}
    unsigned NumBlocks() override { return m_Mesh.GetMaxVertexID(); }
    void MakeBlockData(std::shared_ptr<IBlockData>& pData) override { pData = std::make_shared<MeshVertInfoJob_Data>(); }
    void ProcessBlock(IBlockData*, unsigned vID) override
    {
        if (!m_Mesh.IsVertex(vID)) {
            return;
        }
        VertexInfo& info = m_vInfo[vID];
        info.vNeighbours.clear();
        m_Mesh.GetVertexOneRing(vID, info.vNeighbours, false);
        // The smoothing step relies on these weights summing to 1 and on their order following
        // vNeighbours.
        MeshUtils::GetCotangentWeights(m_Mesh, vID, info.vNeighbours, info.vWeights, true);
    }

private:
    const VFTriangleMesh& m_Mesh;
    std::vector<VertexInfo>& m_vInfo;
};

// One pass reads vValues and writes vSmoothed, so no block reads an entry
// another block is writing.
class MeshVertexValueSmoothJob : public ISimpleBlockJob
{
public:
    MeshVertexValueSmoothJob(const VFTriangleMesh& mesh, const std::vector<VertexInfo>& vInfo,
                             const std::vector<float>& vValues, std::vector<float>& vSmoothed, float fAlpha)
        : m_Mesh(mesh), m_vInfo(vInfo), m_vValues(vValues), m_vSmoothed(vSmoothed), m_fAlpha(fAlpha)
    {
    }
    unsigned NumBlocks() override { return m_Mesh.GetMaxVertexID(); }
    void MakeBlockData(std::shared_ptr<IBlockData>& pData) override
    {
        pData = std::make_shared<MeshVertexValueSmoothJob_Data>();
    }
    void ProcessBlock(IBlockData*, unsigned vID) override
    {
        if (!m_Mesh.IsVertex(vID)) {
            return;
        }
        const VertexInfo& info = m_vInfo[vID];
        const float fValue = m_vValues[vID];
        // Taking the shorter length keeps the loop inside both lists should they differ in size.
        const size_t nNeighbours = std::min(info.vNeighbours.size(), info.vWeights.size());
        if (nNeighbours == 0) {
            m_vSmoothed[vID] = (1.0f - m_fAlpha) * fValue;
            return;
        }
        // The weights sum to 1, so (1 - alpha) v + alpha sum(w v_i) is
        // v + alpha sum(w (v_i - v)); this form keeps a constant field
        // exactly constant in floating point.
        float fSum = 0.0f;
        for (size_t k = 0; k < nNeighbours; ++k) {
            const float fWeight = info.vWeights[k];
            // One NaN or infinite weight would spoil this vertex and spread to its neighbours in
            // later passes. Leaving the term out acts as if that neighbour had this vertex's own
            // value.
            if (std::isfinite(fWeight)) {
                fSum += fWeight * (m_vValues[info.vNeighbours[k]] - fValue);
            }
        }
        m_vSmoothed[vID] = fValue + m_fAlpha * fSum;
    }

private:
    const VFTriangleMesh& m_Mesh;
    const std::vector<VertexInfo>& m_vInfo;
    const std::vector<float>& m_vValues;
    std::vector<float>& m_vSmoothed;
    float m_fAlpha;
};

}  // namespace

MeshBakedLighting::MeshBakedLighting() = default;
MeshBakedLighting::~MeshBakedLighting() = default;

void MeshBakedLighting::AddMesh(std::shared_ptr<GSurface> pSurface)
{
    auto pObject = std::make_shared<Object>();
    pObject->pSurface = std::move(pSurface);
    m_vObjects.push_back(std::move(pObject));
}

// Compares pointers, not geometry, and returns the first match, so a surface added twice keeps its
// values in the earlier entry.
MeshBakedLighting::Object* MeshBakedLighting::FindObject(const std::shared_ptr<GSurface>& pSurface) const
{
    for (const std::shared_ptr<Object>& pObject : m_vObjects) {
        if (pObject->pSurface == pSurface) {
            return pObject.get();
        }
    }
    return nullptr;
}

// An unknown surface yields the shared empty list. The reference otherwise points at the stored
// values, which the next bake of that surface overwrites.
const std::vector<float>& MeshBakedLighting::GetVertexValues(const std::shared_ptr<GSurface>& pSurface) const
{
    const Object* pObject = FindObject(pSurface);
    return pObject != nullptr ? pObject->vValues : m_vEmpty;
}

void MeshBakedLighting::ComputeAmbientOcclusion(const std::shared_ptr<GSurface>& pSurface, int nSmoothingPasses,
                                                const std::shared_ptr<IParallelJobManager>& pJobManager)
{
    Object* pObject = FindObject(pSurface);
    // An unregistered surface, a missing mesh or a missing job manager ends the call before any
    // stored value is touched.
    if (pObject == nullptr || !pSurface || pSurface->GetMesh() == nullptr || !pJobManager) {
        return;
    }
    const VFTriangleMesh& mesh = *pSurface->GetMesh();
    std::vector<float>& vValues = pObject->vValues;
    // Sized before the job starts, because the workers write by index and must never make the
    // vector grow.
    vValues.assign(mesh.GetMaxVertexID(), 0.0f);

    // Every octree is built here, on the calling thread: the workers' ray
    // casts would otherwise race to build it.
    for (const std::shared_ptr<Object>& pOther : m_vObjects) {
        if (pOther->pSurface) {
            pOther->pSurface->GetOctree().GetBounds();
        }
    }

    AOParameters parameters;
    const Wm4::AxisAlignedBox3f bounds = mesh.GetBounds();
    const Wm4::Vector3f vDiagonal(bounds.Max[0] - bounds.Min[0], bounds.Max[1] - bounds.Min[1],
                                  bounds.Max[2] - bounds.Min[2]);
    // Hits farther away than half the box diagonal of the baked mesh do not darken a vertex. The
    // other surfaces do not affect this reach.
    parameters.fMaxDistance = 0.5f * vDiagonal.Length();
    parameters.nSamples = SampleCount;
    parameters.vDirections = MakeDirectionTable();
    MeshVertexAOJob occlusion(*this, parameters, mesh, vValues);
    // The next stage reads what this one wrote, so the sequence depends on RunJob returning only
    // after all blocks are done.
    pJobManager->RunJob(&occlusion, nullptr);

    // Gathered once for all passes, since smoothing changes the values but not the mesh.
    std::vector<VertexInfo> vInfo(mesh.GetMaxVertexID());
    MeshVertInfoJob info(mesh, vInfo);
    pJobManager->RunJob(&info, nullptr);

    std::vector<float> vSmoothed(vValues.size(), 0.0f);
    for (int nPass = 0; nPass < nSmoothingPasses; ++nPass) {
        MeshVertexValueSmoothJob smooth(mesh, vInfo, vValues, vSmoothed, SmoothingAlpha);
        pJobManager->RunJob(&smooth, nullptr);
        // Makes the new values the input of the next pass and reuses the old buffer as its output.
        // With zero passes the loop is skipped and the raw values remain.
        vValues.swap(vSmoothed);
    }

    const float fMax = vValues.empty() ? 0.0f : *std::max_element(vValues.begin(), vValues.end());
    // Values of 0.2 and 0.8 become 0.25 and 1. When all are 0 the division is skipped, as it would
    // give NaN.
    if (fMax > 0.0f) {
        for (float& fValue : vValues) {
            fValue /= fMax;
        }
    }
}

// Draws directions from the table, rejects those below the surface and averages the darkening of
// the accepted rays. The result runs from 0, fully occluded, to 1, open.
float MeshBakedLighting::ComputeVertexAO(const Wm4::Vector3f& vPosition, const Wm4::Vector3f& vNormal,
                                         const AOParameters& parameters, unsigned nSeed) const
{
    const size_t nDirections = parameters.vDirections.size();
    lgASSERT(nDirections > 0);
    if (nDirections == 0 || parameters.nSamples <= 0) {
        return 1.0f;
    }
    // A table whose every entry points below the surface would never let the
    // loop end; such a vertex counts as unoccluded.
    const bool bAnyAbove = std::any_of(parameters.vDirections.begin(), parameters.vDirections.end(),
                                       [&](const Wm4::Vector3f& d) { return d.Dot(vNormal) >= 0.0f; });
    if (!bAnyAbove) {
        return 1.0f;
    }
    // Lifts the start about 0.000345 along the normal, so that a ray does not hit the surface it
    // starts from at distance zero.
    const Wm4::Vector3f vOrigin = vPosition + vNormal * std::sqrt(FLT_EPSILON);
    std::mt19937 generator(nSeed);
    std::uniform_int_distribution<size_t> pick(0, nDirections - 1);
    float fSum = 0.0f;
    int nAccepted = 0;
    while (nAccepted < parameters.nSamples) {
        const Wm4::Vector3f& vDirection = parameters.vDirections[pick(generator)];
        if (vDirection.Dot(vNormal) < 0.0f) {
            // A rejected direction does not count as a sample, so each vertex averages over the
            // full nSamples; the check above guarantees that an acceptable direction exists.
            continue;
        }
        Hit hit;
        if (FindNearestHit(vOrigin, vDirection, hit)) {
            // With a reach of 0, as for a mesh whose box is a point, t becomes 1: nothing is
            // divided by zero and the hit adds no darkening.
            float t = parameters.fMaxDistance > 0.0f ? (hit.vPoint - vOrigin).Length() / parameters.fMaxDistance : 1.0f;
            t = std::min(1.0f, std::max(0.0f, t));
            // The cubic falloff keeps near hits strong: at half the reach a hit still adds 1 -
            // 0.125 = 0.875, at full reach 0. If that is the only hit among four samples, the
            // vertex gets 1 - 0.875 / 4 = 0.78125.
            fSum += 1.0f - t * t * t;
        }
        ++nAccepted;
    }
    return std::max(0.0f, 1.0f - fSum / static_cast<float>(nAccepted));
}

// Asks each octree for its own hit and keeps the closest one; hit is left untouched when nothing
// is found.
bool MeshBakedLighting::FindNearestHit(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vDirection, Hit& hit) const
{
    float fNearest = FLT_MAX;
    bool bFound = false;
    for (const std::shared_ptr<Object>& pObject : m_vObjects) {
        if (!pObject->pSurface) {
            continue;
        }
        Wm4::Vector3f vPoint;
        unsigned tID = 0;
        if (!pObject->pSurface->GetOctree().FindRayIntersection(vOrigin, vDirection, vPoint, tID)) {
            continue;
        }
        // Squared lengths order the hits just as lengths do, without a square root per object. On
        // a tie the surface added earlier wins.
        const float fDistance = (vPoint - vOrigin).SquaredLength();
        if (fDistance < fNearest) {
            fNearest = fDistance;
            hit.vPoint = vPoint;
            hit.pSurface = pObject->pSurface;
            hit.nTriangleID = static_cast<int>(tID);
            bFound = true;
        }
    }
    return bFound;
}

std::vector<Wm4::Vector3f> MeshBakedLighting::MakeDirectionTable()
{
    // Normally distributed coordinates give directions uniform on the sphere.
    std::mt19937 generator(DirectionTableSeed);
    std::normal_distribution<float> normal(0.0f, 1.0f);
    std::vector<Wm4::Vector3f> vDirections;
    vDirections.reserve(DirectionCount);
    for (int i = 0; i < DirectionCount; ++i) {
        Wm4::Vector3f v(normal(generator), normal(generator), normal(generator));
        const float fLength = v.Length();
        vDirections.push_back(fLength > 1e-6f ? v / fLength : Wm4::Vector3f::ZERO);
    }
    return vDirections;
}

}  // namespace xgm
