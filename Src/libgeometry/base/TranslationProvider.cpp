#include "base/TranslationProvider.h"

#include <cstdint>
#include <stdexcept>

#include "base/DebugAssert.h"

namespace xgm {

namespace {

[[noreturn]] void ThrowBadConversion()
{
    throw std::range_error("bad conversion");
}

bool IsContinuationByte(unsigned char c)
{
    return (c & 0xC0u) == 0x80u;
}

// Well-formed UTF-8 as RFC 3629 defines it (the same set the standard
// library's UTF-8 converters accept): shortest forms only, no surrogate code
// points, nothing above 0x10FFFF.
std::wstring DecodeUTF8(const std::string& sText)
{
    std::wstring sWide;
    sWide.reserve(sText.size());
    const size_t n = sText.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char c0 = static_cast<unsigned char>(sText[i]);
        if (c0 < 0x80u) {
            sWide.push_back(static_cast<wchar_t>(c0));
            ++i;
            continue;
        }
        size_t nLength = 0;
        uint32_t nCode = 0, nMinimum = 0;
        if (c0 >= 0xC2u && c0 <= 0xDFu) {
            nLength = 2;
            nCode = c0 & 0x1Fu;
            nMinimum = 0x80u;
        } else if (c0 >= 0xE0u && c0 <= 0xEFu) {
            nLength = 3;
            nCode = c0 & 0x0Fu;
            nMinimum = 0x800u;
        } else if (c0 >= 0xF0u && c0 <= 0xF4u) {
            nLength = 4;
            nCode = c0 & 0x07u;
            nMinimum = 0x10000u;
        } else {
            // A lone continuation byte, an overlong two-byte lead or a lead
            // beyond the Unicode range.
            ThrowBadConversion();
        }
        if (n - i < nLength) {
            ThrowBadConversion();
        }
        for (size_t k = 1; k < nLength; ++k) {
            const unsigned char c = static_cast<unsigned char>(sText[i + k]);
            if (!IsContinuationByte(c)) {
                ThrowBadConversion();
            }
            nCode = (nCode << 6) | (c & 0x3Fu);
        }
        if (nCode < nMinimum || nCode > 0x10FFFFu || (nCode >= 0xD800u && nCode <= 0xDFFFu)) {
            ThrowBadConversion();
        }
        sWide.push_back(static_cast<wchar_t>(nCode));
        i += nLength;
    }
    return sWide;
}

std::string EncodeUTF8(const std::wstring& sWide)
{
    std::string sText;
    sText.reserve(sWide.size());
    for (const wchar_t ch : sWide) {
        // wchar_t is signed here: a negative unit is no code point either.
        if (ch < 0) {
            ThrowBadConversion();
        }
        const uint32_t nCode = static_cast<uint32_t>(ch);
        if (nCode > 0x10FFFFu || (nCode >= 0xD800u && nCode <= 0xDFFFu)) {
            ThrowBadConversion();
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

// A copy of the current provider, one more reference for the caller's call.
std::shared_ptr<ITranslationProvider> CurrentProvider()
{
    return GetTranslationProvider();
}

}  // namespace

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
    return DecodeUTF8(sText);
}

std::string IdentityTranslationProvider::WideToUTF8(const std::wstring& sText)
{
    return EncodeUTF8(sText);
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
