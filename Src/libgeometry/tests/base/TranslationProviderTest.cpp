// The process-wide translation provider: identity translation, UTF-8 <-> wide
// conversion (one code point per wchar_t), rejection of malformed text, and
// installing and replacing the provider.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "base/TranslationProvider.h"
#include "platform/DebugOutput.h"

namespace {

// Each test starts and ends with a fresh identity provider in the holder.
class TranslationProviderTest : public ::testing::Test
{
protected:
    void SetUp() override { ResetHolder(); }
    void TearDown() override { ResetHolder(); }
    static void ResetHolder() { xgm::GetTranslationProvider() = std::make_shared<xgm::IdentityTranslationProvider>(); }
};

TEST_F(TranslationProviderTest, IdentityTranslatesNothing)
{
    EXPECT_EQ(xgm::Translate("Finding boundaries..."), L"Finding boundaries...");
    EXPECT_EQ(xgm::Translate(""), L"");
}

TEST_F(TranslationProviderTest, ConversionsRoundTrip)
{
    struct Case
    {
        const char* pName;
        std::string sUTF8;
        std::wstring sWide;
    };
    const Case cases[] = {
        {"empty", "", L""},
        {"ASCII", "Reduce 50%", L"Reduce 50%"},
        {"two-byte form", "caf\xC3\xA9", L"caf\u00E9"},
        {"three-byte form", "\xE2\x82\xAC" "5", L"\u20AC5"},
        // Outside the basic plane: one wide unit, not a surrogate pair.
        {"four-byte form", "\xF0\x9F\x98\x80", std::wstring(1, static_cast<wchar_t>(0x1F600))},
        {"highest code point", "\xF4\x8F\xBF\xBF", std::wstring(1, static_cast<wchar_t>(0x10FFFF))},
        {"byte-order mark kept as a character", "\xEF\xBB\xBFx", L"\uFEFFx"},
        {"embedded NUL", std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        EXPECT_EQ(xgm::UTF8ToWide(c.sUTF8), c.sWide);
        EXPECT_EQ(xgm::WideToUTF8(c.sWide), c.sUTF8);
    }
}

TEST_F(TranslationProviderTest, MalformedUTF8Throws)
{
    struct Case
    {
        const char* pName;
        std::string sUTF8;
    };
    const Case cases[] = {
        {"lone continuation byte", "a\x80"},
        {"truncated sequence", "\xE2\x82"},
        {"lead byte followed by ASCII", "\xC3" "A"},
        {"overlong slash", "\xC0\xAF"},
        {"overlong three-byte form", "\xE0\x80\xAF"},
        {"encoded surrogate", "\xED\xA0\x80"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80"},
        {"invalid byte", "\xFF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        try {
            xgm::UTF8ToWide(c.sUTF8);
            ADD_FAILURE() << "no exception";
        } catch (const std::range_error& e) {
            EXPECT_STREQ(e.what(), "bad conversion");
        }
        EXPECT_THROW(xgm::Translate(c.sUTF8), std::range_error);
    }
}

TEST_F(TranslationProviderTest, WideTextThatIsNoCodePointThrows)
{
    for (const wchar_t ch : {static_cast<wchar_t>(0xD800), static_cast<wchar_t>(0xDFFF),
                             static_cast<wchar_t>(0x110000), static_cast<wchar_t>(-1)}) {
        SCOPED_TRACE(static_cast<long>(ch));
        EXPECT_THROW(xgm::WideToUTF8(std::wstring(L"ok") + ch), std::range_error);
    }
}

// Marks every translation, so that the tests can see which provider answered.
class BracketProvider : public xgm::IdentityTranslationProvider
{
public:
    using xgm::ITranslationProvider::Translate;
    std::wstring Translate(const std::wstring& sText) override { return L"[" + sText + L"]"; }
};

// Replaces itself in the holder in the middle of a translation.
class SelfReplacingProvider : public xgm::IdentityTranslationProvider
{
public:
    using xgm::ITranslationProvider::Translate;
    std::wstring Translate(const std::wstring& sText) override
    {
        xgm::GetTranslationProvider() = std::make_shared<xgm::IdentityTranslationProvider>();
        // Still alive: the text function holds its own reference.
        return m_sPrefix + sText;
    }

private:
    std::wstring m_sPrefix = L"old:";
};

TEST_F(TranslationProviderTest, NarrowTranslateConvertsThenTranslates)
{
    xgm::GetTranslationProvider() = std::make_shared<BracketProvider>();
    EXPECT_EQ(xgm::Translate("Smoothing caf\xC3\xA9"), L"[Smoothing caf\u00E9]");
    // The conversions do not translate.
    EXPECT_EQ(xgm::UTF8ToWide("x"), L"x");
}

TEST_F(TranslationProviderTest, ReplacingTheProviderDuringACallIsSafe)
{
    xgm::GetTranslationProvider() = std::make_shared<SelfReplacingProvider>();
    EXPECT_EQ(xgm::Translate("text"), L"old:text");
    EXPECT_EQ(xgm::Translate("text"), L"text");
}

TEST_F(TranslationProviderTest, InstallingIsMeantToHappenOnce)
{
    xgm::DebugOutputCapture capture;
    xgm::InstallTranslationProvider(std::make_shared<BracketProvider>());
    EXPECT_EQ(xgm::Translate("a"), L"[a]");
    xgm::InstallTranslationProvider(std::make_shared<xgm::IdentityTranslationProvider>());
    EXPECT_NE(capture.Text().find("called_already == false"), std::string::npos) << capture.Text();
    EXPECT_EQ(xgm::Translate("a"), L"a");

    // A null provider is refused: the text functions keep working.
    xgm::InstallTranslationProvider(nullptr);
    EXPECT_NE(xgm::GetTranslationProvider(), nullptr);
    EXPECT_EQ(xgm::Translate("a"), L"a");
}

}  // namespace
