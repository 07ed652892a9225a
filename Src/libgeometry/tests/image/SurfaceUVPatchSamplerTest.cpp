// The surface-to-texture patch sampler: grid bounds, triangle samples (tiny and
// degenerate triangles), baking linear functions of UV and of position and
// normal, coverage mask, samples without a value, defaults only where no kernel
// reached, channel maps and the constant fill.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "geometry/PointNormalScalarFunction.h"
#include "geometry/Vec4Functions.h"
#include "image/SurfaceUVPatchSampler.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/core/VFTriangleMesh.h"
#include "platform/DebugOutput.h"

namespace {

using V2 = Wm4::Vector2f;
using V3 = Wm4::Vector3f;
using V4 = Wm4::Vector4f;

// A mesh in z = 0 whose vertex positions equal their UVs, and its UV layer.
struct Patch
{
    // Triangles given as corner UVs.
    explicit Patch(const std::vector<std::vector<V2>>& vTriangles)
    {
        // A vertex is made for every corner, so neighbouring triangles share none. Positions and
        // UVs are added in step, and the layer is built only after the loop, when the mesh and the
        // UV list are complete.
        std::vector<V2> vUVs;
        for (const std::vector<V2>& tri : vTriangles) {
            unsigned v[3];
            for (int k = 0; k < 3; ++k) {
                v[k] = mesh.AppendVertex(V3(tri[k][0], tri[k][1], 0));
                vUVs.push_back(tri[k]);
            }
            mesh.AppendTriangle(v[0], v[1], v[2]);
        }
        layer.BuildFromUVArray(mesh, vUVs, 0);
    }
    // The samplers are given the addresses of both members, so a Patch is declared ahead of the
    // sampler that uses it and outlives it.
    xgm::VFTriangleMesh mesh;
    xgm::UVLayerMesh layer;
};

// The square [a, b]^2 as two triangles.
std::vector<std::vector<V2>> Square(float a, float b)
{
    // Both triangles run counterclockwise and meet along the diagonal from (a, a) to (b, b), so
    // their normals point the same way, along +z.
    return {{V2(a, a), V2(b, a), V2(b, b)}, {V2(a, a), V2(b, b), V2(a, b)}};
}

// The colour is the UV itself, with alpha 1. Averaging a linear function evenly around a point
// gives its value at that point, so the baked texels can be predicted.
class LinearUV : public xgm::IFunctionUVToVec4
{
public:
    using IFunctionUVToVec4::Evaluate;
    V4 Evaluate(float u, float v) const override { return V4(u, v, 0, 1); }
};

// (x, y, normal z, 1): a mesh whose positions are its UVs bakes the same ramp.
class LinearPointNormal : public xgm::IFunctionPointNormalToVec4
{
public:
    using IFunctionPointNormalToVec4::Evaluate;
    // The flat patch has a normal along z, and the absolute value makes the third channel 1
    // whichever side it faces.
    V4 Evaluate(float x, float y, float, float, float, float nz) const override { return V4(x, y, std::fabs(nz), 1); }
};

const float kZero[4] = {0, 0, 0, 0};

// One bake over the triangle below the diagonal of the UV square [a, b]^2. bUVFunction chooses
// between the two kinds of function, and fDefault fills all four channels where no sample reaches.
struct BakeCase
{
    const char* pName;
    float a, b;  // the patch's UV square
    unsigned nResolution;
    bool bUVFunction;
    float fDefault;
};

// GoogleTest finds this overload by argument type and prints the case by name instead of dumping
// its bytes.
void PrintTo(const BakeCase& c, std::ostream* pOut)
{
    *pOut << c.pName;
}

class SamplerBakeTest : public ::testing::TestWithParam<BakeCase>
{
};

// Bakes a linear function and compares the texture with a model rebuilt from the sample points:
// which texels are reached, which keep the default, and which colour the interior ones should
// have.
TEST_P(SamplerBakeTest, ALinearFunctionIsReproducedOnCoveredInteriorTexels)
{
    const BakeCase& c = GetParam();
    // Half of the square, so that part of the grid stays uncovered.
    Patch patch({{V2(c.a, c.a), V2(c.b, c.a), V2(c.b, c.b)}});
    LinearUV uvFunction;
    LinearPointNormal pnFunction;
    const float fDefaults[4] = {c.fDefault, c.fDefault, c.fDefault, c.fDefault};
    xgm::SurfaceUVPatchSampler sampler;
    sampler.SetSource(&patch.mesh, &patch.layer);
    sampler.SetResolution(c.nResolution);
    if (c.bUVFunction) {
        sampler.SetFunction(&uvFunction, fDefaults);
    } else {
        sampler.SetFunction(&pnFunction, fDefaults);
    }
    // The order matters: the grids and sample points come first, then a value for each point, then
    // the splat that spreads the values over the texels. GetTexture reads the result.
    sampler.InitializeGrids();
    sampler.EvaluateBatch();
    sampler.SplatBatch();
    std::vector<unsigned char> vTexture;
    std::vector<bool> vMask;
    int w = 0, h = 0;
    sampler.GetTexture(vTexture, w, h, 4, &vMask);
    int x0, y0, x1, y1;
    sampler.GetPixelBounds(true, x0, y0, x1, y1);
    const float s = static_cast<float>(c.nResolution);
    ASSERT_EQ(w, x1 - x0);
    ASSERT_EQ(h, y1 - y0);
    // The grid covers the patch with a margin of 2 texels and does not go below 0. For 0.25 to
    // 0.75 at 64 it runs from 16 - 2 = 14 to 48 + 2 = 50; from UV 0 it starts at 0.
    ASSERT_EQ(x1, static_cast<int>(std::ceil(c.b * s)) + 2);
    ASSERT_EQ(x0, std::max(static_cast<int>(std::floor(c.a * s)) - 2, 0));
    ASSERT_EQ(vTexture.size(), static_cast<size_t>(w * h * 4));

    // Texels holding samples, and the texels a kernel of radius r reaches.
    const int r = sampler.m_nSplatRadius;
    // vReached is copied from vCovered while that is still all false, so vCovered has to stay
    // first in this declaration.
    std::vector<bool> vCovered(static_cast<size_t>(w * h), false), vReached(vCovered);
    for (const xgm::PatchSample& sample : sampler.GetBatchSamplePoints()) {
        // Sample UVs are in texels counted from the corner of the grid, not of the texture, so the
        // whole part is directly the texel index.
        const int tx = static_cast<int>(sample.uv[0]), ty = static_cast<int>(sample.uv[1]);
        vCovered[static_cast<size_t>(tx + ty * w)] = true;
        for (int dy = -r; dy <= r; ++dy) {
            for (int dx = -r; dx <= r; ++dx) {
                // Near the border the kernel hangs over the edge of the grid. Without this test a
                // negative column would land in the row before it.
                if (tx + dx >= 0 && tx + dx < w && ty + dy >= 0 && ty + dy < h) {
                    vReached[static_cast<size_t>(tx + dx + (ty + dy) * w)] = true;
                }
            }
        }
    }
    // The kernel is taken as a full square of side 2r + 1, corners included, and the mask must
    // match it in both directions: no reached texel missing and none added.
    EXPECT_EQ(vMask, vReached);

    int nChecked = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const size_t i = static_cast<size_t>(x + y * w);
            if (!vMask[i]) {
                // Never reached: the default, as bytes.
                for (int k = 0; k < 4; ++k) {
                    // The conversion to bytes cuts off and does not round, so a default of 0.6
                    // comes out as 153.
                    EXPECT_EQ(vTexture[4 * i + k], static_cast<unsigned char>(c.fDefault * 255.0f));
                }
                continue;
            }
            // Interior: every texel of the kernel around it holds samples.
            bool bInterior = true;
            // At the rim of the patch, samples lie on one side only and pull the weighted mean
            // inwards, away from the value at the texel centre. Such texels are left out of the
            // comparison.
            for (int dy = -r; dy <= r && bInterior; ++dy) {
                for (int dx = -r; dx <= r && bInterior; ++dx) {
                    const int xx = x + dx, yy = y + dy;
                    bInterior = xx >= 0 && xx < w && yy >= 0 && yy < h && vCovered[static_cast<size_t>(xx + yy * w)];
                }
            }
            if (!bInterior) {
                continue;
            }
            ++nChecked;
            // The layer UV of the texel centre.
            const float u = (static_cast<float>(x) + 0.5f + static_cast<float>(x0)) / s;
            const float v = (static_cast<float>(y) + 0.5f + static_cast<float>(y0)) / s;
            // The texel centre is shifted by the grid origin before it is divided: column 18 in a
            // grid that starts at 14 is (18.5 + 14) / 64 = 0.5078. The third channel is 0 for the
            // UV function and the normal's 1 for the other.
            const float fExpected[4] = {u, v, c.bUVFunction ? 0.0f : 1.0f, 1.0f};
            for (int k = 0; k < 4; ++k) {
                // The margin of two byte steps leaves room for the cut to a byte, which can lose
                // up to one step, and for samples that are not spread quite evenly in the kernel.
                EXPECT_NEAR(vTexture[4 * i + k] / 255.0f, fExpected[k], 2.0f / 255.0f)
                    << "texel " << x << " " << y << " channel " << k;
            }
        }
    }
    // Without this the test would pass even if no texel qualified as interior.
    EXPECT_GT(nChecked, 20);
}

