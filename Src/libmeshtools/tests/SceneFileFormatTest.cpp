// Scene files byte for byte: a checked-in golden file, files put together by
// a small writer here that knows only the file layout (lengths, record text,
// block directory) for versions 1 to 3, names and units as the file spells
// them, class names the factory does not make, the order objects are read in
// and a block whose length disagrees with the directory.

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "GSurfaceTestUtil.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/PivotSO.h"
#include "SceneGraph/SceneArchive.h"
#include "SceneGraph/SemanticDB.h"
#include "SceneTestUtil.h"
#include "platform/DebugOutput.h"

namespace fc {
namespace test {
namespace {

// ---- the file layout, read and written without the data store --------------------------------

struct RawSceneFile
{
    std::string sText;                                      // the record text
    std::vector<std::pair<int32_t, std::string>> vBlocks;  // (ID, bytes), in file order
};

// Writes the low byte first whatever the byte order of the machine: 300 becomes 2C 01 00 00.
void PutU32(std::string& s, uint32_t n)
{
    for (int k = 0; k < 4; ++k) {
        s.push_back(static_cast<char>((n >> (8 * k)) & 0xFF));
    }
}

// Reads what PutU32 writes. The position moves on only when four bytes were there; on failure both
// it and the number stay as they were.
bool GetU32(const std::string& s, size_t& at, uint32_t& n)
{
    // The size is tested first because s.size() - 4 is unsigned and would wrap to a huge number
    // for a string shorter than four bytes.
    if (s.size() < 4 || at > s.size() - 4) {
        return false;
    }
    n = 0;
    for (int k = 0; k < 4; ++k) {
        // Without the step through unsigned char, a byte of 0x80 or more could be sign-extended
        // where char is signed, and would set all the higher bits of the number.
        n |= static_cast<uint32_t>(static_cast<unsigned char>(s[at + k])) << (8 * k);
    }
    at += 4;
    return true;
}

// N, the text, D, the directory (count, then ID and size per block), then
// each block as its size and its bytes.
std::string Compose(const RawSceneFile& file)
{
    std::string s;
    PutU32(s, static_cast<uint32_t>(file.sText.size()));
    s += file.sText;
    // D counts the bytes that follow it up to the first block: 4 for the count and 8 for each
    // entry, so two blocks give 20.
    PutU32(s, static_cast<uint32_t>(4 + 8 * file.vBlocks.size()));
    PutU32(s, static_cast<uint32_t>(file.vBlocks.size()));
    for (const auto& block : file.vBlocks) {
        PutU32(s, static_cast<uint32_t>(block.first));
        PutU32(s, static_cast<uint32_t>(block.second.size()));
    }
    for (const auto& block : file.vBlocks) {
        // The size is written a second time, directly before the bytes. Decompose insists that
        // both copies agree.
        PutU32(s, static_cast<uint32_t>(block.second.size()));
        s += block.second;
    }
    return s;
}

::testing::AssertionResult Decompose(const std::string& s, RawSceneFile& file)
{
    // Walks the layout from front to back with one position. When a check fails, the result names
    // the part that was wrong, and the output may already hold the text and some of the blocks, so
    // callers use it only after success.
    size_t at = 0;
    uint32_t n = 0;
    // After a successful GetU32 the position is at most s.size(), so the subtraction cannot wrap,
    // whereas adding n to the position first would need its own overflow check.
    if (!GetU32(s, at, n) || n > s.size() - at) {
        return ::testing::AssertionFailure() << "record text length";
    }
    file.sText = s.substr(at, n);
    at += n;
    uint32_t nDirectory = 0, nCount = 0;
    if (!GetU32(s, at, nDirectory) || !GetU32(s, at, nCount)) {
        return ::testing::AssertionFailure() << "directory";
    }
    if (nDirectory != 4 + 8 * nCount) {
        return ::testing::AssertionFailure() << "directory length " << nDirectory << " for " << nCount << " blocks";
    }
    // The whole directory is read before the first block, as the entries stand together in front
    // of all the block data.
    std::vector<std::pair<uint32_t, uint32_t>> vEntries(nCount);
    for (auto& entry : vEntries) {
        if (!GetU32(s, at, entry.first) || !GetU32(s, at, entry.second)) {
            return ::testing::AssertionFailure() << "directory entry";
        }
    }
    file.vBlocks.clear();
    for (const auto& entry : vEntries) {
        uint32_t nSize = 0;
        // substr would quietly return fewer bytes if the size ran past the end, so the remaining
        // length is checked here.
        if (!GetU32(s, at, nSize) || nSize != entry.second || nSize > s.size() - at) {
            return ::testing::AssertionFailure() << "block " << entry.first;
        }
        file.vBlocks.emplace_back(static_cast<int32_t>(entry.first), s.substr(at, nSize));
        at += nSize;
    }
    // Leftover bytes are an error. A file that passes is therefore fully accounted for, and
    // Compose turns the result back into the same bytes.
    if (at != s.size()) {
        return ::testing::AssertionFailure() << (s.size() - at) << " bytes after the last block";
    }
    return ::testing::AssertionSuccess();
}

// Record IDs numbered 1, 2, ... in file order and UUIDs replaced by fixed
// ones in order of first appearance: what is left depends only on the scene.
std::string Normalised(const std::string& sText)
{
    // Equal UUIDs get equal replacements, so a link such as the pivot's ParentSO can still be
    // followed in the normalised text. The text may change its length, as record numbers can have
    // fewer digits than before; the length in front of it has to be written anew by Compose.
    std::string sOut;
    int nRecord = 0;
    std::map<std::string, std::string> uuids;
    // The first alternative takes a whole RecordID element, so other numbers in the text are left
    // alone. The second matches UUIDs in lower-case hex wherever they stand.
    const std::regex pattern("<RecordID>[0-9]+</RecordID>|[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");
    auto it = std::sregex_iterator(sText.begin(), sText.end(), pattern);
    size_t nLast = 0;
    for (; it != std::sregex_iterator(); ++it) {
        // The text between the previous match and this one is copied unchanged.
        sOut += sText.substr(nLast, it->position() - nLast);
        const std::string sMatch = it->str();
        // Only the RecordID alternative starts with an angle bracket, so the first character tells
        // which of the two matched.
        if (sMatch[0] == '<') {
            sOut += "<RecordID>" + std::to_string(++nRecord) + "</RecordID>";
        } else {
            auto found = uuids.find(sMatch);
            if (found == uuids.end()) {
                char buffer[40];
                // The map does not yet hold the new UUID, so the first one gets number 1 and ends
                // in 000000000001. The result has 36 characters, like a real UUID, and fits the
                // buffer with its closing zero.
                std::snprintf(buffer, sizeof(buffer), "00000000-0000-4000-8000-%012d", int(uuids.size() + 1));
                found = uuids.emplace(sMatch, buffer).first;
            }
            sOut += found->second;
        }
        nLast = it->position() + it->length();
    }
    // Adds what follows the last match; with no match at all this is the whole input.
    return sOut + sText.substr(nLast);
}

std::string FileBytes(const std::shared_ptr<SceneArchive>& pArchive)
{
    std::ostringstream out;
    pArchive->WriteSingleFileStream(out);
    return out.str();
}

// A failed read comes back as a null pointer, so tests can assert on the result directly.
std::shared_ptr<SceneArchive> ReadBytes(const std::string& s)
{
    auto pArchive = std::make_shared<SceneArchive>();
    std::istringstream in(s);
    return pArchive->ReadSingleFileStream(in) ? pArchive : nullptr;
}

// Runs of white space count as one separator and a trailing blank gives no empty word. The number
// of blanks has to be checked separately for that reason.
std::vector<std::string> Words(const std::string& s)
{
    std::istringstream in(s);
    std::vector<std::string> v;
    for (std::string w; in >> w;) {
        v.push_back(w);
    }
    return v;
}

// ---- golden file -----------------------------------------------------------------------------

std::string GoldenPath()
{
#ifdef SCENE_FILE_GOLDEN_DIR
    // The folder comes from the build. Without it the path is empty, the byte comparison is
    // skipped, and the field-by-field test uses bytes written on the spot.
    return std::string(SCENE_FILE_GOLDEN_DIR) + "/cube_and_pivot.fnx";
#else
    return "";
#endif
}

// One unit cube (ID 1) in millimetres with a pivot (ID 2, radius 0.3) linked to it.
std::string CubeAndPivotFile()
{
    SceneRig rig;
    auto pCube = MakeBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1));
    // The IDs are set by hand because they become part of the record names, MeshSO1 and PivotSO2,
    // which have to be the same in every run.
    pCube->SetID(1);
    rig.pScene->AddSceneObject(pCube, false);
    auto pPivot = std::make_shared<PivotSO>();
    pPivot->SetID(2);
    pPivot->SetFrame(xgm::Frame3f(Wm4::Vector3f(0.5f, 1.0f, 0.25f)));
    // 0.3 has no exact float, so the stored text also shows how the number is widened and printed.
    pPivot->SetRadius(0.3f);
    rig.pScene->AddSceneObject(pPivot, false);
    pPivot->SetParentSO(pCube);
    rig.pScene->SetUnits(3, false);
    rig.pScene->SetWorldUnitsScale(1.0);
    rig.pScene->SetGridIncrement(0.25);

