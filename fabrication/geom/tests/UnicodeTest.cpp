// The UTF converters: tables of boundary code points, overlong, surrogate,
// truncated and oversized forms in strict and lenient mode with their result
// codes and cursor positions; target exhaustion; and agreement with glibc's
// iconv on valid text.

#include "fab/basics/unicode.h"

#include <iconv.h>

#include <cstring>
#include <string>
#include <vector>

#include <boost/random/mersenne_twister.hpp>
#include <boost/random/uniform_int_distribution.hpp>
#include <gtest/gtest.h>

using namespace BwxUtil;

namespace {

// What one converter call left behind. Both lengths come from cursor distances, so they count code
// units of their own side, not characters: a surrogate pair consumed counts as two.
template <class T>
struct Converted
{
    EConvResult result;
    size_t consumed;
    std::vector<T> written;
};

// Runs one converter over source into a target of capacity units, checking
// that both cursors stay inside their buffers.
template <class S, class T>
Converted<T> Convert(EConvResult (*convert)(const S**, const S*, T**, T*, ConversionFlags), const std::vector<S>& source,
               size_t capacity, ConversionFlags flags)
{
    // The element after the usable capacity is a guard. It also makes the vector non-empty, so a
    // capacity of 0 still gives a valid target pointer.
    std::vector<T> target(capacity + 1, T(0x5A));
    const S* sourceCursor = source.data();
    T* targetCursor = target.data();
    // The end passed for the target is capacity, one short of the vector's real end, so the guard
    // lies outside the range the converter may use.
    const EConvResult result =
        convert(&sourceCursor, source.data() + source.size(), &targetCursor, target.data() + capacity, flags);
    // EXPECT rather than ASSERT, because the fatal macros return without a value and so can't be
    // used in a function that returns one.
    EXPECT_GE(sourceCursor, source.data());
    EXPECT_LE(sourceCursor, source.data() + source.size());
    EXPECT_GE(targetCursor, target.data());
    EXPECT_LE(targetCursor, target.data() + capacity);
    EXPECT_EQ(T(0x5A), target[capacity]) << "written past the target end";
    const size_t written = static_cast<size_t>(targetCursor - target.data());
    // Only the units before the target cursor are handed back. The 0x5A filler behind it is
    // dropped, so callers can compare the vector directly with the expected output.
    return {result, static_cast<size_t>(sourceCursor - source.data()),
            std::vector<T>(target.begin(), target.begin() + static_cast<std::ptrdiff_t>(written))};
}

// Builds the expected UTF-16 independently of the converters under test. Values are not checked: a
// surrogate would pass through as a single unit and anything above 0x10FFFF would give wrong
// units, so callers pass valid code points only.
std::vector<UTF16> ToUTF16(const std::vector<UTF32>& points)
{
    std::vector<UTF16> units;
    for (UTF32 c : points) {
        if (c < 0x10000) {
            units.push_back(static_cast<UTF16>(c));
        } else {
            // The offset above 0x10000 has 20 bits and the high surrogate carries the upper ten.
            // For 0x1F600 the offset is 0xF600, shifted it is 0x3D, and the unit becomes 0xD83D.
            units.push_back(static_cast<UTF16>(((c - 0x10000) >> 10) + 0xD800));
            // The low ten bits can be taken from c itself, since subtracting 0x10000 doesn't
            // change them. 0x1F600 leaves 0x200, which gives 0xDE00.
            units.push_back(static_cast<UTF16>((c & 0x3FF) + 0xDC00));
        }
    }
    return units;
}

// For tests whose outcome must not depend on the mode. The UTF-16 and UTF-32 tables carry the mode
// in each row instead, because there it changes the result.
const ConversionFlags BothModes[] = {StrictConversion, LenientConversion};

// ---- UTF-8 sources ----------------------------------------------------------------------

struct Utf8Case
{
    std::vector<UTF8> bytes;
    EConvResult result;
    // Counted in bytes. On failure this is the offset of the lead byte of the sequence that could
    // not be converted.
    size_t consumed;
    // Expected output as code points. The UTF-16 expectation is derived from it with ToUTF16, so a
    // row needs no separate column for it.
    std::vector<UTF32> points;
};

class Utf8SourceTest : public testing::TestWithParam<Utf8Case>
{
};

// The legality check is the same in both modes.
TEST_P(Utf8SourceTest, DecodesToBothTargetsAlike)
{
    const Utf8Case& c = GetParam();
    for (ConversionFlags flags : BothModes) {
        SCOPED_TRACE(flags);
        // Sixteen units are more than any row produces, so target exhaustion can't hide the result
        // code a row is about.
        const Converted<UTF32> to32 = Convert(UTF8toUTF32, c.bytes, 16, flags);
        EXPECT_EQ(c.result, to32.result);
        EXPECT_EQ(c.consumed, to32.consumed);
        EXPECT_EQ(c.points, to32.written);
        const Converted<UTF16> to16 = Convert(UTF8toUTF16, c.bytes, 16, flags);
        EXPECT_EQ(c.result, to16.result);
        EXPECT_EQ(c.consumed, to16.consumed);
        EXPECT_EQ(ToUTF16(c.points), to16.written);
    }
}

// A sequence with fewer bytes than its lead byte calls for is reported as exhausted before its
// legality is judged, which is why a lone 0xFF gives ConvSourceExhausted. Rows meant to be illegal
// therefore supply the full length, such as all five bytes after 0xF8. The surrogate limit is
// tested from both sides: ED 9F BF is 0xD7FF and passes, while ED A0 80 would be 0xD800 and fails.
INSTANTIATE_TEST_SUITE_P(
    Sequences, Utf8SourceTest,
    testing::Values(Utf8Case{{}, ConvOK, 0, {}},                                             //
                    Utf8Case{{0x00}, ConvOK, 1, {0x00}},                                     //
                    Utf8Case{{0x7F}, ConvOK, 1, {0x7F}},                                     //
                    Utf8Case{{0xC2, 0x80}, ConvOK, 2, {0x80}},                               //
                    Utf8Case{{0xDF, 0xBF}, ConvOK, 2, {0x7FF}},                              //
                    Utf8Case{{0xE0, 0xA0, 0x80}, ConvOK, 3, {0x800}},                        //
                    Utf8Case{{0xED, 0x9F, 0xBF}, ConvOK, 3, {0xD7FF}},                       //
                    Utf8Case{{0xEE, 0x80, 0x80}, ConvOK, 3, {0xE000}},                       //
                    Utf8Case{{0xEF, 0xBF, 0xBF}, ConvOK, 3, {0xFFFF}},                       //
                    Utf8Case{{0xF0, 0x90, 0x80, 0x80}, ConvOK, 4, {0x10000}},                //
                    Utf8Case{{0xF4, 0x8F, 0xBF, 0xBF}, ConvOK, 4, {0x10FFFF}},               //
                    Utf8Case{{0x41, 0xE2, 0x82, 0xAC, 0x42}, ConvOK, 5, {0x41, 0x20AC, 0x42}},
                    // truncated: everything before the lead byte is converted
                    Utf8Case{{0x41, 0xE2, 0x82}, ConvSourceExhausted, 1, {0x41}},
                    Utf8Case{{0xC3}, ConvSourceExhausted, 0, {}},
                    Utf8Case{{0xF0, 0x90, 0x80}, ConvSourceExhausted, 0, {}},
                    Utf8Case{{0xFF}, ConvSourceExhausted, 0, {}},
                    // illegal: the cursor stays at the lead byte
                    Utf8Case{{0x80}, ConvSourceIllegal, 0, {}},                              // lone trail byte
                    Utf8Case{{0x41, 0xBF, 0x41}, ConvSourceIllegal, 1, {0x41}},              //
                    Utf8Case{{0xC0, 0x80}, ConvSourceIllegal, 0, {}},                        // overlong
                    Utf8Case{{0xC1, 0xBF}, ConvSourceIllegal, 0, {}},                        //
                    Utf8Case{{0xE0, 0x80, 0x80}, ConvSourceIllegal, 0, {}},                  //
                    Utf8Case{{0xE0, 0x9F, 0xBF}, ConvSourceIllegal, 0, {}},                  //
                    Utf8Case{{0xF0, 0x8F, 0xBF, 0xBF}, ConvSourceIllegal, 0, {}},            //
                    Utf8Case{{0xED, 0xA0, 0x80}, ConvSourceIllegal, 0, {}},                  // surrogates
                    Utf8Case{{0xED, 0xBF, 0xBF}, ConvSourceIllegal, 0, {}},                  //
                    Utf8Case{{0xF4, 0x90, 0x80, 0x80}, ConvSourceIllegal, 0, {}},            // above U+10FFFF
                    Utf8Case{{0xF5, 0x80, 0x80, 0x80}, ConvSourceIllegal, 0, {}},            //
                    Utf8Case{{0xF8, 0x88, 0x80, 0x80, 0x80}, ConvSourceIllegal, 0, {}},      // five bytes
                    Utf8Case{{0xFC, 0x84, 0x80, 0x80, 0x80, 0x80}, ConvSourceIllegal, 0, {}},
                    Utf8Case{{0xC3, 0x41}, ConvSourceIllegal, 0, {}},                        // missing trail
                    Utf8Case{{0xE2, 0x82, 0x41}, ConvSourceIllegal, 0, {}},                  //
                    Utf8Case{{0xC3, 0xC3}, ConvSourceIllegal, 0, {}}));

// A plain TEST may share the name of the parameterized fixture because the table's tests are
// registered under the prefix Sequences/. It has no parameter to read.
TEST(Utf8SourceTest, AFullTargetStopsAtTheLeadByte)
{
    const std::vector<UTF8> top = {0x41, 0xF4, 0x8F, 0xBF, 0xBF};
    // After 0x41 one unit is left, but 0x10FFFF needs two. The high surrogate must not be written
    // alone, and the source cursor must stay at 0xF4 so that a caller can resume there with a
    // fresh buffer.
    const Converted<UTF16> oneLeft = Convert(UTF8toUTF16, top, 2, StrictConversion);
    EXPECT_EQ(ConvTargetExhausted, oneLeft.result);
    EXPECT_EQ(1u, oneLeft.consumed);
    EXPECT_EQ((std::vector<UTF16>{0x41}), oneLeft.written);

    // One more unit makes the same input succeed, which shows that an exactly fitting target is
    // accepted and that only space was lacking above.
    const Converted<UTF16> room = Convert(UTF8toUTF16, top, 3, StrictConversion);
    EXPECT_EQ(ConvOK, room.result);
    EXPECT_EQ((std::vector<UTF16>{0x41, 0xDBFF, 0xDFFF}), room.written);

    const Converted<UTF32> none = Convert(UTF8toUTF32, top, 1, LenientConversion);
    EXPECT_EQ(ConvTargetExhausted, none.result);
    EXPECT_EQ(1u, none.consumed);
    // With no room at all, nothing is consumed, not even the single-byte character.
    const Converted<UTF16> empty = Convert(UTF8toUTF16, top, 0, LenientConversion);
    EXPECT_EQ(ConvTargetExhausted, empty.result);
    EXPECT_EQ(0u, empty.consumed);
}

// ---- UTF-16 sources ---------------------------------------------------------------------

struct Utf16Case
{
    std::vector<UTF16> units;
    // The mode belongs to the row because unpaired surrogates stop a strict conversion and are
    // passed through by a lenient one.
    ConversionFlags flags;
    EConvResult result;
    size_t consumed;
    // In lenient rows this may contain surrogate values, which are not valid code points.
    std::vector<UTF32> points;
    std::vector<UTF8> bytes;
};

class Utf16SourceTest : public testing::TestWithParam<Utf16Case>
{
};

// One result and one consumed count serve both targets: how far the source is read must not depend
// on the output encoding.
TEST_P(Utf16SourceTest, DecodesToBothTargets)
{
    const Utf16Case& c = GetParam();
    const Converted<UTF32> to32 = Convert(UTF16toUTF32, c.units, 16, c.flags);
    EXPECT_EQ(c.result, to32.result);
    EXPECT_EQ(c.consumed, to32.consumed);
    EXPECT_EQ(c.points, to32.written);
    const Converted<UTF8> to8 = Convert(UTF16toUTF8, c.units, 32, c.flags);
    EXPECT_EQ(c.result, to8.result);
    EXPECT_EQ(c.consumed, to8.consumed);
    EXPECT_EQ(c.bytes, to8.written);
}

constexpr ConversionFlags S = StrictConversion;
constexpr ConversionFlags L = LenientConversion;

// A high surrogate at the very end is ConvSourceExhausted in both modes, since a low one could
// still follow. Followed by something else it is unpaired: strict stops on it, lenient encodes it
// like any three-byte value, so 0xD800 becomes ED A0 80. In DC00 D800 DC00 the first unit stands
// alone and the other two still combine into 0x10000.
INSTANTIATE_TEST_SUITE_P(
    Units, Utf16SourceTest,
    testing::Values(Utf16Case{{}, S, ConvOK, 0, {}, {}},
                    Utf16Case{{0x7F, 0x80}, S, ConvOK, 2, {0x7F, 0x80}, {0x7F, 0xC2, 0x80}},
                    Utf16Case{{0x7FF, 0x800}, S, ConvOK, 2, {0x7FF, 0x800}, {0xDF, 0xBF, 0xE0, 0xA0, 0x80}},
                    Utf16Case{{0xFFFF}, S, ConvOK, 1, {0xFFFF}, {0xEF, 0xBF, 0xBF}},
                    Utf16Case{{0xD800, 0xDC00}, S, ConvOK, 2, {0x10000}, {0xF0, 0x90, 0x80, 0x80}},
                    Utf16Case{{0xDBFF, 0xDFFF}, L, ConvOK, 2, {0x10FFFF}, {0xF4, 0x8F, 0xBF, 0xBF}},
                    // a high surrogate as the last unit
                    Utf16Case{{0x41, 0xD800}, S, ConvSourceExhausted, 1, {0x41}, {0x41}},
                    Utf16Case{{0xDBFF}, L, ConvSourceExhausted, 0, {}, {}},
                    // unpaired surrogates
                    Utf16Case{{0xD800, 0x41}, S, ConvSourceIllegal, 0, {}, {}},
                    Utf16Case{{0xD800, 0x41}, L, ConvOK, 2, {0xD800, 0x41}, {0xED, 0xA0, 0x80, 0x41}},
                    Utf16Case{{0x41, 0xDC00}, S, ConvSourceIllegal, 1, {0x41}, {0x41}},
                    Utf16Case{{0xDC00, 0xD800, 0xDC00}, L, ConvOK, 3, {0xDC00, 0x10000},
                              {0xED, 0xB0, 0x80, 0xF0, 0x90, 0x80, 0x80}},
                    Utf16Case{{0xDFFF}, L, ConvOK, 1, {0xDFFF}, {0xED, 0xBF, 0xBF}}));

TEST(Utf16SourceTest, AFullTargetStopsBeforeThePair)
{
    const std::vector<UTF16> units = {0x41, 0xD800, 0xDC00};
    const Converted<UTF32> to32 = Convert(UTF16toUTF32, units, 1, StrictConversion);
    EXPECT_EQ(ConvTargetExhausted, to32.result);
    EXPECT_EQ(1u, to32.consumed);
    // The pair needs four bytes, and after 0x41 these capacities leave zero to three. Every
    // shortfall must end the same way, with no partial sequence in the target.
    for (size_t capacity : {1u, 2u, 3u, 4u}) {
        const Converted<UTF8> to8 = Convert(UTF16toUTF8, units, capacity, StrictConversion);
        EXPECT_EQ(ConvTargetExhausted, to8.result) << capacity;
        EXPECT_EQ(1u, to8.consumed) << capacity;
        EXPECT_EQ((std::vector<UTF8>{0x41}), to8.written) << capacity;
    }
    // One byte for 0x41 and four for the pair fit exactly.
    EXPECT_EQ(ConvOK, Convert(UTF16toUTF8, units, 5, StrictConversion).result);
}

// ---- UTF-32 sources ---------------------------------------------------------------------

struct Utf32Case
{
    std::vector<UTF32> points;
    ConversionFlags flags;
    // Each target has its own result, count and output, because the two encoders treat values
    // above 0x10FFFF and lenient surrogates differently.
    EConvResult result16;
    size_t consumed16;
    std::vector<UTF16> units;
    EConvResult result8;
    size_t consumed8;
    std::vector<UTF8> bytes;
};

class Utf32SourceTest : public testing::TestWithParam<Utf32Case>
{
};

TEST_P(Utf32SourceTest, EncodesToBothTargets)
{
    const Utf32Case& c = GetParam();
    const Converted<UTF16> to16 = Convert(UTF32toUTF16, c.points, 16, c.flags);
    EXPECT_EQ(c.result16, to16.result);
    EXPECT_EQ(c.consumed16, to16.consumed);
    EXPECT_EQ(c.units, to16.written);
    const Converted<UTF8> to8 = Convert(UTF32toUTF8, c.points, 32, c.flags);
    EXPECT_EQ(c.result8, to8.result);
    EXPECT_EQ(c.consumed8, to8.consumed);
    EXPECT_EQ(c.bytes, to8.written);
}

// ConvSourceIllegal doesn't always mean the cursor is at the bad value. For 0x110000 conversion
// runs on and all three units are consumed, whereas a strict surrogate stops it with one consumed.
// UTF-8 output reports 0x110000 as illegal even in lenient mode, where UTF-16 output returns
// ConvOK. A lenient 0xDFFF becomes 0xFFFD in UTF-16 but keeps its own value, ED BF BF, in UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Values, Utf32SourceTest,
    testing::Values(
        Utf32Case{{0x7F, 0x80, 0x7FF}, S, ConvOK, 3, {0x7F, 0x80, 0x7FF}, ConvOK, 3, {0x7F, 0xC2, 0x80, 0xDF, 0xBF}},
        Utf32Case{{0x800, 0xFFFF}, S, ConvOK, 2, {0x800, 0xFFFF}, ConvOK, 2, {0xE0, 0xA0, 0x80, 0xEF, 0xBF, 0xBF}},
        Utf32Case{{0x10000, 0x10FFFF}, S, ConvOK, 2, {0xD800, 0xDC00, 0xDBFF, 0xDFFF}, ConvOK, 2,
                  {0xF0, 0x90, 0x80, 0x80, 0xF4, 0x8F, 0xBF, 0xBF}},
        // beyond U+10FFFF: strict UTF-16 skips it, the others write U+FFFD; all go on
        Utf32Case{{0x41, 0x110000, 0x42}, S, ConvSourceIllegal, 3, {0x41, 0x42}, ConvSourceIllegal, 3,
                  {0x41, 0xEF, 0xBF, 0xBD, 0x42}},
        Utf32Case{{0x41, 0x110000, 0x42}, L, ConvOK, 3, {0x41, 0xFFFD, 0x42}, ConvSourceIllegal, 3,
                  {0x41, 0xEF, 0xBF, 0xBD, 0x42}},
        Utf32Case{{0xFFFFFFFF}, S, ConvSourceIllegal, 1, {}, ConvSourceIllegal, 1, {0xEF, 0xBF, 0xBD}},
        // surrogate values
        Utf32Case{{0x41, 0xD800, 0x42}, S, ConvSourceIllegal, 1, {0x41}, ConvSourceIllegal, 1, {0x41}},
        Utf32Case{{0xDFFF}, L, ConvOK, 1, {0xFFFD}, ConvOK, 1, {0xED, 0xBF, 0xBF}}));

