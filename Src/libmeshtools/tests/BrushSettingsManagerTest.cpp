// The shared brush state: defaults, per-class settings records, brush and
// stamp choices handed out as new objects, textures and the prototype lookups.

#include "BrushTools/BrushSettingsManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Brushes/BrushOperation3D.h"
#include "Brushes/BrushOperationUV.h"
#include "Stamps/LocalMeshEdit.h"
#include "geometry/FalloffStamps.h"
#include "image/Image.h"

namespace fc {
namespace test {
namespace {

// A volume operation with a construction parameter (kept by Copy) and some
// working state (not kept), writing the defaults of a drawing brush.
class TestDrawOp3D : public xgm::BrushOperation3D
{
public:
    // A negative depth, which is also the default argument, stands for 0.05; an explicit value
    // such as 0.2 is kept. The stored value is therefore never negative at construction and can be
    // passed back in by Copy.
    explicit TestDrawOp3D(float fDepth = -1.0f) : m_fDepth(fDepth < 0.0f ? 0.05f : fDepth) {}

    // Writes only some fields and must leave the others alone: the manager passes in a record that
    // already has its own defaults, and these show through for every field not set here.
    void GetDefaultSettings(xgm::BrushSettings& settings) const override
    {
        settings.fStrength = 0.5f;
        settings.nIterations = 5;
        settings.fRefinement = 0.5f;
        settings.fReduce = 0.25f;
        settings.fRefineSmoothing = 0.75f;
        settings.bHoldBoundary = false;
    }
    // Goes through the constructor, so the depth is carried over and the applied-stamp count
    // starts at 0 again.
    std::shared_ptr<xgm::BrushOperation3D> Copy() const override { return std::make_shared<TestDrawOp3D>(m_fDepth); }
    std::string GetClassName() const override { return "TestDrawOp3D"; }
    std::string GetDisplayName() const override { return "TestDraw"; }
    void SetupRefinement(xgm::MeshRefinement&, const xgm::BrushSettings&,
                         const std::shared_ptr<xgm::ScalarStamp3D>&) override
    {
    }

