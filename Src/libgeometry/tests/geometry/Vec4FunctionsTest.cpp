// The four-float value-function interfaces: the batch and vector-argument
// forms dispatch through a subclass's own Evaluate, write exactly four floats
// per sample in order, and nothing for an empty batch.

#include <gtest/gtest.h>

#include <vector>

#include "geometry/Vec4Functions.h"

namespace {

using V2 = Wm4::Vector2f;
using V3 = Wm4::Vector3f;
using V4 = Wm4::Vector4f;

// Values that identify their arguments.
class UVProbe : public xgm::IFunctionUVToVec4
{
public:
    using IFunctionUVToVec4::Evaluate;
    // The using-declaration above keeps the base's vector-argument Evaluate visible, which this
    // override would otherwise hide. Swapped arguments show in the last component: (-1, -0.75)
    // gives (-1, -0.75, 0.75, -0.25), while the reverse order ends in +0.25.
    V4 Evaluate(float u, float v) const override { return V4(u, v, u * v, u - v); }
};

class PointNormalProbe : public xgm::IFunctionPointNormalToVec4
{
public:
    using IFunctionPointNormalToVec4::Evaluate;
    V4 Evaluate(float x, float y, float z, float nx, float ny, float nz) const override
    {
        // The first sample, point (0, 0.5, 1) with normal (1, 0.875, 0.75), gives (1, 1.375, 1.75,
        // -0.5). The three sums would not notice point and normal being exchanged; the last
        // component changes its sign.
        return V4(x + nx, y + ny, z + nz, x * ny - y * nx);
    }
};

constexpr float kSentinel = -12345.0f;

class BatchTest : public ::testing::TestWithParam<size_t>
{
};

TEST_P(BatchTest, UVBatchesWriteFourFloatsPerSampleInOrderAndEqualSingleCalls)
{
    const size_t n = GetParam();
    UVProbe f;
    std::vector<float> vUV(2 * n);
    for (size_t i = 0; i < 2 * n; ++i) {
        // Each input differs from the others, so a sample read from the wrong offset gives a
        // different result.
        vUV[i] = 0.25f * static_cast<float>(i) - 1.0f;
    }
    // One guard value past the end of each output.
    std::vector<float> vFlat(4 * n + 1, kSentinel);
    // The vector output has a guard element as well, so both outputs own storage even when n is 0
    // and the input is empty.
    std::vector<V4> vVec(n + 1, V4(kSentinel, kSentinel, kSentinel, kSentinel));
    f.EvaluateBatch(vUV.data(), n, vFlat.data());
    f.EvaluateBatch(vUV.data(), n, vVec.data());
    for (size_t i = 0; i < n; ++i) {
        const V4 expected = f.Evaluate(vUV[2 * i], vUV[2 * i + 1]);
        EXPECT_EQ(f.Evaluate(V2(vUV[2 * i], vUV[2 * i + 1])), expected);
        EXPECT_EQ(vVec[i], expected) << i;
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(vFlat[4 * i + k], expected[k]) << i << " " << k;
        }
    }
    // With n = 0 the guard is element 0, so this also shows that an empty batch writes nothing.
    EXPECT_EQ(vFlat[4 * n], kSentinel);
    EXPECT_EQ(vVec[n][0], kSentinel);
}

TEST_P(BatchTest, PointNormalBatchesWriteFourFloatsPerSampleInOrderAndEqualSingleCalls)
{
    const size_t n = GetParam();
    PointNormalProbe f;
    std::vector<float> vPoints(3 * n), vNormals(3 * n);
    for (size_t i = 0; i < 3 * n; ++i) {
        vPoints[i] = 0.5f * static_cast<float>(i);
        vNormals[i] = 1.0f - 0.125f * static_cast<float>(i);
    }
    std::vector<float> vFlat(4 * n + 1, kSentinel);
    std::vector<V4> vVec(n + 1, V4(kSentinel, kSentinel, kSentinel, kSentinel));
    f.EvaluateBatch(vPoints.data(), vNormals.data(), n, vFlat.data());
    f.EvaluateBatch(vPoints.data(), vNormals.data(), n, vVec.data());
    for (size_t i = 0; i < n; ++i) {
        // Formed inside the loop, so an empty batch does not index the empty vectors.
        const float* p = &vPoints[3 * i];
        const float* q = &vNormals[3 * i];
        const V4 expected = f.Evaluate(p[0], p[1], p[2], q[0], q[1], q[2]);
        EXPECT_EQ(f.Evaluate(V3(p[0], p[1], p[2]), V3(q[0], q[1], q[2])), expected);
        EXPECT_EQ(vVec[i], expected) << i;
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(vFlat[4 * i + k], expected[k]) << i << " " << k;
        }
    }
    EXPECT_EQ(vFlat[4 * n], kSentinel);
    EXPECT_EQ(vVec[n][0], kSentinel);
}

// 0 covers the empty batch, 1 a single sample, and 7 the stride from one sample to the next.
INSTANTIATE_TEST_SUITE_P(Counts, BatchTest, ::testing::Values(size_t(0), size_t(1), size_t(7)));

}  // namespace
