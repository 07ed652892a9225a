// Generalised barycentric polygon weights: linear precision of the mean value
// coordinates, exact weights on vertices and edges, the square's centre in
// every kind, clamping, nearest-vertex ties and the fallback chain.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "mesh_processing/PolygonWeights.h"

namespace {

// The aliases are reached as TestFixture::Weights and TestFixture::P, since they depend on the
// number type under test.
template <class Real>
class PolygonWeightsTest : public ::testing::Test
{
public:
    using Weights = xgm::PolygonWeights<Real>;
    using P = Wm4::Vector2<Real>;

    // Corners run counterclockwise from the origin. Tests below depend on these indices: 1 is (2,
    // 0) and 2 is (2, 2).
    static std::vector<P> Square() { return {P(0, 0), P(2, 0), P(2, 2), P(0, 2)}; }
};

using RealTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE(PolygonWeightsTest, RealTypes);

template <class Real>
Real Sum(const std::vector<Real>& v)
{
    Real s = 0;
    for (Real w : v) {
        s += w;
    }
    return s;
}

// The centre is equally far from all corners and sees each edge under 90 degrees, so symmetry
// alone forces 1/4. The nearest vertex kind is left out because it gives the whole weight to one
// corner.
TYPED_TEST(PolygonWeightsTest, TheSquaresCentreWeighsEveryVertexAQuarterInKindsZeroToTwo)
{
    using Real = TypeParam;
    typename TestFixture::Weights weights;
    weights.SetPolygon(TestFixture::Square());
    for (int eType : {0, 1, 2}) {
        SCOPED_TRACE(eType);
        weights.SetWeightType(eType);
        std::vector<Real> w;
        ASSERT_TRUE(weights.ComputeWeights(typename TestFixture::P(1, 1), w));
        ASSERT_EQ(w.size(), 4u);
        for (Real x : w) {
            EXPECT_NEAR(x, Real(0.25), 1e-6);
        }
    }
}

TYPED_TEST(PolygonWeightsTest, MeanValueIsExactOnEveryVertexAndEdgeMidpoint)
{
    using Real = TypeParam;
    using P = typename TestFixture::P;
    // An irregular convex pentagon, so that no symmetry can hide a weight credited to the wrong
    // vertex.
    const std::vector<P> vPolygon = {P(0, 0), P(3, 0), P(4, 2), P(1, 3), P(-1, 1)};
    typename TestFixture::Weights weights;
    weights.SetPolygon(vPolygon);
    weights.SetWeightType(TestFixture::Weights::MeanValue);
    const size_t n = vPolygon.size();
    for (size_t k = 0; k < n; ++k) {
        SCOPED_TRACE(k);
        std::vector<Real> w;
        ASSERT_TRUE(weights.ComputeWeights(vPolygon[k], w));
        for (size_t i = 0; i < n; ++i) {
            // Compared exactly, without a tolerance. The distance to the vertex is 0 here, so a
            // quotient by it would give infinity or NaN instead of a clean 1 and zeros.
            EXPECT_EQ(w[i], i == k ? Real(1) : Real(0)) << i;
        }
        // The modulo closes the polygon: for k = 4 the edge runs from (-1, 1) back to (0, 0) and
        // its midpoint is (-0.5, 0.5).
        const P vMid = (vPolygon[k] + vPolygon[(k + 1) % n]) * Real(0.5);
        ASSERT_TRUE(weights.ComputeWeights(vMid, w));
        for (size_t i = 0; i < n; ++i) {
            const bool bEnd = i == k || i == (k + 1) % n;
            EXPECT_NEAR(w[i], bEnd ? Real(0.5) : Real(0), 1e-6) << i;
        }
    }
}

TYPED_TEST(PolygonWeightsTest, OnAVertexTheTangentKindFailsAndTheFallbackFavoursThatVertex)
{
    using Real = TypeParam;
    typename TestFixture::Weights weights;
    weights.SetPolygon(TestFixture::Square());
    std::vector<Real> w;
    // No weight type has been set on this object, so the call uses the default kind, which cannot
    // give weights on a corner.
    EXPECT_FALSE(weights.ComputeWeights(typename TestFixture::P(2, 0), w));
    weights.ComputeWeightsWithFallback(typename TestFixture::P(2, 0), w, TestFixture::Weights::InverseDistance);
    EXPECT_NEAR(Sum(w), Real(1), 1e-6);
    // Index 1 is the corner (2, 0) that the point lies on; the other corners are at least 2 away,
    // so inverse distance leaves them next to nothing.
    EXPECT_GT(w[1], Real(0.99));
    // Falling back to another kind must not change the selected one.
    EXPECT_EQ(weights.GetWeightType(), 0);
}

TYPED_TEST(PolygonWeightsTest, OutsideAConvexPolygonClampingZeroesTheNegativeMeanValueWeights)
{
    using Real = TypeParam;
    using P = typename TestFixture::P;
    typename TestFixture::Weights weights;
    weights.SetPolygon(TestFixture::Square());
    // Linear precision forces negative weights here. The x coordinates give 2(w1 + w2) = 5, so w1
    // + w2 = 2.5, and a total of 1 leaves w0 + w3 = -1.5.
    const P vOutside(5, 1);
    std::vector<Real> w;
    weights.SetWeightType(TestFixture::Weights::MeanValue);
    ASSERT_TRUE(weights.ComputeWeights(vOutside, w));
    EXPECT_LT(*std::min_element(w.begin(), w.end()), Real(0));

    weights.SetClampNegative(true);
    ASSERT_TRUE(weights.ComputeWeights(vOutside, w));
    EXPECT_GE(*std::min_element(w.begin(), w.end()), Real(0));
    // Zeroing the negative weights alone would leave a total of 2.5, so the remaining ones have to
    // be scaled back to 1 afterwards.
    EXPECT_NEAR(Sum(w), Real(1), 1e-6);

    // Clamping is switched off again so that the tangent kind has to be non-negative at this point
    // by itself.
    weights.SetClampNegative(false);
    weights.SetWeightType(TestFixture::Weights::MeanValueTangent);
    ASSERT_TRUE(weights.ComputeWeights(vOutside, w));
    EXPECT_GE(*std::min_element(w.begin(), w.end()), Real(0));
}

TYPED_TEST(PolygonWeightsTest, NearestVertexGivesOneToTheLowerIndexOnATie)
{
    using Real = TypeParam;
    typename TestFixture::Weights weights;
    weights.SetPolygon(TestFixture::Square());
    weights.SetWeightType(TestFixture::Weights::NearestVertex);
    std::vector<Real> w;
    // (1, 0.5) has a squared distance of 1.25 to corners 0 and 1 and 3.25 to the others. These
    // numbers are exact in both types, so the tie is a real one.
    ASSERT_TRUE(weights.ComputeWeights(typename TestFixture::P(1, 0.5), w));
    EXPECT_EQ(w, (std::vector<Real>{1, 0, 0, 0}));
    ASSERT_TRUE(weights.ComputeWeights(typename TestFixture::P(1.9, 1.8), w));
    EXPECT_EQ(w, (std::vector<Real>{0, 0, 1, 0}));
}

// Kept outside the typed test because it doesn't depend on the number type; the weights are held
// as double and compared with a tolerance.
struct FallbackCase
{
    size_t nVertices;
    bool bNaNPoint;
    double fEachWeight;
};

TYPED_TEST(PolygonWeightsTest, TheFallbackChainEndsInUniformWeights)
{
    using Real = TypeParam;
    using P = typename TestFixture::P;
    // One vertex: kinds 0 and 1 sum to 0 and fail, kind 2 gives 1. A point
    // that is not a number fails every kind: 1/n each.
    const FallbackCase cases[] = {{1, false, 1.0}, {4, true, 0.25}, {3, true, 1.0 / 3.0}};
    for (const FallbackCase& c : cases) {
        SCOPED_TRACE(c.nVertices);
        typename TestFixture::Weights weights;
        for (size_t i = 0; i < c.nVertices; ++i) {
            // Gives (0, 0), (1, 1), (2, 1), (3, 0), so no two vertices coincide.
            weights.AddPoint(P(static_cast<Real>(i), static_cast<Real>(i * i % 3)));
        }
        const P p = c.bNaNPoint ? P(std::numeric_limits<Real>::quiet_NaN(), 0) : P(3, 4);
        for (int eType : {0, 1}) {
            weights.SetWeightType(eType);
            std::vector<Real> w;
            EXPECT_FALSE(weights.ComputeWeights(p, w));
            // The chain tries the selected kind, then inverse distance, then uniform weights. For
            // the single vertex the second step already succeeds; a NaN point runs through to the
            // last.
            weights.ComputeWeightsWithFallback(p, w, TestFixture::Weights::InverseDistance);
            ASSERT_EQ(w.size(), c.nVertices);
            for (Real x : w) {
                EXPECT_NEAR(x, c.fEachWeight, 1e-6);
            }
        }
    }
}

TYPED_TEST(PolygonWeightsTest, AnEmptyPolygonHasNoWeights)
{
    using Real = TypeParam;
    typename TestFixture::Weights weights;
    for (int eType : {0, 1, 2, 3}) {
        weights.SetWeightType(eType);
        // Prefilled with three sevens so that stale contents would show. With no vertices the call
        // must succeed and still empty the vector.
        std::vector<Real> w(3, Real(7));
        EXPECT_TRUE(weights.ComputeWeights(typename TestFixture::P(1, 1), w));
        EXPECT_TRUE(w.empty());
        weights.ComputeWeightsWithFallback(typename TestFixture::P(1, 1), w, 2);
        EXPECT_TRUE(w.empty());
    }
}

// Mean value coordinates reproduce linear functions: sum w_i v_i = p.
TEST(PolygonWeightsPrecisionTest, MeanValueReproducesLinearFunctionsInRandomStarShapedPolygons)
{
    using P = Wm4::Vector2d;
    // The fixed seed repeats the same sequence in each run, and the polygon and query numbers
    // printed on failure point to the case.
    std::mt19937 rng(20261218);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // One object serves all polygons, so SetPolygon has to replace the previous points and keep
    // the weight type set here.
    xgm::PolygonWeightsd weights;
    weights.SetWeightType(xgm::PolygonWeightsd::MeanValue);
    for (int nPolygon = 0; nPolygon < 40; ++nPolygon) {
        // Star-shaped around the origin: vertices at jittered increasing
        // angles, radii in [1, 3]; query points within 0.5 of the origin lie
        // inside (every edge stays farther from the origin than that).
        const int n = 3 + nPolygon % 10;
        std::vector<P> vPolygon;
        for (int i = 0; i < n; ++i) {
            // The jitter stays below 0.4 of a step, so the order of the vertices is kept: with n =
            // 4 the step is 90 degrees and neighbours are at least 54 degrees apart.
            const double fAngle = 2.0 * M_PI * (i + 0.4 * unit(rng)) / n;
            const double r = 1.0 + 2.0 * unit(rng);
            vPolygon.push_back(P(r * std::cos(fAngle), r * std::sin(fAngle)));
        }
        weights.SetPolygon(vPolygon);
        for (int k = 0; k < 25; ++k) {
            const double fAngle = 2.0 * M_PI * unit(rng), r = 0.5 * unit(rng);
            const P p(r * std::cos(fAngle), r * std::sin(fAngle));
            std::vector<double> w;
            ASSERT_TRUE(weights.ComputeWeights(p, w));
            P vSum(0, 0);
            for (int i = 0; i < n; ++i) {
                // If the weights are right, the weighted mean of the vertices is the query point
                // itself, whatever the shape of the polygon.
                vSum += vPolygon[static_cast<size_t>(i)] * w[static_cast<size_t>(i)];
            }
            EXPECT_NEAR(vSum[0], p[0], 1e-9) << nPolygon << " " << k;
            EXPECT_NEAR(vSum[1], p[1], 1e-9) << nPolygon << " " << k;
            EXPECT_NEAR(Sum(w), 1.0, 1e-12);
        }
    }
}

}  // namespace
