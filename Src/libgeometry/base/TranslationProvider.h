#pragma once
// How the geometry library reaches text translation and the conversion between
// UTF-8 and wide text without knowing the user interface.
//
// One process-wide provider, held by a shared pointer, answers the three text
// functions below. Until the application installs its own (once, at start-up,
// before worker threads use the text functions), an identity provider
// translates nothing and only converts encodings.
//
// Narrow text is UTF-8. Wide text is std::wstring with one code point per
// wchar_t (UTF-32 on this platform), so a character outside the basic plane is
// one unit, not a surrogate pair.

#include <memory>
#include <string>

namespace xgm {

class ITranslationProvider
{
public:
    virtual ~ITranslationProvider() {}
    // Converts with UTF8ToWide, then translates the wide text.
    virtual std::wstring Translate(const std::string& sText);
    virtual std::wstring Translate(const std::wstring& sText) = 0;
    virtual std::wstring UTF8ToWide(const std::string& sText) = 0;
    virtual std::string WideToUTF8(const std::wstring& sText) = 0;
};

// Translates nothing. The conversions accept exactly the well-formed input
// (code points up to 0x10FFFF, no surrogates, no overlong UTF-8 forms); any
// other input throws std::range_error("bad conversion"). A byte-order mark is
// neither consumed nor written: it converts like any other character (U+FEFF).
class IdentityTranslationProvider : public ITranslationProvider
{
public:
    using ITranslationProvider::Translate;
    std::wstring Translate(const std::wstring& sText) override;
    std::wstring UTF8ToWide(const std::string& sText) override;
    std::string WideToUTF8(const std::wstring& sText) override;
};

// The process-wide holder, created on first use with an identity provider and
// never freed. Not synchronised: install before other threads call in.
std::shared_ptr<ITranslationProvider>& GetTranslationProvider();

// Installs the application's provider into the holder. Meant to run once;
// a second call is reported ("called_already == false") and still installs.
// A null provider is reported and not installed.
void InstallTranslationProvider(std::shared_ptr<ITranslationProvider> pProvider);

// The library's entry points. Each holds its own reference to the provider
// for the length of the call, so replacing the provider meanwhile is safe.
std::wstring Translate(const std::string& sText);
std::wstring UTF8ToWide(const std::string& sText);
std::string WideToUTF8(const std::wstring& sText);

}  // namespace xgm