    auto pArchive = std::make_shared<SceneArchive>();
    rig.pScene->Store(pArchive);
    const std::string s = FileBytes(pArchive);
    // The bytes have been taken by now, so undoing the link does not change the file that is
    // returned.
    pPivot->DetachFromParent();
    return s;
}

TEST(SceneFileGoldenTest, ACubeAndALinkedPivotWriteTheCheckedInBytes)
{
    RawSceneFile file;
    ASSERT_TRUE(Decompose(CubeAndPivotFile(), file));
    // Only the text holds values that differ between runs by design, namely the record IDs and
    // UUIDs; the blocks are compared exactly as they were written.
    file.sText = Normalised(file.sText);
    const std::string sBytes = Compose(file);

    const std::string sPath = GoldenPath();
    // The skip comes after Decompose, so the layout of the written file is checked even when there
    // is nothing to compare it with.
    if (sPath.empty()) {
        GTEST_SKIP() << "no golden folder configured";
    }
    const char* pWrite = std::getenv("FENNIC_WRITE_SCENE_GOLDEN");
    if (pWrite != nullptr && std::string(pWrite) == "1") {
        // The stream is a temporary and is closed at the end of this statement, so the read below
        // sees the complete file. In this mode the test goes on and compares the new file with the
        // bytes just written.
        std::ofstream(sPath, std::ios::binary) << sBytes;
    }
    std::ifstream in(sPath, std::ios::binary);
    ASSERT_TRUE(in.good()) << sPath << " is missing; run with FENNIC_WRITE_SCENE_GOLDEN=1";
    const std::string sGolden((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(sGolden.size(), sBytes.size());
    // Comparing inside EXPECT_TRUE keeps the binary contents out of the failure message; the sizes
    // are reported by the line above.
    EXPECT_TRUE(sGolden == sBytes) << "the scene file format changed";
}

// The golden file read field by field as the format lays it out, so that the
// checked-in bytes are known to be right and not only unchanged.
TEST(SceneFileGoldenTest, TheFileHoldsTheRecordsAndBlocksOfTheFormat)
{
    const std::string sPath = GoldenPath();
    std::string sBytes;
    if (!sPath.empty()) {
        std::ifstream in(sPath, std::ios::binary);
        sBytes.assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // A golden file that is missing or empty leaves no bytes here, and the test then checks a
    // freshly written file instead.
    if (sBytes.empty()) {
        sBytes = CubeAndPivotFile();
    }
    RawSceneFile file;
    ASSERT_TRUE(Decompose(sBytes, file));
    // rfind with position 0 can only match at the very start, which makes it a prefix test.
    ASSERT_EQ(0u, file.sText.rfind("<?xml version=\"1.0\"?>\n", 0)) << "declaration, then a line break";
    EXPECT_EQ(std::string::npos, file.sText.find('\0'));
    EXPECT_NE(std::string::npos, file.sText.find("\n\t<RecordID>")) << "tab indentation";

    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_buffer(file.sText.data(), file.sText.size()));
    std::vector<std::string> vRecords;
    // The text has no single root element: every record stands at the top level, and pugixml gives
    // them as children of the document.
    for (pugi::xml_node record : doc.children()) {
        if (record.type() != pugi::node_element) {
            continue;
        }
        vRecords.push_back(record.name());
        std::vector<std::string> vChildren;
        for (pugi::xml_node child : record.children()) {
            vChildren.push_back(child.name());
        }
        // Comparing whole vectors fixes the order of the elements as well as their names, and
        // catches additional ones.
        EXPECT_EQ((std::vector<std::string>{"RecordID", "RecordType", "Values", "SubRecords"}), vChildren)
            << record.name();
        EXPECT_STREQ(record.name(), record.child_value("RecordType"));
        EXPECT_FALSE(record.child("SubRecords").first_child()) << "scene files have no sub-records";
    }
    EXPECT_EQ((std::vector<std::string>{"SceneObjects", "MeshSO1", "PivotSO2", "SemanticDB", "DataStoreVersion"}),
              vRecords);

    // pugixml returns null nodes for names it does not find, so an absent record gives an empty
    // list here and an empty string from Value below, not a crash.
    auto ValueKeys = [&](const char* pRecord) {
        std::vector<std::string> v;
        for (pugi::xml_node value : doc.child(pRecord).child("Values").children()) {
            v.push_back(value.name());
        }
        return v;
    };
    auto Value = [&](const char* pRecord, const char* pKey) {
        return std::string(doc.child(pRecord).child("Values").child_value(pKey));
    };
    EXPECT_EQ((std::vector<std::string>{"WorldUnits", "WorldUnitsScale", "SceneTransform", "WorldUnitIncrement",
                                        "MeshSO1", "PivotSO2"}),
              ValueKeys("SceneObjects"));
    EXPECT_EQ("millimeters", Value("SceneObjects", "WorldUnits"));
    EXPECT_EQ("1", Value("SceneObjects", "WorldUnitsScale"));
    EXPECT_EQ("0.25", Value("SceneObjects", "WorldUnitIncrement"));
    // The scene record lists each object under its record name, with the class name as the value.
    // This is the entry from which the class to make is known.
    EXPECT_EQ("MeshSO", Value("SceneObjects", "MeshSO1"));
    EXPECT_EQ("PivotSO", Value("SceneObjects", "PivotSO2"));

    EXPECT_EQ((std::vector<std::string>{"SceneObjectID", "SceneObjectUUID", "SceneObjectStringID", "Visibility",
                                        "Filename", "MeshBlockID", "FileTransform", "LocalFrame"}),
              ValueKeys("MeshSO1"));
    EXPECT_EQ("1", Value("MeshSO1", "SceneObjectID"));
    EXPECT_EQ("1", Value("MeshSO1", "Visibility"));
    EXPECT_EQ("1", Value("MeshSO1", "MeshBlockID"));
    EXPECT_EQ((std::vector<std::string>{"SceneObjectID", "SceneObjectUUID", "SceneObjectStringID", "Visibility",
                                        "Frame", "Radius", "ParentSO"}),
              ValueKeys("PivotSO2"));
    // The pivot names its parent by UUID and not by the scene ID.
    EXPECT_EQ(Value("MeshSO1", "SceneObjectUUID"), Value("PivotSO2", "ParentSO"));
    // The float nearest to 0.3 is 0.30000001192092896 as a double. Sixteen significant digits
    // round it to 0.3000000119209290, and %g drops the last zero.
    EXPECT_EQ("0.300000011920929", Value("PivotSO2", "Radius")) << "the float in %.16g";
    // The number is the ID of a block in the directory; the mesh has block 1, and the database
    // comes second.
    EXPECT_EQ("2", Value("SemanticDB", "BinaryBlockID"));
    EXPECT_EQ("fennic 3", Value("DataStoreVersion", "Version"));

    // Transforms as 19 numbers, frames as 21 (rotation, the three axes, the
    // origin), each followed by one blank.
    struct
    {
        const char* pRecord;
        const char* pKey;
        size_t nCount;
    } numbers[] = {{"SceneObjects", "SceneTransform", 19},
                   {"MeshSO1", "FileTransform", 19},
                   {"MeshSO1", "LocalFrame", 21},
                   {"PivotSO2", "Frame", 21}};
    for (const auto& n : numbers) {
        const std::string s = Value(n.pRecord, n.pKey);
        EXPECT_EQ(n.nCount, Words(s).size()) << n.pKey;
        // With as many blanks as words and a blank at the very end, there is exactly one blank
        // after each number.
        EXPECT_EQ(n.nCount, static_cast<size_t>(std::count(s.begin(), s.end(), ' '))) << n.pKey;
        // back() must not be called on an empty string, so a value that is not there is turned
        // into a mismatch instead.
        EXPECT_EQ(' ', s.empty() ? '?' : s.back()) << n.pKey;
    }
    const std::vector<std::string> vFrame = Words(Value("PivotSO2", "Frame"));
    EXPECT_EQ((std::vector<std::string>{"0.5", "1", "0.25"}), std::vector<std::string>(vFrame.end() - 3, vFrame.end()))
        << "the origin last";

    // Two blocks: the mesh (ID 1) with its 152-byte transform record after the
    // surface, then the semantic database (ID 2).
    ASSERT_EQ(2u, file.vBlocks.size());
    EXPECT_EQ(1, file.vBlocks[0].first);
    EXPECT_EQ(2, file.vBlocks[1].first);
    // A second box with the same corners gives the expected surface bytes, so no copy of them has
    // to be kept in the test.
    const std::vector<unsigned char> vSurface =
        surftest::StoredBytes(*MakeBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1))->GetSurface());
    ASSERT_EQ(vSurface.size() + 152, file.vBlocks[0].second.size());
    // Only the surface part is compared, not the transform record behind it. The size assertion
    // above has to come first, as it keeps this comparison inside the block.
    EXPECT_TRUE(std::equal(vSurface.begin(), vSurface.end(),
                           reinterpret_cast<const unsigned char*>(file.vBlocks[0].second.data())));

    // And it reads back into a scene with the pivot linked to the cube.
    auto pArchive = ReadBytes(sBytes);
    ASSERT_TRUE(pArchive);
    EXPECT_EQ(3u, pArchive->GetVersionNumber());
    SceneRig target;
    ASSERT_TRUE(target.pScene->Restore(pArchive));
    ASSERT_EQ(2u, target.pScene->GetObjects().size());
    const auto pPivot = std::dynamic_pointer_cast<PivotSO>(target.pScene->GetObjects()[1]);
    ASSERT_TRUE(pPivot);
    EXPECT_EQ(target.pScene->GetObjects()[0], pPivot->GetLinkedSO());
    pPivot->DetachFromParent();
}

// ---- files written here, from the layout alone -----------------------------------------------

// "72,105," for "Hi": every UTF-16 code unit in decimal, each followed by a comma.
std::string NameCodes(const std::u16string& sName)
{
    // A character outside the 16-bit range would give two numbers, one for each half of its
    // surrogate pair.
    std::string s;
    for (char16_t c : sName) {
        s += std::to_string(static_cast<unsigned>(c)) + ",";
    }
    return s;
}

std::string Numbers(const std::vector<double>& v)
{
    std::string s;
    char buffer[32];
    for (double f : v) {
        // The longest output of this format, with sign, point and a three-digit exponent, is 24
        // characters with the blank, so 32 bytes are enough.
        std::snprintf(buffer, sizeof(buffer), "%.16g ", f);
        s += buffer;
    }
    return s;
}

// Rotation (row by row), translation, scale, order flag, origin.
std::string TransformText(const Wm4::Vector3d& vTranslation, const Wm4::Vector3d& vOrigin)
{
    // 9 + 3 + 3 + 1 + 3 = 19 numbers, here with no rotation, a scale of 1 and the flag at 0.
    return Numbers({1, 0, 0, 0, 1, 0, 0, 0, 1, vTranslation[0], vTranslation[1], vTranslation[2], 1, 1, 1, 0,
                    vOrigin[0], vOrigin[1], vOrigin[2]});
}

// Rotation row by row, the three axes, the origin.
std::string FrameText(const Wm4::Vector3d& vOrigin)
{
    // 9 + 9 + 3 = 21 numbers; the rotation is the identity and the axes are those of the world.
    return Numbers({1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0, 1, vOrigin[0], vOrigin[1], vOrigin[2]});
}

// Builds a scene file step by step without Store. The constructor puts the scene record first,
// AddMesh and AddPivot each append a record and enter its name in that scene record, and Bytes
// turns everything into a file. Nothing may be put in front of the scene record, since both
// methods reach it as vRecords[0].
struct HandWrittenFile
{
    struct Record
    {
        std::string sName;
        std::vector<std::pair<std::string, std::string>> vValues;
    };