INSTANTIATE_TEST_SUITE_P(
    Patches, SamplerBakeTest,
    ::testing::Values(BakeCase{"UVFromOrigin", 0.0f, 1.0f, 64, true, 0.0f},
                      // The grid starts at texel 14, not 0: UVs must come back as layer UVs.
                      BakeCase{"UVOffsetPatch", 0.25f, 0.75f, 64, true, 0.0f},
                      // Defaults must not leak into covered texels.
                      BakeCase{"UVNonZeroDefault", 0.25f, 0.75f, 64, true, 0.6f},
                      BakeCase{"PointNormal", 0.25f, 0.75f, 64, false, 0.0f},
                      BakeCase{"PointNormalDefaultOne", 0.0f, 1.0f, 64, false, 1.0f}),
    [](const ::testing::TestParamInfo<BakeCase>& info) { return std::string(info.param.pName); });

struct GridCase
{
    float fMaxU, fMaxV;
    unsigned nResolution;
    int nWidth, nHeight;
};

TEST(SurfaceUVPatchSamplerTest, UVsFromTheOriginGiveAGridOfCeilMaxTimesResolutionPlusTwo)
{
    // One triangle per case is enough, as only its bounds count. For example 0.75 * 16 = 12 gives
    // 14 rows, and 0.3 * 10 = 3 gives 5 columns.
    const GridCase cases[] = {{1.0f, 1.0f, 16, 18, 18}, {0.5f, 0.75f, 16, 10, 14}, {0.3f, 0.1f, 10, 5, 3},
                              {1.0f, 1.0f, 1022, 1024, 1024}};
    for (const GridCase& c : cases) {
        SCOPED_TRACE(c.nWidth);
        Patch patch({{V2(0, 0), V2(c.fMaxU, 0), V2(c.fMaxU, c.fMaxV)}});
        xgm::SurfaceUVPatchSampler sampler;
        sampler.SetSource(&patch.mesh, &patch.layer);
        sampler.SetResolution(c.nResolution);
        const float fValue[4] = {1, 1, 1, 1};
        // The constant fill sets up the grid without any function, which is all that the size
        // checks need.
        sampler.InitializeConstant(4, fValue);
        EXPECT_EQ(sampler.GetGridWidth(), c.nWidth);
        EXPECT_EQ(sampler.GetGridHeight(), c.nHeight);
        int x0, y0, x1, y1;
        sampler.GetPixelBounds(true, x0, y0, x1, y1);
        EXPECT_EQ(x0, 0);
        EXPECT_EQ(y0, 0);
        EXPECT_EQ(x1, c.nWidth);
        EXPECT_EQ(y1, c.nHeight);
    }
}

