// Capture strings: shared buffers counted in the registry, null against
// empty, exact comparison, and UTF-32 texts round-tripping through UTF-16.

#include <gtest/gtest.h>

#include <cwchar>

#include "String.h"

namespace {

using Vorlog::String;

TEST(CaptureString, CopiesShareOneBufferFreedWithTheLastSharer)
{
    String original(L"ToolName");
    EXPECT_EQ(original.sharers(), 1u);
    {
        String copy(original);
        String assigned;
        assigned = copy;
        EXPECT_EQ(static_cast<const unsigned short*>(copy), static_cast<const unsigned short*>(original));
        EXPECT_EQ(original.sharers(), 3u);
    }
    EXPECT_EQ(original.sharers(), 1u);

    // Equal texts made separately do not share.
    String separate(L"ToolName");
    EXPECT_NE(static_cast<const unsigned short*>(separate), static_cast<const unsigned short*>(original));
    EXPECT_EQ(separate.sharers(), 1u);
    EXPECT_TRUE(separate == original);

    // Assigning a raw text lets the shared buffer go and makes a new one.
    String copy(original);
    copy.assign(L"Other");
    EXPECT_EQ(original.sharers(), 1u);
    EXPECT_EQ(copy.sharers(), 1u);
    EXPECT_TRUE(copy == L"Other");

    // Assigning a String its own text keeps it.
    String& self = copy;
    copy = self;
    copy.assign(static_cast<const unsigned short*>(copy));
    EXPECT_TRUE(copy == L"Other");
}

TEST(CaptureString, NullEqualsEmptyAndComparisonIsExact)
{
    const String null;
    const String empty(L"");
    const String fromNull(static_cast<const wchar_t*>(nullptr));
    EXPECT_TRUE(null.isEmpty());
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_TRUE(fromNull.isEmpty());
    EXPECT_TRUE(null == empty);
    EXPECT_TRUE(null == L"");
    EXPECT_EQ(null.length(), 0u);
    EXPECT_STREQ(static_cast<const wchar_t*>(null), L"");
    ASSERT_NE(static_cast<const unsigned short*>(null), nullptr);

    struct Case
    {
        const wchar_t* sA;
        const wchar_t* sB;
        bool bEqual;
    };
    const Case vCases[] = {
        {L"Files", L"Files", true},
        {L"Files", L"files", false},  // case-sensitive
        {L"Files", L"File", false},   // the NUL is compared too
        {L"File", L"Files", false},
        {L"", L"x", false},
        {L"caf\u00e9", L"cafe\u0301", false},  // no normalisation
    };
    for (const Case& c : vCases) {
        EXPECT_EQ(String(c.sA).cmp(String(c.sB)), c.bEqual) << '"' << String(c.sA).length() << '"';
        EXPECT_EQ(String(c.sA) != c.sB, !c.bEqual);
    }
}

TEST(CaptureString, TextsOutsideTheBasicPlaneRoundTrip)
{
    const wchar_t sText[] = L"cube \U0001F4E6 \u00e9";
    const String text(sText);
    // The package sign takes two UTF-16 code units.
    EXPECT_EQ(text.length(), std::wcslen(sText) + 1);
    EXPECT_STREQ(static_cast<const wchar_t*>(text), sText);

    const unsigned short* pUnits = text;
    const String fromUnits(pUnits);
    EXPECT_TRUE(fromUnits == text);
    EXPECT_TRUE(fromUnits == sText);
}

}  // namespace
