/*
 * Checks a binary serializer by its exact bytes, its round trips and its behaviour on short or
 * inconsistent input. Tables pair a write or a buffer with a reader, and most readers come from
 * CheckedRead, which starts from a sentinel so that a failed read must leave its destination
 * alone. MixedRecord supplies one stream for both the round trip and the truncation test, and its
 * readers must run in the order its writers ran. Failures are tried in two break modes, 0 where a
 * read returns false and 1 where it throws BreakToDebugger. In both, the cursor must stay put and
 * the captured debug output must be a single assertion line.
 */
#include "base/BinarySerializer.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/Frame3.h"
#include "platform/DebugOutput.h"
#include "wm4/Wm4Vector2.h"
#include "wm4/Wm4Vector3.h"
#include "wm4/Wm4Vector4.h"

using xgm::BinarySerializer;
using xgm::BreakToDebugger;
using xgm::DebugOutputCapture;
using Bytes = std::vector<unsigned char>;

namespace {

// These texts are compared for equality with the condition printed in the assertion line. Renaming
// a variable or changing spacing in the serializer's matching condition therefore means changing
// the text here too.
const char* const kFixedReadExpr = "m_nCursor + sizeof(T) <= m_vBuffer.size()";
const char* const kBlockExpr = "m_nCursor + nBlockSize <= m_vBuffer.size()";
const char* const kCountExpr = "nMySize == nSize";
const char* const kRaggedExpr = "nBytes % nElementSize == 0";

// "04 00 00 00 61" -> bytes.
Bytes Hex(const char* pText)
{
    // Reading stops at the end of the text or at the first token that is not hexadecimal. An empty
    // text gives an empty vector, which the tables use for an empty buffer.
    Bytes vBytes;
    std::istringstream in(pText);
    unsigned int nByte = 0;
    while (in >> std::hex >> nByte) {
        vBytes.push_back(static_cast<unsigned char>(nByte));
    }
    return vBytes;
}

std::string ToHex(const Bytes& vBytes)
{
    std::string s;
    // Room for two digits, the space and the terminating NUL, which is exactly what "%02X "
    // produces for one byte.
    char digits[4];
    for (unsigned char c : vBytes) {
        std::snprintf(digits, sizeof(digits), "%02X ", c);
        s += digits;
    }
    return s;
}

// Sets the break mode for one scope and restores the previous one.
class BreakModeScope
{
public:
    // The previous mode is read in the initializer list, before the body sets the new one.
    // Swapping the two would save the new mode and restore nothing.
    explicit BreakModeScope(int nMode) : m_nPrevious(lgGetBreakMode()) { lgSetBreakMode(nMode); }
    // Runs on every way out of the scope, including the early return of a failed ASSERT_ macro, so
    // strict mode cannot leak into the next test.
    ~BreakModeScope() { lgSetBreakMode(m_nPrevious); }

private:
    int m_nPrevious;
};

bool EndsWith(const std::string& s, const std::string& sEnd)
{
    // The size test has to come first: with a text shorter than the ending, the unsigned
    // subtraction would wrap and compare would throw std::out_of_range.
    return s.size() >= sEnd.size() && s.compare(s.size() - sEnd.size(), sEnd.size(), sEnd) == 0;
}

// Whether the text is exactly one assertion line
// "lgASSERT FAILED - [<path>BinarySerializer.h|.cpp:<line>] - <condition>\n"
// with the given condition text (any non-empty one when pExpression is null).
bool IsOneAssertionLine(const std::string& text, const char* pExpression)
{
    const std::string sHead = "lgASSERT FAILED - [";
    const std::string sSeparator = "] - ";
    // The first newline must also be the last character, so a second assertion line or any
    // trailing text is rejected. An empty text already fails the comparison with the head.
    if (text.compare(0, sHead.size(), sHead) != 0 || text.find('\n') != text.size() - 1) {
        return false;
    }
    const size_t nClose = text.find(sSeparator, sHead.size());
    if (nClose == std::string::npos) {
        return false;
    }
    const std::string sWhere = text.substr(sHead.size(), nClose - sHead.size());
    // Searches from the right because the path itself may hold a colon, as in
    // "C:/src/BinarySerializer.h:42", where only the last one separates the line number.
    const size_t nColon = sWhere.rfind(':');
    if (nColon == std::string::npos) {
        return false;
    }
    const std::string sFile = sWhere.substr(0, nColon);
    const std::string sLine = sWhere.substr(nColon + 1);
    if (!EndsWith(sFile, "BinarySerializer.h") && !EndsWith(sFile, "BinarySerializer.cpp")) {
        return false;
    }
    // The line number only has to be a non-empty run of digits, so code can move within the
    // serializer's sources without breaking these tests.
    if (sLine.empty() || sLine.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    const size_t nConditionStart = nClose + sSeparator.size();
    // The extra 1 drops the final newline, so the condition can be compared with an expression
    // that has none.
    const std::string sCondition = text.substr(nConditionStart, text.size() - 1 - nConditionStart);
    return pExpression != nullptr ? sCondition == pExpression : !sCondition.empty();
}

// One complete assertion line from the serializer's sources with the given
// condition text (any condition when pExpression is null).
void ExpectOneAssertionLine(const std::string& text, const char* pExpression = nullptr)
{
    // The full text is added to the failure message because the boolean alone would not tell which
    // part of the line was wrong.
    EXPECT_TRUE(IsOneAssertionLine(text, pExpression)) << "debug output was: " << text;
}

// Compares bit patterns because NaN is not equal to itself under ==. It also tells 0.0f from
// -0.0f, which == treats as equal.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof(float)) == 0; }

// A plain record stored as its bytes.
struct Record
{
    // Four 4-byte values in a row leave no padding, so the 16 stored bytes are all member data and
    // have defined values.
    int32_t nId;
    float afWeight[2];
    uint32_t nFlags;
    // The general Same template compares with ==, so a record needs this operator before it can be
    // used with CheckedRead.
    bool operator==(const Record& r) const
    {
        return nId == r.nId && afWeight[0] == r.afWeight[0] && afWeight[1] == r.afWeight[1] && nFlags == r.nFlags;
    }
};

// CheckedRead compares through this template. Plain == suits the other types, while a lone float
// takes the specialization below so that the NaN field can match itself.
template <class T>
bool Same(const T& a, const T& b) { return a == b; }
template <>
bool Same(const float& a, const float& b) { return SameBits(a, b); }

using Writer = std::function<bool(BinarySerializer&)>;
using Reader = std::function<bool(BinarySerializer&)>;

// A reader that starts from a sentinel destination: on success the value must
// be the expected one, on failure the destination must be untouched.
template <class T, class ReadFn>
Reader CheckedRead(ReadFn fnRead, T expected, T sentinel)
{
    // Captures by value because the returned reader outlives the arguments of the call. It also
    // lets one reader run many times, since each run starts from a fresh copy of the sentinel.
    return [=](BinarySerializer& s) {
        T value = sentinel;
        const bool bOK = fnRead(s, value);
        // The expected value and the sentinel must differ, or a read that did nothing would pass.
        // If fnRead throws, control leaves before this comparison, so the destination is checked
        // only when the read returns.
        EXPECT_TRUE(Same(value, bOK ? expected : sentinel));
        return bOK;
    };
}

struct Field
{
    // The name is used in failure messages. The write and the read of one field must cover the
    // same bytes, because the stream carries no tags and a mismatch would shift the fields after
    // it.
    const char* pName;
    Writer write;
    Reader read;
};

// One value of every kind, in the order a store would write them.
std::vector<Field> MixedRecord()
{
    // The values lean towards edges: a large negative float, a uint32 with all bits set, the
    // largest int32, a negative zero, and a blob with zero bytes inside that must not end it
    // early.
    const Wm4::Vector2f v2(1.5f, -2.0f);
    const Wm4::Vector3f v3(0.25f, 8.0f, -1e30f);
    const Wm4::Vector4f v4(0.1f, 0.2f, 0.3f, 1.0f);
    const Record record{-7, {0.5f, 2.0f}, 0x80000001u};
    const std::array<uint32_t, 3> aIds{{4, 0xFFFFFFFFu, 17}};
    const std::array<Wm4::Vector3f, 2> aPoints{{Wm4::Vector3f(1, 2, 3), Wm4::Vector3f(-4, -5, -6)}};
    const std::vector<int32_t> vInts{-1, 0, 2147483647};
    const std::vector<float> vFloats{0.0f, -0.0f, 3.5f};
    // An empty vector still takes four bytes in the stream, the zero length, so this field has cut
    // points of its own in the truncation test.
    const std::vector<uint32_t> vEmpty;
    const Bytes vBlob{0, 1, 0xFF, 0, 42};
    const float fNaN = std::numeric_limits<float>::quiet_NaN();

    // Each sentinel differs from its expected value. That is why the first bool reads true over
    // false and the last reads false over true, and why the empty string and empty vector start
    // from non-empty ones.
    return {
        {"bool",
         [](BinarySerializer& s) { return s.WriteBool(true); },
         CheckedRead([](BinarySerializer& s, bool& b) { return s.ReadBool(b); }, true, false)},
        {"int",
         [](BinarySerializer& s) { return s.WriteInt(-123456); },
         CheckedRead([](BinarySerializer& s, int32_t& n) { return s.ReadInt(n); }, int32_t(-123456), int32_t(99))},
        {"uint",
         [](BinarySerializer& s) { return s.WriteUInt(0xDEADBEEFu); },
         CheckedRead([](BinarySerializer& s, uint32_t& n) { return s.ReadUInt(n); }, 0xDEADBEEFu, 99u)},
        {"float NaN",
         [fNaN](BinarySerializer& s) { return s.WriteFloat(fNaN); },
         CheckedRead([](BinarySerializer& s, float& f) { return s.ReadFloat(f); }, fNaN, 99.0f)},
        {"Vector2f",
         [v2](BinarySerializer& s) { return s.WriteVector2f(v2); },
         CheckedRead([](BinarySerializer& s, Wm4::Vector2f& v) { return s.ReadVector2f(v); }, v2, Wm4::Vector2f(9, 9))},
        {"Vector3f",
         [v3](BinarySerializer& s) { return s.WriteVector3f(v3); },
         CheckedRead([](BinarySerializer& s, Wm4::Vector3f& v) { return s.ReadVector3f(v); }, v3,
                     Wm4::Vector3f(9, 9, 9))},
        {"Vector4f",
         [v4](BinarySerializer& s) { return s.WriteVector4f(v4); },
         CheckedRead([](BinarySerializer& s, Wm4::Vector4f& v) { return s.ReadVector4f(v); }, v4,
                     Wm4::Vector4f(9, 9, 9, 9))},
        {"string",
         [](BinarySerializer& s) { return s.WriteString("VFMesh 1.3"); },
         CheckedRead([](BinarySerializer& s, std::string& t) { return s.ReadString(t); }, std::string("VFMesh 1.3"),
                     std::string("sentinel"))},
        {"empty string",
         [](BinarySerializer& s) { return s.WriteString(""); },
         CheckedRead([](BinarySerializer& s, std::string& t) { return s.ReadString(t); }, std::string(),
                     std::string("sentinel"))},
        {"string by pointer",
         [](BinarySerializer& s) { return s.WriteString("xyz"); },
         CheckedRead(
             [](BinarySerializer& s, std::string& t) {
                 // The pointer form has two outputs, so this adapter copies them into one string
                 // for CheckedRead. The length counts the stored NUL: "xyz" comes back with n = 4,
                 // which is why the expected string is built with length 4.
                 const char* p = nullptr;
                 uint32_t n = 0;
                 if (!s.ReadString(p, n)) {
                     return false;
                 }
                 t.assign(p, n);
                 return true;
             },
             std::string("xyz", 4), std::string("sentinel"))},
        {"byte block",
         [vBlob](BinarySerializer& s) { return s.WriteBytes(vBlob.data(), vBlob.size()); },
         CheckedRead([](BinarySerializer& s, Bytes& v) { return s.ReadVector(v); }, vBlob, Bytes{7})},
        {"uint32 array",
         [aIds](BinarySerializer& s) { return s.WriteArray(aIds.data(), aIds.size()); },
         CheckedRead([](BinarySerializer& s, std::array<uint32_t, 3>& a) { return s.ReadArray(a.data(), 3); }, aIds,
                     std::array<uint32_t, 3>{{9, 9, 9}})},
        {"Vector3f array",
         [aPoints](BinarySerializer& s) { return s.WriteArray(aPoints.data(), aPoints.size()); },
         CheckedRead([](BinarySerializer& s, std::array<Wm4::Vector3f, 2>& a) { return s.ReadArray(a.data(), 2); },
                     aPoints, std::array<Wm4::Vector3f, 2>{})},
        {"int32 vector",
         [vInts](BinarySerializer& s) { return s.WriteVector(vInts); },
         CheckedRead([](BinarySerializer& s, std::vector<int32_t>& v) { return s.ReadVector(v); }, vInts,
                     std::vector<int32_t>{5})},
        {"float vector",
         [vFloats](BinarySerializer& s) { return s.WriteVector(vFloats); },
         CheckedRead([](BinarySerializer& s, std::vector<float>& v) { return s.ReadVector(v); }, vFloats,
                     std::vector<float>{5})},
        {"empty uint32 vector",
         [vEmpty](BinarySerializer& s) { return s.WriteVector(vEmpty); },
         CheckedRead([](BinarySerializer& s, std::vector<uint32_t>& v) { return s.ReadVector(v); }, vEmpty,
                     std::vector<uint32_t>{5, 6})},
        {"plain record",
         [record](BinarySerializer& s) { return s.Write(record); },
         CheckedRead([](BinarySerializer& s, Record& r) { return s.Read(r); }, record, Record{1, {1, 1}, 1})},
        {"bool false",
         [](BinarySerializer& s) { return s.WriteBool(false); },
         CheckedRead([](BinarySerializer& s, bool& b) { return s.ReadBool(b); }, false, true)},
    };
}

// ----------------------------------------------------------------------------

struct LayoutCase
{
    // The expected bytes are written as hex text in the form Hex parses, one token for each byte.
    const char* pName;
    Writer write;
    const char* pExpected;
};

// Pins the stored format, so a change that breaks previously saved data fails here even if reading
// and writing still agree with each other.
TEST(BinarySerializerLayout, WritesExactLittleEndianBytes)
{
    // Fixed-size values are stored bare, while strings, blocks, arrays and vectors start with a
    // 4-byte length. That length counts bytes and not elements: three uint32 values give 3 * 4 =
    // 12, stored as 0C 00 00 00. For a string it includes the NUL, so "abc" stores 4 and the empty
    // string stores 1.
    const LayoutCase cases[] = {
        {"bool true", [](BinarySerializer& s) { return s.WriteBool(true); }, "01"},
        {"bool false", [](BinarySerializer& s) { return s.WriteBool(false); }, "00"},
        {"int -2", [](BinarySerializer& s) { return s.WriteInt(-2); }, "FE FF FF FF"},
        {"uint", [](BinarySerializer& s) { return s.WriteUInt(0x01020304u); }, "04 03 02 01"},
        {"float 1", [](BinarySerializer& s) { return s.WriteFloat(1.0f); }, "00 00 80 3F"},
        {"Vector2f", [](BinarySerializer& s) { return s.WriteVector2f(Wm4::Vector2f(1, -2)); },
         "00 00 80 3F 00 00 00 C0"},
        {"Vector3f", [](BinarySerializer& s) { return s.WriteVector3f(Wm4::Vector3f(1, -2, 0.5f)); },
         "00 00 80 3F 00 00 00 C0 00 00 00 3F"},
        {"Vector4f", [](BinarySerializer& s) { return s.WriteVector4f(Wm4::Vector4f(1, -2, 0.5f, 0)); },
         "00 00 80 3F 00 00 00 C0 00 00 00 3F 00 00 00 00"},
        {"string abc", [](BinarySerializer& s) { return s.WriteString("abc"); }, "04 00 00 00 61 62 63 00"},
        {"empty string", [](BinarySerializer& s) { return s.WriteString(""); }, "01 00 00 00 00"},
        {"byte block",
         [](BinarySerializer& s) {
             // The block is three bytes long and nothing is added after it to reach a 4-byte
             // boundary.
             const unsigned char a[] = {0xAA, 0xBB, 0xCC};
             return s.WriteBytes(a, 3);
         },
         "03 00 00 00 AA BB CC"},
        {"empty byte block", [](BinarySerializer& s) { return s.WriteBytes(nullptr, 0); }, "00 00 00 00"},
        {"uint32 array counts bytes",
         [](BinarySerializer& s) {
             const uint32_t a[] = {1, 2, 3};
             return s.WriteArray(a, 3);
         },
         "0C 00 00 00 01 00 00 00 02 00 00 00 03 00 00 00"},
        {"uint32 vector counts bytes",
         [](BinarySerializer& s) { return s.WriteVector(std::vector<uint32_t>{1, 2, 3}); },
         "0C 00 00 00 01 00 00 00 02 00 00 00 03 00 00 00"},
        {"empty vector", [](BinarySerializer& s) { return s.WriteVector(std::vector<uint32_t>()); }, "00 00 00 00"},
        {"int32 vector", [](BinarySerializer& s) { return s.WriteVector(std::vector<int32_t>{-1}); },
         "04 00 00 00 FF FF FF FF"},
        {"float vector", [](BinarySerializer& s) { return s.WriteVector(std::vector<float>{1.0f}); },
         "04 00 00 00 00 00 80 3F"},
        {"byte vector", [](BinarySerializer& s) { return s.WriteVector(Bytes{7, 0}); }, "02 00 00 00 07 00"},
        {"plain record",
         [](BinarySerializer& s) {
             // Two 16-bit members fill the struct without padding, so the expected text is just 1
             // and 2, low byte first, with no length in front.
             const struct { uint16_t a, b; } r{1, 2};
             return s.Write(r);
         },
         "01 00 02 00"},
        {"no padding between values",
         [](BinarySerializer& s) { return s.WriteBool(true) && s.WriteInt(1) && s.WriteString("a"); },
         "01 01 00 00 00 02 00 00 00 61 00"},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.pName);
        // A new serializer for each case keeps the expected text free of bytes from earlier cases.
        BinarySerializer s;
        EXPECT_TRUE(c.write(s));
        // Both sides go through ToHex, which gives them the same spacing and case and makes a
        // mismatch print as readable bytes.
        EXPECT_EQ(ToHex(s.GetBuffer()), ToHex(Hex(c.pExpected)));
        EXPECT_EQ(s.GetCursor(), 0u);  // writing never moves the cursor
        EXPECT_FALSE(s.HasWriteFailed());
    }
}

// ----------------------------------------------------------------------------

TEST(BinarySerializerRoundTrip, EveryKindReadsBackAfterSaveAndLoad)
{
    // The same list drives writing and reading, so the order of the reads matches the order of the
    // writes by construction.
    const std::vector<Field> fields = MixedRecord();
    BinarySerializer writer;
    for (const Field& f : fields) {
        // Stops at a failed write, because the readers below would then start at the wrong offsets
        // and report errors that only follow from the first.
        ASSERT_TRUE(f.write(writer)) << f.pName;
    }
    // What a caller does when saving the bytes to a file and loading them again.
    BinarySerializer reader;
    ASSERT_TRUE(reader.SetBuffer(writer.GetBuffer().data(), writer.GetSize()));
    DebugOutputCapture capture;
    for (const Field& f : fields) {
        SCOPED_TRACE(f.pName);
        EXPECT_TRUE(f.read(reader));
    }
    // Ending exactly at the size shows that the reads took as many bytes as the writes stored, and
    // the empty capture shows that no read asserted on the way.
    EXPECT_EQ(reader.GetCursor(), reader.GetSize());
    EXPECT_EQ(capture.Text(), "");

    // Rewind reads the same values again.
    reader.Rewind();
    for (const Field& f : fields) {
        SCOPED_TRACE(f.pName);
        EXPECT_TRUE(f.read(reader));
    }
}

TEST(BinarySerializerRoundTrip, EmptyStringAndEmptyVectorReadBackEmpty)
{
    BinarySerializer s;
    s.WriteString("");
    s.WriteVector(std::vector<uint32_t>());
    // Stored as a bare zero length. The pointer form of ReadString can read it below because
    // strings and byte vectors share the same framing of length and then bytes.
    s.WriteVector(Bytes());

    std::string text = "old";
    std::vector<uint32_t> vIds{1, 2};
    Bytes vBlob{3};
    const char* pChars = "old";
    uint32_t nLength = 99;
    EXPECT_TRUE(s.ReadString(text));
    EXPECT_EQ(text, "");
    // Five bytes are the length 1 and the NUL. The empty vector adds its four length bytes, which
    // gives the 9 checked next, and the last block ends at 13.
    EXPECT_EQ(s.GetCursor(), 5u);
    EXPECT_TRUE(s.ReadVector(vIds));
    EXPECT_TRUE(vIds.empty());
    EXPECT_EQ(s.GetCursor(), 9u);

    // The pointer form gives no pointer for a zero length and still succeeds.
    EXPECT_TRUE(s.ReadString(pChars, nLength));
    EXPECT_EQ(pChars, nullptr);
    EXPECT_EQ(nLength, 0u);
    EXPECT_EQ(s.GetCursor(), s.GetSize());
}

// The stored length decides how far the cursor moves, and the first NUL decides how much text is
// returned. For "05 00 00 00 61 62 00 63 64" the text is "ab" but the cursor goes to 9, past the
// two characters after the NUL.
TEST(BinarySerializerRoundTrip, StringStopsAtFirstNulButConsumesTheBlock)
{
    struct Case
    {
        const char* pName;
        const char* pBlock;  // stored block: length, bytes; then a trailing int 7
        const char* pExpected;
    };
    const Case cases[] = {
        {"embedded NUL", "05 00 00 00 61 62 00 63 64", "ab"},
        {"no NUL at all", "02 00 00 00 61 62", "ab"},
        {"zero length", "00 00 00 00", ""},
        {"only a NUL", "01 00 00 00 00", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        Bytes vBytes = Hex(c.pBlock);
        const size_t nBlockEnd = vBytes.size();
        // The int behind the block acts as a marker: it reads back as 7 only if the string read
        // stopped exactly at the end of its block.
        for (unsigned char b : Hex("07 00 00 00")) {
            vBytes.push_back(b);
        }
        BinarySerializer s;
        ASSERT_TRUE(s.SetBuffer(vBytes));
        std::string text = "old";
        int32_t nNext = 0;
        EXPECT_TRUE(s.ReadString(text));
        EXPECT_EQ(text, c.pExpected);
        EXPECT_EQ(s.GetCursor(), nBlockEnd);
        EXPECT_TRUE(s.ReadInt(nNext));
        EXPECT_EQ(nNext, 7);
    }
}

TEST(BinarySerializerRoundTrip, AnyNonZeroByteReadsAsTrue)
{
    BinarySerializer s;
    ASSERT_TRUE(s.SetBuffer(Hex("00 01 02 FF")));
    const bool expected[] = {false, true, true, true};
    for (bool bExpected : expected) {
        // Starts from the opposite value, so a read that leaves the destination unset is caught.
        bool b = !bExpected;
        EXPECT_TRUE(s.ReadBool(b));
        EXPECT_EQ(b, bExpected);
    }
}

// ----------------------------------------------------------------------------

TEST(BinarySerializerIsNextString, MatchConsumesOnlyWhenReadFollows)
{
    BinarySerializer s;
    s.WriteString("FCGS");
    // Two strings in a row show that the probe looks only at the cursor: the second one is not
    // found until the first has been read.
    s.WriteString("GSurf 01.01");

    EXPECT_TRUE(s.IsNextString("FCGS"));
    EXPECT_EQ(s.GetCursor(), 0u);
    EXPECT_TRUE(s.IsNextString("FCGS"));  // asking again still finds it
    EXPECT_FALSE(s.IsNextString("GSurf 01.01"));
    EXPECT_EQ(s.GetCursor(), 0u);

    std::string text;
    EXPECT_TRUE(s.ReadString(text));
    EXPECT_EQ(text, "FCGS");
    EXPECT_FALSE(s.IsNextString("FCGS"));
    EXPECT_TRUE(s.IsNextString("GSurf 01.01"));
}

TEST(BinarySerializerIsNextString, IncompleteOrDifferentStringsAreNoMatch)
{
    // The cursor is both the starting position and the expected position afterwards, since a probe
    // must not move it whether or not it matches.
    struct Case
    {
        const char* pName;
        const char* pBuffer;
        uint32_t nCursor;
        const char* pProbe;
        bool bExpected;
    };
    const Case cases[] = {
        {"exact", "04 00 00 00 61 62 63 00", 0, "abc", true},
        {"exact at an offset", "FF 04 00 00 00 61 62 63 00", 1, "abc", true},
        {"empty string", "01 00 00 00 00", 0, "", true},
        {"characters after the NUL are ignored", "05 00 00 00 61 62 63 00 7A", 0, "abc", true},
        {"empty buffer", "", 0, "", false},
        {"cursor at the end", "04 00 00 00 61 62 63 00", 8, "", false},
        {"three bytes of length", "04 00 00", 0, "", false},
        {"length runs past the end", "05 00 00 00 61 62 63 00", 0, "abc", false},
        {"huge length", "FF FF FF FF 61 62 63 00", 0, "abc", false},
        {"no NUL inside the block", "03 00 00 00 61 62 63 00", 0, "abc", false},
        {"zero length", "00 00 00 00", 0, "", false},
        {"different text", "04 00 00 00 61 62 64 00", 0, "abc", false},
        {"stored text is a prefix", "03 00 00 00 61 62 00", 0, "abc", false},
        {"probe is a prefix", "04 00 00 00 61 62 63 00", 0, "ab", false},
        {"probe with embedded NUL", "04 00 00 00 61 62 63 00", 0, nullptr, false},
    };
    // In this mode a failed check inside the probe would escape as an exception, so even a
    // malformed length has to come back as a plain false.
    BreakModeScope mode(1);  // a probe must never assert, so it must never throw
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        BinarySerializer s;
        ASSERT_TRUE(s.SetBuffer(Hex(c.pBuffer)));
        ASSERT_TRUE(s.SetCursor(c.nCursor));
        // A null entry stands for the probe with a NUL inside. It needs an explicit length,
        // because building it from a plain char pointer would stop at "ab". It must not match,
        // although its size of 4 equals the stored length.
        const std::string probe = c.pProbe ? std::string(c.pProbe) : std::string("ab\0c", 4);
        DebugOutputCapture capture;
        EXPECT_EQ(s.IsNextString(probe), c.bExpected);
        EXPECT_EQ(s.GetCursor(), c.nCursor);
        EXPECT_EQ(capture.Text(), "");
    }
}

// ----------------------------------------------------------------------------

struct FailureCase
{
    const char* pName;
    const char* pBuffer;
    // The position the read starts from, which is also where the cursor must be after the failure.
    uint32_t nCursor;
    Reader read;
    // The condition that must be reported, so a case passes only if the intended check caught it
    // and not another one.
    const char* pExpression;
};

// The cases cover a fixed-size read or length that is cut short, a block that runs past the end, a
// count that differs from the caller's, and a byte length that is no multiple of the element size.
// In the ragged array case, 5 bytes divided by 4 gives 1, just the count asked for, so only the
// remainder reveals the error. The count and remainder cases hold their whole block, which lets
// them get past the bounds check.
std::vector<FailureCase> FailureCases()
{
    return {
        {"int with three bytes left", "01 02 03", 0,
         CheckedRead([](BinarySerializer& s, int32_t& n) { return s.ReadInt(n); }, 0, 55), kFixedReadExpr},
        {"int with three bytes left after the cursor", "00 00 00 00 01 02 03", 4,
         CheckedRead([](BinarySerializer& s, int32_t& n) { return s.ReadInt(n); }, 0, 55), kFixedReadExpr},
        {"bool at the end", "01", 1,
         CheckedRead([](BinarySerializer& s, bool& b) { return s.ReadBool(b); }, false, true), kFixedReadExpr},
        {"Vector3f with eleven bytes", "00 00 00 00 00 00 00 00 00 00 00", 0,
         CheckedRead([](BinarySerializer& s, Wm4::Vector3f& v) { return s.ReadVector3f(v); }, Wm4::Vector3f(),
                     Wm4::Vector3f(5, 5, 5)),
         kFixedReadExpr},
        {"string length cut", "04 00", 0,
         CheckedRead([](BinarySerializer& s, std::string& t) { return s.ReadString(t); }, std::string(),
                     std::string("keep")),
         kFixedReadExpr},
        {"string runs past the end", "05 00 00 00 61 62 63 00", 0,
         CheckedRead([](BinarySerializer& s, std::string& t) { return s.ReadString(t); }, std::string(),
                     std::string("keep")),
         kBlockExpr},
        // At cursor 4, 4 + 4 + 0xFFFFFFF8 is 2^32: zero in 32-bit arithmetic.
        {"length that wraps 32 bits", "00 00 00 00 F8 FF FF FF 61 62 63 00", 4,
         CheckedRead([](BinarySerializer& s, std::string& t) { return s.ReadString(t); }, std::string(),
                     std::string("keep")),
         kBlockExpr},
        {"pointer string runs past the end", "FF FF FF FF 00", 0,
         [](BinarySerializer& s) {
             // Checked by hand because there are two outputs, and neither the pointer nor the
             // length may change when the block does not fit.
             const char* p = "keep";
             uint32_t n = 77;
             const bool bOK = s.ReadString(p, n);
             EXPECT_STREQ(p, "keep");
             EXPECT_EQ(n, 77u);
             return bOK;
         },
         kBlockExpr},
        {"vector runs past the end", "FF FF FF FF 01 00 00 00", 0,
         CheckedRead([](BinarySerializer& s, std::vector<uint32_t>& v) { return s.ReadVector(v); },
                     std::vector<uint32_t>(), std::vector<uint32_t>{3}),
         kBlockExpr},
        {"array runs past the end", "08 00 00 00 01 00 00 00", 0,
         CheckedRead([](BinarySerializer& s, std::array<uint32_t, 2>& a) { return s.ReadArray(a.data(), 2); },
                     std::array<uint32_t, 2>{}, std::array<uint32_t, 2>{{3, 3}}),
         kBlockExpr},
        {"array count differs", "08 00 00 00 01 00 00 00 02 00 00 00", 0,
         CheckedRead([](BinarySerializer& s, std::array<uint32_t, 3>& a) { return s.ReadArray(a.data(), 3); },
                     std::array<uint32_t, 3>{}, std::array<uint32_t, 3>{{3, 3, 3}}),
         kCountExpr},
        {"byte array count differs", "02 00 00 00 01 02", 0,
         CheckedRead([](BinarySerializer& s, std::array<unsigned char, 3>& a) { return s.ReadArray(a.data(), 3); },
                     std::array<unsigned char, 3>{}, std::array<unsigned char, 3>{{3, 3, 3}}),
         kCountExpr},
        {"array length not a whole element", "05 00 00 00 01 00 00 00 02", 0,
         CheckedRead([](BinarySerializer& s, std::array<uint32_t, 1>& a) { return s.ReadArray(a.data(), 1); },
                     std::array<uint32_t, 1>{}, std::array<uint32_t, 1>{{3}}),
         kRaggedExpr},
        {"vector length not a whole element", "06 00 00 00 01 00 00 00 02 00", 0,
         CheckedRead([](BinarySerializer& s, std::vector<float>& v) { return s.ReadVector(v); }, std::vector<float>(),
                     std::vector<float>{3}),
         kRaggedExpr},
    };
}

TEST(BinarySerializerFailure, DefaultModeReportsAndReturnsFalse)
{
    // Set explicitly so that the result does not depend on the mode the process happens to run in.
    BreakModeScope mode(0);
    for (const FailureCase& c : FailureCases()) {
        SCOPED_TRACE(c.pName);
        BinarySerializer s;
        ASSERT_TRUE(s.SetBuffer(Hex(c.pBuffer)));
        ASSERT_TRUE(s.SetCursor(c.nCursor));
        // Created after the buffer and cursor are set up, so the captured text comes from the read
        // alone.
        DebugOutputCapture capture;
        EXPECT_FALSE(c.read(s));
        // For a string or a vector the length may already have been read when the block check
        // fails. The cursor must still be at the start of the length, not four bytes further on.
        EXPECT_EQ(s.GetCursor(), c.nCursor);
        ExpectOneAssertionLine(capture.Text(), c.pExpression);
    }
}

TEST(BinarySerializerFailure, StrictModeThrowsWithCursorUnchanged)
{
    BreakModeScope mode(1);
    for (const FailureCase& c : FailureCases()) {
        SCOPED_TRACE(c.pName);
        BinarySerializer s;
        ASSERT_TRUE(s.SetBuffer(Hex(c.pBuffer)));
        ASSERT_TRUE(s.SetCursor(c.nCursor));
        DebugOutputCapture capture;
        // The exception replaces the false return. The cursor and the reported line must be the
        // same as in the default mode, which the next two checks confirm.
        EXPECT_THROW(c.read(s), BreakToDebugger);
        EXPECT_EQ(s.GetCursor(), c.nCursor);
        ExpectOneAssertionLine(capture.Text(), c.pExpression);
        // After the caller catches, the serializer still works from where it was.
        s.Rewind();
        EXPECT_EQ(s.GetCursor(), 0u);
    }
}

// Cuts the mixed stream at each length from 0 to one byte short of complete. The values that fit
// must read normally, and the first one that does not must fail as a unit.
TEST(BinarySerializerTruncation, EveryCutPointFailsCleanlyAtTheCutValue)
{
    const std::vector<Field> fields = MixedRecord();
    BinarySerializer writer;
    std::vector<uint32_t> vEnds;
    for (const Field& f : fields) {
        ASSERT_TRUE(f.write(writer)) << f.pName;
        // Records the offset just after each field. Each field stores at least one byte, so these
        // offsets rise strictly and a cut falls into exactly one field.
        vEnds.push_back(writer.GetSize());
    }
    const Bytes& vFull = writer.GetBuffer();

    for (int nMode : {0, 1}) {
        BreakModeScope mode(nMode);
        // The full size is left out, so some field is incomplete at each cut and the search loop
        // below stops before running off the end of vEnds.
        for (uint32_t nCut = 0; nCut < vFull.size(); ++nCut) {
            SCOPED_TRACE("break mode " + std::to_string(nMode) + ", cut at " + std::to_string(nCut));
            BinarySerializer s;
            ASSERT_TRUE(s.SetBuffer(vFull.data(), nCut));
            DebugOutputCapture capture;
            size_t k = 0;
            // Reads the fields that end at or before the cut. The bool ends at 1 and the int at 5,
            // so a cut at 3 reads the bool and stops with k = 1, at an int that has only two bytes
            // left.
            for (; vEnds[k] <= nCut; ++k) {
                ASSERT_TRUE(fields[k].read(s)) << fields[k].pName;
            }
            SCOPED_TRACE(fields[k].pName);
            const uint32_t nStart = s.GetCursor();
            if (nMode == 1) {
                EXPECT_THROW(fields[k].read(s), BreakToDebugger);
            } else {
                EXPECT_FALSE(fields[k].read(s));
            }
            EXPECT_EQ(s.GetCursor(), nStart);
            // No condition is given because it depends on the cut: inside a length or a fixed-size
            // value it is the fixed read that fails, while after a complete length it is the
            // block.
            ExpectOneAssertionLine(capture.Text());
        }
    }
}

// ----------------------------------------------------------------------------

TEST(BinarySerializerFrame, StoresOriginAndRotationAsTwelveFloats)
{
    // A frame turned 90 degrees about Z: X axis (0,1,0), Y axis (-1,0,0).
    const xgm::Frame3f frame(Wm4::Vector3f(1, 2, 3), Wm4::Vector3f(0, 1, 0), Wm4::Vector3f(-1, 0, 0),
                             Wm4::Vector3f(0, 0, 1));
    // A frame is stored bare, without a length: twelve floats of four bytes make the 48 checked
    // below.
    xgm::BinarySerializer out;
    ASSERT_TRUE(out.WriteFrame(frame));
    ASSERT_EQ(48u, out.GetSize());

    float afStored[12];
    std::memcpy(afStored, out.GetBuffer().data(), sizeof(afStored));
    // The axes passed in are the columns of the rotation, so its rows mix them: the first row
    // takes the X components 0, -1, 0 of the three axes. Storing axes instead of rows would give
    // 0, 1, 0 there. The 90 degree turn is used because its matrix is not symmetric, so a
    // transposed layout shows up.
    const float afExpected[12] = {1, 2, 3, 0, -1, 0, 1, 0, 0, 0, 0, 1};  // origin, then rows
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(afExpected[i], afStored[i]) << "float " << i;
    }

