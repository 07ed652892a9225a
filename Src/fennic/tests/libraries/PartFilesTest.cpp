// The part-file triple: the ".prt" text key by key against a checked-in
// golden file (also under a comma-decimal locale), round trips of every
// field, and the reading rules for missing, duplicate and damaged records.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <clocale>
#include <sstream>
#include <string>
#include <vector>

#include "LibraryTestUtil.h"
#include "base/Serializer.h"
#include "image/Image.h"
#include "libraries/PartLibrary.h"
#include "mesh/surface/GSurface.h"
#include "mesh/surface/MaterialSet.h"

namespace fc {
namespace test {
namespace {

// The golden part: identity frame at (0.1, 2, -3.5), units 2, hint set,
// preference 3, a hard boundary over the quad's first three vertices.
xgm::MeshPart GoldenPart()
{
    // The tests below rely on these values: the golden file holds them as text, the round-trip
    // test keeps the hint set here, and the copy test expects units 2 and four vertices. A changed
    // value needs the golden file changed with it.
    xgm::MeshPart part = MakeQuadPart();
    // 0.1f has no exact binary form and both 0.1 and -3.5 need a decimal separator, so this origin
    // shows how the writer rounds and which separator it uses.
    part.m_Frame.SetOrigin(Wm4::Vector3f(0.1f, 2.0f, -3.5f));
    part.m_nUnits = 2;
    part.m_bFixedSizeHint = true;
    part.m_nAppendOperationPreference = 3;
    part.m_Boundary.m_nType = xgm::PartBoundary::Hard;
    part.m_Boundary.m_nLoopIndex = -1;
    part.m_Boundary.m_vLoop = {0, 1, 2};
    // The UVs and normals run parallel to the loop, one entry per loop vertex, so all three lists
    // have three entries here.
    part.m_Boundary.m_vUVs = {Wm4::Vector2f(0, 0), Wm4::Vector2f(1, 0), Wm4::Vector2f(0.5f, 1)};
    part.m_Boundary.m_vNormals.assign(3, Wm4::Vector3f(0, 0, 1));
    return part;
}

// Record ids are the process's sequence numbers: compare without them.
std::string WithoutRecordIDs(std::string sText)
{
    // Every id is replaced, so "<RecordID>17</RecordID>" becomes "<RecordID>0</RecordID>". Only
    // the written text goes through here, so the golden file must itself hold 0 in each id.
    return QString::fromStdString(sText)
        .replace(QRegularExpression(QStringLiteral("<RecordID>[0-9]+</RecordID>")),
                 QStringLiteral("<RecordID>0</RecordID>"))
        .toStdString();
}

std::string Golden()
{
    return ReadTextFile(QString::fromUtf8(FENNIC_TEST_DATA_DIR) + QStringLiteral("/parts/golden.obj.prt"));
}

bool WritePart(const xgm::MeshPart& part, const QString& sPath)
{
    // The writer takes the library's wrapper, not a bare mesh part. Only m_Part is filled in; the
    // target path is passed separately.
    PartLibrary::Part libraryPart;
    libraryPart.m_Part = part;
    return PartLibrary::WritePartFiles(libraryPart, sPath);
}

TEST(PartFilesTest, DescriptionMatchesTheGoldenFile)
{
    const QString sPath = FreshFolder("golden") + "/golden.obj";
    ASSERT_TRUE(WritePart(GoldenPart(), sPath));
    // This is an exact text comparison, so key order, white space and number format are all fixed
    // by the golden file.
    EXPECT_EQ(WithoutRecordIDs(ReadTextFile(sPath + ".prt")), Golden());
    EXPECT_TRUE(QFileInfo(sPath).isFile());
    EXPECT_FALSE(QFileInfo(sPath + ".png").exists()) << "no icon, no icon file";
}

TEST(PartFilesTest, DescriptionIsTheSameUnderACommaDecimalLocale)
{
    // With a null locale, setlocale only queries. The name is copied into a string because a later
    // setlocale call may overwrite the buffer it returned.
    const std::string sOld = std::setlocale(LC_ALL, nullptr);
    // A failed setlocale leaves the locale as it was, so the skip needs no restore.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    }
    const QString sPath = FreshFolder("german") + "/golden.obj";
    // The result is kept and asserted only after the locale is restored. An ASSERT here would
    // return from the test on failure and leave the comma locale set for the tests that follow in
    // this process.
    const bool bOK = WritePart(GoldenPart(), sPath);
    std::setlocale(LC_ALL, sOld.c_str());
    ASSERT_TRUE(bOK);
    EXPECT_EQ(WithoutRecordIDs(ReadTextFile(sPath + ".prt")), Golden());
}

void ExpectSameFrame(const xgm::Frame3<float>& a, const xgm::Frame3<float>& b)
{
    // The rotation matrix and the axes are both compared, with the few-ulp tolerance of
    // EXPECT_FLOAT_EQ. EXPECT is used rather than ASSERT so that one failure still reports the
    // other elements.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(a.GetOrigin()[i], b.GetOrigin()[i]);
        for (int j = 0; j < 3; ++j) {
            EXPECT_FLOAT_EQ(a.GetRotation()(i, j), b.GetRotation()(i, j));
            EXPECT_FLOAT_EQ(a.GetAxis(i)[j], b.GetAxis(i)[j]);
        }
    }
}

struct RoundTripCase
{
    // Also names the case's folder, so it must be usable as a folder name.
    const char* pName;
    uint32_t nPartType;
    int32_t nBoundaryType;
    // Differs from nBoundaryType only where the written value is not a known type: 5 is expected
    // back as 1.
    int32_t nExpectedType;
    // When false, the whole boundary is reset to its defaults, and nBoundaryType has no effect.
    bool bWithLoop;
    // The boundary flag the reader reports, not its return value. The case without a loop still
    // reads successfully but reports false.
    bool bExpectValid;
};

TEST(PartFilesTest, EveryFieldRoundTrips)
{
    // In "odd_type" the two numbers are treated differently: part type 7 must come back unchanged,
    // while boundary type 5 falls back to 1.
    const RoundTripCase vCases[] = {
        {"open", 0, 0, 0, true, true},
        {"smooth", 0, 1, 1, true, true},
        {"solid", 1, 1, 1, false, false},
        {"odd_type", 7, 5, 1, true, true},
    };
    for (const RoundTripCase& c : vCases) {
        SCOPED_TRACE(c.pName);
        xgm::MeshPart part = GoldenPart();
        part.m_nPartType = c.nPartType;
        part.m_Frame = xgm::Frame3<float>(Wm4::Vector3f(1.25f, -2.0f, 0.3f));
        // The normal is almost of unit length (0.09 + 0.16 + 0.75 is about 1) and lies along no
        // axis, so the rotation has fractional entries to carry through the text.
        part.m_Frame.SetFromNormal(Wm4::Vector3f(0.3f, 0.4f, 0.866f));
        // Units and preference differ from the golden part's 2 and 3, so leftovers of those values
        // would be noticed.
        part.m_nUnits = 11;
        part.m_nAppendOperationPreference = 4;
        part.m_Boundary.m_nType = c.nBoundaryType;
        part.m_Boundary.m_nLoopIndex = 2;
        if (c.bWithLoop) {
            // All four quad vertices in descending order, so a reader that sorted or renumbered
            // them would fail. The ids stay within 0 to 3 because an id outside the mesh makes the
            // boundary invalid.
            part.m_Boundary.m_vLoop = {3, 2, 1, 0};
            // The UVs are compared exactly further down, so the text must carry enough digits to
            // restore each float. Written with six fixed decimals, 1e-7 would come back as 0.
            part.m_Boundary.m_vUVs = {Wm4::Vector2f(0.1f, 0.2f), Wm4::Vector2f(-1, 3), Wm4::Vector2f(5, 6),
                                      Wm4::Vector2f(1e-7f, 7)};
            part.m_Boundary.m_vNormals = {Wm4::Vector3f(0, 1, 0), Wm4::Vector3f(0.6f, 0.8f, 0),
                                          Wm4::Vector3f(0, 0, -1), Wm4::Vector3f(1, 0, 0)};
        } else {
            // This replaces the type and loop index set above as well, which is why the loop index
            // is later compared with the part's own value and not with 2.
            part.m_Boundary = xgm::PartBoundary();
        }
        // The extra dot matters: the companions are named by appending to the full file name,
        // giving "a.b.obj.prt".
        const QString sPath = FreshFolder(c.pName) + "/a.b.obj";
        ASSERT_TRUE(WritePart(part, sPath));

        xgm::MeshPart read;
        Wm4::AxisAlignedBox3f bounds;
        bool bValid = false;
        ASSERT_TRUE(PartLibrary::ReadPartFiles(sPath, read, bounds, bValid));
        EXPECT_EQ(bValid, c.bExpectValid);
        EXPECT_EQ(read.m_nPartType, c.nPartType);
        ExpectSameFrame(read.m_Frame, part.m_Frame);
        EXPECT_EQ(read.m_nUnits, 11);
        // The hint is not set in this loop; it is still true from GoldenPart.
        EXPECT_TRUE(read.m_bFixedSizeHint);
        EXPECT_EQ(read.m_nAppendOperationPreference, 4);
        EXPECT_EQ(read.m_Boundary.m_nType, c.nExpectedType);
        EXPECT_EQ(read.m_Boundary.m_nLoopIndex, part.m_Boundary.m_nLoopIndex);
        EXPECT_EQ(read.m_Boundary.m_vLoop, part.m_Boundary.m_vLoop);
        // The sizes are asserted because the loop below indexes the written UVs by the size of the
        // list that was read.
        ASSERT_EQ(read.m_Boundary.m_vUVs.size(), part.m_Boundary.m_vUVs.size());
        for (size_t i = 0; i < read.m_Boundary.m_vUVs.size(); ++i) {
            EXPECT_EQ(read.m_Boundary.m_vUVs[i], part.m_Boundary.m_vUVs[i]);
            EXPECT_EQ(read.m_Boundary.m_vNormals[i], part.m_Boundary.m_vNormals[i]);
        }
        EXPECT_EQ(read.Mesh().GetVertexCount(), 4u);
        EXPECT_EQ(read.Mesh().GetTriangleCount(), 2u);
        // The box is computed by the read. A maximum of 2 in x and 4 in z fits the centre (1, 0,
        // 2) that the reading rules expect for the same quad.
        EXPECT_FLOAT_EQ(bounds.Max[0], 2.0f);
        EXPECT_FLOAT_EQ(bounds.Max[2], 4.0f);
    }
}

TEST(PartFilesTest, IconTravelsInThePngCompanion)
{
    xgm::MeshPart part = GoldenPart();
    // Width and height differ so that swapping them would show in the size checks.
    part.m_pIcon = std::make_shared<xgm::Image>(30, 20, 4);
    part.m_pIcon->Fill(Wm4::Vector4f(0, 1, 0, 1));
    const QString sPath = FreshFolder("icon") + "/a.b.obj";
    ASSERT_TRUE(WritePart(part, sPath));
    EXPECT_TRUE(QFileInfo(sPath + ".png").isFile());
    EXPECT_TRUE(QFileInfo(sPath + ".prt").isFile());
    // The part starts out empty, so an icon found in it after the read can only have come from the
    // files.
    xgm::MeshPart read;
    Wm4::AxisAlignedBox3f bounds;
    bool bValid = false;
    ASSERT_TRUE(PartLibrary::ReadPartFiles(sPath, read, bounds, bValid));
    ASSERT_NE(read.m_pIcon, nullptr);
    EXPECT_EQ(read.m_pIcon->Width(), 30u);
    EXPECT_EQ(read.m_pIcon->Height(), 20u);
    // Channel 1 is green; the fill value 1.0 is stored as the byte 255.
    EXPECT_EQ(read.m_pIcon->GetPixel(3, 3)[1], 255);
}

TEST(PartFilesTest, CopiesOfAPartHaveTheirOwnSurfaceAndShareTheIcon)
{
    xgm::MeshPart part = GoldenPart();
    part.m_pIcon = std::make_shared<xgm::Image>(2, 2, 4);
    xgm::MeshPart copy;
    // The copy is declared first and assigned afterwards so that the assignment operator is
    // tested. Written as one declaration with an initializer, it would run the copy constructor
    // instead.
    copy = part;
    // Growing the copy's mesh must leave the source at four vertices; with a shared surface both
    // would report five.
    copy.Mesh().AppendVertex(Wm4::Vector3f(9, 9, 9));
    EXPECT_EQ(part.Mesh().GetVertexCount(), 4u);
    EXPECT_EQ(copy.Mesh().GetVertexCount(), 5u);
    // This compares pointers, not pixels: both parts refer to one image, so a change to its pixels
    // through either part shows in both.
    EXPECT_EQ(copy.m_pIcon, part.m_pIcon);
    EXPECT_EQ(copy.m_Boundary.m_vLoop, part.m_Boundary.m_vLoop);
    EXPECT_EQ(copy.m_nUnits, 2);
}

// ---- Reading rules ------------------------------------------------------------------

const char* const s_pPartInfo =
    "<PartInfo><RecordID>1</RecordID><RecordType>PartInfo</RecordType><Values>"
    "<PartType>1</PartType>"
    "<PartFrame>1 0 0 0 1 0 0 0 1 1 0 0 0 1 0 0 0 1 5 6 7 </PartFrame>"
    "<PartUnits>2</PartUnits><FixedSizeHint>9</FixedSizeHint>"
    "<AppendOperationPreference>3</AppendOperationPreference>"
    "</Values><SubRecords/></PartInfo>";

// Wraps the given values in one record. An empty string gives a record without values, which the
// duplicate-record case uses. The id is the same for each call, so two records in one document
// carry equal ids.
std::string Boundary(const std::string& sValues)
{
    return "<Boundary><RecordID>2</RecordID><RecordType>Boundary</RecordType><Values>" + sValues +
           "</Values><SubRecords/></Boundary>";
}

// Each list starts with its own count: "3 0 1 2 " is three ids, and "3 0 0 1 0 1 1 " is the three
// pairs (0, 0), (1, 0), (1, 1). The table below edits this text by literal match, trailing blanks
// included, so a change here must be followed there.
const std::string s_sGoodValues =
    "<BoundaryType>Hard</BoundaryType><BoundaryLoopIndex>4</BoundaryLoopIndex><BoundarySize>3</BoundarySize>"
    "<BoundaryLoop>3 0 1 2 </BoundaryLoop><BoundaryUV>3 0 0 1 0 1 1 </BoundaryUV>"
    "<BoundaryNormal>3 0 1 0 0 1 0 0 1 0 </BoundaryNormal>";

std::string Replace(std::string s, const std::string& sFrom, const std::string& sTo)
{
    // Only the first match is replaced. Without a match the text is returned unchanged, so a
    // pattern that no longer fits would leave its case running on the good document.
    const size_t n = s.find(sFrom);
    if (n != std::string::npos) {
        s.replace(n, sFrom.size(), sTo);
    }
    return s;
}

// Selects the group of checks in the switch at the end of the test. The box centre is used when
// the document parses but has no PartInfo; a PartInfo that merely lacks its PartFrame gets the
// default frame.
enum FrameKind
{
    FrameFromFile,    // origin (5, 6, 7)
    FrameDefault,     // origin 0, identity
    FrameBoxCentre    // origin (1, 0, 2), Z along world +Y
};

struct ReadRuleCase
{
    const char* pName;
    bool bWriteFile;
    // Written to the ".prt" file as it stands; ignored when bWriteFile is false.
    std::string sDocument;
    // The expected boundary flag. The read itself must succeed in every case, whatever the state
    // of the description.
    bool bExpectValid;
    uint32_t nPartType;
    FrameKind eFrame;
    int32_t nBoundaryType;
    // An invalid boundary can still keep its loop: with id 4 on a mesh of vertices 0 to 3, all
    // three ids and UVs remain and only the flag turns false.
    size_t nLoopSize;
    size_t nUVSize;
};

TEST(PartFilesTest, ReadingRules)
{
    const std::string sGood = Boundary(s_sGoodValues);
    const std::string sDecl = "<?xml version=\"1.0\"?>";
    // BoundarySize acts as an upper limit on the loop, not as its exact length: 4000000000 accepts
    // a loop of 3, while 2 rejects it and leaves loop and UVs empty. A UV count of 0 is allowed,
    // but 2 UVs for 3 vertices are not. A malformed id keeps a loop of size 3 but no UVs. With two
    // Boundary records the first one's values stay, yet the flag is false, whereas a second
    // PartInfo is simply ignored.
    const ReadRuleCase vCases[] = {
        {"complete", true, sDecl + s_pPartInfo + sGood, true, 1, FrameFromFile, 0, 3, 3},
        {"no description file", false, "", false, 0, FrameDefault, 1, 0, 0},
        {"unparsable description", true, "<PartInfo><Values>", false, 0, FrameDefault, 1, 0, 0},
        {"no PartInfo record", true, sDecl + sGood, true, 0, FrameBoxCentre, 0, 3, 3},
        {"PartInfo without PartFrame", true,
         sDecl + Replace(s_pPartInfo, "<PartFrame>1 0 0 0 1 0 0 0 1 1 0 0 0 1 0 0 0 1 5 6 7 </PartFrame>", "") + sGood,
         true, 1, FrameDefault, 0, 3, 3},
        {"two PartInfo records, first used", true,
         sDecl + s_pPartInfo + Replace(s_pPartInfo, "<PartType>1</PartType>", "<PartType>5</PartType>") + sGood,
         true, 1, FrameFromFile, 0, 3, 3},
        {"two Boundary records", true, sDecl + s_pPartInfo + sGood + Boundary(""), false, 1, FrameFromFile, 0, 3,
         3},
        {"no Boundary record", true, sDecl + s_pPartInfo, false, 1, FrameFromFile, 1, 0, 0},
        {"values in another order", true,
         sDecl + s_pPartInfo +
             Boundary("<BoundaryNormal>3 0 1 0 0 1 0 0 1 0 </BoundaryNormal><BoundaryUV>3 0 0 1 0 1 1 </BoundaryUV>"
                      "<BoundaryLoop>3 0 1 2 </BoundaryLoop><BoundarySize>3</BoundarySize>"
                      "<BoundaryType>Hard</BoundaryType>"),
         true, 1, FrameFromFile, 0, 3, 3},
        {"type Smooth", true, sDecl + s_pPartInfo + Boundary(Replace(s_sGoodValues, ">Hard<", ">Smooth<")), true, 1,
         FrameFromFile, 1, 3, 3},
        {"type unknown", true, sDecl + s_pPartInfo + Boundary(Replace(s_sGoodValues, ">Hard<", ">[ERROR-UNKNOWN]<")),
         true, 1, FrameFromFile, 1, 3, 3},
        {"type in lower case", true, sDecl + s_pPartInfo + Boundary(Replace(s_sGoodValues, ">Hard<", ">hard<")), true,
         1, FrameFromFile, 1, 3, 3},
        {"type missing", true,
         sDecl + s_pPartInfo + Boundary(Replace(s_sGoodValues, "<BoundaryType>Hard</BoundaryType>", "")), true, 1,
         FrameFromFile, 1, 3, 3},
        {"empty loop", true,
         sDecl + s_pPartInfo +
             Boundary("<BoundaryType>Smooth</BoundaryType><BoundaryLoopIndex>0</BoundaryLoopIndex>"
                      "<BoundarySize>0</BoundarySize><BoundaryLoop>0 </BoundaryLoop><BoundaryUV>0 </BoundaryUV>"
                      "<BoundaryNormal>0 </BoundaryNormal>"),
         false, 1, FrameFromFile, 1, 0, 0},
        {"no UVs, normals still read", true,
         sDecl + s_pPartInfo + Boundary(Replace(s_sGoodValues, "3 0 0 1 0 1 1 ", "0 ")), true, 1, FrameFromFile, 0,
         3, 0},
        {"loop longer than BoundarySize", true,
         sDecl + s_pPartInfo + Boundary(Replace(s_sGoodValues, "<BoundarySize>3<", "<BoundarySize>2<")), false, 1,
         FrameFromFile, 0, 0, 0},
        {"loop number malformed", true,
         sDecl + s_pPartInfo + Boundary(Replace(s_sGoodValues, "3 0 1 2 ", "3 0 x 2 ")), false, 1, FrameFromFile, 0,
         3, 0},
        {"vertex id beyond the mesh", true,
         sDecl + s_pPartInfo + Boundary(Replace(s_sGoodValues, "3 0 1 2 ", "3 0 1 4 ")), false, 1, FrameFromFile, 0,
         3, 3},
        {"UV list shorter than the loop", true,
         sDecl + s_pPartInfo + Boundary(Replace(s_sGoodValues, "3 0 0 1 0 1 1 ", "2 0 0 1 0 ")), false, 1,
         FrameFromFile, 0, 3, 2},
        {"normal list shorter than the loop", true,
         sDecl + s_pPartInfo + Boundary(Replace(s_sGoodValues, "3 0 1 0 0 1 0 0 1 0 ", "1 0 1 0 ")), false, 1,
         FrameFromFile, 0, 3, 3},
        {"huge BoundarySize allocates nothing large", true,
         sDecl + s_pPartInfo + Boundary(Replace(s_sGoodValues, "<BoundarySize>3<", "<BoundarySize>4000000000<")),
         true, 1, FrameFromFile, 0, 3, 3},
    };
    for (const ReadRuleCase& c : vCases) {
        SCOPED_TRACE(c.pName);
        const QString sPath = FreshFolder("rules") + "/part.obj";
        // A complete part is written first so that the mesh is good in each case, and then only
        // its description is replaced.
        ASSERT_TRUE(WritePart(MakeQuadPart(), sPath));
        // Without this, the case that writes no document would read the description just written
        // by WritePart.
        QFile::remove(sPath + ".prt");
        if (c.bWriteFile) {
            WriteTextFile(sPath + ".prt", c.sDocument);
        }
        xgm::MeshPart read;
        Wm4::AxisAlignedBox3f bounds;
        // Starts as the opposite of the expected value, so the check passes only if the reader
        // really sets the flag.
        bool bValid = !c.bExpectValid;
        ASSERT_TRUE(PartLibrary::ReadPartFiles(sPath, read, bounds, bValid));
        EXPECT_EQ(bValid, c.bExpectValid);
        EXPECT_EQ(read.m_nPartType, c.nPartType);
        EXPECT_EQ(read.m_Boundary.m_nType, c.nBoundaryType);
        EXPECT_EQ(read.m_Boundary.m_vLoop.size(), c.nLoopSize);
        EXPECT_EQ(read.m_Boundary.m_vUVs.size(), c.nUVSize);
        // The size alone would not reveal memory reserved from the huge BoundarySize, since the
        // loop ends up with three ids either way.
        EXPECT_LT(read.m_Boundary.m_vLoop.capacity(), 1000u);
        const Wm4::Vector3f vOrigin = read.m_Frame.GetOrigin();
        switch (c.eFrame) {
        case FrameFromFile:
            // PartFrame holds 21 numbers: two 3 by 3 blocks and then the origin, so 5 6 7 are the
            // last three.
            EXPECT_EQ(vOrigin, Wm4::Vector3f(5, 6, 7));
            EXPECT_EQ(read.m_nUnits, 2);
            // The document says 9, so a value other than 1 also has to read as true.
            EXPECT_TRUE(read.m_bFixedSizeHint);
            EXPECT_EQ(read.m_nAppendOperationPreference, 3);
            break;
        case FrameDefault:
            EXPECT_EQ(vOrigin, Wm4::Vector3f(0, 0, 0));
            EXPECT_EQ(read.m_Frame.GetAxis(2), Wm4::Vector3f(0, 0, 1));
            break;
        case FrameBoxCentre:
            EXPECT_EQ(vOrigin, Wm4::Vector3f(1, 0, 2));
            // The axis is compared with a tolerance, and one component is enough: if a unit axis
            // has y close to 1, its x and z are close to 0.
            EXPECT_NEAR(read.m_Frame.GetAxis(2)[1], 1.0f, 1e-6f);
            break;
        }
    }
}

TEST(PartFilesTest, UnreadableMeshesFail)
{
    const QString sFolder = FreshFolder("bad");
    // One file has no geometry and the other has vertices but no faces. Unlike a damaged
    // description, either must make the read itself fail.
    WriteTextFile(sFolder + "/empty.obj", "# nothing\n");
    WriteTextFile(sFolder + "/points.obj", "v 0 0 0\nv 1 0 0\n");
    for (const char* pName : {"missing.obj", "empty.obj", "points.obj"}) {
        SCOPED_TRACE(pName);
        xgm::MeshPart read;
        Wm4::AxisAlignedBox3f bounds;
        bool bValid = true;
        EXPECT_FALSE(PartLibrary::ReadPartFiles(sFolder + "/" + pName, read, bounds, bValid));
    }
}

TEST(PartFilesTest, MaterialNamesCannotSteerTexturePaths)
{
    xgm::MeshPart part = GoldenPart();
    std::shared_ptr<xgm::MaterialSet> pMaterials = part.Surface().GetMaterialSet(true);
    auto pMaterial = pMaterials->AddGeneratedMaterial(true, 8, false);
    ASSERT_NE(pMaterial, nullptr);
    // Seen from the "inner" folder, two steps up lead to the parent of sFolder, which is where
    // "escape" would appear if the name were used as a path.
    pMaterial->SetName("../../escape/../x");
    // The part goes one level below sFolder so that a texture written one step up would land in a
    // folder that is otherwise free of files.
    const QString sFolder = FreshFolder("materials");
    ASSERT_TRUE(QDir(sFolder).mkpath("inner"));
    const QString sPath = sFolder + "/inner/a.b.obj";
    WritePart(part, sPath);
    // Only files are listed, so the "inner" folder itself does not count.
    QStringList vOutside = QDir(sFolder).entryList(QDir::Files);
    EXPECT_TRUE(vOutside.isEmpty()) << vOutside.join(' ').toStdString();
    EXPECT_FALSE(QDir(sFolder + "/../escape").exists());
    // The texture name starts with the part's file name up to its first dot, so "a.b.obj" gives
    // "a_". The pattern does not match an icon, which would be called "a.b.obj.png".
    const QStringList vInside = QDir(sFolder + "/inner").entryList({"a_*.png"}, QDir::Files);
    EXPECT_EQ(vInside.size(), 1) << QDir(sFolder + "/inner").entryList().join(' ').toStdString();
}

}  // namespace
}  // namespace test
}  // namespace fc
