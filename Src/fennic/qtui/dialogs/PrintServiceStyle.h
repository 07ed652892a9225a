#pragma once
// The light look that the print-service dialogs (the shopping cart, its rows
// and the send-progress dialog) share.

#include <QString>

namespace prx {

/// Background and text of every widget of the dialogs.
inline QString PrintServicePaletteStyle()
{
    return QStringLiteral("QWidget { background-color: #ede8e4; color : #6b6864; }");
}

/// Their filled push buttons.
inline QString PrintServiceButtonStyle()
{
    return QStringLiteral(
        "QPushButton { background-color: #888480;  border: 1px solid #6b6864; color: white; } "
        "QPushButton:hover { background-color:  #c2bdb9; }");
}

/// A label's text colour: the palette's, or red for problems.
inline QString PrintServiceLabelStyle(bool bProblem)
{
    return bProblem ? QStringLiteral("QLabel { color : red; }") : QStringLiteral("QLabel { color : #6b6864; }");
}

}  // namespace prx
