#pragma once
// Laplacian deformation data of a closed 3-D polyline: per point the previous
// and the next point with uniform weights and the point's umbrella vector, and
// a list of soft position constraints (one record per point, in the order the
// points were first constrained). It holds no system: Solve only signals the
// debug-break hook and never moves the curve.

#include <vector>

#include "geometry/PolyLoop3.h"
#include "mesh_processing/IMeshDeformer.h"

namespace xgm {

class LaplacianCurveDeformer final
{
public:
    struct PointInfo
    {
        std::vector<unsigned> vNeighbours;  // previous, then next
        std::vector<float> vWeights;        // 1 / neighbour count each
        Wm4::Vector3f vOffset = Wm4::Vector3f::ZERO;
    };

    LaplacianCurveDeformer() = default;

    // Binds the loop (not owned), drops every constraint and rebuilds the
    // point records. A loop of one point has no neighbours.
    void SetCurve(PolyLoop3f* pCurve);
    // A curve has no boundary: only signals the debug-break hook.
    void FixBoundary(float fWeight);
    void ClearConstraints() { m_vConstraints.clear(); }
    // Overwrites the target and weight of the point's record, or appends one.
    void SetPositionConstraint(int nPoint, const Wm4::Vector3f& vTarget, float fWeight);
    // Signals the debug-break hook; the curve stays as it is.
    void Solve();
    void DebugRender();

    const std::vector<PointInfo>& GetPointInfo() const { return m_vPointInfo; }
    const std::vector<PositionConstraint>& GetConstraints() const { return m_vConstraints; }

private:
    void UpdatePointInfo();

    PolyLoop3f* m_pCurve = nullptr;
    std::vector<PointInfo> m_vPointInfo;
    std::vector<PositionConstraint> m_vConstraints;
};

}  // namespace xgm