// Constant C on u >= 0.5; on u < 0.5 values that must leave no trace (the
// no-value marker, infinities and not-a-number in different channels).
class HalfInvalid : public xgm::IFunctionUVToVec4
{
public:
    using IFunctionUVToVec4::Evaluate;
    V4 Evaluate(float u, float v) const override
    {
        // The limit falls on a texel border: 0.5 * 64 = 32, so columns up to 31 get bad samples
        // and those from 32 on get good ones.
        if (u >= 0.5f) {
            return V4(0.2f, 0.4f, 0.6f, 0.8f);
        }
        const float fInf = std::numeric_limits<float>::infinity();
        const float fNaN = std::numeric_limits<float>::quiet_NaN();
        // The kind of bad value changes with the texel row, so that all four take turns. At v =
        // 0.1 the row is 6, and 6 % 4 = 2 gives the not-a-number.
        switch (static_cast<int>(v * 64.0f) % 4) {
        case 0:
            return V4(FLT_MAX, 0, 0, 0);
        case 1:
            return V4(0, fInf, 0, 0);
        case 2:
            return V4(0, 0, fNaN, 0);
        default:
            return V4(0, 0, 0, -fInf);
        }
    }
};

// A bad sample must add neither value nor weight, and must not mark a texel as filled. The good
// half may still spread its colour r columns into the bad half.
TEST(SurfaceUVPatchSamplerTest, SamplesWithoutAValueOrWithNonFiniteValuesLeaveNoTrace)
{
    Patch patch(Square(0.0f, 1.0f));
    HalfInvalid f;
    const float fDefaults[4] = {0.1f, 0.1f, 0.1f, 0.1f};
    xgm::SurfaceUVPatchSampler sampler;
    sampler.SetSource(&patch.mesh, &patch.layer);
    sampler.SetResolution(64);
    sampler.SetFunction(&f, fDefaults);
    sampler.InitializeGrids();
    sampler.EvaluateBatch();
    sampler.SplatBatch();
    const int w = sampler.GetGridWidth(), h = sampler.GetGridHeight();
    const int r = sampler.m_nSplatRadius;
    int nFilled = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool bFilled = sampler.GetFilled()[static_cast<size_t>(x + y * w)];
            // Good samples lie in texels 32 and up (u >= 0.5).
            EXPECT_EQ(bFilled, x >= 32 - r) << x << " " << y;
            nFilled += bFilled ? 1 : 0;
            const float fExpected[4] = {0.2f, 0.4f, 0.6f, 0.8f};
            for (int c = 0; c < 4; ++c) {
                // A weighted mean of equal colours is that colour, so the tolerance can be small.
                // A single infinite, FLT_MAX or not-a-number sample in the sum would be far
                // outside it.
                EXPECT_NEAR(sampler.GetGridValue(c, x, y), bFilled ? fExpected[c] : 0.1f, 1e-5f)
                    << x << " " << y << " " << c;
            }
        }
    }
    EXPECT_GT(nFilled, 0);
}

