/*
 * Puts UTF-8 text on the system clipboard through Qt, and leaves the clipboard alone when there is
 * no text to put.
 */
#include "core/GenericClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QString>

namespace fc {

GenericClipboard::~GenericClipboard() = default;

void GenericClipboard::SetText(const char* pText)
{
    QClipboard* pClipboard = QGuiApplication::clipboard();
    if (pText == nullptr || pClipboard == nullptr) {
        return;
    }
    pClipboard->setText(QString::fromUtf8(pText), QClipboard::Clipboard);
}

}  // namespace fc