    // The reference points into the vector and holds only until the next Add, which may move the
    // records.
    Record& Add(const std::string& sName)
    {
        vRecords.push_back({sName, {}});
        return vRecords.back();
    }

    /// A mesh object record and its block (a unit cube surface and a zeroed
    /// transform record); the FileTransform value only when given.
    void AddMesh(int nID, const std::u16string& sName, const std::string& sFileTransform, const std::string& sClass,
                 const std::string& sUUID)
    {
        const std::string sKey = "MeshSO" + std::to_string(nID);
        // The class is given separately from the record name, which starts with MeshSO in any
        // case. A test can thus offer a class name that does not fit the record.
        vRecords[0].vValues.emplace_back(sKey, sClass);
        // Block IDs count from 1 in the order of adding, and the same number is written as
        // MeshBlockID below, which ties the record to its block.
        const int32_t nBlock = static_cast<int32_t>(vBlocks.size()) + 1;
        const std::vector<unsigned char> vSurface =
            surftest::StoredBytes(*MakeBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1))->GetSurface());
        vBlocks.emplace_back(nBlock, std::string(vSurface.begin(), vSurface.end()) + std::string(152, '\0'));
        Record& r = Add(sKey);
        r.vValues = {{"SceneObjectID", std::to_string(nID)},
                     {"SceneObjectUUID", sUUID},
                     {"SceneObjectStringID", NameCodes(sName)},
                     {"Visibility", "1"},
                     {"Filename", "cube.stl"},
                     {"MeshBlockID", std::to_string(nBlock)}};
        // An empty string leaves the value out altogether; it does not write an empty element.
        if (!sFileTransform.empty()) {
            r.vValues.emplace_back("FileTransform", sFileTransform);
        }
        r.vValues.emplace_back("LocalFrame", FrameText(Wm4::Vector3d(0, 0, 0)));
    }

    // The pivot's own UUID is fixed, so a file with distinct UUIDs can hold one such pivot. The
    // parent may be a mesh that is added later, as only its UUID is written.
    void AddPivot(int nID, const std::string& sParentUUID)
    {
        const std::string sKey = "PivotSO" + std::to_string(nID);
        vRecords[0].vValues.emplace_back(sKey, "PivotSO");
        Record& r = Add(sKey);
        r.vValues = {{"SceneObjectID", std::to_string(nID)},
                     {"SceneObjectUUID", "5e0a1b2c-3d4e-4f50-8a6b-7c8d9e0f1a2b"},
                     {"SceneObjectStringID", NameCodes(u"Pivot")},
                     {"Visibility", "1"},
                     {"Frame", FrameText(Wm4::Vector3d(0, 0, 2))},
                     {"Radius", "0.5"},
                     {"ParentSO", sParentUUID}};
    }

    // Names and values go into the text without XML escaping, so they must not contain characters
    // such as an ampersand or an opening angle bracket.
    std::string Bytes(const std::string& sVersion) const
    {
        std::string sText = "<?xml version=\"1.0\"?>\n";
        // Record IDs only have to differ from each other here; they run on from 100 and have
        // nothing to do with the object IDs.
        int nID = 100;
        // The version record is added to a copy, so Bytes leaves the object unchanged and can be
        // called again with another version.
        std::vector<Record> vAll = vRecords;
        vAll.push_back({"DataStoreVersion", {{"Version", sVersion}}});
        for (const Record& r : vAll) {
            sText += "<" + r.sName + ">\n\t<RecordID>" + std::to_string(nID++) + "</RecordID>\n\t<RecordType>" +
                     r.sName + "</RecordType>\n\t<Values>\n";
            for (const auto& v : r.vValues) {
                sText += "\t\t<" + v.first + ">" + v.second + "</" + v.first + ">\n";
            }
            sText += "\t</Values>\n\t<SubRecords />\n</" + r.sName + ">\n";
        }
        return Compose({sText, vBlocks});
    }

    // The unit text is written as given, so names that are not known can be tried too.
    explicit HandWrittenFile(const std::string& sUnits = "mm")
    {
        Add("SceneObjects").vValues = {{"WorldUnits", sUnits},
                           {"WorldUnitsScale", "1"},
                           {"SceneTransform", TransformText(Wm4::Vector3d(0, 0, 0), Wm4::Vector3d(0, 0, 0))},
                           {"WorldUnitIncrement", "0.5"}};
    }

    std::vector<Record> vRecords;  // the scene record first
    std::vector<std::pair<int32_t, std::string>> vBlocks;
};