TEST(SurfaceUVPatchSamplerTest, ATinyTriangleGivesOneSampleAtItsCentroid)
{
    // 0.1 texel wide at 100 texels per unit.
    Patch patch({{V2(0.5f, 0.5f), V2(0.501f, 0.5f), V2(0.5f, 0.501f)}});
    xgm::SurfaceUVPatchSampler sampler;
    sampler.SetSource(&patch.mesh, &patch.layer);
    sampler.SetResolution(100);
    // The cast chooses the overload, since a bare nullptr would fit more than one pointer type.
    // Null will do because the test only looks at the sample points and never evaluates.
    sampler.SetFunction(static_cast<const xgm::IFunctionUVToVec4*>(nullptr), kZero);
    sampler.InitializeGrids();
    EXPECT_EQ(sampler.GetTriangleSampleCount(), 1u);
    ASSERT_EQ(sampler.GetBatchSamplePoints().size(), 1u);
    const xgm::PatchSample& sample = sampler.GetBatchSamplePoints()[0];
    int x0, y0, x1, y1;
    sampler.GetPixelBounds(true, x0, y0, x1, y1);
    // The centroid is at UV 0.5 + 0.001 / 3, which is 50.033 texels. The grid starts at 50 - 2 =
    // 48, so the sample is expected at about 2.033.
    EXPECT_NEAR(sample.uv[0], 50.0f + 0.1f / 3.0f - static_cast<float>(x0), 1e-3f);
    EXPECT_NEAR(sample.uv[1], 50.0f + 0.1f / 3.0f - static_cast<float>(y0), 1e-3f);
    // The position stays in mesh units, unlike the UV, which is in texels.
    EXPECT_NEAR(sample.position[0], 0.5f + 0.001f / 3.0f, 1e-6f);
    EXPECT_NEAR(sample.normal[2], 1.0f, 1e-6f);
}

// The triangle has no area in UV or in space, so no texel centre can lie inside it. Its corners
// stand in for it, so that the line still leaves samples.
TEST(SurfaceUVPatchSamplerTest, ACollinearTriangleGivesItsThreeVertexSamples)
{
    Patch patch({{V2(0.1f, 0.1f), V2(0.5f, 0.5f), V2(0.9f, 0.9f)}});
    xgm::SurfaceUVPatchSampler sampler;
    sampler.SetSource(&patch.mesh, &patch.layer);
    sampler.SetResolution(20);
    sampler.SetFunction(static_cast<const xgm::IFunctionUVToVec4*>(nullptr), kZero);
    sampler.InitializeGrids();
    EXPECT_EQ(sampler.GetTriangleSampleCount(), 3u);
    EXPECT_EQ(sampler.GetBatchSamplePoints().size(), 3u);
}

