// The built-in support policies' values and the adjustable policy's copy.

#include <gtest/gtest.h>

#include <cfloat>
#include <functional>
#include <memory>
#include <string>

#include "fabrication/Generic3DPrintPolicy.h"
#include "fabrication/StandardSupportPolicies.h"

namespace {

using xgm::Generic3DPrintPolicy;
using xgm::StandardFDMPolicy;
using xgm::StandardSLAPolicy;
using xgm::SupportGenPolicy;

// One getter with its value in each built-in policy (bools as 0 and 1).
struct GetterRow
{
    // Becomes the last part of the generated test's name, so it must be unique in the table and
    // hold only letters, digits and underscores.
    const char* pName;
    // Takes the base class, so the same row can read both built-in policies and their copies
    // through virtual calls.
    std::function<float(const SupportGenPolicy&)> get;
    float fFDM;
    float fSLA;
};

// Each row becomes its own test. The expected values are literals rather than sums, so related
// rows must be changed together: the filament tip height 1.0 is five times the layer height 0.2.
const GetterRow kRows[] = {
    {"LayerHeight", [](const SupportGenPolicy& p) { return p.GetLayerHeight(); }, 0.2f, 0.05f},
    {"PostDiameter", [](const SupportGenPolicy& p) { return p.GetPostDiameter(); }, 3.0f, 1.5f},
    {"TipDiameter", [](const SupportGenPolicy& p) { return p.GetTipDiameter(); }, 0.5f, 0.3f},
    {"TipHeight", [](const SupportGenPolicy& p) { return p.GetTipHeight(); }, 1.0f, 2.0f},
    {"BaseDiscDiameter", [](const SupportGenPolicy& p) { return p.GetBaseDiscDiameter(); }, 8.0f, 5.0f},
    {"ObjectClearance", [](const SupportGenPolicy& p) { return p.GetObjectClearance(); }, 0.5f, 0.2f},
    {"SampleLocalMinima", [](const SupportGenPolicy& p) { return float(p.GetSampleLocalMinima()); }, 1, 1},
    {"SampleHeightWatershed", [](const SupportGenPolicy& p) { return float(p.GetSampleHeightWatershed()); }, 1, 0},
    {"WatershedHeightLimit", [](const SupportGenPolicy& p) { return p.GetWatershedHeightLimit(); }, FLT_MAX, 30.0f},
    {"AllowTopSupport", [](const SupportGenPolicy& p) { return float(p.GetAllowTopSupport()); }, 1, 1},
    {"TipPenetration", [](const SupportGenPolicy& p) { return p.GetTipPenetration(); }, 0.0f, 0.025f},
    {"SearchTipDirection", [](const SupportGenPolicy& p) { return float(p.GetSearchTipDirection()); }, 0, 1},
    {"FlatContactTipScale", [](const SupportGenPolicy& p) { return p.GetFlatContactTipScale(); }, 1.0f, 2.0f},
    {"BraceSpacing", [](const SupportGenPolicy& p) { return p.GetBraceSpacing(); }, 0.0f, 5.0f},
    {"LandTipsOnObject", [](const SupportGenPolicy& p) { return float(p.GetLandTipsOnObject()); }, 0, 1},
};

class SupportPolicyGetterTest : public ::testing::TestWithParam<GetterRow>
{
};

// The built-in values are compared with a few units of rounding allowed, but a copy must match its
// source exactly, since copying a float loses nothing.
TEST_P(SupportPolicyGetterTest, BuiltInPoliciesAndTheirCopiesGiveTheTableValue)
{
    const GetterRow& row = GetParam();
    const StandardFDMPolicy fdm;
    const StandardSLAPolicy sla;
    EXPECT_FLOAT_EQ(row.fFDM, row.get(fdm));
    EXPECT_FLOAT_EQ(row.fSLA, row.get(sla));
    // The copy keeps each value exactly, FLT_MAX included.
    EXPECT_EQ(row.get(fdm), row.get(Generic3DPrintPolicy(fdm)));
    EXPECT_EQ(row.get(sla), row.get(Generic3DPrintPolicy(sla)));
}

// Without the name function the cases would be numbered, and a failure would not tell which getter
// broke.
INSTANTIATE_TEST_SUITE_P(Getters, SupportPolicyGetterTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<GetterRow>& info) { return std::string(info.param.pName); });

// A filament policy for a printer with thicker layers.
class ThickLayerFDMPolicy : public StandardFDMPolicy
{
public:
    // Reads the field at each call, so a test can change the layer height of a living policy and
    // see what depends on it.
    float GetLayerHeight() const override { return fLayer; }
    float fLayer = 0.3f;
};

TEST(SupportPolicyTest, TheFilamentTipHeightIsFiveLayersAtEveryCallAndTheResinTipIsFixed)
{
    ThickLayerFDMPolicy thick;
    // 5 * 0.3: the inherited tip height asks the overridden layer height, not the filament default
    // of 0.2, which would give 1.0.
    EXPECT_FLOAT_EQ(1.5f, thick.GetTipHeight());
    thick.fLayer = 0.1f;
    EXPECT_FLOAT_EQ(0.5f, thick.GetTipHeight());
    // Not five resin layers (0.25).
    EXPECT_FLOAT_EQ(2.0f, StandardSLAPolicy().GetTipHeight());
}

TEST(SupportPolicyTest, ACopyIsASnapshotOfItsSource)
{
    ThickLayerFDMPolicy thick;
    // Taken while the layer is 0.3, so the copy stores 0.3 and the tip height worked out from it,
    // 1.5. The later change to 0.1 would give 0.5 if the copy still asked its source.
    const Generic3DPrintPolicy copy(thick);
    thick.fLayer = 0.1f;
    EXPECT_FLOAT_EQ(0.3f, copy.GetLayerHeight());
    EXPECT_FLOAT_EQ(1.5f, copy.GetTipHeight());

    // The copy's own tip height does not follow its layer height either.
    Generic3DPrintPolicy adjusted(copy);
    // Five layers would now be 2.0; the stored 1.5 must stay, because in the copy each value is a
    // field of its own.
    adjusted.m_fLayerHeight = 0.4f;
    EXPECT_FLOAT_EQ(1.5f, adjusted.GetTipHeight());
}

TEST(SupportPolicyTest, ChangesToAnInstalledCopyReachEveryHolderAtItsNextRead)
{
    const auto pCopy = std::make_shared<Generic3DPrintPolicy>(StandardSLAPolicy());
    // Both holders share the one object, so writes through pCopy need no notification to reach
    // them.
    const std::shared_ptr<SupportGenPolicy> pTrackerHeld = pCopy;
    const std::shared_ptr<SupportGenPolicy> pGeneratorHeld = pCopy;
    // The resin values are false, 5.0 and 1.5, so each of these three writes differs from what was
    // copied and a stale read would show.
    pCopy->m_bSampleHeightWatershed = true;
    pCopy->m_fBraceSpacing = 0.0f;
    pCopy->m_fPostDiameter = 2.25f;
    EXPECT_TRUE(pTrackerHeld->GetSampleHeightWatershed());
    EXPECT_FLOAT_EQ(0.0f, pGeneratorHeld->GetBraceSpacing());
    EXPECT_FLOAT_EQ(2.25f, pTrackerHeld->GetPostDiameter());
    // What was not changed is still the source's.
    EXPECT_FLOAT_EQ(0.3f, pGeneratorHeld->GetTipDiameter());
}

}  // namespace