const char* const kCubeUUID = "0f1e2d3c-4b5a-4968-8776-a5b4c3d2e1f0";

struct VersionCase
{
    const char* pVersion;
    // Whether the mesh record has a FileTransform value at all.
    bool bWithTransform;
    // The expected result of Restore. When it is false, the two vectors below are not looked at.
    bool bRestores;
    Wm4::Vector3d vOrigin;  // of the restored file transform
    Wm4::Vector3d vTranslation;
};

// Lets the test framework print the version text for a case instead of the raw bytes of the
// struct.
std::ostream& operator<<(std::ostream& out, const VersionCase& c) { return out << c.pVersion; }

class SceneFileVersionTest : public ::testing::TestWithParam<VersionCase>
{
};

// The stored file transform moves by (1, 2, 3) and has its origin at (7, 8, 9).
TEST_P(SceneFileVersionTest, MeshFileTransformsAreReadAsTheVersionSays)
{
    const VersionCase& c = GetParam();
    HandWrittenFile file;
    // The name goes beyond ASCII, but every character fits one 16-bit unit. It therefore has the
    // same number of elements in a wstring whether wchar_t has two bytes or four.
    const std::u16string sName = u"Gie\u00dfkanne \u03a9 \u6c34";
    file.AddMesh(4, sName,
                 c.bWithTransform ? TransformText(Wm4::Vector3d(1, 2, 3), Wm4::Vector3d(7, 8, 9)) : std::string(),
                 "MeshSO", kCubeUUID);
    // Reading the file succeeds in every case, including those without a needed transform; that is
    // only found out by Restore.
    auto pArchive = ReadBytes(file.Bytes(c.pVersion));
    ASSERT_TRUE(pArchive);
    SceneRig target;
    xgm::DebugOutputCapture quiet;
    ASSERT_EQ(c.bRestores, target.pScene->Restore(pArchive));
    if (!c.bRestores) {
        // A restore that fails must not leave part of the scene behind.
        EXPECT_TRUE(target.pScene->GetObjects().empty());
        return;
    }
    ASSERT_EQ(1u, target.pScene->GetObjects().size());
    const auto pMesh = std::dynamic_pointer_cast<MeshSO>(target.pScene->GetObjects()[0]);
    ASSERT_TRUE(pMesh);
    EXPECT_EQ(4, pMesh->GetID());
    EXPECT_EQ(kCubeUUID, pMesh->GetUUID());
    EXPECT_EQ(std::wstring(L"Gie\u00dfkanne \u03a9 \u6c34"), pMesh->GetName());
    // A cube has six faces of two triangles each.
    EXPECT_EQ(12u, pMesh->GetSurface()->GetMesh()->GetTriangleCount());
    const xgm::XForm3d& xform = pMesh->GetFileTransform();
    for (int k = 0; k < 3; ++k) {
        EXPECT_DOUBLE_EQ(c.vTranslation[k], xform.GetTranslation()[k]) << k;
        // For version 3 the stored origin (7, 8, 9) is passed over and (-1, -2, -3) is expected,
        // from the translation (1, 2, 3).
        EXPECT_DOUBLE_EQ(c.vOrigin[k], xform.GetCenter()[k]) << k;
    }

    // Written again, the name comes out in the same code units.
    auto pOut = std::make_shared<SceneArchive>();
    target.pScene->Store(pOut);
    std::string sCodes;
    // The mesh keeps its ID of 4 through Restore, so it is stored again under the same record
    // name.
    pOut->GetSerializer().FindRecord("MeshSO4")->GetString("SceneObjectStringID", sCodes);
    EXPECT_EQ(NameCodes(sName), sCodes);
}

