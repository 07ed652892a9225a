// The brush settings kept between runs: the "BrushSettings" group restored
// and saved through a real settings file, what a hand-edited or foreign file
// does to the choices and records, and the default polygon part.

#include "libraries/PersistentBrushSettingsManager.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

#include "Brushes/BrushOperation3D.h"
#include "Brushes/BrushOperationUV.h"
#include "FennicTestUtil.h"
#include "geometry/FalloffStamps.h"
#include "libraries/PolygonLibraryPart.h"

namespace fc {
namespace test {
namespace {

// Brush operations whose class name the test chooses; their own defaults set
// strength, refinement and the (never stored) iteration count.
class TestVolOp : public xgm::BrushOperation3D
{
public:
    explicit TestVolOp(std::string sName) : m_sName(std::move(sName)) {}
    // Writes three fields and leaves the others as the caller's record has them. The numbers
    // differ from those of TestSurfOp and from the values the tests store, so a result of 0.75,
    // 0.25 or 3 can be traced to this method.
    void GetDefaultSettings(xgm::BrushSettings& settings) const override
    {
        settings.fStrength = 0.75f;
        settings.fRefinement = 0.25f;
        settings.nIterations = 3;
    }
    // The name is the operation's whole state, so passing it on is enough for the copy to answer
    // to the same class name, which is what FindBrushOperation and the stored choices go by.
    std::shared_ptr<xgm::BrushOperation3D> Copy() const override { return std::make_shared<TestVolOp>(m_sName); }
    std::string GetClassName() const override { return m_sName; }
    std::string GetDisplayName() const override { return m_sName; }
    // Empty because these tests handle choices and records only; no brush is run on a mesh here.
    void SetupRefinement(xgm::MeshRefinement&, const xgm::BrushSettings&,
                         const std::shared_ptr<xgm::ScalarStamp3D>&) override
    {
    }

private:
    std::string m_sName;
};

class TestSurfOp : public xgm::BrushOperationUV
{
public:
    explicit TestSurfOp(std::string sName) : m_sName(std::move(sName)) {}
    // Turns refinement off, so a stored bRefine=true for a surface brush shows up as a change
    // against this default.
    void GetDefaultSettings(xgm::BrushSettings& settings) const override
    {
        settings.fStrength = 0.125f;
        settings.bRefine = false;
    }
    std::shared_ptr<xgm::BrushOperationUV> Copy() const override { return std::make_shared<TestSurfOp>(m_sName); }
    std::string GetClassName() const override { return m_sName; }
    std::string GetDisplayName() const override { return m_sName; }
    void SetupRefinement(xgm::MeshRefinement&, const xgm::BrushSettings&,
                         const std::shared_ptr<xgm::ScalarStampUV>&) override
    {
    }
    void Apply(const xgm::BrushContext&, xgm::BrushROI&, const xgm::BrushSettings&,
               const std::shared_ptr<xgm::ScalarStampUV>&, xgm::ScreenBoundsAccumulator*) override
    {
    }

private:
    std::string m_sName;
};

// A manager that knows two volume and two surface brushes.
std::shared_ptr<PersistentBrushSettingsManager> MakeManager()
{
    // Prototypes only make the names known; no brush is chosen here. A test that needs a current
    // brush sets it itself, and a primary volume brush left unset is saved as an empty string.
    auto pManager = std::make_shared<PersistentBrushSettingsManager>();
    for (const char* pName : {"DrawOp3D", "MoveOp3D"}) {
        pManager->AddBrushOperationPrototype(std::make_shared<TestVolOp>(pName));
    }
    for (const char* pName : {"SmoothOpUV", "PaintOpUV"}) {
        pManager->AddBrushOperationPrototype(std::make_shared<TestSurfOp>(pName));
    }
    return pManager;
}

// Gives the registered prototype, which the tests use as the key for GetSettings and SetSettings.
// A brush made with make_shared for a choice is a different object that merely has the same class
// name.
std::shared_ptr<const xgm::BrushOperation> Brush(const PersistentBrushSettingsManager& manager, const char* pName)
{
    return manager.FindBrushOperation(pName);
}

// The eight choices by class name, in the stored key order.
std::vector<std::string> Choices(const PersistentBrushSettingsManager& manager)
{
    // A missing choice becomes "-", so unset brushes can be compared as text instead of being
    // dereferenced as null.
    const auto Name = [](const auto& pChoice) { return pChoice ? pChoice->GetClassName() : std::string("-"); };
    // Stamps are told apart by GetTypeName, which need not equal the C++ class name: a
    // WyvillPointStamp3D is compared and stored as "WvillPointStamp3D".
    const auto Type = [](const auto& pChoice) { return pChoice ? pChoice->GetTypeName() : std::string("-"); };
    // Brushes take indices 0 to 3 and stamps 4 to 7. The nIndex column of the ChoiceCase table and
    // the literal list in the round-trip test both count on this order, so moving an entry means
    // changing them too.
    return {Name(manager.GetPrimaryVolBrush()),  Name(manager.GetSecondaryVolBrush()),
            Name(manager.GetPrimarySurfBrush()), Name(manager.GetSecondarySurfBrush()),
            Type(manager.GetPrimaryVolStamp()),  Type(manager.GetSecondaryVolStamp()),
            Type(manager.GetPrimarySurfStamp()), Type(manager.GetSecondarySurfStamp())};
}

// The nine stored values of a record, as text, for comparisons that name the
// value that differs.
std::vector<std::string> StoredValues(const xgm::BrushSettings& record)
{
    // std::to_string prints six decimals, so smaller differences vanish: 1e-7f becomes "0.000000",
    // the same text as 0. Tests that need exact values compare the floats themselves as well.
    const auto F = [](float f) { return std::to_string(f); };
    const auto B = [](bool b) { return std::string(b ? "true" : "false"); };
    // nIterations is left out because it is not among the stored values; the tests check it
    // separately where it matters.
    return {F(record.fStrength),   F(record.fSpacing),          B(record.bHoldBoundary),
            B(record.bRefine),     F(record.fDepth),            F(record.fRefinement),
            F(record.fReduce),     F(record.fRefineSmoothing),  F(record.fRefineAdaptivity)};
}

class PersistentBrushSettingsTest : public ::testing::Test
{
protected:
    // Runs before each test, and before each parameter of the derived suite, so a file written by
    // one case is not read by the next.
    void SetUp() override { m_sFile = UseFreshSettingsFile(); }