TEST(Utf32SourceTest, AFullTargetStopsAtTheUnit)
{
    const std::vector<UTF32> points = {0x41, 0x10000};
    // 0x10000 needs two units and only one is left after 0x41.
    const Converted<UTF16> to16 = Convert(UTF32toUTF16, points, 2, StrictConversion);
    EXPECT_EQ(ConvTargetExhausted, to16.result);
    EXPECT_EQ(1u, to16.consumed);
    EXPECT_EQ((std::vector<UTF16>{0x41}), to16.written);
    // Three bytes remain after 0x41, one too few for the four-byte form of 0x10000.
    const Converted<UTF8> to8 = Convert(UTF32toUTF8, points, 4, StrictConversion);
    EXPECT_EQ(ConvTargetExhausted, to8.result);
    EXPECT_EQ(1u, to8.consumed);
    // A skipped value still needs a free target unit to be looked at.
    const Converted<UTF16> full = Convert(UTF32toUTF16, std::vector<UTF32>{0x41, 0x110000}, 1, StrictConversion);
    // Lack of space is reported ahead of the illegal value, and the cursor stays in front of it.
    EXPECT_EQ(ConvTargetExhausted, full.result);
    EXPECT_EQ(1u, full.consumed);
    // The replacement needs three bytes too.
    const Converted<UTF8> replaced = Convert(UTF32toUTF8, std::vector<UTF32>{0x110000}, 2, LenientConversion);
    EXPECT_EQ(ConvTargetExhausted, replaced.result);
    EXPECT_EQ(0u, replaced.consumed);
}

