#pragma once
// Proposes print orientations for one mesh: candidate up directions scored by
// the support volume and support area they would need and by their agreement
// with the mesh's strength axis, best first. The orientation tool owns one
// and its UI layer reads the result list.
//
// First form: the result list and its validity, which the orientation tool's
// UI and renderer read. The search itself (ValidateOrientations) comes with
// the tool's work; until then it leaves the list as a subclass fills it.
//
// Not thread-safe: the owner serialises the search with every other call.

#include <vector>

#include "wm4/Wm4Vector3.h"

namespace xgm {

class ProgressMonitor;

/// One proposed orientation; the three factors lie in 0 ... 1.
struct PrintOrientation
{
    /// Unit direction that points up (+Y) when the object is printed.
    Wm4::Vector3f vUp{0.0f, 1.0f, 0.0f};
    /// Combined score; larger is better.
    float fMetric = 0.0f;
    float fSupportVolume = 0.0f;
    float fSupportArea = 0.0f;
    float fStrength = 0.0f;
};

class OrientationOptimization
{
public:
    /// An empty list, not valid.
    OrientationOptimization();
    virtual ~OrientationOptimization();

    /// The result list, best first. With bCompute and no valid result, the
    /// search runs first, inside the call (which leaves the result not valid).
    const std::vector<PrintOrientation>& GetOrientations(bool bCompute);
    /// The list belongs to the current surface and weights.
    bool IsValid() const { return m_bValid; }
    /// Runs the search when the list is not valid, then marks it valid. True.
    bool ComputeOrientations(ProgressMonitor* pProgress);
    /// Empties the list and marks it not valid.
    void Invalidate();

protected:
    /// The search: replaces m_vOrientations. Nothing in the first form.
    virtual void ValidateOrientations(ProgressMonitor* pProgress);

    std::vector<PrintOrientation> m_vOrientations;
    bool m_bValid = false;
};

}  // namespace xgm
