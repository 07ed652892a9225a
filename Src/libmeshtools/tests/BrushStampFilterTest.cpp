/*
 * Checks brush stamps, the volume brush's stamp builder and the region filters against values that
 * can be worked out by hand. Most stamp tests wrap a cone-shaped falloff, so the number that comes
 * back reveals the point at which the inner stamp was sampled. The wrapper tests come first, then
 * the builder tests that check where falloffs and weight discs end up, and last the filters, which
 * run on a small grid mesh with edited groups. Table rows build a fresh stamp or builder, so no
 * state carries over from one case to the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "BrushTestUtil.h"
#include "BrushTools/VolumeBrushROIFilters.h"
#include "BrushTools/VolumeBrushStampBuilder.h"
#include "Brushes/StandardBrushOps3D.h"
#include "geometry/FalloffStamps.h"
#include "geometry/MirroredStamp3D.h"
#include "geometry/MultiTransformStamp3D.h"
#include "geometry/TransformedStamp3D.h"

using Wm4::Vector3f;
using xgm::VFTriangleMesh;

namespace {

// A stamp that answers 1 - |p| / radius (0 outside), so its values show
// where it was evaluated.
std::shared_ptr<brushtest::FunctionStamp> Cone(float fRadius)
{
    // The radius goes in twice: as the stamp's shape parameter and, by copy, into the lambda. A
    // later SetShapeParameter therefore cannot change the slope that the lambda computes.
    return std::make_shared<brushtest::FunctionStamp>(
        fRadius, [fRadius](const Vector3f& p) { return std::max(0.0f, 1.0f - p.Length() / fRadius); });
}

TEST(BrushStampTest, TransformedStampEvaluatesRelativeToItsOrigin)
{
    // With the origin at (1, 0, 0), the point (1, 0, 0) reaches the inner cone as its apex and
    // gives 1. The point (0, 0, 0) arrives as (-1, 0, 0) and gives 1 - 1/2 = 0.5.
    auto pInner = Cone(2.0f);
    xgm::TransformedStamp3D stamp(pInner);
    stamp.SetOrigin(Vector3f(1, 0, 0));
    EXPECT_FLOAT_EQ(1.0f, stamp.Evaluate(Vector3f(1, 0, 0)));
    EXPECT_FLOAT_EQ(0.5f, stamp.Evaluate(Vector3f(0, 0, 0)));
    // The wrapper passes the shape parameter through to the shared inner stamp, so both must
    // report the new value.
    stamp.SetShapeParameter(4.0f);
    EXPECT_EQ(4.0f, pInner->GetShapeParameter());
    EXPECT_EQ(4.0f, stamp.GetShapeParameter());
}

TEST(BrushStampTest, MultiTranslationStampTakesTheLargestValue)
{
    struct Row
    {
        const char* pName;
        std::vector<Vector3f> vTranslations;
        Vector3f vPoint;
        float fExpected;
    };
    // The expected values separate a maximum from a sum. In the last row the distances 1.5 and 0.5
    // give 0.25 and 0.75, so a sum would be 1. With no translation the result is 0, although the
    // bare cone would give 1 at that point.
    const Row rows[] = {
        {"no translation", {}, Vector3f(0, 0, 0), 0.0f},
        {"one", {Vector3f(1, 0, 0)}, Vector3f(0, 0, 0), 0.5f},
        {"two at the same point: max, not sum", {Vector3f(1, 0, 0), Vector3f(1, 0, 0)}, Vector3f(0, 0, 0), 0.5f},
        {"the nearer wins", {Vector3f(1.5f, 0, 0), Vector3f(0, 0.5f, 0)}, Vector3f(0, 0, 0), 0.75f},
    };
    for (const Row& row : rows) {
        xgm::MultiTransformStamp3D stamp(Cone(2.0f));
        for (const Vector3f& t : row.vTranslations) {
            stamp.AddTranslation(t);
        }
        EXPECT_EQ(row.vTranslations.size(), stamp.GetTranslationCount()) << row.pName;
        EXPECT_FLOAT_EQ(row.fExpected, stamp.Evaluate(row.vPoint)) << row.pName;
        // Clearing must bring back the empty state, which evaluates to 0 and does not fall back to
        // the untranslated inner stamp.
        stamp.ClearTranslations();
        EXPECT_EQ(0u, stamp.GetTranslationCount());
        EXPECT_EQ(0.0f, stamp.Evaluate(row.vPoint)) << row.pName;
    }
}

TEST(BrushStampTest, MultiTranslationStampNeverGoesBelowZeroAndClonesEvaluateAlike)
{
    struct Row
    {
        const char* pName;
        std::function<float(const Vector3f&)> inner;
        float fExpected;  // at the origin, translations (1, 0, 0) and (0, 2, 0)
    };
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    // At the origin the inner stamp is sampled at distances 1 and 2. The first row gives -2 and
    // -3, which the floor of 0 replaces; the second gives 2 and 1, so 2 wins. The NaN row requires
    // that NaN survives the comparison with that floor, which depends on how the comparison is
    // written.
    const Row rows[] = {
        {"all inner values negative", [](const Vector3f& p) { return -1.0f - p.Length(); }, 0.0f},
        {"largest of the inner values", [](const Vector3f& p) { return 3.0f - p.Length(); }, 2.0f},
        {"NaN is taken", [fNaN](const Vector3f&) { return fNaN; }, fNaN},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pName);
        xgm::MultiTransformStamp3D stamp(std::make_shared<brushtest::FunctionStamp>(1.0f, row.inner));
        stamp.AddTranslation(Vector3f(1, 0, 0));
        stamp.AddTranslation(Vector3f(0, 2, 0));
        const auto pClone = stamp.Clone3D();
        for (const Vector3f& p : {Vector3f(0, 0, 0), Vector3f(0.5f, 1.5f, -2.0f), Vector3f(7, 1, 0)}) {
            const float fValue = stamp.Evaluate(p);
            // NaN compares unequal to itself, so EXPECT_EQ would fail even when stamp and clone
            // agree.
            if (std::isnan(fValue)) {
                EXPECT_TRUE(std::isnan(pClone->Evaluate(p)));
            } else {
                EXPECT_EQ(fValue, pClone->Evaluate(p));
            }
        }
        const float fAtOrigin = stamp.Evaluate(Vector3f(0, 0, 0));
        if (std::isnan(row.fExpected)) {
            EXPECT_TRUE(std::isnan(fAtOrigin));
        } else {
            EXPECT_EQ(row.fExpected, fAtOrigin);
        }
    }
}

TEST(BrushStampTest, MirroredStampReflectsThroughItsPlane)
{
    struct Row
    {
        const char* pName;
        bool bMirrorOnly;
        Vector3f vPoint;
        float fExpected;
    };
    // Plane x = 1; translation (0.5, 0, 0).
    const Row rows[] = {
        {"on the plane", false, Vector3f(1, 0.5f, 0), 1.0f - std::sqrt(0.25f + 0.25f) / 2.0f},
        {"on the plane, mirror only", true, Vector3f(1, 0.5f, 0), 1.0f - std::sqrt(0.25f + 0.25f) / 2.0f},
        // x = 0.5 reflects to 1.5: inner(0, ..) = 1 direct, inner(1, ..) = 0.5 mirrored.
        {"direct side", false, Vector3f(0.5f, 0, 0), 1.0f},
        {"mirror only", true, Vector3f(0.5f, 0, 0), 0.5f},
        {"mirror side", false, Vector3f(1.5f, 0, 0), 1.0f},
    };
    // The result is the larger of the direct and the mirrored sample. At x = 1.5 the direct sample
    // is inner(1, ..) = 0.5, while the reflection to x = 0.5 gives inner(0, ..) = 1.
    for (const Row& row : rows) {
        xgm::MirroredStamp3D stamp;
        stamp.SetInnerStamp(Cone(2.0f));
        // The 7 lies within the plane, so it must not influence the result; only the offset along
        // the normal counts.
        stamp.SetPlane(Vector3f(1, 7, 0), Vector3f(1, 0, 0));
        stamp.SetTranslation(Vector3f(0.5f, 0, 0));
        stamp.SetMirrorOnly(row.bMirrorOnly);
        EXPECT_FLOAT_EQ(row.fExpected, stamp.Evaluate(row.vPoint)) << row.pName;
    }
}

TEST(BrushStampTest, WrappersAnswerTheirNames)
{
    // Default-constructed wrappers have been given no inner stamp here, and the names must be
    // available all the same.
    EXPECT_EQ("TransformedStamp3D", xgm::TransformedStamp3D().GetTypeName());
    EXPECT_EQ("MultiTransformStamp", xgm::MultiTransformStamp3D().GetDisplayName());
    EXPECT_EQ("MirroredStamp3D", xgm::MirroredStamp3D().GetTypeName());
    xgm::MultiTransformStamp3D multi(Cone(2.0f));
    multi.AddTranslation(Vector3f(1, 0, 0));
    multi.SetShapeParameter(9.0f);  // ignored
    EXPECT_EQ(2.0f, multi.GetShapeParameter());
    const auto pClone = std::dynamic_pointer_cast<xgm::MultiTransformStamp3D>(multi.Clone3D());
    ASSERT_NE(nullptr, pClone);
    EXPECT_EQ(1u, pClone->GetTranslationCount());
    // The clone has its own wrapper object but refers to the same inner stamp, so a change made to
    // that inner stamp is seen by both.
    EXPECT_EQ(multi.GetInnerStamp(), pClone->GetInnerStamp());
}

// ---- the volume brush's stamp builder ------------------------------------------------------

TEST(BrushStampTest, DisplacementStampPlacesTheFalloff)
{
    struct Row
    {
        const char* pName;
        bool bTransformed, bSymmetric;
        int nIndex;
        float fAtCentre, fAtMirror, fAtOrigin;
    };
    // Cone of radius 2; centre (1, 0, 0), mirror (-1, 0, 0).
    const Row rows[] = {
        {"untransformed", false, false, 0, 0.5f, 0.5f, 1.0f},
        {"transformed", true, false, 0, 1.0f, 0.0f, 0.5f},
        {"symmetric, both", true, true, -1, 1.0f, 1.0f, 0.5f},
        {"symmetric, centre", true, true, 0, 1.0f, 0.0f, 0.5f},
        {"symmetric, mirror", true, true, 1, 0.0f, 1.0f, 0.5f},
        {"symmetric, bad index", true, true, 2, 0.0f, 0.0f, 0.0f},
    };
    // Index -1 selects both centres, 0 the centre and 1 the mirror; an index out of range yields a
    // stamp that is 0 at the sampled points. With both selected, the origin is at distance 1 from
    // each centre and stays at 0.5, because overlapping placements do not add up. Without the
    // transform the centres are ignored and the cone's apex sits at the origin.
    for (const Row& row : rows) {
        fc::VolumeBrushStampBuilder builder;
        builder.SetFalloff(Cone(2.0f));
        builder.SetStampCentres(Vector3f(1, 0, 0), Vector3f(-1, 0, 0));
        const auto pStamp = builder.BuildDisplacementStamp(row.bTransformed, row.bSymmetric, row.nIndex);
        EXPECT_FLOAT_EQ(row.fAtCentre, pStamp->Evaluate(Vector3f(1, 0, 0))) << row.pName;
        EXPECT_FLOAT_EQ(row.fAtMirror, pStamp->Evaluate(Vector3f(-1, 0, 0))) << row.pName;
        EXPECT_FLOAT_EQ(row.fAtOrigin, pStamp->Evaluate(Vector3f(0, 0, 0))) << row.pName;
    }
}

// The weight disc reaches 1.5 times the brush size, full inside 0.75 times;
// the remesh-only operations weight with the falloff itself, placed at the
// stamp centres.
TEST(BrushStampTest, RefinementWeightIsAWideDiscExceptForRemeshOnlyOperations)
{
    struct Row
    {
        const char* pName;
        std::shared_ptr<xgm::BrushOperation> pOperation;
        float fExtra;
        float fDiscRadius;  // 0: the falloff itself
    };
    // With a brush size of 0.4 the disc radius is 1.5 * 0.4 = 0.6, and an extra of 0.5 widens it
    // to 0.75.
    const Row rows[] = {
        {"Draw", std::make_shared<xgm::DrawOp3D>(), 0.0f, 0.6f},
        {"Drag", std::make_shared<xgm::TranslateOp3D>(), 0.0f, 0.6f},
        {"Draw, wider band", std::make_shared<xgm::DrawOp3D>(), 0.5f, 0.75f},
        {"Refine", std::make_shared<xgm::RefineOp3D>(), 0.0f, 0.0f},
        {"Reduce", std::make_shared<xgm::ReduceOp3D>(), 0.0f, 0.0f},
        {"AdaptiveReduce", std::make_shared<xgm::NonUniformReduceOp3D>(), 0.0f, 0.0f},
    };
    const Vector3f c(1, 2, 3);
    for (const Row& row : rows) {
        fc::VolumeBrushStampBuilder builder;
        const auto pFalloff = Cone(0.4f);
        builder.SetFalloff(pFalloff);
        builder.SetOperation(row.pOperation);
        builder.SetStampCentres(c, Vector3f(-1, 2, 3));
        const auto pWeight = builder.BuildRefinementWeightStamp(true, false, row.fExtra);
        if (row.fDiscRadius > 0.0f) {
            EXPECT_FLOAT_EQ(row.fDiscRadius, builder.GetWeightDisc()->GetShapeParameter()) << row.pName;
            EXPECT_FLOAT_EQ(row.fDiscRadius, pWeight->GetShapeParameter()) << row.pName;
            // Full weight ends at half the disc radius, since 0.75 is half of 1.5. For radius 0.6
            // the samples lie at 0.294, 0.306 and 0.606: just inside the plateau, just past it and
            // just beyond the rim.
            EXPECT_EQ(1.0f, pWeight->Evaluate(c + Vector3f(0.49f * row.fDiscRadius, 0, 0))) << row.pName;
            EXPECT_GT(1.0f, pWeight->Evaluate(c + Vector3f(0.51f * row.fDiscRadius, 0, 0))) << row.pName;
            EXPECT_EQ(0.0f, pWeight->Evaluate(c + Vector3f(1.01f * row.fDiscRadius, 0, 0))) << row.pName;
        } else {
            EXPECT_FLOAT_EQ(0.4f, pWeight->GetShapeParameter()) << row.pName;
            // Halfway out on the cone of radius 0.4 the weight is 1 - 0.2/0.4 = 0.5, which shows
            // that the falloff was moved to the stamp centre.
            EXPECT_FLOAT_EQ(0.5f, pWeight->Evaluate(c + Vector3f(0, 0.2f, 0))) << row.pName;
        }
        // Symmetric: both centres, always.
        const auto pBoth = builder.BuildRefinementWeightStamp(true, true, row.fExtra);
        // The two centres are 2 apart, farther than the widest disc reaches, so a weight of 1 here
        // can only come from the placement at the mirror centre.
        EXPECT_FLOAT_EQ(1.0f, pBoth->Evaluate(Vector3f(-1, 2, 3))) << row.pName;
        EXPECT_FLOAT_EQ(1.0f, pBoth->Evaluate(c)) << row.pName;
    }
}

// ---- filters -------------------------------------------------------------------------------------

// The first grid triangle has corners (-2,-2), (-1,-2), (-1,-1); its
// centroid is (-4/3, -5/3).
TEST(BrushFilterTest, TriangleFilterTestsGroupAndCornerValues)
{
    VFTriangleMesh mesh;
    brushtest::MakeGrid(mesh);
    mesh.SetTriangleGroup(1, 4);
    const Vector3f vCentroid(-4.0f / 3.0f, -5.0f / 3.0f, 0.0f);
    // Large inside the triangle, 0.0001 at the corners or below.
    auto pInside = std::make_shared<brushtest::FunctionStamp>(1.0f, [vCentroid](const Vector3f& p) {
        // The corners lie at least 0.47 from the centroid, so they get 0.0001. The filter must
        // reject the triangle despite the high value in its middle, because only corner values
        // count.
        return (p - vCentroid).Length() < 0.3f ? 1.0f : 0.0001f;
    });
    auto pCorner = std::make_shared<brushtest::FunctionStamp>(1.0f, [](const Vector3f& p) {
        // A single corner at 0.0002 is enough to accept the triangle. Together with the rejected
        // 0.0001, this places the filter's threshold between the two values.
        return (p - Vector3f(-1, -1, 0)).Length() < 0.1f ? 0.0002f : 0.0f;
    });
    fc::VBT_TriangleROIFilter filter(&mesh);
    EXPECT_TRUE(filter.IsValid(0));
    filter.SetStampTest(true, pInside);
    EXPECT_FALSE(filter.IsValid(0));
    filter.SetStampTest(true, pCorner);
    EXPECT_TRUE(filter.IsValid(0));
    // The stamp test is switched off first so that the group alone decides the next two answers.
    filter.SetStampTest(false, nullptr);
    filter.SetGroupTest(true, 4);
    EXPECT_FALSE(filter.IsValid(0));
    EXPECT_TRUE(filter.IsValid(1));
}

// Excludes the half-space x > 1.5. Its enabled flag is separate from the filter's own switch, so
// both ways of turning the exclusion off can be told apart.
class CubeExclusion : public fc::VBT_VertexROIFilter::Exclusion
{
public:
    explicit CubeExclusion(bool bEnabled) : m_bEnabled(bEnabled) {}
    bool IsEnabled() const override { return m_bEnabled; }
    bool Contains(const Vector3f& p) const override { return p.X() > 1.5f; }

private:
    bool m_bEnabled;
};

TEST(BrushFilterTest, VertexFilterRejectsGroupBordersAndExcludedVertices)
{
    VFTriangleMesh mesh;
    brushtest::MakeGrid(mesh);
    mesh.SetTriangleGroup(0, 3);  // corners 0, 1, 6 border group 0
    fc::VBT_VertexROIFilter filter(&mesh);
    // Vertex 6 passes while the border test is off, so the later rejection is due to that test
    // alone.
    EXPECT_TRUE(filter.IsValid(6));
    filter.SetGroupBorderTest(true);
    EXPECT_FALSE(filter.IsValid(6));
    EXPECT_TRUE(filter.IsValid(brushtest::GridID(0, 0)));
    const CubeExclusion off(false), on(true);
    filter.SetExclusionTest(true, &off);
    // The border test is still on here, and the vertex passes although it lies on the outer edge
    // of the grid: a mesh boundary does not count as a group border. The disabled exclusion has no
    // effect even though the filter's exclusion test is on.
    EXPECT_TRUE(filter.IsValid(brushtest::GridID(2, 0)));
    filter.SetExclusionTest(true, &on);
    EXPECT_FALSE(filter.IsValid(brushtest::GridID(2, 0)));
    EXPECT_TRUE(filter.IsValid(brushtest::GridID(1, 0)));
}

TEST(BrushFilterTest, ExteriorFilterRejectsDeletedAndBackGroupTriangles)
{
    VFTriangleMesh mesh;
    brushtest::MakeGrid(mesh);
    mesh.SetTriangleSecondaryGroup(2, 5);
    mesh.RemoveTriangle(3);
    fc::ExteriorSurfaceTriangleROIFilter filter(&mesh);
    EXPECT_TRUE(filter.IsValid(0));
    // Triangle 2 still exists and is rejected for its nonzero secondary group; triangle 3 was
    // removed, and asking about its stale index must answer false.
    EXPECT_FALSE(filter.IsValid(2));
    EXPECT_FALSE(filter.IsValid(3));
}

}  // namespace
