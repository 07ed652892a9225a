#pragma once
// Steps several elastic rods together and keeps them off surfaces with
// penalty forces.
//
// For every rod-surface contact with a positive distance a, each centreline
// point of the rod (but the first and last two) nearer than a to the surface
// gets the force strength * (2 - d / a) against the surface's interpolated
// normal at its nearest point: the strength at distance a, twice the strength
// on the surface, nothing at a or beyond. The forces of one contact are found
// by a block job (a block per point) on the job manager given, or on the
// calling thread; they are added to the rods in point order after all blocks
// ran, so the result does not depend on the number of threads. Forces enter
// the next step only: every step starts and ends with no external force.
//
// Rods, surfaces and contacts are only added. A contact naming a rod or a
// surface that was not added first is reported and dropped. The surfaces'
// octrees must be built before a threaded step.

#include <map>
#include <memory>
#include <vector>

namespace xgm {

class DiscreteRod;
class GSurface;
class IParallelJobManager;

class DiscreteRodSimulator
{
public:
    struct RodEntry
    {
        std::shared_ptr<DiscreteRod> spRod;
        int nSkipStart = 2;
        int nSkipEnd = 2;
    };
    struct RodSurfaceContact
    {
        size_t pRod = 0;
        size_t pSurf = 0;
        float fDistance = 0.0f;
    };

    DiscreteRodSimulator();
    virtual ~DiscreteRodSimulator();
    DiscreteRodSimulator(const DiscreteRodSimulator&) = delete;
    DiscreteRodSimulator& operator=(const DiscreteRodSimulator&) = delete;

    void AddRod(const std::shared_ptr<DiscreteRod>& pRod);
    void AddCollisionSurface(const std::shared_ptr<GSurface>& pSurface);
    /// A contact without a distance never produces a force.
    void AddRodCollision(const std::shared_ptr<DiscreteRod>& pRod, const std::shared_ptr<GSurface>& pSurface);
    void AddRodCollision(const std::shared_ptr<DiscreteRod>& pRod, const std::shared_ptr<GSurface>& pSurface,
                         float fDistance);

    /// Not owned; null runs the penalty jobs on the calling thread.
    void SetJobManager(IParallelJobManager* pJobManager) { m_pJobManager = pJobManager; }
    void SetPenaltyStrength(float fStrength) { m_fPenaltyStrength = fStrength; }
    float GetPenaltyStrength() const { return m_fPenaltyStrength; }

    /// Clears every rod's forces, applies every contact's penalty forces,
    /// steps every rod once in the order added, and clears the forces again.
    void Step();

    const std::vector<RodEntry>& GetRods() const { return m_vRods; }
    const std::vector<RodSurfaceContact>& GetContacts() const { return m_vContacts; }

private:
    void ApplyCollisionPenalty(const RodSurfaceContact& contact);

    IParallelJobManager* m_pJobManager = nullptr;
    float m_fPenaltyStrength = 0.01f;
    std::vector<RodEntry> m_vRods;
    std::map<const DiscreteRod*, size_t> m_mRodIndex;
    std::vector<std::shared_ptr<GSurface>> m_vCollisionSurfaces;
    std::map<const GSurface*, size_t> m_mSurfaceIndex;
    std::vector<RodSurfaceContact> m_vContacts;
};

}  // namespace xgm
