#pragma once
// Fixed English interface texts in the current interface language, as wide
// strings, through the Qt translators that start-up installs; the default
// names of new scene objects ("shell", "Pivot", "slice") come from here.

#include <string>

namespace QtTranslationProvider {

// The translation of the text (up to its first zero byte) under the context
// "QWidget"; the text itself, widened, when there is none.
std::wstring TranslateToWString(const std::string& text);

}  // namespace QtTranslationProvider
