// The grid-cell hash and Base64 text.

#include <gtest/gtest.h>

#include <boost/unordered_set.hpp>
#include <cstdint>
#include <random>
#include <string>

#include "quill/Hasher.h"
#include "quill/TriMesh.h"
#include "quill/Base64.h"
#include "quill/Error.h"

namespace {

using Cell = quill::Vector<int, 3>;

struct HashCase
{
    Cell cell;
    uint32_t mixed;  // c after lookup2's mix(a, b, c)
};

TEST(HasherTest, HashIsTheThirdWordOfLookup2sMixSignExtended)
{
    const HashCase cases[] = {
        // lookup2's hash of the empty key with initial value 0 is this one mix
        // of (golden ratio, golden ratio, 0): 0xbd49d10d.
        {Cell(int(0x9e3779b9u), int(0x9e3779b9u), 0), 0xbd49d10du},
        {Cell(0, 0, 0), 0x00000000u},
        {Cell(1, 2, 3), 0xb7b48902u},
        {Cell(3, 2, 1), 0x07a30547u},
        {Cell(0, 0, 1), 0xed37d444u},
        {Cell(-1, -1, -1), 0xc9b16dcfu},
        {Cell(100, -200, 300), 0x8e5237e7u},
        {Cell(2147483647, -2147483647 - 1, 0), 0x4f6336abu},
    };
    for (const HashCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.cell);
        const size_t expected = size_t(int64_t(int32_t(c.mixed)));
        EXPECT_EQ(expected, quill::hash_value(c.cell));
        EXPECT_EQ(expected, quill::Hasher()(c.cell));
    }
}

TEST(HasherTest, ServesBoostSetsOfCellsAndOfMeshHandles)
{
    boost::unordered_set<Cell, quill::Hasher> cells;
    for (int i = -5; i <= 5; ++i)
        for (int j = -5; j <= 5; ++j) cells.insert(Cell(i, j, i * j));
    EXPECT_EQ(121u, cells.size());
    EXPECT_EQ(1u, cells.count(Cell(-5, 3, -15)));

    boost::unordered_set<OpenMesh::VertexHandle, quill::Hasher> handles = {OpenMesh::VertexHandle(3),
                                                                            OpenMesh::VertexHandle(3)};
    EXPECT_EQ(1u, handles.size());
    EXPECT_EQ(size_t(3), quill::Hasher()(OpenMesh::VertexHandle(3)));
}

TEST(Base64Test, KnownTextsOfRfc4648)
{
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},          {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(text, quill::base64_encode(bytes));
        EXPECT_EQ(bytes, quill::base64_decode(text));
    }
    EXPECT_EQ("+/8=", quill::base64_encode(std::string("\xfb\xff", 2)));
}

TEST(Base64Test, RandomBytesRoundTrip)
{
    std::mt19937 random(5489u);
    for (int n = 0; n < 200; ++n) {
        std::string bytes(size_t(n), '\0');
        for (char& b : bytes) b = char(random() & 0xFF);
        const std::string text = quill::base64_encode(bytes);
        EXPECT_EQ(0u, text.size() % 4);
        ASSERT_EQ(bytes, quill::base64_decode(text)) << "length " << n;
    }
}

TEST(Base64Test, BlanksAreSkippedAndBadTextIsRefused)
{
    // A written texture has line ends and indentation around its text.
    EXPECT_EQ("foobar", quill::base64_decode("\n   Zm9v\r\n\tYmFy  \n"));
    EXPECT_EQ("fo", quill::base64_decode("Zm8=\n    "));

    const char* bad[] = {
        "Zm9",      // not whole groups of four
        "Zm9v!",    // outside the alphabet
        "Zm=v",     // padding inside a group
        "Zg==Zg==", // padding before the end
        "Z===",     // three pad characters
        "Zh==",     // unused bits set
        "Zm9=",     // unused bits set
        "Zm9v\x80", // a byte above ASCII
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_THROW(quill::base64_decode(text), quill::ValueError);
    }
    EXPECT_THROW(quill::base64_decode(std::string("Zm\0v", 4)), quill::ValueError);
}

}  // namespace
