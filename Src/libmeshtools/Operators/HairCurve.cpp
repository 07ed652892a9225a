/*
 * Simulates one hair strand by passing its points through an elastic rod: the rest curve seeds the
 * rod, each step moves it, and the positions are copied back into the current curve.
 */
#include "Operators/HairCurve.h"

#include "curve/DiscreteRod.h"

namespace xgm {

HairCurve::HairCurve() : m_vRoot(Wm4::Vector3f::ZERO), m_bRodCurrent(false) {}

HairCurve::~HairCurve() = default;

void HairCurve::SetCurve(const PolyLine3<float>& curve) { SetCurve(curve.GetVertices()); }

void HairCurve::SetCurve(const std::vector<Wm4::Vector3f>& vPoints)
{
    m_RestCurve.GetVertices() = vPoints;
    m_CurrentCurve = m_RestCurve;
    BuildRod();
    m_bRodCurrent = false;
}

void HairCurve::BuildRod()
{
    // A fresh object replaces the old rod, so a pointer taken earlier through GetRod keeps the
    // former one.
    m_pRod = std::make_shared<DiscreteRod>();
    m_pRod->Initialize(m_RestCurve.GetVertices(), DiscreteRod::PinnedEnd, DiscreteRod::FreeEnd);
}

void HairCurve::Simulate(int nSteps, const std::shared_ptr<GSurface>& pCollider)
{
    if (!m_bRodCurrent) {
        BuildRod();
        m_bRodCurrent = true;
    }
    Step(nSteps, pCollider);
}

void HairCurve::Step(int nSteps, const std::shared_ptr<GSurface>& pCollider)
{
    // With no rod or under two points, the current curve stays as it was.
    if (m_pRod == nullptr || m_pRod->GetVertexCount() < 2) {
        return;
    }
    // The pinned point is held at its target by every step.
    DiscreteRodState& state = m_pRod->GetState();
    if (!state.m_vPinTargets.empty()) {
        state.m_vPinTargets[0] = m_vRoot;
    }
    if (pCollider != nullptr) {
        m_pRod->StepWithCollisions(nSteps, pCollider);
    } else {
        m_pRod->Step(nSteps);
    }
    m_pRod->GetPositions(m_CurrentCurve.GetVertices());
}

bool HairCurve::SetRoot(const Wm4::Vector3f& vRoot)
{
    // The rod sees the new root only at the next Step.
    m_vRoot = vRoot;
    return true;
}

void HairCurve::SetRestShape(const std::vector<Wm4::Vector3f>& vPoints)
{
    // Changes the rod alone, not m_RestCurve, so a later BuildRod discards it.
    if (m_pRod != nullptr) {
        m_pRod->SetRestShape(vPoints, true);
    }
}

void HairCurve::SetLength(float fLength)
{
    if (m_pRod != nullptr) {
        m_pRod->SetRestLength(fLength);
    }
}

}  // namespace xgm