TEST(SurfaceUVPatchSamplerTest, OnlyTheGivenTrianglesAreSampled)
{
    // Two squares far apart; the set names the second one's triangles (and an
    // id the mesh does not have, which is passed over).
    std::vector<std::vector<V2>> vTriangles = Square(0.0f, 0.25f);
    for (const std::vector<V2>& tri : Square(0.5f, 0.75f)) {
        vTriangles.push_back(tri);
    }
    Patch patch(vTriangles);
    xgm::SurfaceUVPatchSampler sampler;
    sampler.SetSource(&patch.mesh, &patch.layer);
    // Triangles 0 and 1 form the first square, 2 and 3 the second.
    sampler.SetTriangles({2, 3, 99});
    sampler.SetResolution(16);
    sampler.InitializeConstant(1, kZero);
    int x0, y0, x1, y1;
    sampler.GetPixelBounds(true, x0, y0, x1, y1);
    // The bounds follow the chosen triangles alone: 0.5 * 16 - 2 = 6 and 0.75 * 16 + 2 = 14.
    EXPECT_EQ(x0, 6);
    EXPECT_EQ(x1, 14);
    // A new source means every triangle again.
    sampler.SetSource(&patch.mesh, &patch.layer);
    // The grid must be set up again before the bounds are read, so that they reflect the new
    // choice of triangles.
    sampler.InitializeConstant(1, kZero);
    sampler.GetPixelBounds(true, x0, y0, x1, y1);
    EXPECT_EQ(x0, 0);
}

class ConstantScalar : public xgm::IFunctionPointNormalToScalar
{
public:
    float Evaluate(float, float, float, float, float, float) const override { return 0.6f; }
};

TEST(SurfaceUVPatchSamplerTest, OneChannelIsWrittenToEveryByteOfAFourChannelTexture)
{
    Patch patch(Square(0.0f, 1.0f));
    ConstantScalar f;
    xgm::SurfaceUVPatchSampler sampler;
    sampler.SetSource(&patch.mesh, &patch.layer);
    sampler.SetResolution(8);
    // This single call sets the function and runs through the batches itself. The default of 0
    // differs from the function's 0.6, so a texel that was not reached would show below.
    sampler.SampleScalarFunctionBatched(&f, 0.0f);
    EXPECT_EQ(sampler.GetChannelCount(), 1);
    std::vector<unsigned char> vTexture;
    int w = 0, h = 0;
    sampler.GetTexture(vTexture, w, h, 4);
    // The grid is 10 by 10 texels, so the texture has 400 bytes although the grid itself stores
    // one value per texel.
    ASSERT_EQ(vTexture.size(), static_cast<size_t>(w * h * 4));
    // trunc(255 * 0.6) = 153, or 152 where the weighted mean rounds below 0.6.
    for (size_t i = 0; i < vTexture.size(); i += 4) {
        EXPECT_NEAR(vTexture[i], 153, 1);
        for (int k = 1; k < 4; ++k) {
            EXPECT_EQ(vTexture[i + k], vTexture[i]);
        }
    }
    std::vector<float> vFloats;
    // The float texture skips the conversion to bytes, so it can be held to a much closer
    // tolerance.
    sampler.GetTextureFloat(vFloats, w, h, 1);
    for (float x : vFloats) {
        EXPECT_NEAR(x, 0.6f, 1e-6f);
    }

    // Four channels out of a one-channel grid cannot be narrowed to one.
    xgm::SurfaceUVPatchSampler four;
    four.SetSource(&patch.mesh, &patch.layer);
    four.SetResolution(8);
    const float fOnes[4] = {1, 1, 1, 1};
    four.InitializeConstant(4, fOnes);
    xgm::DebugOutputCapture capture;
    four.GetTexture(vTexture, w, h, 1);
    EXPECT_NE(capture.Text().find("lgASSERT FAILED"), std::string::npos);
    // vTexture still held the 400 bytes from the first sampler, so being empty shows that the
    // refused call clears its output and leaves no old data to be taken for a result.
    EXPECT_TRUE(vTexture.empty());
}

