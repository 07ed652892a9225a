#pragma once
// One guide hair: an elastic rod rooted on a surface.
//
// The rest curve is the shape the hair was planted with (a helix); the
// current curve is what the last simulation step left, and what is drawn and
// meshed. The rod is built from the rest curve with its first point pinned
// and its last point free; during a step the pinned point is held at the
// root (the centroid of the hair's triangle). A curve is stepped by one
// thread at a time; the hair patch guards it with its execution lock.

#include <memory>
#include <vector>

#include "geometry/PolyLine3.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

class DiscreteRod;
class GSurface;

class HairCurve
{
public:
    HairCurve();
    virtual ~HairCurve();

    /// Rest and current curve become the points; the rod is rebuilt from them
    /// and is rebuilt once more at the next Simulate.
    void SetCurve(const PolyLine3<float>& curve);
    void SetCurve(const std::vector<Wm4::Vector3f>& vPoints);
    /// A new rod on the rest curve's points, start pinned, end free.
    void BuildRod();
    std::shared_ptr<DiscreteRod> GetRod() const { return m_pRod; }

    /// Rebuilds the rod first when it is not current, then Step.
    void Simulate(int nSteps, const std::shared_ptr<GSurface>& pCollider);
    /// Pins the rod's first point at the root, runs nSteps steps (with
    /// collisions against the collider when one is given) and copies the
    /// rod's points into the current curve.
    void Step(int nSteps, const std::shared_ptr<GSurface>& pCollider);

    const PolyLine3<float>& GetRestCurve() const { return m_RestCurve; }
    const PolyLine3<float>& GetCurrentCurve() const { return m_CurrentCurve; }
    const Wm4::Vector3f& GetRoot() const { return m_vRoot; }
    bool SetRoot(const Wm4::Vector3f& vRoot);
    bool IsRodCurrent() const { return m_bRodCurrent; }

    /// The rod's rest shape (same point count; the pin is rebuilt on it).
    void SetRestShape(const std::vector<Wm4::Vector3f>& vPoints);
    /// The rod's rest length.
    void SetLength(float fLength);

private:
    Wm4::Vector3f m_vRoot;
    PolyLine3<float> m_RestCurve;
    PolyLine3<float> m_CurrentCurve;
    bool m_bRodCurrent;
    std::shared_ptr<DiscreteRod> m_pRod;
};

}  // namespace xgm