// The stored numbers are the same in every case that has them, so the different results come from
// the version text alone.
INSTANTIATE_TEST_SUITE_P(
    Versions, SceneFileVersionTest,
    ::testing::Values(
        // Version 1 has no file transform; one that is there is not read.
        VersionCase{"fennic 1", true, true, Wm4::Vector3d(0, 0, 0), Wm4::Vector3d(0, 0, 0)},
        VersionCase{"fennic 1", false, true, Wm4::Vector3d(0, 0, 0), Wm4::Vector3d(0, 0, 0)},
        // Version 2: as stored; a mesh without it is not read.
        VersionCase{"fennic 2", true, true, Wm4::Vector3d(7, 8, 9), Wm4::Vector3d(1, 2, 3)},
        VersionCase{"fennic 2", false, false, Wm4::Vector3d(0, 0, 0), Wm4::Vector3d(0, 0, 0)},
        // Version 3: the origin is the negated translation.
        VersionCase{"fennic 3", true, true, Wm4::Vector3d(-1, -2, -3), Wm4::Vector3d(1, 2, 3)},
        VersionCase{"fennic 3", false, false, Wm4::Vector3d(0, 0, 0), Wm4::Vector3d(0, 0, 0)}));

TEST(SceneFileUnitsTest, NamesAndAbbreviationsReadBackAndUnknownCodesWriteQuestionMarks)
{
    // The names are matched with their case, so MM and Millimeters count as unknown and give 0.
    // The question marks written for an unknown code read back as 0 as well.
    const std::pair<const char*, int> names[] = {
        {"centimeters", 1}, {"cm", 1},  {"inches", 2},        {"in", 2},  {"millimeters", 3},
        {"mm", 3},          {"MM", 0},  {"Millimeters", 0},  {"??", 0}, {"meters", 0},
    };
    for (const auto& n : names) {
        SCOPED_TRACE(n.first);
        HandWrittenFile file(n.first);
        file.AddMesh(1, u"Cube", TransformText(Wm4::Vector3d(0, 0, 0), Wm4::Vector3d(0, 0, 0)), "MeshSO", kCubeUUID);
        auto pArchive = ReadBytes(file.Bytes("fennic 3"));
        ASSERT_TRUE(pArchive);
        SceneRig target;
        // The scene starts in inches, so the rows that expect 0 show that an unknown name resets
        // the unit and does not leave the old one in place.
        target.pScene->SetUnits(2, false);
        ASSERT_TRUE(target.pScene->Restore(pArchive));
        EXPECT_EQ(n.second, target.pScene->GetUnits());
    }

    // Codes on both sides of the valid range 1 to 3 are tried, and one far outside it.
    const std::pair<int, const char*> codes[] = {{1, "centimeters"}, {2, "inches"}, {3, "millimeters"},
                                                 {0, "??"},          {4, "??"},     {99, "??"}};
    for (const auto& c : codes) {
        SCOPED_TRACE(c.first);
        SceneRig rig;
        rig.AddBox();
        rig.pScene->SetUnits(c.first, false);
        auto pArchive = std::make_shared<SceneArchive>();
        rig.pScene->Store(pArchive);
        std::string sUnits;
        pArchive->GetSerializer().FindRecord("SceneObjects")->GetString("WorldUnits", sUnits);
        EXPECT_EQ(c.second, sUnits);
    }
}