TEST(SurfaceUVPatchSamplerTest, TheOneShotSampleEqualsTheBatchedSequence)
{
    Patch patch(Square(0.1f, 0.6f));
    LinearPointNormal f;
    xgm::SurfaceUVPatchSampler batched, oneShot;
    for (xgm::SurfaceUVPatchSampler* pSampler : {&batched, &oneShot}) {
        pSampler->SetSource(&patch.mesh, &patch.layer);
        pSampler->SetResolution(40);
    }
    // Spells out by hand the steps that SampleFunction takes in one call. Both samplers have the
    // same source and resolution, so any difference comes from the sequence.
    batched.SetFunction(&f, kZero);
    batched.InitializeGrids();
    batched.EvaluateBatch();
    batched.SplatBatch();
    oneShot.SampleFunction(&f, kZero);
    // The one-shot call leaves no batch behind, so a caller who needs the sample points has to use
    // the separate steps.
    EXPECT_TRUE(oneShot.GetBatchSamplePoints().empty());
    std::vector<float> a, b;
    int w, h;
    batched.GetTextureFloat(a, w, h, 4);
    oneShot.GetTextureFloat(b, w, h, 4);
    // Compared exactly, so the two ways must add up the same samples in a way that rounds alike.
    EXPECT_EQ(a, b);
    EXPECT_EQ(batched.GetEvaluationCount(), oneShot.GetEvaluationCount());
}

TEST(SurfaceUVPatchSamplerTest, TheConstantFillAndRangeNormalisation)
{
    Patch patch(Square(0.0f, 1.0f));
    xgm::SurfaceUVPatchSampler sampler;
    sampler.SetSource(&patch.mesh, &patch.layer);
    sampler.SetResolution(4);
    const float fValues[4] = {0.25f, 0.5f, 1.0f, 2.0f};
    sampler.InitializeConstant(4, fValues);
    // A resolution of 4 gives 4 + 2 = 6 texels per side, and a constant fill marks the margin as
    // filled too.
    EXPECT_EQ(sampler.GetFilled(), std::vector<bool>(6 * 6, true));
    EXPECT_EQ(sampler.GetMaxValue(), 2.0f);
    EXPECT_EQ(sampler.NormalizeValues(false), 2.0f);
    // The values are mapped from the range 0.25 to 2 onto 0 to 1, with one range for all channels.
    // The second channel becomes (0.5 - 0.25) / 1.75, about 0.143.
    EXPECT_NEAR(sampler.GetGridValue(0, 3, 2), 0.0f, 1e-6f);
    EXPECT_NEAR(sampler.GetGridValue(1, 3, 2), 0.25f / 1.75f, 1e-6f);
    EXPECT_NEAR(sampler.GetGridValue(3, 3, 2), 1.0f, 1e-6f);
}

// Records the UVs it was handed.
class UVRecorder : public xgm::IFunctionUVToVec4
{
public:
    using IFunctionUVToVec4::Evaluate;
    V4 Evaluate(float u, float v) const override
    {
        m_vSeen.push_back(V2(u, v));
        return V4(0, 0, 0, 1);
    }
    // Mutable because Evaluate is const in the interface but has to record its arguments here.
    mutable std::vector<V2> m_vSeen;
};

TEST(SurfaceUVPatchSamplerTest, ResolutionZeroHandsTheMarkerAsUV)
{
    Patch patch(Square(0.0f, 1.0f));
    UVRecorder f;
    xgm::SurfaceUVPatchSampler sampler;
    sampler.SetSource(&patch.mesh, &patch.layer);
    sampler.SetResolution(0);
    sampler.SetFunction(&f, kZero);
    sampler.InitializeGrids();
    sampler.EvaluateBatch();
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(f.m_vSeen.empty());
    for (const V2& uv : f.m_vSeen) {
        // At resolution 0 texels cannot be turned back into UVs by division, so the function gets
        // FLT_MAX for both and has to be able to cope with it.
        EXPECT_EQ(uv, V2(FLT_MAX, FLT_MAX));
    }
}

