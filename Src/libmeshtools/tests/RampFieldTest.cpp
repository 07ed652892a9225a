/*
 * Checks the values that LineField and SphereField give between two ends, and the signal they send
 * when an end changes. Both are mostly driven through ITwoPointRampField, so one table of points
 * or setters can serve either shape. A point becomes a parameter held to 0 to 1, and that
 * parameter blends the two end values. Fields are held by shared_ptr wherever a setter runs to
 * completion, because a setter hands out the field's own shared_ptr.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "Fields/LineField.h"
#include "Fields/SphereField.h"

namespace {

using Wm4::Vector3f;

TEST(RampFieldTest, DefaultEndsRampFromTheOriginToOneOneOne)
{
    struct Row
    {
        const char* pName;
        bool bSphere;
        Vector3f p;
        float fExpected;
    };
    const float fRoot3 = std::sqrt(3.0f);
    const Row rows[] = {
        {"line, at A", false, {0, 0, 0}, 0.0f},
        {"line, midway", false, {0.5f, 0.5f, 0.5f}, 0.5f},
        {"line, beyond B", false, {2, 2, 2}, 1.0f},
        {"line, before A", false, {-1, -1, -1}, 0.0f},
        {"line, off the axis projects onto it", false, {1.5f, -0.5f, 0.5f}, 0.5f},
        {"sphere, at the centre", true, {0, 0, 0}, 0.0f},
        {"sphere, inside", true, {0.5f, 0, 0}, 0.5f / fRoot3},
        {"sphere, inside, other direction", true, {0, -0.3f, 0.4f}, 0.5f / fRoot3},
        {"sphere, outside", true, {3, 0, 0}, 1.0f},
    };
    for (const Row& row : rows) {
        std::shared_ptr<fc::ITwoPointRampField> pField;
        if (row.bSphere) {
            pField = std::make_shared<fc::SphereField>();
        } else {
            pField = std::make_shared<fc::LineField>();
        }
        EXPECT_NEAR(row.fExpected, pField->GetScalar(row.p), 1e-6f) << row.pName;
        Vector3f v;
        // GetVector must return the very object passed in, so the address is compared and not the
        // value.
        EXPECT_EQ(&v, &pField->GetVector(v, row.p));
        EXPECT_NEAR(row.fExpected, v.Y(), 1e-6f) << row.pName;
    }
}

TEST(RampFieldTest, ValuesInterpolateAndTheRangeIsOrdered)
{
    auto pField = std::make_shared<fc::LineField>();
    pField->SetEndValue(0, Vector3f(3, 10, 20));
    // The scalar is the first component, so the ramp falls from 3 to 1 and GetRange has to swap
    // the ends.
    pField->SetEndValue(1, Vector3f(1, 30, 40));
    float fMin = 0, fMax = 0;
    pField->GetRange(fMin, fMax);
    EXPECT_EQ(1.0f, fMin);
    EXPECT_EQ(3.0f, fMax);
    EXPECT_EQ(2.0f, pField->InterpolateScalar(0.5f));
    // Parameters outside 0 to 1 are clamped: 7 gives the value of end 1, and -2 below gives that
    // of end 0.
    EXPECT_EQ(1.0f, pField->InterpolateScalar(7.0f));
    Vector3f v;
    EXPECT_EQ(Vector3f(2, 20, 30), pField->InterpolateVector(v, 0.5f));
    EXPECT_EQ(Vector3f(3, 10, 20), pField->InterpolateVector(v, -2.0f));
}

TEST(RampFieldTest, EverySetEmitsOneChangedSignal)
{
    struct Row
    {
        const char* pName;
        std::function<void(fc::ITwoPointRampField&)> set;
    };
    const Row rows[] = {
        {"frame 0", [](fc::ITwoPointRampField& f) { f.SetFrame(0, xgm::Frame3f(Vector3f(2, 0, 0))); }},
        {"frame 1", [](fc::ITwoPointRampField& f) { f.SetFrame(1, xgm::Frame3f(Vector3f(4, 0, 0))); }},
        {"value 0", [](fc::ITwoPointRampField& f) { f.SetEndValue(0, Vector3f(5, 5, 5)); }},
        {"value 1", [](fc::ITwoPointRampField& f) { f.SetEndValue(1, Vector3f(6, 6, 6)); }},
    };
    for (const Row& row : rows) {
        auto pField = std::make_shared<fc::SphereField>();
        int nCount = 0;
        std::shared_ptr<fc::Field> pReceived;
        pField->GetChangedSignal().Connect([&](std::shared_ptr<fc::Field> p) {
            ++nCount;
            pReceived = p;
        });
        row.set(*pField);
        EXPECT_EQ(1, nCount) << row.pName;
        EXPECT_EQ(pField, pReceived) << row.pName;
    }
    // A field without an owner cannot announce itself.
    fc::LineField unowned;
    EXPECT_THROW(unowned.SetEndValue(0, Vector3f(1, 1, 1)), std::bad_weak_ptr);
}

TEST(RampFieldTest, MovedEndsMoveTheRamp)
{
    auto pLine = std::make_shared<fc::LineField>();
    pLine->SetFrame(0, xgm::Frame3f(Vector3f(2, 0, 0)));
    pLine->SetFrame(1, xgm::Frame3f(Vector3f(6, 0, 0)));
    // (3 - 2) / (6 - 2) = 0.25; the 5 in y is across the axis and drops out.
    EXPECT_FLOAT_EQ(0.25f, pLine->GetScalar(Vector3f(3, 5, 0)));
    auto pSphere = std::make_shared<fc::SphereField>();
    pSphere->SetFrame(0, xgm::Frame3f(Vector3f(2, 0, 0)));
    pSphere->SetFrame(1, xgm::Frame3f(Vector3f(2, 4, 0)));
    // The radius is 4 and the point is 3 from the centre, in a direction other than that of end 1.
    EXPECT_FLOAT_EQ(0.75f, pSphere->GetScalar(Vector3f(2, 0, 3)));
    // Coinciding ends: the ramp has no length and every point is at its end.
    pLine->SetFrame(1, xgm::Frame3f(Vector3f(2, 0, 0)));
    pSphere->SetFrame(1, xgm::Frame3f(Vector3f(2, 0, 0)));
    EXPECT_EQ(1.0f, pLine->GetScalar(Vector3f(0, 0, 0)));
    EXPECT_EQ(1.0f, pSphere->GetScalar(Vector3f(2, 0, 0)));
}

}  // namespace
