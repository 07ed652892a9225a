/*
 * Applies distance-based penalty forces from surfaces to rods, then advances each rod by one step.
 * AddRod and AddCollisionSurface append to vectors and record each object's index in a map keyed
 * by its address; AddRodCollision turns a rod and a surface into two such indices, so both must
 * have been added before. Step empties the rods' forces, runs one block job per contact on a copy
 * of the rod's positions, and moves the rods last. Blocks only read the rod data and write to
 * their worker's lists; Finish merges these into the rod.
 */
#include "curve/DiscreteRodSimulator.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/DebugAssert.h"
#include "curve/DiscreteRod.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/ParallelJobs.h"
#include "spatial/IMeshOctree.h"

namespace xgm {

namespace {

// The point indices and forces one worker found.
class DiscreteRodSimulator_CollisionPenaltyForceData : public IBlockData
{
public:
    std::vector<unsigned> m_vIndices;
    std::vector<Wm4::Vector3f> m_vPointForces;
};

// One block per rod point from m_nFirst on: the penalty force of one surface.
class DiscreteRodSimulator_CollisionPenaltyForceJob : public ISimpleBlockJob
{
public:
    // A rod of four points or fewer gives a count of zero or less, because two points are skipped
    // at each end; the test keeps a negative count from turning into a huge unsigned one.
    unsigned NumBlocks() override { return m_nCount > 0 ? static_cast<unsigned>(m_nCount) : 0u; }

    void MakeBlockData(std::shared_ptr<IBlockData>& pData) override
    {
        pData = std::make_shared<DiscreteRodSimulator_CollisionPenaltyForceData>();
    }

    void ProcessBlock(IBlockData* pData, unsigned nBlock) override
    {
        auto* pForces = static_cast<DiscreteRodSimulator_CollisionPenaltyForceData*>(pData);
        const unsigned i = static_cast<unsigned>(m_nFirst) + nBlock;
        const Wm4::Vector3f& q = (*m_pPositions)[i];
        Wm4::Vector3f c;
        unsigned tID = IMesh::InvalidID;
        if (!m_pSurface->GetOctree().FindNearestPoint(q, c, tID)) {
            return;
        }
        const float a = m_fDistance;
        const Wm4::Vector3d vOffset(q.X() - c.X(), q.Y() - c.Y(), q.Z() - c.Z());
        const float d = static_cast<float>(std::sqrt(vOffset.SquaredLength()));
        // The negated comparisons also turn a NaN distance into no force.
        if (!(a > 0.0f) || !(d < a)) {
            return;
        }
        Wm4::Vector3f vAxis1, vAxis2, vNormal;
        m_pSurface->GetMesh()->GetTriInterpolatedFrame(tID, c, vAxis1, vAxis2, vNormal);
        // With a = 0.5 and d = 0.25 the bracket is 1 + 0.5 = 1.5, so a strength of 0.01 gives a
        // scale of -0.015 on the normal.
        const float fScale = -(1.0f - (d - a) / a) * m_fStrength;
        pForces->m_vIndices.push_back(i);
        pForces->m_vPointForces.push_back(vNormal * fScale);
    }

    // Forces are added in point order, whatever worker found them.
    void Finish(std::vector<std::shared_ptr<IBlockData>>& vData) override
    {
        std::vector<std::pair<unsigned, Wm4::Vector3f>> vAll;
        for (const std::shared_ptr<IBlockData>& pData : vData) {
            const auto* pForces = static_cast<const DiscreteRodSimulator_CollisionPenaltyForceData*>(pData.get());
            if (pForces == nullptr) {
                continue;
            }
            for (size_t k = 0; k < pForces->m_vIndices.size(); ++k) {
                vAll.emplace_back(pForces->m_vIndices[k], pForces->m_vPointForces[k]);
            }
        }
        std::stable_sort(vAll.begin(), vAll.end(),
                         [](const auto& left, const auto& right) { return left.first < right.first; });
        for (const auto& entry : vAll) {
            m_pRod->AddExternalForce(entry.first, entry.second);
        }
    }