// Class names the factory does not make: logged (a long one cut where the
// log line's 1024-byte buffer ends) and skipped; the rest of the scene loads.
TEST(SceneFileClassNameTest, UnknownClassesAreLoggedAndSkipped)
{
    const std::string sLong(4096, 'Q');
    // Two of the names differ from MeshSO only by case or by a trailing blank, so the factory has
    // to match exactly. The last is a real class given a record that was written for a mesh.
    for (const std::string& sClass : {sLong, std::string("meshso"), std::string("MeshSO "), std::string("PivotSO")}) {
        SCOPED_TRACE(sClass.substr(0, 12));
        HandWrittenFile file;
        file.AddMesh(1, u"Odd", TransformText(Wm4::Vector3d(0, 0, 0), Wm4::Vector3d(0, 0, 0)), sClass,
                     "11111111-2222-4333-8444-555555555555");
        file.AddMesh(2, u"Cube", TransformText(Wm4::Vector3d(0, 0, 0), Wm4::Vector3d(0, 0, 0)), "MeshSO", kCubeUUID);
        auto pArchive = ReadBytes(file.Bytes("fennic 3"));
        ASSERT_TRUE(pArchive);
        SceneRig target;
        // The capture has to be in place before Restore, because the log line is written while the
        // objects are made.
        xgm::DebugOutputCapture capture;
        ASSERT_TRUE(target.pScene->Restore(pArchive));
        ASSERT_EQ(1u, target.pScene->GetObjects().size());
        // The good mesh comes after the odd one, so finding it shows that loading went on past the
        // failure.
        EXPECT_EQ(2, target.pScene->GetObjects()[0]->GetID());
        if (sClass == "PivotSO") {
            // A known class that cannot read a mesh record is skipped quietly.
            EXPECT_EQ(std::string::npos, capture.Text().find("unknown class name"));
            continue;
        }
        const std::string sLine = "[SOFactory::Make] unknown class name " + sClass + "\n";
        // A buffer of 1024 bytes holds 1023 characters and the closing zero. The short names fit
        // with their line break; for the long one the cut takes the line break too.
        const std::string sLogged = sLine.substr(0, 1023);
        // Only the start is compared, so later messages in the capture do not matter.
        EXPECT_EQ(sLogged, capture.Text().substr(0, sLogged.size()));
        // The fixed part of the line has 37 characters, which leaves room for 1023 - 37 = 986 of
        // the letters, so a run of 1000 must not occur.
        EXPECT_EQ(std::string::npos, capture.Text().find(std::string(1000, 'Q'))) << "the long name is cut";
    }
}