TEST(ContainsNonASCIITest, AnyByteFrom0x80On)
{
    EXPECT_FALSE(ContainsNonASCII(""));
    EXPECT_FALSE(ContainsNonASCII("abc"));
    // The explicit length keeps the embedded zero and the 0x7F after it in the string; built from
    // the literal alone it would end at the zero. 0x7F is the last ASCII value.
    EXPECT_FALSE(ContainsNonASCII(std::string("a\0\x7F", 3)));
    // Where char is signed these bytes are negative, so a plain comparison with 0x7F would miss
    // them.
    EXPECT_TRUE(ContainsNonASCII("\xC3\xA9"));
    // The only high byte comes last, so the scan has to reach the end. The text need not be valid
    // UTF-8.
    EXPECT_TRUE(ContainsNonASCII("abc\x80"));
}

// ---- agreement with iconv -----------------------------------------------------------------

// The text in the encoding named, as iconv writes it from UTF-32LE.
template <class T>
std::vector<T> Iconv(const std::vector<UTF32>& points, const char* encoding)
{
    // Naming the byte order keeps iconv from writing a byte order mark. As units are copied to and
    // from memory unchanged, the LE names match only on a little-endian host.
    iconv_t cd = iconv_open(encoding, "UTF-32LE");
    EXPECT_NE(reinterpret_cast<iconv_t>(-1), cd);
    std::vector<char> in(points.size() * 4);
    std::memcpy(in.data(), points.data(), in.size());
    // A code point takes at most four bytes in UTF-8 and in UTF-16, so one call can't run out of
    // room.
    std::vector<char> out(points.size() * 4 + 4);
    char* pIn = in.data();
    char* pOut = out.data();
    size_t inLeft = in.size(), outLeft = out.size();
    // iconv returns -1 as a size_t on failure and moves pOut and lowers outLeft as it writes, from
    // which the output size is worked out below.
    EXPECT_NE(static_cast<size_t>(-1), iconv(cd, &pIn, &inLeft, &pOut, &outLeft));
    iconv_close(cd);
    std::vector<T> result((out.size() - outLeft) / sizeof(T));
    std::memcpy(result.data(), out.data(), result.size() * sizeof(T));
    return result;
}