    float m_fDepth;
    // Stands for working state. Tests set it to a non-zero value to see that a handed-out
    // operation does not carry it along.
    int m_nAppliedStamps = 0;
};

// A second volume class that writes other defaults.
class TestMoveOp3D : public TestDrawOp3D
{
public:
    // Does not call the base version, so none of the drawing defaults, such as fReduce = 0.25,
    // reach the record of this class.
    void GetDefaultSettings(xgm::BrushSettings& settings) const override
    {
        settings.fDepth = 0.5f;
        settings.bRefine = false;
        settings.fRefinement = 0.0f;
        settings.bVolumetric = true;
    }
    // Has to be overridden along with GetClassName. The inherited Copy would answer a
    // TestDrawOp3D, and the choice handed out would be of the wrong class.
    std::shared_ptr<xgm::BrushOperation3D> Copy() const override { return std::make_shared<TestMoveOp3D>(); }
    // The settings records are told apart by this name; with the inherited one, this class would
    // share the record of TestDrawOp3D.
    std::string GetClassName() const override { return "TestMoveOp3D"; }
};

class TestSmoothOpUV : public xgm::BrushOperationUV
{
public:
    // The surface counterpart, with values different from both volume classes, so that a mixed-up
    // record shows. It leaves fRefineSmoothing and fDepth to the record defaults.
    void GetDefaultSettings(xgm::BrushSettings& settings) const override
    {
        settings.fStrength = 0.5f;
        settings.nIterations = 5;
        settings.fRefinement = 0.0f;
        settings.fReduce = 0.05f;
        settings.bHoldBoundary = false;
    }
    std::shared_ptr<xgm::BrushOperationUV> Copy() const override { return std::make_shared<TestSmoothOpUV>(); }
    std::string GetClassName() const override { return "TestSmoothOpUV"; }
    std::string GetDisplayName() const override { return "TestSmooth"; }
    void SetupRefinement(xgm::MeshRefinement&, const xgm::BrushSettings&,
                         const std::shared_ptr<xgm::ScalarStampUV>&) override
    {
    }
    // Does nothing: the manager stores, copies and looks up operations, and no test here runs one.
    void Apply(const xgm::BrushContext&, xgm::BrushROI&, const xgm::BrushSettings&,
               const std::shared_ptr<xgm::ScalarStampUV>&, xgm::ScreenBoundsAccumulator*) override
    {
    }
};

::testing::AssertionResult SameSettings(const xgm::BrushSettings& expected, const xgm::BrushSettings& actual)
{
    // Takes any field type, so that floats, ints and bools can share one message.
    const auto Differs = [](const char* pField, auto e, auto a) {
        return ::testing::AssertionFailure() << pField << ": expected " << e << ", got " << a;
    };
// Returns from the enclosing function at the first field that differs, with the field name turned
// into text by #f. It relies on the local names expected, actual and Differs, and is undefined
// again right after use.
#define FC_COMPARE_FIELD(f)                        \
    if (!(expected.f == actual.f)) {               \
        return Differs(#f, expected.f, actual.f);  \
    }
    // Fields are compared exactly. A new field of BrushSettings has to be added to this list, or a
    // difference in it goes unnoticed by every test that uses SameSettings.
    FC_COMPARE_FIELD(fStrength)
    FC_COMPARE_FIELD(fDepth)
    FC_COMPARE_FIELD(fSpacing)
    FC_COMPARE_FIELD(nIterations)
    FC_COMPARE_FIELD(bRefine)
    FC_COMPARE_FIELD(fRefinement)
    FC_COMPARE_FIELD(fReduce)
    FC_COMPARE_FIELD(fRefineSmoothing)
    FC_COMPARE_FIELD(fRefineAdaptivity)
    FC_COMPARE_FIELD(bHoldBoundary)
    FC_COMPARE_FIELD(bPreserveGroups)
    FC_COMPARE_FIELD(bVolumetric)
    FC_COMPARE_FIELD(bInvert)
#undef FC_COMPARE_FIELD
    return ::testing::AssertionSuccess();
}

// Compares each component on its own, for vectors that went through a frame and may be off by
// rounding.
bool Near(const Wm4::Vector3f& a, const Wm4::Vector3f& b)
{
    return std::fabs(a[0] - b[0]) < 1e-6f && std::fabs(a[1] - b[1]) < 1e-6f && std::fabs(a[2] - b[2]) < 1e-6f;
}

// The tests compare textures by pointer, so an image without content is enough; each call gives a
// distinct one.
std::shared_ptr<xgm::Image> MakeTexture()
{
    return std::make_shared<xgm::Image>();
}

// ---- defaults ----------------------------------------------------------------------------

// Every shared option, read at once, so that a test can see that a setter
// changed its own option and nothing else.
struct Options
{
    // An option is named in three places: here, in the constructor below and in the comparisons of
    // EachSetterChangesOnlyItsOwnOption. One left out of any of them is not checked.
    float fSize;
    Wm4::Vector4f vColor;
    bool bEditingPlane, bSymmetric, bSurfSnap, bSurfaceBrushFlag, bContinuous;
    float fLazyness, fCrease;
    bool bBackFaces;
    int32_t nExpandMode;
    bool bHoldBoundary, bPreserveGroups, bRestrictToGroup, bRestrictToExterior;

    // Goes through the public getters only, so a snapshot shows what a tool would see. The values
    // are copies, and later changes to the manager do not reach them.
    explicit Options(const BrushSettingsManager& m)
        : fSize(m.GetBrushSize()), vColor(m.GetBrushColor()), bEditingPlane(m.IsEditingSymmetryPlane()),
          bSymmetric(m.GetSymmetric()), bSurfSnap(m.GetSurfSnap()), bSurfaceBrushFlag(m.GetSurfaceBrushFlag()),
          bContinuous(m.GetContinuous()), fLazyness(m.GetLazyness()), fCrease(m.GetCreaseAngleThreshold()),
          bBackFaces(m.GetAllowBackFaces()), nExpandMode(m.GetExpandMode()), bHoldBoundary(m.GetHoldBoundary()),
          bPreserveGroups(m.GetPreserveGroups()), bRestrictToGroup(m.GetRestrictToGroup()),
          bRestrictToExterior(m.GetRestrictToExterior())
    {
    }
};

TEST(BrushSettingsManagerTest, ANewManagerHasTheDefaultOptions)
{
    // The manager is const, so the defaults must be in place after construction; no setter has
    // run.
    const BrushSettingsManager manager;
    const Options options(manager);
    EXPECT_EQ(0.15f, options.fSize);
    EXPECT_EQ(Wm4::Vector4f(1.0f, 1.0f, 1.0f, 1.0f), options.vColor);
    EXPECT_TRUE(options.bRestrictToExterior);
    EXPECT_TRUE(options.bContinuous);
    for (bool bFlag : {options.bEditingPlane, options.bSymmetric, options.bSurfSnap, options.bSurfaceBrushFlag,
                       options.bBackFaces, options.bHoldBoundary, options.bPreserveGroups, options.bRestrictToGroup}) {
        EXPECT_FALSE(bFlag);
    }
    EXPECT_EQ(0, options.nExpandMode);
    EXPECT_EQ(0.0f, options.fLazyness);
    EXPECT_EQ(0.0f, options.fCrease);

    // The symmetry plane goes through the origin with normal X: an
    // orthonormal, right-handed frame whose Z axis is (1, 0, 0).
    const xgm::Frame3f frame = manager.GetSymmetryFrame();
    EXPECT_TRUE(Near(Wm4::Vector3f(0.0f, 0.0f, 0.0f), frame.GetOrigin()));
    EXPECT_TRUE(Near(Wm4::Vector3f(1.0f, 0.0f, 0.0f), frame.GetZAxis()));
    EXPECT_NEAR(0.0f, frame.GetAxisX().Dot(frame.GetAxisY()), 1e-6f);
    EXPECT_NEAR(0.0f, frame.GetAxisX().Dot(frame.GetZAxis()), 1e-6f);
    // The cross product fixes the handedness: a left-handed frame would pass the right-angle
    // checks above but give -Z here.
    EXPECT_TRUE(Near(frame.GetZAxis(), frame.GetAxisX().Cross(frame.GetAxisY())));
    // The rotation and the origin are options of their own beside the frame, with their own
    // setters, and are checked separately.
    EXPECT_EQ(Wm4::Matrix3f::IDENTITY, manager.GetSymmetryRotation());
    EXPECT_TRUE(Near(Wm4::Vector3f(0.0f, 0.0f, 0.0f), manager.GetSymmetryOrigin()));

    EXPECT_EQ(nullptr, manager.GetPrimaryBrushTexture());
    EXPECT_EQ(nullptr, manager.GetSecondaryBrushTexture());
}

// Each setter changes its own option and no other.
TEST(BrushSettingsManagerTest, EachSetterChangesOnlyItsOwnOption)
{
    struct Case
    {
        const char* pName;
        // Applies the setter to the manager, while expect makes the same single change to a
        // snapshot of the defaults.
        std::function<void(BrushSettingsManager&)> set;
        std::function<void(Options&)> expect;
    };
    // Each value differs from the default, for instance false for the two options that start as
    // true. A setter that did nothing would otherwise pass.
    const std::vector<Case> vCases = {
        {"size", [](auto& m) { m.SetBrushSize(0.05f); }, [](Options& o) { o.fSize = 0.05f; }},
        {"colour", [](auto& m) { m.SetBrushColor(Wm4::Vector4f(1.0f, 0.5f, 0.25f, 0.0f)); },
         [](Options& o) { o.vColor = Wm4::Vector4f(1.0f, 0.5f, 0.25f, 0.0f); }},
        {"editing plane", [](auto& m) { m.SetEditingSymmetryPlane(true); }, [](Options& o) { o.bEditingPlane = true; }},
        {"symmetric", [](auto& m) { m.SetSymmetric(true); }, [](Options& o) { o.bSymmetric = true; }},
        {"surfSnap", [](auto& m) { m.SetSurfSnap(true); }, [](Options& o) { o.bSurfSnap = true; }},
        {"surface flag", [](auto& m) { m.SetSurfaceBrushFlag(true); }, [](Options& o) { o.bSurfaceBrushFlag = true; }},
        {"continuous", [](auto& m) { m.SetContinuous(false); }, [](Options& o) { o.bContinuous = false; }},
        {"lazyness", [](auto& m) { m.SetLazyness(0.7f); }, [](Options& o) { o.fLazyness = 0.7f; }},
        {"crease", [](auto& m) { m.SetCreaseAngleThreshold(30.0f); }, [](Options& o) { o.fCrease = 30.0f; }},
        {"back faces", [](auto& m) { m.SetAllowBackFaces(true); }, [](Options& o) { o.bBackFaces = true; }},
        {"expandMode", [](auto& m) { m.SetExpandMode(2); }, [](Options& o) { o.nExpandMode = 2; }},
        {"holdBoundary", [](auto& m) { m.SetHoldBoundary(true); }, [](Options& o) { o.bHoldBoundary = true; }},
        {"preserveGroups", [](auto& m) { m.SetPreserveGroups(true); }, [](Options& o) { o.bPreserveGroups = true; }},
        {"restrictToGroup", [](auto& m) { m.SetRestrictToGroup(true); }, [](Options& o) { o.bRestrictToGroup = true; }},
        {"restrictToExterior", [](auto& m) { m.SetRestrictToExterior(false); },
         [](Options& o) { o.bRestrictToExterior = false; }},
    };
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.pName);
        // A new manager for each case, so that the changes do not add up and a stray side effect
        // is blamed on the right setter.
        BrushSettingsManager manager;
        // The snapshot is taken before the setter runs and then patched by hand. If SetLazyness
        // also changed the crease angle, for example, fCrease would be 0 in expected and something
        // else in actual.
        Options expected(manager);
        c.expect(expected);
        c.set(manager);
        const Options actual(manager);
        EXPECT_EQ(expected.fSize, actual.fSize);
        EXPECT_EQ(expected.vColor, actual.vColor);
        EXPECT_EQ(expected.bEditingPlane, actual.bEditingPlane);
        EXPECT_EQ(expected.bSymmetric, actual.bSymmetric);
        EXPECT_EQ(expected.bSurfSnap, actual.bSurfSnap);
        EXPECT_EQ(expected.bSurfaceBrushFlag, actual.bSurfaceBrushFlag);
        EXPECT_EQ(expected.bContinuous, actual.bContinuous);
        EXPECT_EQ(expected.fLazyness, actual.fLazyness);
        EXPECT_EQ(expected.fCrease, actual.fCrease);
        EXPECT_EQ(expected.bBackFaces, actual.bBackFaces);
        EXPECT_EQ(expected.nExpandMode, actual.nExpandMode);
        EXPECT_EQ(expected.bHoldBoundary, actual.bHoldBoundary);
        EXPECT_EQ(expected.bPreserveGroups, actual.bPreserveGroups);
        EXPECT_EQ(expected.bRestrictToGroup, actual.bRestrictToGroup);
        EXPECT_EQ(expected.bRestrictToExterior, actual.bRestrictToExterior);
    }
}

TEST(BrushSettingsManagerTest, TheSymmetryPlaneIsStoredWhole)
{
    BrushSettingsManager manager;
    xgm::Frame3f frame(Wm4::Vector3f(1.0f, 2.0f, 3.0f));
    // The direction is not of unit length and not along an axis, so a frame rebuilt from defaults
    // or from the origin alone would not match.
    frame.AlignZAxis(Wm4::Vector3f(0.0f, 1.0f, 1.0f));
    manager.SetSymmetryFrame(frame);
    const xgm::Frame3f stored = manager.GetSymmetryFrame();
    EXPECT_TRUE(Near(frame.GetOrigin(), stored.GetOrigin()));
    // All three axes are compared, not just the normal: the same plane with a turn about Z would
    // still be a different frame.
    for (int nAxis = 0; nAxis < 3; ++nAxis) {
        EXPECT_TRUE(Near(frame.GetAxis(nAxis), stored.GetAxis(nAxis))) << nAxis;
    }

    // A quarter turn about Z. The matrix is not symmetric, so it would come back changed if it
    // were stored transposed.
    const Wm4::Matrix3f mRotation(0.0f, -1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    manager.SetSymmetryRotation(mRotation);
    manager.SetSymmetryOrigin(Wm4::Vector3f(-1.0f, 0.5f, 4.0f));
    EXPECT_EQ(mRotation, manager.GetSymmetryRotation());
    EXPECT_TRUE(Near(Wm4::Vector3f(-1.0f, 0.5f, 4.0f), manager.GetSymmetryOrigin()));
}

// ---- stamps ------------------------------------------------------------------------------

TEST(BrushSettingsManagerTest, TheStampPrototypesAreTheElevenShapesInOrder)
{
    const BrushSettingsManager manager;
    const std::vector<std::string> vExpected = {
        "WvillPointStamp3D", "WyvillDiscStamp3D",  "CosineStamp3D",    "LinearStamp3D",
        "SpikeStamp3D",      "HemisphereStamp3D",  "ConstantStampUV",  "WyvillPointStampUV",
        "WvillDiscStampUV",  "CosineStampUV",      "HemisphereStampUV"};
    std::vector<std::string> vActual;
    // Collects the names first and compares the whole list afterwards, which checks the order too:
    // six 3-D shapes, then five UV shapes.
    for (const std::shared_ptr<xgm::Stamp>& pStamp : manager.GetStampPrototypes()) {
        vActual.push_back(pStamp->GetTypeName());
        if (auto p3D = std::dynamic_pointer_cast<xgm::ScalarStamp3D>(pStamp)) {
            EXPECT_EQ(1.0f, p3D->GetShapeParameter()) << vActual.back();
        } else {
            auto pUV = std::dynamic_pointer_cast<xgm::ScalarStampUV>(pStamp);
            // A prototype must be one of the two kinds; the assertion also stops the test before a
            // null pointer is used.
            ASSERT_TRUE(pUV) << vActual.back();
            EXPECT_EQ(1.0f, pUV->GetShapeParameter()) << vActual.back();
        }
    }
    EXPECT_EQ(vExpected, vActual);

    // The disc prototypes carry their inner fractions (0.3 for 3-D, 0.4 for
    // UV), and the constant stamp its value 1.
    const auto pDisc3D = std::dynamic_pointer_cast<xgm::ScalarStamp3D>(manager.FindStamp("WyvillDiscStamp3D"));
    const auto pDiscUV = std::dynamic_pointer_cast<xgm::ScalarStampUV>(manager.FindStamp("WvillDiscStampUV"));
    const auto pConstant = std::dynamic_pointer_cast<xgm::ScalarStampUV>(manager.FindStamp("ConstantStampUV"));
    ASSERT_TRUE(pDisc3D && pDiscUV && pConstant);
    // The shape parameter is 1, so the distance can be read as a fraction of the radius: 0.29 is
    // still on the flat top of the disc and 0.31 is already on the falling part.
    EXPECT_EQ(1.0f, pDisc3D->Evaluate(0.29f, 0.0f, 0.0f));
    EXPECT_LT(pDisc3D->Evaluate(0.31f, 0.0f, 0.0f), 1.0f);
    EXPECT_EQ(1.0f, pDiscUV->Evaluate(0.0f, 0.39f));
    EXPECT_LT(pDiscUV->Evaluate(0.0f, 0.41f), 1.0f);
    // The point (1, 1) is about 1.41 from the centre, beyond the radius of 1, and the value is
    // still 1: this stamp ignores the distance.
    EXPECT_EQ(1.0f, pConstant->Evaluate(1.0f, 1.0f));
}

TEST(BrushSettingsManagerTest, FindStampMatchesClassNamesExactly)
{
    const BrushSettingsManager manager;
    const std::shared_ptr<xgm::Stamp> pFound = manager.FindStamp("WvillPointStamp3D");
    ASSERT_TRUE(pFound);
    EXPECT_EQ(manager.GetStampPrototypes().front(), pFound);  // the prototype itself, not a copy

    // Each name is close to a real one but wrong in a single way: the spelling, the case of the
    // first letter or a trailing blank. The last is empty. None may fall back to a similar stamp
    // or to a default.
    for (const char* pMissing : {"WyvillPointStamp3D", "WyvillDiscStampUV", "cosineStampUV", "CosineStampUV ", ""}) {
        EXPECT_EQ(nullptr, manager.FindStamp(pMissing)) << '"' << pMissing << '"';
    }
    // Also shows that the type names are unique: of two prototypes with the same name, a lookup
    // could answer only one, and the other would fail here.
    for (const std::shared_ptr<xgm::Stamp>& pPrototype : manager.GetStampPrototypes()) {
        EXPECT_EQ(pPrototype, manager.FindStamp(pPrototype->GetTypeName()));
    }
}

TEST(BrushSettingsManagerTest, TheFourStampChoicesStartAsTheDefaultShapes)
{
    const BrushSettingsManager manager;
    const auto pPrimarySurf = manager.GetPrimarySurfStamp();
    const auto pSecondarySurf = manager.GetSecondarySurfStamp();
    const auto pPrimaryVol = manager.GetPrimaryVolStamp();
    const auto pSecondaryVol = manager.GetSecondaryVolStamp();
    // The stamps are there without any setter call, unlike the brush choices, which start as null.
    ASSERT_TRUE(pPrimarySurf && pSecondarySurf && pPrimaryVol && pSecondaryVol);
    EXPECT_EQ("WvillDiscStampUV", pPrimarySurf->GetTypeName());
    EXPECT_EQ("CosineStampUV", pSecondarySurf->GetTypeName());
    EXPECT_EQ("WyvillDiscStamp3D", pPrimaryVol->GetTypeName());
    EXPECT_EQ("CosineStamp3D", pSecondaryVol->GetTypeName());
    for (float fRadius : {pPrimarySurf->GetShapeParameter(), pSecondarySurf->GetShapeParameter(), pPrimaryVol->GetShapeParameter(),
                          pSecondaryVol->GetShapeParameter()}) {
        EXPECT_EQ(1.0f, fRadius);
    }
    // Inner fractions 0.4 (UV) and 0.3 (3-D).
    EXPECT_EQ(1.0f, pPrimarySurf->Evaluate(0.39f, 0.0f));
    EXPECT_LT(pPrimarySurf->Evaluate(0.41f, 0.0f), 1.0f);
    EXPECT_EQ(1.0f, pPrimaryVol->Evaluate(0.0f, 0.0f, 0.29f));
    EXPECT_LT(pPrimaryVol->Evaluate(0.0f, 0.0f, 0.31f), 1.0f);

    // The choices are objects of their own, not the prototypes.
    auto pPrototype = std::dynamic_pointer_cast<xgm::ScalarStampUV>(manager.FindStamp("WvillDiscStampUV"));
    // FindStamp hands out the shared object even from a const manager, so this changes the
    // prototype for whoever looks it up next. A choice that pointed to the prototype would now
    // answer 5.
    pPrototype->SetShapeParameter(5.0f);
    EXPECT_EQ(1.0f, manager.GetPrimarySurfStamp()->GetShapeParameter());
    // Puts the shared prototype back to the value it had.
    pPrototype->SetShapeParameter(1.0f);
}

// Tools change the stamps they are handed (the surface brush sets their
// radius from the brush size): that must not reach the stored choice, in
// either direction.
TEST(BrushSettingsManagerTest, StampsAreHandedOutAndTakenInAsClones)
{
    BrushSettingsManager manager;
    // Two requests in a row must give two objects; otherwise two tools holding the primary stamp
    // would change each other's radius.
    const auto pFirst = manager.GetPrimaryVolStamp();
    const auto pSecond = manager.GetPrimaryVolStamp();
    EXPECT_NE(pFirst, pSecond);
    // The outward direction: changing a stamp that was handed out leaves the stored radius at 1.
    pFirst->SetShapeParameter(0.2f);
    EXPECT_EQ(1.0f, manager.GetPrimaryVolStamp()->GetShapeParameter());

    const auto pMine = std::make_shared<xgm::SpikeStamp3D>(0.5f);
    manager.SetSecondaryVolStamp(pMine);
    // The inward direction: the caller keeps its pointer and changes it after the set. The stored
    // clone still has 0.5.
    pMine->SetShapeParameter(3.0f);
    const auto pStored = manager.GetSecondaryVolStamp();
    EXPECT_EQ("SpikeStamp3D", pStored->GetTypeName());
    EXPECT_EQ(0.5f, pStored->GetShapeParameter());
    EXPECT_NE(pMine, pStored);

    const auto pMineUV = std::make_shared<xgm::HemisphereStampUV>(0.25f);
    // The other three setters are used with different classes and radii, so that a setter writing
    // into a neighbouring choice would show.
    manager.SetPrimarySurfStamp(pMineUV);
    manager.SetSecondarySurfStamp(std::make_shared<xgm::WyvillPointStampUV>(0.75f));
    manager.SetPrimaryVolStamp(std::make_shared<xgm::LinearStamp3D>(2.0f));
    EXPECT_EQ("HemisphereStampUV", manager.GetPrimarySurfStamp()->GetTypeName());
    EXPECT_NE(pMineUV, manager.GetPrimarySurfStamp());
    EXPECT_EQ(0.75f, manager.GetSecondarySurfStamp()->GetShapeParameter());
    EXPECT_EQ("LinearStamp3D", manager.GetPrimaryVolStamp()->GetTypeName());
    // The other choices stay.
    EXPECT_EQ("SpikeStamp3D", manager.GetSecondaryVolStamp()->GetTypeName());
}

TEST(BrushSettingsManagerTest, ANullStampKeepsTheCurrentChoice)
{
    BrushSettingsManager manager;
    // Null is ignored rather than stored, so code that asks for a stamp does not lose it through a
    // failed lookup that was passed on.
    manager.SetPrimaryVolStamp(nullptr);
    manager.SetSecondaryVolStamp(nullptr);
    manager.SetPrimarySurfStamp(nullptr);
    manager.SetSecondarySurfStamp(nullptr);
    EXPECT_EQ("WyvillDiscStamp3D", manager.GetPrimaryVolStamp()->GetTypeName());
    EXPECT_EQ("CosineStamp3D", manager.GetSecondaryVolStamp()->GetTypeName());
    EXPECT_EQ("WvillDiscStampUV", manager.GetPrimarySurfStamp()->GetTypeName());
    EXPECT_EQ("CosineStampUV", manager.GetSecondarySurfStamp()->GetTypeName());
}

// ---- brush choices ------------------------------------------------------------------------

TEST(BrushSettingsManagerTest, BrushChoicesAreEmptyUntilSet)
{
    const BrushSettingsManager manager;
    // Code that asks for a brush has to check for null until one has been chosen.
    EXPECT_EQ(nullptr, manager.GetPrimarySurfBrush());
    EXPECT_EQ(nullptr, manager.GetSecondarySurfBrush());
    EXPECT_EQ(nullptr, manager.GetPrimaryVolBrush());
    EXPECT_EQ(nullptr, manager.GetSecondaryVolBrush());
    EXPECT_EQ(nullptr, manager.FindBrushOperation(""));
    // A class name that is valid elsewhere is not enough: a new manager has no operation
    // prototypes, and they must be registered before they can be found.
    EXPECT_EQ(nullptr, manager.FindBrushOperation("TranslateOp3D"));
}

// A registered prototype is found by its exact class name and shared, not
// copied; a second one of the same class replaces the first.
TEST(BrushSettingsManagerTest, OperationPrototypesAreFoundByExactClassName)
{
    BrushSettingsManager manager;
    const auto pDraw = std::make_shared<TestDrawOp3D>();
    const auto pSmooth = std::make_shared<TestSmoothOpUV>();
    manager.AddBrushOperationPrototype(pDraw);
    manager.AddBrushOperationPrototype(pSmooth);
    // Compares pointers, so it is the registered object itself that comes back, and volume and
    // surface operations are found through the same lookup.
    EXPECT_EQ(pDraw, manager.FindBrushOperation("TestDrawOp3D"));
    EXPECT_EQ(pSmooth, manager.FindBrushOperation("TestSmoothOpUV"));
    // Neither another letter case nor, on the next line, a shortened name is accepted.
    EXPECT_EQ(nullptr, manager.FindBrushOperation("testdrawop3d"));
    EXPECT_EQ(nullptr, manager.FindBrushOperation("TestDrawOp3"));

    // The same class with another depth: the class name is the key, so the new object takes the
    // place of the old one, and the surface prototype below is not affected.
    const auto pNewerDraw = std::make_shared<TestDrawOp3D>(0.3f);
    manager.AddBrushOperationPrototype(pNewerDraw);
    EXPECT_EQ(pNewerDraw, manager.FindBrushOperation("TestDrawOp3D"));
    EXPECT_EQ(pSmooth, manager.FindBrushOperation("TestSmoothOpUV"));
}

// Every get answers a new operation of the chosen class, made with the same
// construction parameters but none of the working state; changing it does
// not change the stored choice.
TEST(BrushSettingsManagerTest, BrushesAreHandedOutAsNewOperations)
{
    BrushSettingsManager manager;
    const auto pMine = std::make_shared<TestDrawOp3D>(0.2f);
    // Set before the brush is stored, so that a plain member-wise copy would carry the 7 into the
    // handed-out operation.
    pMine->m_nAppliedStamps = 7;
    manager.SetPrimaryVolBrush(pMine);

    // The cast succeeds only if the copy has the real class of the stored brush, which the manager
    // holds through its base type.
    const auto pFirst = std::dynamic_pointer_cast<TestDrawOp3D>(manager.GetPrimaryVolBrush());
    const auto pSecond = std::dynamic_pointer_cast<TestDrawOp3D>(manager.GetPrimaryVolBrush());
    ASSERT_TRUE(pFirst && pSecond);
    EXPECT_NE(pFirst, pSecond);
    EXPECT_NE(pMine, pFirst);
    EXPECT_EQ(0.2f, pFirst->m_fDepth);
    EXPECT_EQ(0, pFirst->m_nAppliedStamps);
    pFirst->m_fDepth = 0.9f;
    // The object given to the setter is changed as well. The stored choice stays at 0.2 only
    // because the manager made its own copy when it took the brush in.
    pMine->m_fDepth = 0.9f;
    EXPECT_EQ(0.2f, std::dynamic_pointer_cast<TestDrawOp3D>(manager.GetPrimaryVolBrush())->m_fDepth);

    manager.SetSecondaryVolBrush(std::make_shared<TestMoveOp3D>());
    manager.SetPrimarySurfBrush(std::make_shared<TestSmoothOpUV>());
    manager.SetSecondarySurfBrush(std::make_shared<TestSmoothOpUV>());
    EXPECT_EQ("TestMoveOp3D", manager.GetSecondaryVolBrush()->GetClassName());
    EXPECT_EQ("TestSmoothOpUV", manager.GetPrimarySurfBrush()->GetClassName());
    EXPECT_EQ("TestSmoothOpUV", manager.GetSecondarySurfBrush()->GetClassName());
    // Surface brushes follow the same rule: two requests, two objects.
    EXPECT_NE(manager.GetPrimarySurfBrush(), manager.GetPrimarySurfBrush());
    EXPECT_EQ("TestDrawOp3D", manager.GetPrimaryVolBrush()->GetClassName());

    // A null brush keeps the current choice.
    manager.SetPrimaryVolBrush(nullptr);
    manager.SetPrimarySurfBrush(nullptr);
    // Null does not clear a choice that has been made, so the setters cannot bring back the empty
    // state.
    EXPECT_EQ("TestDrawOp3D", manager.GetPrimaryVolBrush()->GetClassName());
    EXPECT_EQ("TestSmoothOpUV", manager.GetPrimarySurfBrush()->GetClassName());
}

// ---- settings records ---------------------------------------------------------------------

TEST(BrushSettingsManagerTest, TheFirstRequestFixesAClassRecordFromBothDefaults)
{
    BrushSettingsManager manager;
    // Leaves fDepth of the record untouched although the operation has a depth of its own, so
    // expected does not set that field.
    const auto pDraw = std::make_shared<TestDrawOp3D>();

    xgm::BrushSettings expected;  // record defaults, then the operation's own
    expected.fStrength = 0.5f;
    expected.nIterations = 5;
    expected.fRefinement = 0.5f;
    expected.fReduce = 0.25f;
    expected.fRefineSmoothing = 0.75f;
    // Answers a reference into the manager, not a copy: writing through it changes the settings of
    // the class.
    xgm::BrushSettings& settings = manager.GetSettings(pDraw);
    EXPECT_TRUE(SameSettings(expected, settings));
    EXPECT_EQ(0.0f, settings.fSpacing);
    EXPECT_TRUE(settings.bRefine);
    EXPECT_TRUE(settings.bVolumetric);
    EXPECT_FALSE(settings.bInvert);

    // Later requests answer the same record, with the changes a tool wrote
    // back; another object of the class shares it.
    xgm::BrushSettings changed = settings;
    // Works on a copy, so that the record changes only when SetSettings is called.
    changed.fStrength = 0.8f;
    changed.nIterations = 2;
    manager.SetSettings(pDraw, changed);
    // Another object with another depth. The record belongs to the class and not to the object,
    // and the defaults are not applied a second time, so the strength is 0.8 and not 0.5.
    xgm::BrushSettings& again = manager.GetSettings(std::make_shared<TestDrawOp3D>(0.3f));
    // The same address as before: SetSettings wrote into the existing record, and the reference
    // taken earlier remains usable.
    EXPECT_EQ(&settings, &again);
    EXPECT_TRUE(SameSettings(changed, again));

    // Changes through the reference stick as well.
    again.bInvert = true;
    EXPECT_TRUE(manager.GetSettings(pDraw).bInvert);
}

TEST(BrushSettingsManagerTest, EachOperationClassHasItsOwnRecord)
{
    BrushSettingsManager manager;
    const auto pDraw = std::make_shared<TestDrawOp3D>();
    const auto pMove = std::make_shared<TestMoveOp3D>();
    const auto pSmooth = std::make_shared<TestSmoothOpUV>();

    // The reference is held while two more records are created. It must stay valid, which rules
    // out a container that moves its elements when it grows.
    xgm::BrushSettings& draw = manager.GetSettings(pDraw);
    draw.fStrength = 0.1f;

    // bVolumetric is not set here although the operation writes it, because the record default is
    // true as well.
    xgm::BrushSettings expectedMove;
    expectedMove.fDepth = 0.5f;
    expectedMove.bRefine = false;
    expectedMove.fRefinement = 0.0f;
    // TestMoveOp3D derives from TestDrawOp3D but shares nothing with its record: the strength of
    // 0.1 written above does not appear here.
    EXPECT_TRUE(SameSettings(expectedMove, manager.GetSettings(pMove)));

    // The operation also writes a strength of 0.5 and a boundary flag of false; both equal the
    // record defaults, so they need no line here.
    xgm::BrushSettings expectedSmooth;
    expectedSmooth.nIterations = 5;
    expectedSmooth.fRefinement = 0.0f;
    expectedSmooth.fReduce = 0.05f;
    EXPECT_TRUE(SameSettings(expectedSmooth, manager.GetSettings(pSmooth)));

    // Records of other classes, added later, leave the first one where it was.
    EXPECT_EQ(&draw, &manager.GetSettings(pDraw));
    EXPECT_EQ(0.1f, manager.GetSettings(pDraw).fStrength);
}

// A record written before the class was ever asked for (as a stored setting
// is restored) is kept: the operation's defaults do not overwrite it.
TEST(BrushSettingsManagerTest, ARecordSetBeforeTheFirstRequestIsKept)
{
    BrushSettingsManager manager;
    const auto pDraw = std::make_shared<TestDrawOp3D>();
    xgm::BrushSettings stored;
    stored.fStrength = 0.9f;
    stored.nIterations = 3;
    // Creates the record for the class. The later request finds it and skips the operation's
    // defaults, so nIterations stays 3 instead of becoming 5.
    manager.SetSettings(pDraw, stored);
    EXPECT_TRUE(SameSettings(stored, manager.GetSettings(pDraw)));
}

TEST(BrushSettingsManagerTest, ANullOperationGetsPlainDefaultsAndStoresNothing)
{
    BrushSettingsManager manager;
    // A null operation has no class to look up, yet a reference must be returned. It belongs to no
    // class record.
    xgm::BrushSettings& detached = manager.GetSettings(nullptr);
    EXPECT_TRUE(SameSettings(xgm::BrushSettings(), detached));
    detached.fStrength = 0.0f;
    // The changed values are offered back with a null operation and dropped. The next null request
    // shows the plain defaults again, although the strength was set to 0 through the first
    // reference.
    manager.SetSettings(nullptr, detached);
    EXPECT_TRUE(SameSettings(xgm::BrushSettings(), manager.GetSettings(nullptr)));
    // A class asked for afterwards still starts from the record defaults.
    EXPECT_EQ(0.1f, manager.GetSettings(std::make_shared<TestMoveOp3D>()).fReduce);
}

// ---- textures -------------------------------------------------------------------------------

TEST(BrushSettingsManagerTest, EveryTextureSetSignalsWhichTextureChanged)
{
    BrushSettingsManager manager;
    // Declared before the connection, so that the handler is disconnected before the list it
    // writes to is destroyed.
    std::vector<int> vSignalled;
    xgm::ScopedSignalConnection connection =
        manager.GetTextureChangedSignal().Connect([&](int nWhich) { vSignalled.push_back(nWhich); });

    const auto pTexture = MakeTexture();
    manager.SetSecondaryBrushTexture(pTexture);
    // The number tells which texture was set: 1 for the secondary and 0 for the primary.
    EXPECT_EQ(std::vector<int>{1}, vSignalled);
    EXPECT_EQ(pTexture, manager.GetSecondaryBrushTexture());
    EXPECT_EQ(nullptr, manager.GetPrimaryBrushTexture());

    manager.SetSecondaryBrushTexture(pTexture);  // the same texture again
    // There is no check for an unchanged pointer. A listener is called on every set, also when the
    // image is the same.
    EXPECT_EQ((std::vector<int>{1, 1}), vSignalled);

    const auto pOther = MakeTexture();
    manager.SetPrimaryBrushTexture(pOther);
    EXPECT_EQ((std::vector<int>{1, 1, 0}), vSignalled);
    EXPECT_EQ(pOther, manager.GetPrimaryBrushTexture());
    EXPECT_EQ(pTexture, manager.GetSecondaryBrushTexture());

    // A handler that reads the textures sees the new one already stored.
    std::shared_ptr<xgm::Image> pSeen;
    xgm::ScopedSignalConnection reader =
        manager.GetTextureChangedSignal().Connect([&](int) { pSeen = manager.GetPrimaryBrushTexture(); });
    const auto pThird = MakeTexture();
    manager.SetPrimaryBrushTexture(pThird);
    // The texture is stored before the signal is sent; with the order reversed, the handler would
    // have seen pOther.
    EXPECT_EQ(pThird, pSeen);
    EXPECT_EQ((std::vector<int>{1, 1, 0, 0}), vSignalled);

    // Clearing a texture signals too.
    manager.SetPrimaryBrushTexture(nullptr);
    EXPECT_EQ(nullptr, manager.GetPrimaryBrushTexture());
    // The reading handler ran again and found null, so listeners must be ready for a signal
    // without a texture behind it.
    EXPECT_EQ(nullptr, pSeen);
    EXPECT_EQ((std::vector<int>{1, 1, 0, 0, 0}), vSignalled);
}

// A manager that went through a sculpting session, reset: every option,
// choice, record and texture as a new manager has them, and the prototypes
// still found.
TEST(BrushSettingsManagerTest, AResetManagerHoldsWhatANewOneHolds)
{
    BrushSettingsManager manager;
    // The prototype is the one thing set here that must survive the reset.
    manager.AddBrushOperationPrototype(std::make_shared<TestDrawOp3D>());
    manager.SetBrushSize(0.4f);
    manager.SetBrushColor(Wm4::Vector4f(1.0f, 0.0f, 0.0f, 1.0f));
    manager.SetSymmetric(true);
    manager.SetEditingSymmetryPlane(true);
    xgm::Frame3f frame(Wm4::Vector3f(1.0f, 2.0f, 3.0f));
    frame.AlignZAxis(Wm4::Vector3f(0.0f, 1.0f, 0.0f));
    manager.SetSymmetryFrame(frame);
    manager.SetSymmetryOrigin(Wm4::Vector3f(1.0f, 2.0f, 3.0f));
    manager.SetContinuous(false);
    manager.SetRestrictToExterior(false);
    manager.SetExpandMode(2);
    manager.SetLazyness(0.5f);
    manager.SetPrimaryVolBrush(std::make_shared<TestMoveOp3D>());
    manager.SetSecondaryVolBrush(std::make_shared<TestDrawOp3D>());
    manager.SetPrimarySurfBrush(std::make_shared<TestSmoothOpUV>());
    manager.SetPrimaryVolStamp(std::make_shared<xgm::LinearStamp3D>(2.0f));
    manager.SetStampEdit(std::make_shared<xgm::InsertHoleEditUV>());
    manager.SetPrimaryBrushTexture(MakeTexture());
    const auto pDraw = std::make_shared<TestDrawOp3D>();
    // Creates the record and changes it through the reference, so the reset has a real record to
    // drop.
    manager.GetSettings(pDraw).fStrength = 0.9f;
    // The handler is connected after the texture was set above, so that signal is not counted and
    // the count covers the reset alone.
    int nSignals = 0;
    manager.GetTextureChangedSignal().Connect([&nSignals](int) { ++nSignals; });

    // Clears the texture without a signal. Code that shows the textures has to be refreshed by
    // whoever calls the reset.
    manager.ResetToDefaults();
    // The comparison is with a new manager instead of fixed numbers, so the test stays right when
    // a default changes.
    const BrushSettingsManager fresh;
    const Options reset(manager);
    const Options expected(fresh);
    EXPECT_EQ(expected.fSize, reset.fSize);
    EXPECT_EQ(expected.vColor, reset.vColor);
    EXPECT_EQ(expected.bSymmetric, reset.bSymmetric);
    EXPECT_EQ(expected.bEditingPlane, reset.bEditingPlane);
    EXPECT_EQ(expected.bContinuous, reset.bContinuous);
    EXPECT_EQ(expected.bRestrictToExterior, reset.bRestrictToExterior);
    EXPECT_EQ(expected.nExpandMode, reset.nExpandMode);
    EXPECT_EQ(expected.fLazyness, reset.fLazyness);
    EXPECT_TRUE(Near(fresh.GetSymmetryFrame().GetZAxis(), manager.GetSymmetryFrame().GetZAxis()));
    EXPECT_TRUE(Near(fresh.GetSymmetryOrigin(), manager.GetSymmetryOrigin()));
    // The brush choices go back to null, which their setters cannot do. The stamps below go back
    // to the default shapes instead.
    EXPECT_EQ(nullptr, manager.GetPrimaryVolBrush());
    EXPECT_EQ(nullptr, manager.GetSecondaryVolBrush());
    EXPECT_EQ(nullptr, manager.GetPrimarySurfBrush());
    EXPECT_EQ("WyvillDiscStamp3D", manager.GetPrimaryVolStamp()->GetTypeName());
    EXPECT_EQ(1.0f, manager.GetPrimaryVolStamp()->GetShapeParameter());
    EXPECT_EQ("InsertPolylineEditUV", manager.GetStampEdit()->GetTypeName());
    EXPECT_EQ(nullptr, manager.GetPrimaryBrushTexture());
    // Not const like fresh, because GetSettings creates a record. Both managers are asked with the
    // same operation, so the strength must be 0.5 again and not 0.9.
    BrushSettingsManager other;
    EXPECT_TRUE(SameSettings(other.GetSettings(pDraw), manager.GetSettings(pDraw)))
        << "the record starts again from the defaults";
    EXPECT_EQ(0, nSignals) << "a reset tells nobody";
    EXPECT_NE(nullptr, manager.FindBrushOperation("TestDrawOp3D")) << "the prototypes stay";
    EXPECT_EQ(fresh.GetStampPrototypes().size(), manager.GetStampPrototypes().size());
}

}  // namespace
}  // namespace test
}  // namespace fc