TEST(SceneFileOrderTest, ObjectsComeBackInTheByteOrderOfTheirKeys)
{
    HandWrittenFile file;
    // The pivot is written before the mesh it refers to, so the link must not depend on the order
    // of the records in the file.
    file.AddPivot(1, kCubeUUID);
    file.AddMesh(2, u"Two", TransformText(Wm4::Vector3d(0, 0, 0), Wm4::Vector3d(0, 0, 0)), "MeshSO",
                 "22222222-2222-4222-8222-222222222222");
    file.AddMesh(10, u"Ten", TransformText(Wm4::Vector3d(0, 0, 0), Wm4::Vector3d(0, 0, 0)), "MeshSO", kCubeUUID);
    auto pArchive = ReadBytes(file.Bytes("fennic 3"));
    ASSERT_TRUE(pArchive);
    SceneRig target;
    ASSERT_TRUE(target.pScene->Restore(pArchive));
    std::vector<int32_t> vIDs;
    for (const auto& pObject : target.pScene->GetObjects()) {
        vIDs.push_back(pObject->GetID());
    }
    // Keys are compared as text and not by number: 1 sorts before 2, which puts MeshSO10 ahead of
    // MeshSO2, and M sorts before P.
    EXPECT_EQ((std::vector<int32_t>{10, 2, 1}), vIDs) << "MeshSO10, MeshSO2, PivotSO1";
    const auto pPivot = std::dynamic_pointer_cast<PivotSO>(target.pScene->GetObjects()[2]);
    ASSERT_TRUE(pPivot);
    EXPECT_EQ(target.pScene->GetObjects()[0], pPivot->GetLinkedSO()) << "linked through the UUID";
    pPivot->DetachFromParent();
    // No database record: the database stays as a new scene's.
    xgm::BinarySerializer restored, fresh;
    target.pScene->GetSemanticDB()->Serialize(restored);
    // The temporary rig lives until the end of the statement, so its database is still there while
    // it is being written.
    SceneRig().pScene->GetSemanticDB()->Serialize(fresh);
    EXPECT_EQ(fresh.GetBuffer(), restored.GetBuffer());
}

