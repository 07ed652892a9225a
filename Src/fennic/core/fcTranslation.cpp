#include "core/fcTranslation.h"

#include <QCoreApplication>
#include <QString>

#include <cstring>

namespace QtTranslationProvider {

std::wstring TranslateToWString(const std::string& text)
{
    // As QWidget::tr: the bytes up to the first zero, under the context
    // "QWidget"; an untranslated text comes back as Latin-1.
    const QString sTranslated = QCoreApplication::translate("QWidget", text.c_str());
    std::wstring sWide = sTranslated.toStdWString();
    const size_t nZero = sWide.find(L'\0');
    if (nZero != std::wstring::npos) {
        sWide.resize(nZero);
    }
    return sWide;
}

}  // namespace QtTranslationProvider
