/*
 * Loads the rich-text document from a path that can be changed at run time, and holds the style
 * strings for the windows that show it.
 */
#include "qtui/dialogs/AboutDocument.h"

#include <QFile>

namespace fc {

const char* const kAboutButtonStyle =
    "QPushButton { background-color: #afa19d; color: white; border-width: 1px; border-style: solid; "
    "border-radius: 4px; border-color: #6b6864; } QPushButton:hover { background-color: #b3afab; }";
const char* const kAboutScrollBarStyle =
    "QScrollBar:vertical  {background: transparent; width: 10px; }QScrollBar::add-line:vertical { width: 0px;  "
    "height: 0px;}QScrollBar::sub-line:vertical { width: 0px;  height: 0px;}QScrollBar::handle:vertical "
    "{background: #afa19d; border-radius: 5px; min-height: 10px; }";

namespace {

// The static is made on first use, so the path is ready whatever the order of other static
// objects. SetAboutDocumentPath assigns through the returned reference.
QString& DocumentPath()
{
    static QString s_sPath;
    return s_sPath;
}

}  // namespace

QString ReadAboutDocument(const QString& sMissing)
{
    QFile document(DocumentPath().isEmpty() ? QStringLiteral(":/aboutbox.html") : DocumentPath());
    if (!document.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return sMissing;
    }
    // A file that opens but is empty gives an empty text, not sMissing.
    return QString::fromUtf8(document.readAll());
}

void SetAboutDocumentPath(const QString& sPath)
{
    DocumentPath() = sPath;
}

}  // namespace fc
