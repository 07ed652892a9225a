#include "base/TranslationProvider.h"

#include <cstdint>
#include <stdexcept>

#include "base/DebugAssert.h"
#include "base/UTF8Codec.h"

namespace xgm {

namespace {

bool IsContinuationByte(unsigned char c)
{
    return (c & 0xC0u) == 0x80u;
}

bool IsScalarValue(uint32_t nCode)
{
    return nCode <= 0x10FFFFu && !(nCode >= 0xD800u && nCode <= 0xDFFFu);
}

// Stands in for one piece of ill-formed input: throws, or gives the code
// point of U+FFFD.
uint32_t OnIllFormed(UTFErrorMode eMode)
{
    if (eMode == UTFErrorMode::Throw) {
        throw std::range_error("bad conversion");
    }
    return 0xFFFDu;
}

// A copy of the current provider, one more reference for the caller's call.
std::shared_ptr<ITranslationProvider> CurrentProvider()
{
    return GetTranslationProvider();
}

}  // namespace

std::string EncodeUTF8(const std::wstring& sWide, UTFErrorMode eMode)
{
    std::string sText;
    sText.reserve(sWide.size());
    for (const wchar_t ch : sWide) {
        // wchar_t is signed here: a negative unit converts to a value above
        // 0x10FFFF and so is no code point either.
        uint32_t nCode = static_cast<uint32_t>(ch);
        if (!IsScalarValue(nCode)) {
            nCode = OnIllFormed(eMode);
        }
        if (nCode < 0x80u) {
            sText.push_back(static_cast<char>(nCode));
        } else if (nCode < 0x800u) {
            sText.push_back(static_cast<char>(0xC0u | (nCode >> 6)));
            sText.push_back(static_cast<char>(0x80u | (nCode & 0x3Fu)));
        } else if (nCode < 0x10000u) {
            sText.push_back(static_cast<char>(0xE0u | (nCode >> 12)));
            sText.push_back(static_cast<char>(0x80u | ((nCode >> 6) & 0x3Fu)));
            sText.push_back(static_cast<char>(0x80u | (nCode & 0x3Fu)));
        } else {
            sText.push_back(static_cast<char>(0xF0u | (nCode >> 18)));
            sText.push_back(static_cast<char>(0x80u | ((nCode >> 12) & 0x3Fu)));
            sText.push_back(static_cast<char>(0x80u | ((nCode >> 6) & 0x3Fu)));
            sText.push_back(static_cast<char>(0x80u | (nCode & 0x3Fu)));
        }
    }
    return sText;
}

// Well-formed UTF-8 as RFC 3629 defines it (the same set the standard
// library's UTF-8 converters accept): shortest forms only, no surrogate code
// points, nothing above 0x10FFFF.
std::wstring DecodeUTF8(const std::string& sText, UTFErrorMode eMode)
{
    std::wstring sWide;
    sWide.reserve(sText.size());
    const size_t n = sText.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char c0 = static_cast<unsigned char>(sText[i]);
        size_t nMore = 0;
        uint32_t nCode = 0;
        uint32_t nMinimum = 0;
        if (c0 < 0x80u) {
            nCode = c0;
        } else if ((c0 & 0xE0u) == 0xC0u) {
            nCode = c0 & 0x1Fu;
            nMore = 1;
            nMinimum = 0x80u;
        } else if ((c0 & 0xF0u) == 0xE0u) {
            nCode = c0 & 0x0Fu;
            nMore = 2;
            nMinimum = 0x800u;
        } else if ((c0 & 0xF8u) == 0xF0u) {
            nCode = c0 & 0x07u;
            nMore = 3;
            nMinimum = 0x10000u;
        } else {
            // A lone continuation byte or a lead byte no sequence starts with.
            sWide.push_back(static_cast<wchar_t>(OnIllFormed(eMode)));
            ++i;
            continue;
        }
        size_t k = 1;
        for (; k <= nMore && i + k < n; ++k) {
            const unsigned char c = static_cast<unsigned char>(sText[i + k]);
            if (!IsContinuationByte(c)) {
                break;
            }
            nCode = (nCode << 6) | (c & 0x3Fu);
        }
        if (k <= nMore) {
            // Cut short: the lead byte and the continuation bytes seen so far
            // stand for one replacement character.
            sWide.push_back(static_cast<wchar_t>(OnIllFormed(eMode)));
            i += k;
            continue;
        }
        // Overlong forms (also those of the leads 0xC0 and 0xC1), surrogates
        // and values past 0x10FFFF (leads 0xF5 to 0xF7 among them).
        if (nCode < nMinimum || !IsScalarValue(nCode)) {
            nCode = OnIllFormed(eMode);
        }
        sWide.push_back(static_cast<wchar_t>(nCode));
        i += nMore + 1;
    }
    return sWide;
}

std::wstring ITranslationProvider::Translate(const std::string& sText)
{
    return Translate(UTF8ToWide(sText));
}

std::wstring IdentityTranslationProvider::Translate(const std::wstring& sText)
{
    return sText;
}

std::wstring IdentityTranslationProvider::UTF8ToWide(const std::string& sText)
{
    return DecodeUTF8(sText, UTFErrorMode::Throw);
}

std::string IdentityTranslationProvider::WideToUTF8(const std::wstring& sText)
{
    return EncodeUTF8(sText, UTFErrorMode::Throw);
}

std::shared_ptr<ITranslationProvider>& GetTranslationProvider()
{
    // Deliberately never freed, so that the provider outlives static
    // destructors that might still translate.
    static std::shared_ptr<ITranslationProvider>* s_pHolder =
        new std::shared_ptr<ITranslationProvider>(std::make_shared<IdentityTranslationProvider>());
    return *s_pHolder;
}

void InstallTranslationProvider(std::shared_ptr<ITranslationProvider> pProvider)
{
    static bool called_already = false;
    lgASSERT(called_already == false);
    called_already = true;
    // The text functions call through the holder unchecked: never leave it empty.
    lgASSERT(pProvider != nullptr);
    if (pProvider != nullptr) {
        GetTranslationProvider() = std::move(pProvider);
    }
}

std::wstring Translate(const std::string& sText)
{
    return CurrentProvider()->Translate(sText);
}

std::wstring UTF8ToWide(const std::string& sText)
{
    return CurrentProvider()->UTF8ToWide(sText);
}

std::string WideToUTF8(const std::wstring& sText)
{
    return CurrentProvider()->WideToUTF8(sText);
}

}  // namespace xgm