    xgm::BinarySerializer in;
    ASSERT_TRUE(in.SetBuffer(out.GetBuffer()));
    xgm::Frame3f restored;
    ASSERT_TRUE(in.ReadFrame(restored));
    EXPECT_EQ(48u, in.GetCursor());
    EXPECT_EQ(frame.GetOrigin(), restored.GetOrigin());
    EXPECT_EQ(frame.GetRotation(), restored.GetRotation());
    // Checking the axes as well as the matrix ties the stored rows back to the directions the
    // frame was built from.
    EXPECT_EQ(Wm4::Vector3f(0, 1, 0), restored.GetAxis(0));
    EXPECT_EQ(Wm4::Vector3f(-1, 0, 0), restored.GetAxis(1));

    // Eleven floats are not a frame: the read fails and moves nothing.
    xgm::BinarySerializer shortBuffer;
    // Dropping the last four bytes leaves 44, exactly eleven floats, so everything but the final
    // value is present.
    std::vector<unsigned char> vBytes(out.GetBuffer().begin(), out.GetBuffer().end() - 4);
    ASSERT_TRUE(shortBuffer.SetBuffer(vBytes));
    xgm::DebugOutputCapture capture;
    xgm::Frame3f untouched;
    // Expects a return value and not an exception, so this relies on the non-throwing break mode
    // being in effect.
    EXPECT_FALSE(shortBuffer.ReadFrame(untouched));
    EXPECT_EQ(0u, shortBuffer.GetCursor());
    // Eleven floats would be enough to fill the origin, so this catches a read that stores the
    // origin before finding the rest too short.
    EXPECT_EQ(xgm::Frame3f().GetOrigin(), untouched.GetOrigin());
}

