#pragma once
// The print side panel's help flyouts: each section's help button is named
// after a help key, and pressing it shows a flyout beside the button with
// the key's title, a close button and a paragraph of rich text. Unknown keys
// give empty texts. UI thread only.

#include <QPoint>
#include <QString>

namespace fc {
class QFlyoutWidget;
}

namespace prx {

struct HelpFlyoutText
{
    QString sTitle;
    QString sBody;
};

/// The key's translated title and body (rich text); both empty for a key
/// that is none of the six help keys.
HelpFlyoutText GetHelpFlyoutText(const QString& sKey);

struct HelpFlyoutPlacement
{
    QPoint position;   ///< the flyout's top-left corner
    int nArrowOffset;  ///< the arrow's position on the flyout's left edge
};

/// Where a flyout of the height goes for a help button whose top-left corner
/// is at the point, in the coordinates of a view of the height: beside the
/// button with the arrow at it; when it would reach past the view's bottom,
/// pushed up to end there with the arrow moved down by as much, so that it
/// still points at the button.
HelpFlyoutPlacement PlaceHelpFlyout(const QPoint& buttonTopLeft, int nFlyoutHeight, int nViewHeight);

/// A hidden flyout with the key's texts, laid out for the locale ("ja_JP"
/// gets wider texts); its close button hides it. The caller owns it.
fc::QFlyoutWidget* BuildHelpFlyout(const QString& sKey, const QString& sLocale);

/// The arrow offset given to a flyout, as its constructor takes it; a
/// negative offset leaves the arrow where it is.
void SetHelpFlyoutArrow(fc::QFlyoutWidget& flyout, int nArrowOffset);

}  // namespace prx
