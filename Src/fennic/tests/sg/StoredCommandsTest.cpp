// A stored command set's byte forms against their layouts written out byte by
// byte, the appenders and getters, and restores of bytes that are not a
// whole set.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "sg/StoredCommands.h"

namespace fc::test {
namespace {

using SC = StoredCommands;
using Bytes = std::vector<unsigned char>;

// The expected bytes of a form, written value by value.
struct Expect
{
    // Bytes collect in the order of the calls. Tests read this member directly and put a count in
    // front of it where a whole set is expected.
    Bytes b;
    // The four bytes are copied in the host's own order, so I(1) gives 01 00 00 00 on a
    // little-endian machine. Returning *this lets a layout be written as one chain, left to right.
    Expect& I(int32_t n)
    {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(&n);
        b.insert(b.end(), p, p + 4);
        return *this;
    }
    Expect& F(float f)
    {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(&f);
        b.insert(b.end(), p, p + 4);
        return *this;
    }
    Expect& V(float x, float y, float z) { return F(x).F(y).F(z); }
    Expect& Byte(unsigned char c)
    {
        b.push_back(c);
        return *this;
    }
    // A name is a block of fixed size behind its length. "union" becomes the int 32, five letters
    // and 27 zero bytes, 36 bytes in all, and an empty name still takes the same 36. Letters past
    // the 32nd would be dropped by the loop.
    Expect& Name(const std::string& s)
    {
        I(32);
        for (int i = 0; i < 32; ++i)
            b.push_back(i < static_cast<int>(s.size()) ? static_cast<unsigned char>(s[i]) : 0);
        return *this;
    }
    // A text that isn't empty has its length written twice, first as the record's length and then
    // as the size of the byte block. "Cube" gives 4, 4 and four letters, 12 bytes. An empty text
    // is a single zero int with no block after it. No NUL is added here, so a caller that expects
    // one has to put it in the string.
    Expect& Text(const std::string& s)
    {
        I(static_cast<int32_t>(s.size()));
        if (!s.empty()) {
            I(static_cast<int32_t>(s.size()));
            b.insert(b.end(), s.begin(), s.end());
        }
        return *this;
    }
    // The first int counts elements and the second counts bytes, so {5, 9} gives 2, 8, 5, 9. As
    // with Text, an empty list stops after its zero count.
    Expect& Ints(const std::vector<int32_t>& v)
    {
        I(static_cast<int32_t>(v.size()));
        if (!v.empty()) {
            I(static_cast<int32_t>(4 * v.size()));
            for (int32_t n : v)
                I(n);
        }
        return *this;
    }
    Expect& Floats(const std::vector<float>& v)
    {
        I(static_cast<int32_t>(v.size()));
        if (!v.empty()) {
            I(static_cast<int32_t>(4 * v.size()));
            for (float f : v)
                F(f);
        }
        return *this;
    }
    // The Z axis goes out straight after the origin, before X and Y. The twelve floats take 48
    // bytes, and no length comes before them.
    Expect& Frame(const SC::Frame& f)
    {
        return V(f.vOrigin.x, f.vOrigin.y, f.vOrigin.z)
            .V(f.vZ.x, f.vZ.y, f.vZ.z)
            .V(f.vX.x, f.vX.y, f.vX.z)
            .V(f.vY.x, f.vY.y, f.vY.z);
    }
};

// Each call uses a new serializer, so the bytes hold this one set and nothing from an earlier
// call. They are returned by value and outlive the serializer.
Bytes CommandForm(const SC& set)
{
    xgm::BinarySerializer s;
    set.Store(s);
    return s.GetBuffer();
}

Bytes ResultForm(const SC& set)
{
    xgm::BinarySerializer s;
    set.StoreResults(s);
    return s.GetBuffer();
}

// The three axes differ from each other and the origin isn't zero, so a store that writes the
// vectors in another order gives other bytes.
const SC::Frame kFrame(SC::Vector{1, 2, 3}, SC::Vector{1, 0, 0}, SC::Vector{0, 1, 0}, SC::Vector{0, 0, 1});

// One command of one category: how a client appends it, what an executor
// writes as its results, and the two forms' bytes after the count.
struct FormRow
{
    const char* pName;
    // Has to append exactly one record. One test runs it on an empty set and then reads index 0,
    // another runs all the rows on one shared set.
    std::function<void(SC&)> append;
    // Receives the record that append has just made. An empty function leaves the results as a new
    // record has them, which is why those rows expect zeros in the result form.
    std::function<void(SC::Command&)> answer;
    // Starts at the entry's type. The set's leading count is left out because the test adds it.
    Expect command;
    Expect result;
};

// The order of the first rows matters: the round-trip test expects the mouse row at index 0 and
// the "union" row at index 3. New rows belong after those.
std::vector<FormRow> FormRows()
{
    std::vector<FormRow> rows;
    // The three button flags are stored as ints of four bytes, 1, 0, 1, between the second int and
    // the position. A mouse command has nothing to report, so its result entry is the type alone.
    rows.push_back({"mouse_flags_left_middle_right", [](SC& s) { s.AppendMousePress(true, false, true, 10.5f, 20, true); },
                    [](SC::Command&) {}, Expect().I(0).I(0).I(1).I(0).I(1).F(10.5f).F(20).I(1), Expect().I(0)});
    // The five zeros between the sub type 7 and the vectors are fields this appender doesn't fill.
    // They are still stored, since camera entries have one layout whatever their sub type. The
    // result entry likewise writes its whole zero frame and view.
    rows.push_back({"camera_look_at", [](SC& s) { s.AppendSetCameraLookAt({1, 2, 3}, {4, 5, 6}, {0, 0, 1}); },
                    [](SC::Command&) {},
                    Expect().I(1).I(7).F(0).F(0).I(0).I(0).I(0).V(1, 2, 3).V(4, 5, 6).V(0, 0, 1),
                    Expect().I(1).I(7).Frame(SC::Frame(SC::Vector{0, 0, 0}, SC::Vector{0, 0, 0}, SC::Vector{0, 0, 0}, SC::Vector{0, 0, 0}))
                        .V(0, 0, 0).F(0).I(0).I(0)});
    rows.push_back({"camera_state_result_has_no_bOK", [](SC& s) { s.AppendGetCameraState(); },
                    [](SC::Command& c) {
                        c.r.camera.fFrame = kFrame;
                        c.r.camera.vTarget = {7, 8, 9};
                        c.r.camera.fFieldOfView = 45;
                        c.r.camera.nViewportWidth = 640;
                        c.r.camera.nViewportHeight = 480;
                    },
                    Expect().I(1).I(8).F(0).F(0).I(0).I(0).I(0).V(0, 0, 0).V(0, 0, 0).V(0, 0, 0),
                    Expect().I(1).I(8).Frame(kFrame).V(7, 8, 9).F(45).I(640).I(480)});
    rows.push_back({"begin_tool", [](SC& s) { s.AppendBeginTool("union"); }, [](SC::Command&) {},
                    Expect().I(3).Name("union"), Expect().I(3)});
    rows.push_back({"complete_tool", [](SC& s) { s.AppendCompleteTool("accept"); }, [](SC::Command&) {},
                    Expect().I(4).Name("accept"), Expect().I(4)});
    // The int after the name tells how to read what follows: 0 here means one float of four bytes.
    // The unanswered result holds a zero bOK, the empty name block, kind 0 and four zero bytes of
    // value.
    rows.push_back({"set_float_parameter", [](SC& s) { s.AppendSetToolParameter("strength", 0.25f); },
                    [](SC::Command&) {}, Expect().I(5).Name("strength").I(0).F(0.25f),
                    Expect().I(5).I(0).Name("").I(0).I(0)});
    // Kind 3 is followed by its three floats with no length between.
    rows.push_back({"set_vector_parameter", [](SC& s) { s.AppendSetToolParameter("axis", SC::Vector{0, 1, 0}); },
                    [](SC::Command&) {}, Expect().I(5).Name("axis").I(3).V(0, 1, 0), Expect().I(5).I(0).Name("").I(0).I(0)});
    // Unlike a vector, a matrix has its byte length in front of its floats: 9 floats of 4 bytes
    // make 36. A restore checks that number, as the row with eight floats shows.
    rows.push_back({"set_matrix_parameter", [](SC& s) { s.AppendSetToolParameter("rotation", 1, 0, 0, 0, 1, 0, 0, 0, 1); },
                    [](SC::Command&) {},
                    Expect().I(5).Name("rotation").I(4).I(36).F(1).F(0).F(0).F(0).F(1).F(0).F(0).F(0).F(1),
                    Expect().I(5).I(0).Name("").I(0).I(0)});
    rows.push_back({"utility_string", [](SC& s) { s.AppendToolUtilityString("load", "a.obj"); }, [](SC::Command&) {},
                    Expect().I(5).Name("load").I(26).Text("a.obj"), Expect().I(5).I(0).Name("").I(0).I(0)});
    // Results number their value kinds differently from commands. A vector is 3 when it is set and
    // 13 when it is returned, and here 13 comes right after the name block.
    rows.push_back({"get_parameter_result_has_no_sub_type", [](SC& s) { s.AppendGetToolParameter("density"); },
                    [](SC::Command& c) {
                        c.r.toolParam.bOK = 1;
                        std::strcpy(c.r.toolParam.sName, "density");
                        c.r.toolParam.eValueType = SC::VectorValue;
                        c.r.toolParam.vValue = {1, 2, 3};
                    },
                    Expect().I(5).Name("density").I(9).I(0), Expect().I(5).I(1).Name("density").I(13).V(1, 2, 3)});
    // The 64 bytes are 4 for the type, 4 for the sub type, 4 for the empty text, 4 for the empty
    // list and 48 for the frame. The StoreToBuffer test counts on this size.
    rows.push_back({"empty_scene_entry_is_64_bytes", [](SC& s) { s.AppendListObjects(); },
                    [](SC::Command& c) {
                        c.r.scene.bOK = 1;
                        c.r.scene.vIntList.nCount = 2;
                        c.r.scene.vIntList.pData[0] = 5;
                        c.r.scene.vIntList.pData[1] = 9;
                    },
                    Expect().I(6).I(5).I(0).I(0).Frame(SC::Frame(SC::Vector{0, 0, 0}, SC::Vector{0, 0, 0}, SC::Vector{0, 0, 0}, SC::Vector{0, 0, 0})),
                    Expect().I(6).I(5).I(1).I(0).Ints({5, 9})});
    // The two 12s are different things: the first is the sub type and the one in the list is the
    // object's id. The command's text is 4 bytes without a NUL, while the result's is 5 with it,
    // so a reader can't assume the same length for both.
    rows.push_back({"scene_name_and_id", [](SC& s) { s.AppendSetObjectName(12, "Cube"); },
                    [](SC::Command& c) {
                        c.r.scene.bOK = 1;
                        std::strcpy(c.r.scene.sString.pData, "Cube");
                        c.r.scene.sString.nLength = 5;  // the executors count the NUL
                    },
                    Expect().I(6).I(12).Text("Cube").Ints({12}).Frame(SC::Frame(SC::Vector{0, 0, 0}, SC::Vector{0, 0, 0}, SC::Vector{0, 0, 0}, SC::Vector{0, 0, 0})),
                    Expect().I(6).I(12).I(1).Text(std::string("Cube\0", 5)).Ints({})});
    // Selection entries share one layout too. A cube leaves the second vector, the int and the
    // list at zero, and the empty name still takes its full 36 bytes.
    rows.push_back({"selection_carries_an_empty_name_block", [](SC& s) { s.AppendSelectInCube({1, 2, 3}, 0.5f); },
                    [](SC::Command& c) {
                        c.r.select.bOK = 1;
                        c.r.select.vIntList.nCount = 1;
                        c.r.select.vIntList.pData[0] = 4;
                    },
                    Expect().I(7).I(8).F(1).F(2).F(3).F(0).F(0).F(0).F(0.5f).I(0).Name("").Ints({}),
                    Expect().I(7).I(8).I(1).Ints({4})});
    // The arguments are taken in pairs: the 1st, 3rd and 5th make the first stored vector, the
    // 2nd, 4th and 6th the second. So 1 to 6 is stored as 1, 3, 5 and then 2, 4, 6.
    rows.push_back({"select_in_box_order", [](SC& s) { s.AppendSelectInBox(1, 2, 3, 4, 5, 6); }, [](SC::Command&) {},
                    Expect().I(7).I(9).F(1).F(3).F(5).F(2).F(4).F(6).F(0).I(0).Name("").Ints({}),
                    Expect().I(7).I(9).I(0).Ints({})});
    // A point is stored as four floats, with a 1 added after its coordinates. The count in front
    // is of floats, not points: 4, then 16 bytes.
    rows.push_back({"brush_point", [](SC& s) { s.AppendBrushStrokePoint({1, 2, 3}); }, [](SC::Command&) {},
                    Expect().I(8).I(0).Floats({1, 2, 3, 1}), Expect().I(8)});
    // The single byte at the end makes this entry 73 bytes long, so entries after it in a shared
    // set don't start on a multiple of four.
    rows.push_back({"part_flag_is_one_byte", [](SC& s) { s.AppendInsertPart("Hook", kFrame, 2.5f, true); },
                    [](SC::Command& c) {
                        c.r.part.bOK = 1;
                        c.r.part.vIntList.nCount = 1;
                        c.r.part.vIntList.pData[0] = 3;
                    },
                    Expect().I(9).I(0).Text("Hook").Frame(kFrame).F(2.5f).Byte(1), Expect().I(9).I(0).I(1).Ints({3})});
    rows.push_back({"stamp", [](SC& s) { s.AppendInsertPolygonStamp(1, 2, 3, 0.5f); },
                    [](SC::Command& c) {
                        c.r.stamp.bOK = 1;
                        c.r.stamp.nValue = 17;
                    },
                    Expect().I(10).I(0).F(1).F(2).F(3).F(0.5f), Expect().I(10).I(0).I(1).I(17)});
    rows.push_back({"spatial_ray", [](SC& s) { s.AppendFindRayIntersection({0, 0, 5}, {0, 0, -1}); },
                    [](SC::Command& c) {
                        c.r.spatial.bOK = 1;
                        c.r.spatial.vFloatList.nCount = 3;
                        c.r.spatial.vFloatList.pData[0] = 0;
                        c.r.spatial.vFloatList.pData[1] = 0;
                        c.r.spatial.vFloatList.pData[2] = 1;
                    },
                    Expect().I(11).I(2).F(0).F(0).F(5).F(0).F(0).F(-1), Expect().I(11).I(2).I(1).Floats({0, 0, 1})});
    rows.push_back({"query_point", [](SC& s) { s.AppendSceneToWorldPoint({1, 2, 3}); },
                    [](SC::Command& c) {
                        c.r.query.bOK = 1;
                        c.r.query.vPoint = {10, 20, 30};
                    },
                    Expect().I(12).I(3).I(0).V(1, 2, 3).I(0), Expect().I(12).I(3).I(1).V(10, 20, 30).Ints({})});
    // The record is made as a tool command and its type is then overwritten. The name "x" stays in
    // the record but isn't stored, because the type decides what is written. Count() - 1 finds the
    // record in a shared set as well.
    rows.push_back({"no_category_is_its_type_alone", [](SC& s) { s.AppendBeginTool("x"); s.At(s.Count() - 1).eType = 2; },
                    [](SC::Command&) {}, Expect().I(2), Expect().I(2)});
    rows.push_back({"unknown_category_is_its_type_alone", [](SC& s) { s.AppendBeginTool("x"); s.At(s.Count() - 1).eType = 99; },
                    [](SC::Command&) {}, Expect().I(99), Expect().I(99)});
    return rows;
}

// Each row gets its own set, so a failure points to one layout. The expected bytes are the count 1
// followed by the row's entry.
TEST(StoredCommandsFormTest, EachCategoryStoresItsEntryInBothForms)
{
    for (const FormRow& row : FormRows()) {
        SCOPED_TRACE(row.pName);
        SC set;
        row.append(set);
        row.answer(set.At(0));
        Expect c = Expect().I(1);
        c.b.insert(c.b.end(), row.command.b.begin(), row.command.b.end());
        EXPECT_EQ(CommandForm(set), c.b);
        Expect r = Expect().I(1);
        r.b.insert(r.b.end(), row.result.b.begin(), row.result.b.end());
        EXPECT_EQ(ResultForm(set), r.b);
    }
}

// All the categories go into one set because an entry carries no length of its own. A reader that
// takes too many or too few bytes from one entry misreads the entries after it, including the ones
// that are a type alone.
TEST(StoredCommandsFormTest, EveryCategoryComesBackFromBothFormsAsItWent)
{
    SC sent;
    for (const FormRow& row : FormRows()) {
        row.append(sent);
        row.answer(sent.At(sent.Count() - 1));
    }
    const Bytes commands = CommandForm(sent);
    const Bytes results = ResultForm(sent);

    SC received;
    ASSERT_TRUE(received.RestoreFromBuffer(commands.data(), commands.size())) << received.GetRestoreError();
    EXPECT_EQ(received.Count(), sent.Count());
    EXPECT_EQ(CommandForm(received), commands);
    EXPECT_STREQ(received.At(3).c.tool.sName, "union");
    EXPECT_EQ(received.At(0).c.mouse.bRightButton, 1);
    EXPECT_EQ(received.At(0).c.mouse.bMiddleButton, 0);

    // The client restores the results into its own copy of the set.
    ASSERT_TRUE(sent.RestoreResultsFromBuffer(results.data(), results.size())) << sent.GetRestoreError();
    EXPECT_EQ(ResultForm(sent), results);
    EXPECT_EQ(CommandForm(sent), commands);  // arguments the result form does not carry are kept

    // With no records to restore into, the set has to build them from the count and types in the
    // result bytes.
    SC fresh;
    ASSERT_TRUE(fresh.RestoreResultsFromBuffer(results.data(), results.size()));
    EXPECT_EQ(ResultForm(fresh), results);
}

// The four bytes are the count 0. Both restores replace what the set holds, so records appended
// earlier are gone afterwards.
TEST(StoredCommandsFormTest, AnEmptySetIsFourZeroBytesAndRestoringThemEmptiesASet)
{
    SC empty;
    EXPECT_EQ(CommandForm(empty), Bytes(4, 0));
    EXPECT_EQ(ResultForm(empty), Bytes(4, 0));
    SC set;
    set.AppendListObjects();
    set.AppendSelectAll();
    const Bytes zero(4, 0);
    ASSERT_TRUE(set.RestoreFromBuffer(zero.data(), zero.size()));
    EXPECT_EQ(set.Count(), 0u);
    set.AppendListObjects();
    ASSERT_TRUE(set.RestoreResultsFromBuffer(zero.data(), zero.size()));
    EXPECT_EQ(set.Count(), 0u);
}

// Storing twice still gives 68 bytes, the count and one scene entry, rather than 136.
TEST(StoredCommandsFormTest, StoreToBufferReplacesTheSetsOwnBytes)
{
    SC set;
    set.AppendListObjects();
    set.StoreToBuffer();
    set.StoreToBuffer();
    ASSERT_EQ(set.GetStoredSize(), 4u + 64u);
    // The 0xAB filler makes a byte that wasn't copied show up in the comparison. The first 8
    // stored bytes are the count 1 and the type 6.
    Bytes copy(8, 0xAB);
    set.CopyStoredBytes(copy.data(), 8);
    EXPECT_EQ(copy, (Expect().I(1).I(6).b));
    Bytes whole(200, 0);
    set.CopyStoredBytes(whole.data(), 200);  // at most the stored size
    EXPECT_EQ(whole[4 + 64], 0);
}

// The room for a text is 4096 bytes, 4095 letters and a NUL that nLength leaves out. A name has 31
// letters and a NUL.
TEST(StoredCommandsRecordTest, TextsAndNamesFillTheirRoomWithTheirNulLast)
{
    SC set;
    const std::string text(4095, 't');
    set.AppendOpenScene(text);
    // The reads through this reference come before the next append, so they don't depend on
    // records staying where they are when the set grows.
    const SC::StringBuffer& b = set.At(0).c.scene.sString;
    EXPECT_EQ(b.nLength, 4095);
    EXPECT_EQ(b.pData[4094], 't');
    EXPECT_EQ(b.pData[4095], '\0');

    set.AppendOpenScene(std::string(5000, 'u'));  // cut to the room
    EXPECT_EQ(set.At(1).c.scene.sString.nLength, 4095);

    const std::string name(31, 'n');
    set.AppendBeginTool(name);
    EXPECT_EQ(std::string(set.At(2).c.tool.sName), name);
    EXPECT_EQ(set.At(2).c.tool.sName[31], '\0');
    // These 37 letters are cut to the first 31, which leaves the same name as before.
    set.AppendBeginTool(name + "longer");
    EXPECT_EQ(std::string(set.At(3).c.tool.sName), name);
}

TEST(StoredCommandsRecordTest, AppendersReturnTheIndexOfTheirRecord)
{
    SC set;
    EXPECT_EQ(set.AppendListObjects(), 0u);
    EXPECT_EQ(set.AppendGetCameraState(), 1u);
    set.AppendSelectAll();  // returns none, still counts
    EXPECT_EQ(set.AppendGetNewObjects(), 3u);
    EXPECT_EQ(set.At(2).eType, SC::SelectionCommand);
}

// The stored forms write as many elements as these counts say, and getters look at bOK first, so a
// record that hasn't been filled must start from zero.
TEST(StoredCommandsRecordTest, AFreshRecordHasEveryLengthCountAndOkAtZero)
{
    SC::Command c;
    EXPECT_EQ(c.eType, 0);
    EXPECT_EQ(c.c.scene.sString.nLength, 0);
    EXPECT_EQ(c.c.brush.vPoints.nCount, 0);
    EXPECT_EQ(c.r.spatial.bOK, 0);
    EXPECT_EQ(c.r.spatial.vFloatList.nCount, 0);
    EXPECT_EQ(c.r.toolParam.bOK, 0);
}

// A sample is four floats, the point and a 1. Asking for 1 sample still gives both ends, 8 floats.
// Asking for 3 gives 12, with the middle one halfway between (0, 0, 0) and (2, 4, 6).
TEST(StoredCommandsAppendTest, AStrokeLineHasAtLeastItsTwoEndsAndEvenSamplesBetween)
{
    SC set;
    set.AppendBrushStrokeLine({0, 0, 0}, {2, 4, 6}, 1);
    const auto& p1 = set.At(0).c.brush.vPoints;
    ASSERT_EQ(p1.nCount, 8);
    EXPECT_EQ((std::vector<float>(p1.pData, p1.pData + 8)), (std::vector<float>{0, 0, 0, 1, 2, 4, 6, 1}));
    set.AppendBrushStrokeLine({0, 0, 0}, {2, 4, 6}, 3);
    const auto& p3 = set.At(1).c.brush.vPoints;
    ASSERT_EQ(p3.nCount, 12);
    EXPECT_EQ((std::vector<float>(p3.pData + 4, p3.pData + 8)), (std::vector<float>{1, 2, 3, 1}));
    // A stroke longer than the record's room keeps whole samples only.
    set.AppendBrushStrokeLine({0, 0, 0}, {1, 0, 0}, 5000);
    // 5000 samples would need 20000 floats. What is kept is 5132, which is 1283 samples of four
    // with no partial one at the end.
    EXPECT_EQ(set.At(2).c.brush.vPoints.nCount, 5132);
}

TEST(StoredCommandsGetterTest, GettersCheckTheIndexTheirOkAndTheValueKind)
{
    SC set;
    set.AppendGetToolParameter("radius");
    set.At(0).r.toolParam.bOK = 1;
    set.At(0).r.toolParam.eValueType = SC::FloatValue;
    set.At(0).r.toolParam.fValue = 2.5f;
    int n = 7;
    // The result is a float, so asking for an int fails and leaves the caller's 7 as it was.
    EXPECT_FALSE(set.GetToolParameterInt(0, n));
    EXPECT_EQ(n, 7);
    float f = 0;
    EXPECT_TRUE(set.GetToolParameterFloat(0, f));
    EXPECT_EQ(f, 2.5f);
    // The set holds one record, so index 1 is past its end and gives false.
    EXPECT_FALSE(set.GetToolParameterFloat(1, f));
    // 15 is a value kind the getter doesn't accept even though bOK is set. It returns false and
    // eKind reads -1.
    set.At(0).r.toolParam.eValueType = 15;
    SC::ToolParameterValue v;
    EXPECT_FALSE(set.GetToolParameterValue(0, v));
    EXPECT_EQ(v.eKind, -1);

    set.AppendGetFaceSelectionBounds();
    auto& spatial = set.At(1).r.spatial;
    spatial.bOK = 1;
    spatial.vFloatList.nCount = 2;
    spatial.vFloatList.pData[0] = 1.9f;
    spatial.vFloatList.pData[1] = -1.9f;
    std::vector<int> ints;
    // Floats are cut toward zero, neither rounded nor floored: 1.9 becomes 1 and -1.9 becomes -1.
    EXPECT_TRUE(set.GetSpatialResultInts(1, ints));
    EXPECT_EQ(ints, (std::vector<int>{1, -1}));

    set.AppendListObjects();
    auto& scene = set.At(2).r.scene;
    scene.bOK = 0;
    scene.vIntList.nCount = 1;
    scene.vIntList.pData[0] = 42;
    // Starting with 9 shows which getter writes to its output. The plain one leaves 9 when bOK is
    // 0. The Always one replaces it with 42 and still returns false, so its return value tells
    // about bOK and not about whether the list was filled.
    std::vector<int> ids{9};
    EXPECT_FALSE(set.GetSceneResultIDs(2, ids));
    EXPECT_EQ(ids, std::vector<int>{9});
    EXPECT_FALSE(set.GetSceneResultIDsAlways(2, ids));
    EXPECT_EQ(ids, std::vector<int>{42});
    EXPECT_FALSE(set.IsResultOK(2));
    scene.bOK = 1;
    EXPECT_TRUE(set.IsResultOK(2));
    EXPECT_FALSE(set.IsResultOK(3));
}

// The length claims 1048576 bytes and the room holds no NUL, so neither can stop the read in time.
// The getter has to stop at StringRoom itself.
TEST(StoredCommandsGetterTest, AResultTextWithoutItsNulIsReadWithinItsRoom)
{
    SC set;
    set.AppendGetObjectName(1);
    auto& r = set.At(0).r.scene;
    r.bOK = 1;
    std::memset(r.sString.pData, 'x', SC::StringRoom);
    r.sString.nLength = 1 << 20;
    std::string s;
    ASSERT_TRUE(set.GetSceneResultString(0, s));
    EXPECT_EQ(s.size(), static_cast<size_t>(SC::StringRoom));
}

// Each float equals its own index, so a vector's x tells which group it came from. The query's
// floats run origin, X, Y, Z, starting at 0, 3, 6 and 9, while a stored frame has Z second.
TEST(StoredCommandsGetterTest, AnObjectFrameQueryIsReorderedIntoTheRecordsFrameOrder)
{
    SC set;
    set.AppendGetObjectFrame(3);
    auto& r = set.At(0).r.spatial;
    r.bOK = 1;
    r.vFloatList.nCount = 12;
    for (int i = 0; i < 12; ++i)
        r.vFloatList.pData[i] = static_cast<float>(i);
    SC::Frame f;
    ASSERT_TRUE(set.GetSpatialResultFrameReordered(0, f));
    EXPECT_EQ(f.vOrigin.x, 0);
    EXPECT_EQ(f.vX.x, 3);
    EXPECT_EQ(f.vY.x, 6);
    EXPECT_EQ(f.vZ.x, 9);
}

// Bytes that are not a whole command set: each restore is refused with a
// reason, before anything is resized, and the set keeps what it held.
struct BadBytesRow
{
    const char* pName;
    Bytes bytes;
    // Chooses the restore that reads the bytes: true for the result form, false for the command
    // form.
    bool bResults;
};

std::vector<BadBytesRow> BadBytesRows()
{
    std::vector<BadBytesRow> rows;
    rows.push_back({"negative_count", Expect().I(-1).b, false});
    // Type 2 entries are whole at four bytes, so the 8 bytes left hold two entries, not the three
    // the count claims.
    rows.push_back({"count_above_the_bytes_left", Expect().I(3).I(2).I(2).b, false});
    // Four bytes for each of this many entries doesn't fit in 32 bits, and the count has to be
    // refused before it is used to resize the set.
    rows.push_back({"huge_count", Expect().I(0x7fffffff).b, false});
    rows.push_back({"cut_inside_the_count", Bytes{1, 0}, false});
    rows.push_back({"cut_inside_a_mouse_entry", Expect().I(1).I(0).I(0).I(1).b, false});
    rows.push_back({"text_longer_than_its_room", Expect().I(1).I(6).I(2).I(5000).I(5000).b, false});
    rows.push_back({"negative_text_length", Expect().I(1).I(6).I(2).I(-4).b, false});
    // The text's two lengths disagree, 3 and then 4.
    rows.push_back({"text_block_of_another_length", Expect().I(1).I(6).I(2).I(3).I(4).I(0x61616161).I(0).b, false});
    // The fields before the list are complete, so the reader gets as far as the count 4097.
    rows.push_back({"int_list_above_its_room", Expect().I(1).I(7).I(10).F(0).F(0).F(0).F(0).F(0).F(0).F(0).I(0).Name("").I(4097).b, false});
    rows.push_back({"name_block_of_another_length", Expect().I(1).I(3).I(31).b, false});
    rows.push_back({"stroke_above_its_room", Expect().I(1).I(8).I(0).I(5134).b, false});
    // All eight floats are present and 32 is their true byte length. The refusal comes from a
    // matrix having to be 36 bytes.
    rows.push_back({"matrix_of_eight_floats", Expect().I(1).I(5).Name("m").I(4).I(32).F(1).F(1).F(1).F(1).F(1).F(1).F(1).F(1).b, false});
    rows.push_back({"spatial_result_above_its_room", Expect().I(1).I(11).I(0).I(1).I(5122).b, true});
    rows.push_back({"result_cut_inside_a_camera_entry", Expect().I(1).I(1).I(8).F(0).b, true});
    return rows;
}

// The set starts with a name and a result that is OK, so neither form is at its defaults. Both are
// compared after either kind of restore, because a refused one must leave arguments and results
// alike untouched.
TEST(StoredCommandsRestoreTest, BytesThatAreNotAWholeSetAreRefusedAndTheSetIsKept)
{
    for (const BadBytesRow& row : BadBytesRows()) {
        SCOPED_TRACE(row.pName);
        SC set;
        set.AppendBeginTool("union");
        set.AppendListObjects();
        set.At(1).r.scene.bOK = 1;
        const Bytes before = CommandForm(set);
        const Bytes beforeResults = ResultForm(set);
        const bool bRestored = row.bResults ? set.RestoreResultsFromBuffer(row.bytes.data(), row.bytes.size())
                                            : set.RestoreFromBuffer(row.bytes.data(), row.bytes.size());
        EXPECT_FALSE(bRestored);
        // Just this phrase is looked for, so the rest of the reason can change without breaking
        // the test.
        EXPECT_NE(set.GetRestoreError().find("cannot be read"), std::string::npos) << set.GetRestoreError();
        EXPECT_EQ(CommandForm(set), before);
        EXPECT_EQ(ResultForm(set), beforeResults);
    }
}

TEST(StoredCommandsRestoreTest, ARestoreThatSucceedsAfterOneThatFailedClearsTheReason)
{
    SC set;
    const Bytes bad = Expect().I(-5).b;
    EXPECT_FALSE(set.RestoreFromBuffer(bad.data(), bad.size()));
    EXPECT_FALSE(set.GetRestoreError().empty());
    // Eight bytes make a whole set here: the count 1 and one entry that is its type alone. The
    // record is kept with type 2 even though that type has no fields.
    const Bytes good = Expect().I(1).I(2).b;
    EXPECT_TRUE(set.RestoreFromBuffer(good.data(), good.size()));
    EXPECT_TRUE(set.GetRestoreError().empty());
    EXPECT_EQ(set.Count(), 1u);
    EXPECT_EQ(set.At(0).eType, 2);
}

}  // namespace
}  // namespace fc::test
