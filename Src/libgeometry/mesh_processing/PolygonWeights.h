#pragma once
// Generalised barycentric coordinates of a point with respect to a closed
// planar polygon: one weight per polygon vertex, summing to 1, so that values
// given at the vertices can be interpolated across the polygon.
//
//   MeanValueTangent (0)  mean value coordinates, tangent-of-half-angle form;
//                         fails on a vertex (its weight is infinite)
//   MeanValue (1)         mean value coordinates, signed-area form, valid for
//                         any simple polygon, exact on a vertex or an edge
//   InverseDistance (2)   1 / (d^2 + 1e-5); also any kind value not listed
//   NearestVertex (3)     1 at the nearest vertex (the lower index on a tie)
//
// Kinds 0-2 work in double precision in both forms; the tangent kind rounds
// each weight to float before normalising. With the clamp flag, negative
// weights become 0 before normalising.

#include <vector>

#include "wm4/Wm4Vector2.h"

namespace xgm {

template <class Real>
class PolygonWeights
{
public:
    enum WeightType { MeanValueTangent = 0, MeanValue = 1, InverseDistance = 2, NearestVertex = 3 };

    using Point = Wm4::Vector2<Real>;

    PolygonWeights();

    // Empties the polygon, kind 0, no clamping.
    void Clear();

    void SetPolygon(const std::vector<Point>& vPolygon) { m_vPolygon = vPolygon; }
    void AddPoint(const Point& vPoint) { m_vPolygon.push_back(vPoint); }
    void ClearPoints() { m_vPolygon.clear(); }
    const std::vector<Point>& GetPolygon() const { return m_vPolygon; }

    void SetWeightType(int eType) { m_eWeightType = eType; }
    int GetWeightType() const { return m_eWeightType; }
    void SetClampNegative(bool bClamp) { m_bClampNegative = bClamp; }
    bool GetClampNegative() const { return m_bClampNegative; }

    // vWeights is resized to the vertex count and zero-filled first. False when
    // a weight or their sum is not finite. An empty polygon gives no weights
    // and true.
    bool ComputeWeights(const Point& vPoint, std::vector<Real>& vWeights) const;
    // The current kind; where it fails the fallback kind; where that fails too,
    // every weight 1/n.
    void ComputeWeightsWithFallback(const Point& vPoint, std::vector<Real>& vWeights, int eFallbackType) const;
    // Clamps (when asked) and divides the first n weights by their sum; false
    // when the sum or a quotient is not finite.
    bool NormalizeWeights(std::vector<Real>& vWeights) const;

    int m_eWeightType;
    std::vector<Point> m_vPolygon;
    bool m_bClampNegative;

private:
    bool ComputeWeights(int eType, const Point& vPoint, std::vector<Real>& vWeights) const;
    bool MeanValueTangentWeights(const Point& vPoint, std::vector<Real>& vWeights) const;
    bool MeanValueWeights(const Point& vPoint, std::vector<Real>& vWeights) const;
    bool InverseDistanceWeights(const Point& vPoint, std::vector<Real>& vWeights) const;
    bool NearestVertexWeights(const Point& vPoint, std::vector<Real>& vWeights) const;
};

extern template class PolygonWeights<float>;
extern template class PolygonWeights<double>;

typedef PolygonWeights<float> PolygonWeightsf;
typedef PolygonWeights<double> PolygonWeightsd;

}  // namespace xgm