// Stands outside the namespaces above, which is why the manager is written with fc:: here.
TEST(BrushSettingsManagerTest, TheStampEditIsAPolylineInsertUntilAnotherKindIsSet)
{
    fc::BrushSettingsManager manager;
    // Unlike a stamp, the edit is handed out as the stored object: two requests give the same
    // pointer, and a change made through it reaches the manager.
    const std::shared_ptr<xgm::LocalMeshEdit> pDefault = manager.GetStampEdit();
    ASSERT_NE(pDefault, nullptr);
    EXPECT_EQ("InsertPolylineEditUV", pDefault->GetTypeName());
    EXPECT_EQ(pDefault, manager.GetStampEdit());  // the stored edit itself

    const auto pHole = std::make_shared<xgm::InsertHoleEditUV>();
    // The setter makes an edit of the same kind instead of keeping the caller's object, so later
    // changes to pHole do not reach the manager.
    manager.SetStampEdit(pHole);
    EXPECT_EQ("InsertHoleEditUV", manager.GetStampEdit()->GetTypeName());
    EXPECT_NE(pHole, manager.GetStampEdit());  // a new edit of that kind
    manager.SetStampEdit(nullptr);
    // A null edit is ignored and the kind chosen last stays; it does not fall back to the polyline
    // insert.
    EXPECT_EQ("InsertHoleEditUV", manager.GetStampEdit()->GetTypeName());
}
