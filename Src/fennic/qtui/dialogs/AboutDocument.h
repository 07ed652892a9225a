#pragma once
// What the about box and the licence window share: the button and scroll-bar
// rules of their look, and the rich-text document they show (the legal notice
// and the credits of the libraries used, ":/aboutbox.html").

#include <QString>

namespace fc {

// Flat buttons: background #afa19d, white text, 1 px border #6b6864 with a
// 4 px radius, a lighter background under the pointer.
extern const char* const kAboutButtonStyle;
// The text pane's slim vertical scroll bar.
extern const char* const kAboutScrollBarStyle;

// The document's text, or sMissing when it does not exist or cannot be read.
QString ReadAboutDocument(const QString& sMissing);
// Where the document is read from (tests point it elsewhere); an empty path
// restores ":/aboutbox.html".
void SetAboutDocumentPath(const QString& sPath);

}  // namespace fc
