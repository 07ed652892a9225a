/*
 * Checks falloff stamps against worked values, then their names and clones. A static table pairs a
 * maker function with the names expected of its stamp; value cases find their maker in it by class
 * name, call it with a radius and evaluate the result at one point. Helpers sort out by
 * dynamic_cast whether a stamp takes 3-D or UV points, so the same test bodies serve both
 * families. The table is the sole state shared between tests and is not changed after it is built;
 * stamps are made anew where they are used.
 */
#include "geometry/FalloffStamps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "wm4/Wm4Vector2.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {
namespace {

// Calling a maker gives a new stamp, so a test may change the radius of one without affecting
// another.
typedef std::function<std::shared_ptr<Stamp>(float fRadius)> StampMaker;

// One row ties a maker to the names its stamp must report. The class name is also the key that
// MakerOf searches for, so its spelling has to agree here, in the value cases and in
// GetTypeName(), including "WvillPointStamp3D" and "WvillDiscStampUV". The display name could not
// be the key: "BumpC", for one, belongs to both a 3-D and a UV stamp.
struct StampKind
{
    StampMaker make;
    const char* pClassName;
    const char* pDisplayName;
};

// Every shape the brushes offer, made with a given radius; disc stamps with
// inner fraction 0.3, the constant stamp with value 0.75.
const std::vector<StampKind>& AllKinds()
{
    // Built on the first call and kept until the program ends, so the returned reference and the
    // name pointers stay valid.
    static const std::vector<StampKind> vKinds = {
        {[](float r) { return std::make_shared<CosineStamp3D>(r); }, "CosineStamp3D", "BumpC"},
        {[](float r) { return std::make_shared<HemisphereStamp3D>(r); }, "HemisphereStamp3D", "Bubble"},
        {[](float r) { return std::make_shared<LinearStamp3D>(r); }, "LinearStamp3D", "Linear"},
        {[](float r) { return std::make_shared<SpikeStamp3D>(r); }, "SpikeStamp3D", "Spike"},
        {[](float r) { return std::make_shared<WyvillDiscStamp3D>(r, 0.3f); }, "WyvillDiscStamp3D", "FlatBumpW"},
        {[](float r) { return std::make_shared<WyvillPointStamp3D>(r); }, "WvillPointStamp3D", "BumpW"},
        {[](float r) { return std::make_shared<ConstantStampUV>(r, 0.75f); }, "ConstantStampUV", "Constant"},
        {[](float r) { return std::make_shared<CosineStampUV>(r); }, "CosineStampUV", "BumpC"},
        {[](float r) { return std::make_shared<HemisphereStampUV>(r); }, "HemisphereStampUV", "Bubble"},
        {[](float r) { return std::make_shared<WyvillDiscStampUV>(r, 0.3f); }, "WvillDiscStampUV", "FlatBumpW"},
        {[](float r) { return std::make_shared<WyvillPointStampUV>(r); }, "WyvillPointStampUV", "BumpW"},
    };
    return vKinds;
}

// Linear search by exact, case-sensitive name. An unknown name is reported as a test failure, yet
// the caller still gets something it can call.
StampMaker MakerOf(const std::string& sClassName)
{
    for (const StampKind& kind : AllKinds()) {
        if (sClassName == kind.pClassName) {
            return kind.make;
        }
    }
    ADD_FAILURE() << "no stamp kind " << sClassName;
    // An empty std::function would throw when called. This maker returns a null stamp instead,
    // which the ASSERT_TRUE in ValueAtPoint stops at.
    return [](float) { return std::shared_ptr<Stamp>(); };
}

// Evaluates through the function face, with the point form. 3-D stamps get
// (x, y, z); UV stamps get (x, y).
float EvaluateAt(const Stamp& stamp, float x, float y, float z = 0.0f)
{
    // The pointer form of the cast gives null for a UV stamp, which then falls through to the
    // second half.
    if (const auto* p3D = dynamic_cast<const ScalarStamp3D*>(&stamp)) {
        // Going through the interface reference tests its one-vector Evaluate, not the form with
        // separate floats that the disc tests below call on the classes themselves.
        const IFunctionXYZToScalar& function = *p3D;
        return function.Evaluate(Wm4::Vector3f(x, y, z));
    }
    // The reference form of the cast throws std::bad_cast, so a stamp of neither family ends the
    // test instead of giving a made-up value.
    const auto& stampUV = dynamic_cast<const ScalarStampUV&>(stamp);
    const IFunctionUVToScalar& function = stampUV;
    return function.Evaluate(Wm4::Vector2f(x, y));
}

// Reads the radius back from a plain Stamp, with the same split into families as EvaluateAt. The
// clone test uses it to see which of two stamps a change reached.
float RadiusOf(const Stamp& stamp)
{
    if (const auto* p3D = dynamic_cast<const ScalarStamp3D*>(&stamp)) {
        return p3D->GetShapeParameter();
    }
    return dynamic_cast<const ScalarStampUV&>(stamp).GetShapeParameter();
}

// ---- values ------------------------------------------------------------------------

struct ValueCase
{
    const char* pClassName;
    float fRadius;
    // z has no effect for UV stamps, as EvaluateAt drops it; their rows leave it 0.
    float x, y, z;
    // Worked at half the radius, t = 0.5: the Wyvill shapes give (1 - 0.25)^3 = 0.421875, the
    // spike 0.5^3 = 0.125, the hemisphere sqrt(1 - 0.25) = 0.8660254.
    float fExpected;
    // A label for failure messages; no check depends on it.
    const char* pWhere;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// ValueCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const ValueCase& c, std::ostream* os)
{
    *os << c.pClassName << " r " << c.fRadius << " at (" << c.x << ", " << c.y << ", " << c.z << "): " << c.pWhere;
}

class StampValueTest : public ::testing::TestWithParam<ValueCase>
{
};

TEST_P(StampValueTest, ValueAtPoint)
{
    const ValueCase& c = GetParam();
    const std::shared_ptr<Stamp> pStamp = MakerOf(c.pClassName)(c.fRadius);
    // Leaves the test before a null stamp is dereferenced on the next line.
    ASSERT_TRUE(pStamp);
    const float fValue = EvaluateAt(*pStamp, c.x, c.y, c.z);
    // The tolerance is absolute and amounts to a few float steps near 1, enough for the rounding
    // in coordinates such as 2/7, 3/7, 6/7.
    EXPECT_NEAR(c.fExpected, fValue, 1e-6f);
    EXPECT_FALSE(std::isnan(fValue));
}

// Radius 2 unless a case says otherwise; off-axis points lie along (2, 3, 6) / 7
// in 3-D and (0.6, 0.8) in UV, so that the distance comes from every coordinate.
const ValueCase kValueCases[] = {
    // At the centre every shape is 1, the constant one its value.
    {"CosineStamp3D", 2, 0, 0, 0, 1, "centre"},
    {"HemisphereStamp3D", 2, 0, 0, 0, 1, "centre"},
    {"LinearStamp3D", 2, 0, 0, 0, 1, "centre"},
    {"SpikeStamp3D", 2, 0, 0, 0, 1, "centre"},
    {"WyvillDiscStamp3D", 2, 0, 0, 0, 1, "centre"},
    {"WvillPointStamp3D", 2, 0, 0, 0, 1, "centre"},
    {"ConstantStampUV", 2, 0, 0, 0, 0.75f, "centre"},
    {"CosineStampUV", 2, 0, 0, 0, 1, "centre"},
    {"HemisphereStampUV", 2, 0, 0, 0, 1, "centre"},
    {"WvillDiscStampUV", 2, 0, 0, 0, 1, "centre"},
    {"WyvillPointStampUV", 2, 0, 0, 0, 1, "centre"},

    // Half the radius (distance 1 of 2).
    {"CosineStamp3D", 2, 2.f / 7, 3.f / 7, 6.f / 7, 0.5f, "half radius"},
    {"HemisphereStamp3D", 2, 2.f / 7, 3.f / 7, 6.f / 7, 0.8660254f, "half radius"},
    {"LinearStamp3D", 2, 2.f / 7, 3.f / 7, 6.f / 7, 0.5f, "half radius"},
    {"SpikeStamp3D", 2, 2.f / 7, 3.f / 7, 6.f / 7, 0.125f, "half radius"},
    {"WvillPointStamp3D", 2, 2.f / 7, 3.f / 7, 6.f / 7, 0.421875f, "half radius"},
    {"WvillPointStamp3D", 2, 1, 0, 0, 0.421875f, "distance 1 of radius 2"},
    {"CosineStampUV", 1, 0.3f, 0.4f, 0, 0.5f, "distance 0.5 of radius 1"},
    {"HemisphereStampUV", 2, 0.6f, 0.8f, 0, 0.8660254f, "half radius"},
    {"WyvillPointStampUV", 2, 0.6f, 0.8f, 0, 0.421875f, "half radius"},

    // Wyvill discs (inner fraction 0.3, inner radius 0.6): flat to the inner
    // radius, then (1 - t^2)^3 over the band 0.6 .. 2.
    {"WyvillDiscStamp3D", 2, 0.59f, 0, 0, 1, "just inside the inner radius"},
    {"WyvillDiscStamp3D", 2, 0.6f, 0, 0, 1, "at the inner radius"},
    {"WyvillDiscStamp3D", 2, 2.f / 7 * 1.3f, 3.f / 7 * 1.3f, 6.f / 7 * 1.3f, 0.421875f, "middle of the band"},
    {"WvillDiscStampUV", 2, 0.0f, 0.59f, 0, 1, "just inside the inner radius"},
    {"WvillDiscStampUV", 2, 0.6f * 1.3f, 0.8f * 1.3f, 0, 0.421875f, "middle of the band"},

    // The rim: every disc shape 0; the constant square keeps its value on its
    // border and at its corners.
    {"CosineStamp3D", 2, 0, 2, 0, 0, "rim"},
    {"HemisphereStamp3D", 2, 0, 0, 2, 0, "rim"},
    {"LinearStamp3D", 2, 2, 0, 0, 0, "rim"},
    {"SpikeStamp3D", 2, 0, 2, 0, 0, "rim"},
    {"WyvillDiscStamp3D", 2, 0, 0, 2, 0, "rim"},
    {"WvillPointStamp3D", 2, 2, 0, 0, 0, "rim"},
    {"ConstantStampUV", 2, 2, -2, 0, 0.75f, "corner of the square"},
    {"ConstantStampUV", 2, -2, 0.5f, 0, 0.75f, "border of the square"},
    {"CosineStampUV", 2, 0, -2, 0, 0, "rim"},
    {"HemisphereStampUV", 2, -2, 0, 0, 0, "rim"},
    {"WvillDiscStampUV", 2, 2, 0, 0, 0, "rim"},
    {"WyvillPointStampUV", 2, 0, 2, 0, 0, "rim"},

    // Beyond the rim everything is 0, never a negative cube or a NaN.
    {"CosineStamp3D", 2, 0, 2.001f, 0, 0, "beyond"},
    {"HemisphereStamp3D", 2, 0, 0, 2.001f, 0, "beyond"},
    {"LinearStamp3D", 2, 4, 0, 0, 0, "beyond"},
    {"SpikeStamp3D", 2, 0, 4, 0, 0, "beyond"},
    {"WyvillDiscStamp3D", 2, 0, 0, 2.001f, 0, "beyond"},
    {"WvillPointStamp3D", 2, 6, 0, 0, 0, "beyond"},
    {"ConstantStampUV", 2, 2.001f, 0, 0, 0, "outside the square"},
    {"ConstantStampUV", 2, 0, -2.001f, 0, 0, "outside the square"},
    {"CosineStampUV", 2, 0, -2.001f, 0, 0, "beyond"},
    {"HemisphereStampUV", 2, -2.001f, 0, 0, 0, "beyond"},
    {"WvillDiscStampUV", 2, 2.001f, 0, 0, 0, "beyond"},
    {"WyvillPointStampUV", 2, 0, 6, 0, 0, "beyond"},

    // A zero radius covers nothing, not even the centre (no division by zero).
    {"CosineStamp3D", 0, 0, 0, 0, 0, "centre, radius 0"},
    {"HemisphereStamp3D", 0, 0, 0, 0, 0, "centre, radius 0"},
    {"LinearStamp3D", 0, 0, 0, 0, 0, "centre, radius 0"},
    {"SpikeStamp3D", 0, 0, 0, 0, 0, "centre, radius 0"},
    {"WyvillDiscStamp3D", 0, 0, 0, 0, 0, "centre, radius 0"},
    {"WvillPointStamp3D", 0, 0, 0, 0, 0, "centre, radius 0"},
    {"CosineStampUV", 0, 0, 0, 0, 0, "centre, radius 0"},
    {"HemisphereStampUV", 0, 0, 0, 0, 0, "centre, radius 0"},
    {"WvillDiscStampUV", 0, 0, 0, 0, 0, "centre, radius 0"},
    {"WyvillPointStampUV", 0, 0, 0, 0, 0, "centre, radius 0"},
    // A negative radius does not turn a shape upside down.
    {"LinearStamp3D", -2, 1, 0, 0, 0, "radius -2"},
};

// Each row becomes a test of its own, so one wrong value does not hide the rest. The middle of the
// disc band, for example, is at distance 1.3: t = (1.3 - 0.6) / (2 - 0.6) = 0.5, hence the same
// 0.421875 as a point stamp at half its radius.
INSTANTIATE_TEST_SUITE_P(Shapes, StampValueTest, ::testing::ValuesIn(kValueCases));

TEST(WyvillDiscStampTest, IsExactlyOneInsideTheInnerRadius)
{
    const WyvillDiscStamp3D disc3D(1.0f, 0.3f);
    const WyvillDiscStampUV discUV(1.0f, 0.3f);
    // r runs from 0 to 0.29 and so stays short of the inner radius 0.3 x 1. The factors 0.6 and
    // 0.8 spread r over two coordinates without changing the distance.
    for (int i = 0; i < 30; ++i) {
        const float r = 0.01f * static_cast<float>(i);
        // Compared exactly: the flat part has to yield 1 itself, not a falloff value that rounds
        // close to it.
        EXPECT_EQ(1.0f, disc3D.Evaluate(r * 0.6f, 0.0f, r * 0.8f)) << r;
        EXPECT_EQ(1.0f, discUV.Evaluate(-r * 0.8f, r * 0.6f)) << r;
    }
}

TEST(WyvillDiscStampTest, InnerFractionOneEndsTheDiscAtTheRimWithoutNaN)
{
    // With inner fraction 1 the band between inner radius and rim has no width, so dividing by
    // that width at distance 1 would be 0 / 0.
    const WyvillDiscStamp3D disc3D(1.0f, 1.0f);
    const WyvillDiscStampUV discUV(1.0f, 1.0f);
    EXPECT_EQ(1.0f, disc3D.Evaluate(0.99f, 0.0f, 0.0f));
    // Distance 1 is both the inner radius and the rim here, and the rim decides: 0. With a band of
    // real width the inner radius itself still gives 1, as the value case at 0.6 shows.
    EXPECT_EQ(0.0f, disc3D.Evaluate(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(1.0f, discUV.Evaluate(0.0f, 0.99f));
    EXPECT_EQ(0.0f, discUV.Evaluate(0.0f, 1.0f));
}

// ---- names and clones ----------------------------------------------------------------

TEST(StampTest, ClassAndDisplayNamesAreTheStoredIdentifiers)
{
    for (const StampKind& kind : AllKinds()) {
        const std::shared_ptr<Stamp> pStamp = kind.make(1.0f);
        EXPECT_EQ(kind.pClassName, pStamp->GetTypeName());
        EXPECT_EQ(kind.pDisplayName, pStamp->GetDisplayName());
    }
}

// A clone is a separate stamp of the same kind with the same parameters:
// it evaluates like the original everywhere, and changing its radius leaves
// the original alone.
TEST(StampTest, ClonesCopyEveryParameterAndAreIndependent)
{
    // Distances for stamps of radius 3: the centre, inside, the rim at 3, and beyond. The constant
    // stamp covers a square, so its probe leaves it at d = 4, where y = 3.2; at 3.5 y is still
    // 2.8.
    const float kProbes[] = {0.0f, 0.5f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f, 3.5f, 4.0f};
    for (const StampKind& kind : AllKinds()) {
        SCOPED_TRACE(kind.pClassName);
        const std::shared_ptr<Stamp> pOriginal = kind.make(3.0f);
        const std::shared_ptr<Stamp> pClone = pOriginal->Clone();
        // A null clone ends the whole test, with the remaining kinds unchecked, since the lines
        // below dereference it.
        ASSERT_TRUE(pClone);
        EXPECT_NE(pOriginal.get(), pClone.get());
        EXPECT_EQ(pOriginal->GetTypeName(), pClone->GetTypeName());
        EXPECT_EQ(3.0f, RadiusOf(*pClone));
        for (float d : kProbes) {
            // Exact equality is fair, because equal parameters go through the same arithmetic.
            EXPECT_EQ(EvaluateAt(*pOriginal, d * 0.6f, d * 0.8f), EvaluateAt(*pClone, d * 0.6f, d * 0.8f)) << d;
        }

        if (auto p3D = std::dynamic_pointer_cast<ScalarStamp3D>(pClone)) {
            p3D->SetShapeParameter(1.0f);
        } else {
            // A kind that is not a ScalarStamp3D has to be a ScalarStampUV, or this cast gives
            // null. A new row in AllKinds() must therefore belong to one of the two. The cast
            // pointer shares ownership with pClone, so the change lands in the clone itself.
            std::dynamic_pointer_cast<ScalarStampUV>(pClone)->SetShapeParameter(1.0f);
        }
        EXPECT_EQ(1.0f, RadiusOf(*pClone));
        EXPECT_EQ(3.0f, RadiusOf(*pOriginal));
        // The point lies at distance 1.5, inside radius 3 but outside the clone's new radius 1.
        // Were the radius shared, the original would now give 0 here; the linear stamp, for
        // example, has to give 0.5.
        EXPECT_EQ(EvaluateAt(*kind.make(3.0f), 0.9f, 1.2f), EvaluateAt(*pOriginal, 0.9f, 1.2f));
    }
}

TEST(StampTest, CloneOfAWyvillDiscKeepsItsInnerFraction)
{
    const WyvillDiscStamp3D original(2.0f, 0.3f);
    // Clone3D() returns the 3-D type, so the radius can be set below without a cast.
    const std::shared_ptr<ScalarStamp3D> pClone = original.Clone3D();
    // Inside 0.3 of the radius the clone is flat at 1, as the original.
    EXPECT_EQ(1.0f, pClone->Evaluate(0.59f, 0.0f, 0.0f));
    // The inner radius has to follow the new radius: 0.3 x 4 = 1.2, which leaves 1.19 in the flat
    // part. A clone that held on to the old inner radius of 0.6 would give less than 1 there.
    pClone->SetShapeParameter(4.0f);
    EXPECT_EQ(1.0f, pClone->Evaluate(1.19f, 0.0f, 0.0f));
    // For the original, 1.19 is in the band from 0.6 to 2: t = 0.59 / 1.4, about 0.42, and the
    // value about 0.56.
    EXPECT_LT(original.Evaluate(1.19f, 0.0f, 0.0f), 1.0f);
    EXPECT_EQ(2.0f, original.GetShapeParameter());

    // Inner radius 0.4 x 2 = 0.8, so the two probes sit just either side of it. At 0.81 the value
    // is about 0.9998, still many float steps below 1.
    const WyvillDiscStampUV originalUV(2.0f, 0.4f);
    const std::shared_ptr<ScalarStampUV> pCloneUV = originalUV.CloneUV();
    EXPECT_EQ(1.0f, pCloneUV->Evaluate(0.0f, 0.79f));
    EXPECT_LT(pCloneUV->Evaluate(0.0f, 0.81f), 1.0f);
}

}  // namespace
}  // namespace xgm