    std::shared_ptr<DiscreteRod> m_pRod;
    std::shared_ptr<GSurface> m_pSurface;
    // Points to a local vector of ApplyCollisionPenalty, which has to stay alive and unchanged
    // until the job has finished.
    const std::vector<Wm4::Vector3f>* m_pPositions = nullptr;
    float m_fDistance = 0.0f;
    float m_fStrength = 0.0f;
    int m_nFirst = 0;
    int m_nCount = 0;
};

}  // namespace

DiscreteRodSimulator::DiscreteRodSimulator() = default;

DiscreteRodSimulator::~DiscreteRodSimulator()
{
    m_vContacts.clear();
    m_mRodIndex.clear();
    m_mSurfaceIndex.clear();
    m_vRods.clear();
    m_vCollisionSurfaces.clear();
}

void DiscreteRodSimulator::AddRod(const std::shared_ptr<DiscreteRod>& pRod)
{
    // Indices stay valid because entries are only appended. Adding the same rod twice makes two
    // entries, so Step advances it twice, and the map then names the later one.
    m_vRods.push_back(RodEntry{pRod, 2, 2});
    m_mRodIndex[pRod.get()] = m_vRods.size() - 1;
}

void DiscreteRodSimulator::AddCollisionSurface(const std::shared_ptr<GSurface>& pSurface)
{
    m_vCollisionSurfaces.push_back(pSurface);
    m_mSurfaceIndex[pSurface.get()] = m_vCollisionSurfaces.size() - 1;
}

void DiscreteRodSimulator::AddRodCollision(const std::shared_ptr<DiscreteRod>& pRod,
                                           const std::shared_ptr<GSurface>& pSurface)
{
    AddRodCollision(pRod, pSurface, 0.0f);
}

void DiscreteRodSimulator::AddRodCollision(const std::shared_ptr<DiscreteRod>& pRod,
                                           const std::shared_ptr<GSurface>& pSurface, float fDistance)
{
    const auto rod = m_mRodIndex.find(pRod.get());
    const auto surface = m_mSurfaceIndex.find(pSurface.get());
    const bool bRodFound = rod != m_mRodIndex.end();
    const bool bSurfaceFound = surface != m_mSurfaceIndex.end();
    lgASSERT_AS(bRodFound, "rc.pRod != m_vRods.end()");
    lgASSERT_AS(bSurfaceFound, "rc.pSurf != m_vCollisionSurfaces.end()");
    // Repeats the assertions as a plain return, so that no contact with an invalid index is stored
    // if execution continues past them.
    if (!bRodFound || !bSurfaceFound) {
        return;
    }
    m_vContacts.push_back(RodSurfaceContact{rod->second, surface->second, fDistance});
}

void DiscreteRodSimulator::Step()
{
    for (RodEntry& entry : m_vRods) {
        entry.spRod->ClearExternalForces();
    }
    // All penalties are computed before any rod moves, so each contact sees the positions from the
    // start of the step.
    for (const RodSurfaceContact& contact : m_vContacts) {
        ApplyCollisionPenalty(contact);
    }
    for (RodEntry& entry : m_vRods) {
        entry.spRod->Step(1);
    }
    // Leaves no penalty behind for a caller who steps a rod directly afterwards.
    for (RodEntry& entry : m_vRods) {
        entry.spRod->ClearExternalForces();
    }
}

void DiscreteRodSimulator::ApplyCollisionPenalty(const RodSurfaceContact& contact)
{
    if (!(contact.fDistance > 0.0f)) {
        return;
    }
    const RodEntry& entry = m_vRods[contact.pRod];
    std::vector<Wm4::Vector3f> vPositions;
    entry.spRod->GetPositions(vPositions);

    DiscreteRodSimulator_CollisionPenaltyForceJob job;
    job.m_pRod = entry.spRod;
    job.m_pSurface = m_vCollisionSurfaces[contact.pSurf];
    job.m_pPositions = &vPositions;
    job.m_fDistance = contact.fDistance;
    job.m_fStrength = m_fPenaltyStrength;
    job.m_nFirst = entry.nSkipStart;
    job.m_nCount = static_cast<int>(vPositions.size()) - entry.nSkipStart - entry.nSkipEnd;
    if (m_pJobManager != nullptr) {
        m_pJobManager->RunJob(&job, nullptr);
    } else {
        TrivialParallelJobManager local;
        local.RunJob(&job, nullptr);
    }
}

}  // namespace xgm