TEST(SurfaceUVPatchSamplerTest, MisuseIsReportedAndLeavesTheGridsSound)
{
    Patch patch(Square(0.0f, 1.0f));
    xgm::SurfaceUVPatchSampler sampler;
    sampler.SetSource(&patch.mesh, &patch.layer);
    sampler.SetResolution(8);
    LinearUV f;
    sampler.SetFunction(&f, kZero);
    sampler.InitializeGrids();
    xgm::DebugOutputCapture capture;
    // Splat before evaluating: nothing splatted, every texel the default.
    sampler.SplatBatch();
    // The captured text is the failed condition itself, so these strings have to follow when the
    // names in the sampler's checks change.
    EXPECT_NE(capture.Text().find("m_vBatchSampleValues.size() == m_vBatchSamplePoints.size() * m_nCurChannels"),
              std::string::npos);
    EXPECT_EQ(sampler.GetFilled(), std::vector<bool>(sampler.GetFilled().size(), false));
    // Values of the wrong count are refused.
    capture.Clear();
    const float fValues[8] = {};
    // The array would do for two samples of four channels, but the batch holds more, so the count
    // does not match and the values are not taken.
    sampler.SetBatchValues(fValues, 2);
    EXPECT_NE(capture.Text().find("nCount == m_vBatchSamplePoints.size()"), std::string::npos);
    // An empty batch.
    Patch empty({});
    xgm::SurfaceUVPatchSampler none;
    none.SetSource(&empty.mesh, &empty.layer);
    none.SetResolution(8);
    none.SetFunction(&f, kZero);
    none.InitializeGrids();
    // Cleared before each new misuse, so that a message from an earlier one cannot satisfy the
    // next check.
    capture.Clear();
    none.EvaluateBatch();
    EXPECT_NE(capture.Text().find("vSamplePoints.size() != 0"), std::string::npos);
    // Without triangles there are no bounds to widen, so the width is 0 and not the margin of 2.
    EXPECT_EQ(none.GetGridWidth(), 0);
}

}  // namespace

namespace {

TEST(SurfaceUVPatchSamplerTest, AnAccumulatedTexelHoldsTheMeanOfItsSamplesSingleValues)
{
    Patch patch(Square(0.25f, 0.75f));
    LinearUV f;
    xgm::SurfaceUVPatchSampler sampler;
    sampler.SetSource(&patch.mesh, &patch.layer);
    sampler.SetResolution(32);
    sampler.SetFunction(&f, kZero);
    sampler.InitializeGrids();
    // A copy, so that the points stay at hand whatever the calls below do to the sampler's own
    // batch.
    const std::vector<xgm::PatchSample> vBatch = sampler.GetBatchSamplePoints();
    ASSERT_GT(vBatch.size(), 10u);
    // One texel accumulated; every batch sample marked as having no value.
    const xgm::PatchSample& sample = vBatch[vBatch.size() / 2];
    const int x = static_cast<int>(sample.uv[0]), y = static_cast<int>(sample.uv[1]);
    // Evaluates the samples of this texel one by one and adds them to it directly. It needs the
    // grids, so it comes after InitializeGrids.
    sampler.AccumulateTexel(x, y);
    std::vector<float> vNoValues(4 * vBatch.size(), 0.0f);
    for (size_t i = 0; i < vBatch.size(); ++i) {
        // FLT_MAX in the first of the four channels is enough to mark the whole sample as having
        // no value.
        vNoValues[4 * i] = FLT_MAX;
    }
    // Takes the place of EvaluateBatch: the values come from the caller, one group of four per
    // sample in batch order. The splat then adds nothing and only finishes the accumulated texel.
    sampler.SetBatchValues(vNoValues.data(), vBatch.size());
    sampler.SplatBatch();

    int x0, y0, x1, y1;
    sampler.GetPixelBounds(true, x0, y0, x1, y1);
    // The mean of a linear function over the texel's samples is its value at
    // their mean position, the batch sample; UVs are layer UVs.
    EXPECT_NEAR(sampler.GetGridValue(0, x, y), (sample.uv[0] + static_cast<float>(x0)) / 32.0f, 1e-5f);
    // The sample's UV counts from the grid origin, here 8 - 2 = 6, so y0 is added before dividing
    // by the resolution to get back to the layer's UV.
    EXPECT_NEAR(sampler.GetGridValue(1, x, y), (sample.uv[1] + static_cast<float>(y0)) / 32.0f, 1e-5f);
    EXPECT_NEAR(sampler.GetGridValue(3, x, y), 1.0f, 1e-6f);
    size_t nFilled = 0;
    for (bool b : sampler.GetFilled()) {
        nFilled += b ? 1 : 0;
    }
    // Just one filled texel shows that accumulated values stay where they are and are not spread
    // by the kernel, and that the marked samples left nothing.
    EXPECT_EQ(nFilled, 1u);
}

}  // namespace
