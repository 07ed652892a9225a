#include "qtui/fcTranslation.h"

#include <QString>
#include <QWidget>

#include <cstring>

namespace QtTranslationProvider {

std::wstring TranslateToWString(const std::string& text)
{
    // QWidget::tr reads the bytes up to the first zero; an untranslated text
    // comes back as Latin-1.
    const QString sTranslated = QWidget::tr(text.c_str());
    std::wstring sWide = sTranslated.toStdWString();
    const size_t nZero = sWide.find(L'\0');
    if (nZero != std::wstring::npos) {
        sWide.resize(nZero);
    }
    return sWide;
}

}  // namespace QtTranslationProvider