TEST(BinarySerializerBuffer, CursorAndBufferAccess)
{
    BinarySerializer s;
    EXPECT_EQ(s.GetSize(), 0u);
    // Position 0 is valid even in an empty buffer, because the end counts as a position and here
    // both are the same.
    EXPECT_TRUE(s.SetCursor(0));
    EXPECT_FALSE(s.SetCursor(1));

    s.WriteInt(5);
    s.WriteInt(6);
    EXPECT_EQ(s.GetSize(), 8u);
    EXPECT_TRUE(s.SetCursor(4));
    int32_t n = 0;
    EXPECT_TRUE(s.ReadInt(n));
    EXPECT_EQ(n, 6);
    EXPECT_TRUE(s.SetCursor(8));  // the end itself is a valid position
    EXPECT_FALSE(s.SetCursor(9));
    // The rejected move to 9 must leave the cursor at 8, not clamp or reset it.
    EXPECT_EQ(s.GetCursor(), 8u);

    // Appending leaves the cursor; the new value is then readable.
    s.WriteInt(7);
    EXPECT_EQ(s.GetCursor(), 8u);
    EXPECT_TRUE(s.ReadInt(n));
    EXPECT_EQ(n, 7);

    // Loading bytes replaces the contents and starts reading from the front.
    ASSERT_TRUE(s.SetBuffer(Hex("2A 00 00 00")));
    EXPECT_EQ(s.GetCursor(), 0u);
    EXPECT_EQ(s.GetBuffer(), Hex("2A 00 00 00"));
    EXPECT_TRUE(s.ReadInt(n));
    EXPECT_EQ(n, 42);

    s.Clear();
    EXPECT_EQ(s.GetSize(), 0u);
    EXPECT_EQ(s.GetCursor(), 0u);
}