TEST(SceneFileBlockTest, ABlockLengthThatDisagreesWithTheDirectoryFailsTheRead)
{
    HandWrittenFile file;
    file.AddMesh(1, u"Cube", TransformText(Wm4::Vector3d(0, 0, 0), Wm4::Vector3d(0, 0, 0)), "MeshSO", kCubeUUID);
    const std::string sGood = file.Bytes("fennic 3");
    // The unchanged file has to read first; otherwise the failure below could have some other
    // cause.
    ASSERT_TRUE(ReadBytes(sGood));

    // The directory entry's size (the last four bytes of the directory) one less.
    RawSceneFile raw;
    ASSERT_TRUE(Decompose(sGood, raw));
    // Steps over N, the text, D, the count and the block's ID to the low byte of the size in the
    // only directory entry.
    const size_t nSizeAt = 4 + raw.sText.size() + 4 + 4 + 4;
    std::string sBad = sGood;
    // The size in front of the block's bytes stays as it was, so the two copies now differ. Were
    // the byte 0, it would become 255, which differs just as well.
    sBad[nSizeAt] = static_cast<char>(static_cast<unsigned char>(sBad[nSizeAt]) - 1);
    EXPECT_FALSE(ReadBytes(sBad));
}

}  // namespace
}  // namespace test
}  // namespace fc