TEST(UnicodeIconvTest, ValidTextAgreesWithIconvInEveryDirection)
{
    // Boundary values are listed by hand, since random draws could miss them. The leading zero is
    // ordinary data here, as all lengths are explicit.
    std::vector<UTF32> points = {0x0,    0x7F,   0x80,   0x7FF,   0x800,   0xD7FF,  0xE000,
                                 0xFFFD, 0xFFFF, 0x10000, 0x1F600, 0x10FFFF, 0x41};
    // A fixed seed gives the same text on each run, so a failure can be repeated.
    boost::random::mt19937 engine(20261217);
    // The range is shortened by 0x800, the number of surrogate values, which the loop then steps
    // over.
    boost::random::uniform_int_distribution<UTF32> any(0, 0x10FFFF - 0x800);
    for (int i = 0; i < 4000; ++i) {
        UTF32 c = any(engine);
        // 0xD7FF stays as it is, 0xD800 moves to 0xE000, and the largest draw, 0x10F7FF, moves to
        // 0x10FFFF. Every valid code point is thus equally likely and no surrogate can occur.
        points.push_back(c >= 0xD800 ? c + 0x800 : c);  // around the surrogates
    }
    const std::vector<UTF8> utf8 = Iconv<UTF8>(points, "UTF-8");
    const std::vector<UTF16> utf16 = Iconv<UTF16>(points, "UTF-16LE");
    // Checks the ToUTF16 helper, on which the UTF-8 table relies, against iconv. If the two
    // disagree, the comparisons below would mean little, so the test ends here.
    ASSERT_EQ(ToUTF16(points), utf16);

    for (ConversionFlags flags : BothModes) {
        SCOPED_TRACE(flags);
        // Each target has exactly the size of the expected output. A converter that wrote more, or
        // asked for spare room, would return ConvTargetExhausted.
        const Converted<UTF8> from32to8 = Convert(UTF32toUTF8, points, utf8.size(), flags);
        EXPECT_EQ(ConvOK, from32to8.result);
        EXPECT_TRUE(utf8 == from32to8.written);
        const Converted<UTF16> from32to16 = Convert(UTF32toUTF16, points, utf16.size(), flags);
        EXPECT_EQ(ConvOK, from32to16.result);
        EXPECT_TRUE(utf16 == from32to16.written);
        // From here the output of iconv is the source, so an error in one converter can't be
        // cancelled out by a matching error in its inverse.
        const Converted<UTF32> from8to32 = Convert(UTF8toUTF32, utf8, points.size(), flags);
        EXPECT_EQ(ConvOK, from8to32.result);
        EXPECT_TRUE(points == from8to32.written);
        const Converted<UTF16> from8to16 = Convert(UTF8toUTF16, utf8, utf16.size(), flags);
        EXPECT_EQ(ConvOK, from8to16.result);
        EXPECT_TRUE(utf16 == from8to16.written);
        const Converted<UTF8> from16to8 = Convert(UTF16toUTF8, utf16, utf8.size(), flags);
        EXPECT_EQ(ConvOK, from16to8.result);
        EXPECT_TRUE(utf8 == from16to8.written);
        const Converted<UTF32> from16to32 = Convert(UTF16toUTF32, utf16, points.size(), flags);
        EXPECT_EQ(ConvOK, from16to32.result);
        EXPECT_TRUE(points == from16to32.written);
    }
}

}  // namespace