TEST(BinarySerializerWriteLimit, WritesPastFourGigabytesAppendNothing)
{
    // Only 16 real bytes stand behind the huge counts used below.
    const uint32_t aSmall[4] = {1, 2, 3, 4};
    struct Case
    {
        const char* pName;
        Writer write;
    };
    // None of these may touch the source bytes past aSmall: the size test comes first.
    const Case cases[] = {
        {"byte block of 4G - 1 bytes (plus its length)",
         [&](BinarySerializer& s) { return s.WriteBytes(aSmall, 0xFFFFFFFFull); }},
        {"byte block over 4G", [&](BinarySerializer& s) { return s.WriteBytes(aSmall, 0x100000005ull); }},
        {"array of exactly 4G with its length",
         [&](BinarySerializer& s) { return s.WriteArray(aSmall, 0x3FFFFFFFull); }},
        {"array whose byte count wraps 64 bits",
         [&](BinarySerializer& s) { return s.WriteArray(aSmall, std::numeric_limits<size_t>::max() / 2); }},
    };
    // The sizes sit on different edges of the 32-bit limit. 0xFFFFFFFF fits alone but not with its
    // 4-byte length, 0x100000005 would become 5 if cut to 32 bits, and 0x3FFFFFFF elements make
    // 0xFFFFFFFC bytes, which reach 2^32 once the length is added. With a 64-bit size_t, half its
    // maximum times 4 wraps, so the element count has to be tested before multiplying.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        BinarySerializer s;
        // Puts known content in the buffer first, so the check after the failed write shows that
        // neither a length nor part of the data was added.
        s.WriteInt(9);
        EXPECT_FALSE(s.HasWriteFailed());
        EXPECT_FALSE(c.write(s));
        EXPECT_EQ(s.GetBuffer(), Hex("09 00 00 00"));
        EXPECT_TRUE(s.HasWriteFailed());

        // Later writes work again, but the failure stays visible until Clear.
        EXPECT_TRUE(s.WriteInt(1));
        // The flag is sticky, so a caller can do a series of writes and ask once at the end
        // whether one of them was dropped.
        EXPECT_TRUE(s.HasWriteFailed());
        s.Clear();
        EXPECT_FALSE(s.HasWriteFailed());
    }
}

}  // namespace