    // A settings object on this test's file.
    std::unique_ptr<QSettings> Settings() const
    {
        // Each call makes a new object on the same file. QSettings writes pending changes in its
        // destructor, so how long the returned pointer lives decides when the file is up to date.
        return std::make_unique<QSettings>(m_sFile, QSettings::IniFormat);
    }
    void WriteFile(const std::string& sText) const { WriteTextFile(m_sFile, sText); }
    void Restore(PersistentBrushSettingsManager& manager) const { manager.RestoreSettings(*Settings()); }
    // The temporary settings object dies at the end of the statement, which flushes it; the file
    // is therefore complete when Save returns and can be read through another object.
    void Save(PersistentBrushSettingsManager& manager) const { manager.SaveSettings(*Settings()); }

    QString m_sFile;
};

TEST_F(PersistentBrushSettingsTest, AFileWithoutTheGroupChangesNothing)
{
    WriteFile("[General]\nOther=1\n[Options]\nDrawGrid=true\n");
    const auto pManager = MakeManager();
    // The manager gets a state other than its starting one, a chosen brush and a depth of 0.5, so
    // that a restore that reset things to defaults would be noticed.
    pManager->SetPrimaryVolBrush(std::make_shared<TestVolOp>("MoveOp3D"));
    xgm::BrushSettings& record = pManager->GetSettings(Brush(*pManager, "DrawOp3D"));
    record.fDepth = 0.5f;
    // Both snapshots are text copies taken before the restore. The variable record is a reference
    // into the manager and would follow any change, so it could not serve as the expected value.
    const std::vector<std::string> choicesBefore = Choices(*pManager);
    const std::vector<std::string> valuesBefore = StoredValues(record);

    Restore(*pManager);

    EXPECT_EQ(choicesBefore, Choices(*pManager));
    EXPECT_EQ(valuesBefore, StoredValues(pManager->GetSettings(Brush(*pManager, "DrawOp3D"))));
}

// Saving writes the eight choices and one sub-group of nine values per record;
// a second manager restoring the file ends with the same choices and values.
TEST_F(PersistentBrushSettingsTest, SavedChoicesAndRecordsComeBackInAnotherManager)
{
    const auto pSaved = MakeManager();
    // Primary and secondary get different values in every pair, so a restore that mixed up the two
    // keys could not pass.
    pSaved->SetPrimaryVolBrush(std::make_shared<TestVolOp>("MoveOp3D"));
    pSaved->SetSecondaryVolBrush(std::make_shared<TestVolOp>("DrawOp3D"));
    pSaved->SetPrimarySurfBrush(std::make_shared<TestSurfOp>("PaintOpUV"));
    pSaved->SetSecondarySurfBrush(std::make_shared<TestSurfOp>("SmoothOpUV"));
    pSaved->SetPrimaryVolStamp(std::make_shared<xgm::SpikeStamp3D>(1.0f));
    pSaved->SetSecondaryVolStamp(std::make_shared<xgm::WyvillPointStamp3D>(1.0f));
    pSaved->SetPrimarySurfStamp(std::make_shared<xgm::HemisphereStampUV>(1.0f));
    pSaved->SetSecondarySurfStamp(std::make_shared<xgm::ConstantStampUV>(1.0f, 1.0f));
    // Sets all nine stored fields and the iteration count. 0.123456789f and one third have no
    // short decimal form, so they come back equal only if the file keeps enough digits. The 9
    // iterations must be lost: the restored record shows the 3 of TestVolOp.
    xgm::BrushSettings draw;
    draw.fStrength = 0.3f;
    draw.fDepth = -0.7f;
    draw.fSpacing = 0.123456789f;
    draw.nIterations = 9;
    draw.bRefine = false;
    draw.fRefinement = 0.9f;
    draw.fReduce = 0.01f;
    draw.fRefineSmoothing = 1.0f / 3.0f;
    draw.fRefineAdaptivity = 2.5f;
    draw.bHoldBoundary = true;
    // SetSettings replaces the whole record, while GetSettings below hands out a reference that is
    // edited in place. Asking for the record is enough to create it, so these two calls decide
    // which sub-groups the file gets.
    pSaved->SetSettings(Brush(*pSaved, "DrawOp3D"), draw);
    xgm::BrushSettings& smooth = pSaved->GetSettings(Brush(*pSaved, "SmoothOpUV"));
    smooth.fStrength = 1e-7f;
    Save(*pSaved);

    {
        // The block ends the life of this reader, along with its open group, before the second
        // manager restores from the file.
        const std::unique_ptr<QSettings> pFile = Settings();
        pFile->beginGroup("BrushSettings");
        // Exactly two groups: MoveOp3D and PaintOpUV are chosen as brushes, but nobody asked for
        // their records, so there is nothing to save for them.
        EXPECT_EQ(QStringList({"DrawOp3D", "SmoothOpUV"}), pFile->childGroups());
        EXPECT_EQ("SpikeStamp3D", pFile->value("PrimaryVolStamp").toString());
        EXPECT_EQ("WvillPointStamp3D", pFile->value("SecondaryVolStamp").toString());
        // The spacing field is stored under the key fSpacingV2, not under its field name. The list
        // is in case-sensitive order, where capitals precede small letters: fRefineAdaptivity,
        // fRefineSmoothing, then fRefinement.
        EXPECT_EQ(QStringList({"bHoldBoundary", "bRefine", "fDepth", "fReduce", "fRefineAdaptivity",
                               "fRefineSmoothing", "fRefinement", "fSpacingV2", "fStrength"}),
                  [&] {
                      // The sub-group is entered and left inside the lambda, so the reader is back
                      // in "BrushSettings" afterwards; sorting makes the comparison independent of
                      // the order in which the keys are returned.
                      pFile->beginGroup("DrawOp3D");
                      QStringList keys = pFile->childKeys();
                      pFile->endGroup();
                      keys.sort();
                      return keys;
                  }());
    }

    const auto pRestored = MakeManager();
    Restore(*pRestored);
    EXPECT_EQ(Choices(*pSaved), Choices(*pRestored));
    // The literal names guard against two managers that agree only because both are empty, which
    // would give "-" on both sides of the comparison above.
    EXPECT_EQ((std::vector<std::string>{"MoveOp3D", "DrawOp3D", "PaintOpUV", "SmoothOpUV", "SpikeStamp3D",
                                        "WvillPointStamp3D", "HemisphereStampUV", "ConstantStampUV"}),
              Choices(*pRestored));
    for (const char* pName : {"DrawOp3D", "SmoothOpUV"}) {
        SCOPED_TRACE(pName);
        const xgm::BrushSettings& saved = pSaved->GetSettings(Brush(*pSaved, pName));
        const xgm::BrushSettings& restored = pRestored->GetSettings(Brush(*pRestored, pName));
        EXPECT_EQ(StoredValues(saved), StoredValues(restored));
        // Exact comparisons for the values the six-decimal text cannot judge: a strength of 1e-7f
        // that came back as 0 would still pass the StoredValues check.
        EXPECT_EQ(saved.fSpacing, restored.fSpacing);
        EXPECT_EQ(saved.fStrength, restored.fStrength);
        EXPECT_EQ(saved.fRefineSmoothing, restored.fRefineSmoothing);
    }
    // The iteration count is not stored: the restored record has the brush's own.
    EXPECT_EQ(3, pRestored->GetSettings(Brush(*pRestored, "DrawOp3D")).nIterations);
}

// One choice key at a time: only a known name of the kind the key needs
// replaces the current choice; anything else leaves it.
struct ChoiceCase
{
    const char* pKey;
    // The raw text written after the equals sign, which may be empty.
    const char* pStored;
    int nIndex;  // of the key in Choices()
    // For a name that must be refused, this is the choice the manager had before the restore.
    const char* pExpected;
};

class PersistentBrushChoiceTest : public PersistentBrushSettingsTest,
                                  public ::testing::WithParamInterface<ChoiceCase>
{
};

TEST_P(PersistentBrushChoiceTest, OnlyAKnownNameOfTheRightKindIsInstalled)
{
    const ChoiceCase& c = GetParam();
    WriteFile(std::string("[BrushSettings]\n") + c.pKey + "=" + c.pStored + "\n");
    const auto pManager = MakeManager();
    // Only the two primary brushes are set. The stamps stay as the manager made them, which is why
    // refused stamp names expect WyvillDiscStamp3D and WvillDiscStampUV.
    pManager->SetPrimaryVolBrush(std::make_shared<TestVolOp>("DrawOp3D"));
    pManager->SetPrimarySurfBrush(std::make_shared<TestSurfOp>("SmoothOpUV"));
    // The expectation is the state before the restore with one entry replaced, so each case also
    // proves that the other seven choices stay put.
    std::vector<std::string> expected = Choices(*pManager);
    expected[static_cast<size_t>(c.nIndex)] = c.pExpected;

    Restore(*pManager);

    EXPECT_EQ(expected, Choices(*pManager));
}

// The refused names cover distinct reasons: PaintOpUV is registered but is a surface brush under a
// volume key, moveop3d differs only in case, GoneOp3D is registered nowhere, and the last is
// empty. In all four the entry at index 0 stays DrawOp3D. The stamp rows do the same with a UV
// stamp under a 3D key and the reverse.
INSTANTIATE_TEST_SUITE_P(
    Keys, PersistentBrushChoiceTest,
    ::testing::Values(ChoiceCase{"PrimaryVolBrush", "MoveOp3D", 0, "MoveOp3D"},
                      ChoiceCase{"PrimaryVolBrush", "PaintOpUV", 0, "DrawOp3D"},
                      ChoiceCase{"PrimaryVolBrush", "moveop3d", 0, "DrawOp3D"},
                      ChoiceCase{"PrimaryVolBrush", "GoneOp3D", 0, "DrawOp3D"},
                      ChoiceCase{"PrimaryVolBrush", "", 0, "DrawOp3D"},
                      ChoiceCase{"SecondaryVolBrush", "MoveOp3D", 1, "MoveOp3D"},
                      ChoiceCase{"PrimarySurfBrush", "PaintOpUV", 2, "PaintOpUV"},
                      ChoiceCase{"PrimarySurfBrush", "DrawOp3D", 2, "SmoothOpUV"},
                      ChoiceCase{"SecondarySurfBrush", "SmoothOpUV", 3, "SmoothOpUV"},
                      ChoiceCase{"PrimaryVolStamp", "LinearStamp3D", 4, "LinearStamp3D"},
                      ChoiceCase{"PrimaryVolStamp", "CosineStampUV", 4, "WyvillDiscStamp3D"},
                      ChoiceCase{"SecondaryVolStamp", "HemisphereStamp3D", 5, "HemisphereStamp3D"},
                      ChoiceCase{"PrimarySurfStamp", "ConstantStampUV", 6, "ConstantStampUV"},
                      ChoiceCase{"PrimarySurfStamp", "SpikeStamp3D", 6, "WvillDiscStampUV"},
                      ChoiceCase{"SecondarySurfStamp", "WyvillPointStampUV", 7, "WyvillPointStampUV"}));

// A sub-group starts from a fresh record with the brush's own defaults, not
// from the record the manager held: keys it lacks take those defaults.
TEST_F(PersistentBrushSettingsTest, ASubGroupFillsOnlyItsKeysOverTheBrushDefaults)
{
    // Each doubled backslash puts a single one in the file, which the INI format reads as a group
    // separator: DrawOp3D\\fStrength under the section is the key
    // BrushSettings/DrawOp3D/fStrength.
    WriteFile("[BrushSettings]\nDrawOp3D\\fStrength=0.2\nSmoothOpUV\\bRefine=true\nSmoothOpUV\\fDepth=-0.25\n");
    const auto pManager = MakeManager();
    xgm::BrushSettings& held = pManager->GetSettings(Brush(*pManager, "DrawOp3D"));
    // Neither value is in the file, so if the restore merged into the held record, 0.9 and 0.6
    // would survive and the comparison below would fail.
    held.fDepth = 0.9f;
    held.fReduce = 0.6f;

    Restore(*pManager);

    // The expected record is built in layers: the values a new BrushSettings has, then the brush
    // default of 0.25 for refinement, then 0.2 from the file in place of the default strength of
    // 0.75.
    xgm::BrushSettings draw;
    draw.fStrength = 0.2f;
    draw.fRefinement = 0.25f;
    EXPECT_EQ(StoredValues(draw), StoredValues(pManager->GetSettings(Brush(*pManager, "DrawOp3D"))));
    EXPECT_EQ(3, pManager->GetSettings(Brush(*pManager, "DrawOp3D")).nIterations);
    xgm::BrushSettings smooth;
    // 0.125 is the default of TestSurfOp, since the file gives no strength; bRefine shows the file
    // winning over the false that the brush sets.
    smooth.fStrength = 0.125f;
    smooth.bRefine = true;
    smooth.fDepth = -0.25f;
    EXPECT_EQ(StoredValues(smooth), StoredValues(pManager->GetSettings(Brush(*pManager, "SmoothOpUV"))));
}

// Values that are no finite number keep the brush default instead of
// becoming 0 or NaN; sub-groups of unknown brushes make no record.
TEST_F(PersistentBrushSettingsTest, UnreadableValuesAndUnknownBrushesAreSkipped)
{
    // "strong" fails to convert, but Qt can convert "nan" and "inf" to floats, so a successful
    // conversion alone is not enough and the value must also be finite. The valid spacing of 0.5
    // shows that bad neighbours do not spoil the rest of the sub-group.
    WriteFile("[BrushSettings]\nDrawOp3D\\fStrength=strong\nDrawOp3D\\fDepth=nan\nDrawOp3D\\fReduce=inf\n"
              "DrawOp3D\\fSpacingV2=0.5\nGoneOp3D\\fStrength=0.9\n");
    const auto pManager = MakeManager();

    Restore(*pManager);

    // Depth and reduce are not set here because TestVolOp gives them no default; they must equal
    // what a new BrushSettings holds.
    xgm::BrushSettings expected;
    expected.fStrength = 0.75f;
    expected.fRefinement = 0.25f;
    expected.fSpacing = 0.5f;
    EXPECT_EQ(StoredValues(expected), StoredValues(pManager->GetSettings(Brush(*pManager, "DrawOp3D"))));
    // Saving after such a restore must not clear the group: the strength of 0.9 for a brush this
    // manager does not know is still in the file.
    Save(*pManager);
    const std::unique_ptr<QSettings> pFile = Settings();
    EXPECT_EQ(0.9f, pFile->value("BrushSettings/GoneOp3D/fStrength").toFloat());
}

// Saving writes every record in the map and leaves the keys of brushes no
// longer there as they were.
TEST_F(PersistentBrushSettingsTest, SavingKeepsTheKeysOfBrushesNotInTheMap)
{
    WriteFile("[BrushSettings]\nRetiredOp3D\\fStrength=0.4\nRetiredOp3D\\bRefine=false\n");
    const auto pManager = MakeManager();
    // Asking for the record creates it, so the save has one sub-group to write next to the two
    // keys of RetiredOp3D.
    pManager->GetSettings(Brush(*pManager, "MoveOp3D")).fStrength = 0.6f;

    Save(*pManager);

    const std::unique_ptr<QSettings> pFile = Settings();
    // Compared as text to show that the key was left alone; a value passed through a float and
    // written again could come back with other digits than "0.4".
    EXPECT_EQ("0.4", pFile->value("BrushSettings/RetiredOp3D/fStrength").toString());
    EXPECT_EQ("false", pFile->value("BrushSettings/RetiredOp3D/bRefine").toString());
    EXPECT_EQ(0.6f, pFile->value("BrushSettings/MoveOp3D/fStrength").toFloat());
    // Nothing chosen yet: the brush keys are written empty and restore nothing.
    EXPECT_EQ("", pFile->value("BrushSettings/PrimaryVolBrush", "unset").toString());
}

TEST(PersistentBrushSettingsPartTest, TheDefaultPartIsADiscOf64Triangles)
{
    PersistentBrushSettingsManager manager;
    const std::shared_ptr<PolygonLibraryPart> pPart = manager.GetDefaultPolygonPart();
    ASSERT_NE(nullptr, pPart);
    EXPECT_EQ("DEFAULT_POLYGON_PART", pPart->GetName());
    EXPECT_TRUE(pPart->GetPath().isEmpty());
    EXPECT_EQ(nullptr, pPart->GetIcon());
    const xgm::VFTriangleMesh& mesh = pPart->GetMesh();
    // 65 vertices with 64 triangles fit a fan: 64 points on the rim and one shared centre.
    EXPECT_EQ(65u, mesh.GetVertexCount());
    EXPECT_EQ(64u, mesh.GetTriangleCount());
    Wm4::AxisAlignedBox3f bounds = mesh.GetBounds();
    EXPECT_NEAR(-1.0f, bounds.Min[0], 1e-6f);
    EXPECT_NEAR(1.0f, bounds.Max[0], 1e-6f);
    EXPECT_NEAR(1.0f, bounds.Max[1], 1e-3f);
    // Exact zeros, with no tolerance: the disc lies flat in the plane z = 0.
    EXPECT_EQ(0.0f, bounds.Min[2]);
    EXPECT_EQ(0.0f, bounds.Max[2]);
    // A second request returns the same object, so callers may compare parts by pointer.
    EXPECT_EQ(pPart, manager.GetDefaultPolygonPart());
}

TEST(PersistentBrushSettingsPartTest, SettingThePartReplacesItAndSignalsOnce)
{
    PersistentBrushSettingsManager manager;
    // Asked for before the signal is connected, so whatever happens when the default part is first
    // made cannot be counted below.
    const std::shared_ptr<PolygonLibraryPart> pDefault = manager.GetDefaultPolygonPart();
    int nSignals = 0;
    // Declared after nSignals and the manager and therefore destroyed before them, so the lambda
    // is disconnected while the counter it refers to still exists.
    xgm::ScopedSignalConnection connection =
        manager.GetDefaultPolygonPartChangedSignal().Connect([&nSignals] { ++nSignals; });
    const auto pChosen = std::make_shared<PolygonLibraryPart>();

    manager.SetDefaultPolygonPart(pChosen);

    EXPECT_EQ(1, nSignals);
    EXPECT_EQ(pChosen, manager.GetDefaultPolygonPart());
    // Read twice because the getter can also make a part; the repeat shows that it does not put a
    // default in place of the chosen one.
    EXPECT_EQ(pChosen, manager.GetDefaultPolygonPart());
}

TEST(PersistentBrushSettingsPartTest, BothFormsOfTheInstanceAreTheSameManager)
{
    const std::shared_ptr<PersistentBrushSettingsManager> pShared = PersistentBrushSettingsManager::GetSharedInstance();
    EXPECT_EQ(pShared.get(), PersistentBrushSettingsManager::GetInstance());
    // shared_from_this works only on an object already owned by a shared_ptr, so the instance must
    // be created as one and not as a plain static object.
    EXPECT_EQ(pShared, pShared->shared_from_this());
}

// The program's manager offers every standard brush, so stored choices can
// name any of them, and starts from the standard defaults.
TEST(PersistentBrushSettingsPartTest, TheProgramsManagerOffersTheStandardBrushes)
{
    // This manager is shared by the whole test process, so the test only reads from it.
    const std::shared_ptr<PersistentBrushSettingsManager> pShared = PersistentBrushSettingsManager::GetSharedInstance();
    for (const char* pName : {"Draw2Op3D", "RobustSmoothOp3D", "Draw2OpUV", "SmoothOpUV"}) {
        EXPECT_NE(pShared->FindBrushOperation(pName), nullptr) << pName;
    }
    ASSERT_NE(pShared->GetPrimaryVolBrush(), nullptr);
    ASSERT_NE(pShared->GetPrimarySurfBrush(), nullptr);
}

// The program's manager after a session of another window, put back: the
// standard choices again (not no brush at all), a new manager's options and
// records, and the stamp part made anew.
TEST(PersistentBrushSettingsPartTest, TheProgramsManagerPutBackStartsAsItWasMade)
{
    const std::shared_ptr<PersistentBrushSettingsManager> pShared = PersistentBrushSettingsManager::GetSharedInstance();
    const std::shared_ptr<xgm::BrushOperation> pDraw = pShared->FindBrushOperation("Draw2Op3D");
    ASSERT_NE(pDraw, nullptr);
    // The expected strength is taken from the brush itself, so the test holds even if the standard
    // defaults are changed.
    xgm::BrushSettings defaults;
    pDraw->GetDefaultSettings(defaults);
    pShared->SetPrimaryVolBrush(std::make_shared<TestVolOp>("Elsewhere3D"));
    pShared->SetPrimarySurfBrush(std::make_shared<TestSurfOp>("ElsewhereUV"));
    pShared->SetBrushSize(0.5f);
    pShared->SetSymmetric(true);
    // An offset from the default rather than a fixed number, so the changed strength differs from
    // the default whatever that is.
    pShared->GetSettings(pDraw).fStrength = defaults.fStrength + 0.25f;
    const std::shared_ptr<PolygonLibraryPart> pChosen = std::make_shared<PolygonLibraryPart>();
    pShared->SetDefaultPolygonPart(pChosen);

    // The reset works in place: pShared and other pointers to the manager stay valid and see the
    // restored state. It also drops the test brushes chosen above, so tests that run later in this
    // process do not meet them.
    PersistentBrushSettingsManager::ResetInstance();
    EXPECT_EQ(pShared.get(), PersistentBrushSettingsManager::GetInstance()) << "the same manager";
    ASSERT_NE(pShared->GetPrimaryVolBrush(), nullptr);
    ASSERT_NE(pShared->GetPrimarySurfBrush(), nullptr);
    EXPECT_EQ("TranslateOp3D", pShared->GetPrimaryVolBrush()->GetClassName()) << "Drag";
    EXPECT_EQ("Draw2OpUV", pShared->GetPrimarySurfBrush()->GetClassName());
    // A newly made BrushSettingsManager supplies the expected brush size, so no number has to be
    // repeated here.
    const BrushSettingsManager fresh;
    EXPECT_EQ(fresh.GetBrushSize(), pShared->GetBrushSize());
    EXPECT_FALSE(pShared->GetSymmetric());
    EXPECT_EQ(defaults.fStrength, pShared->GetSettings(pDraw).fStrength);
    // The chosen part is gone, and the name checked next shows that its replacement is the
    // generated default, not just some other part.
    EXPECT_NE(pChosen, pShared->GetDefaultPolygonPart());
    EXPECT_EQ("DEFAULT_POLYGON_PART", pShared->GetDefaultPolygonPart()->GetName());
}

}  // namespace
}  // namespace test
}  // namespace fc
