#pragma once
// Modal message boxes over the main window. While a box runs its modal loop
// the 3D view's render loop is frozen (OpenGLManager), so nothing draws from
// inside the nested event loop; the freeze is released when the loop returns.
//
// The boxes themselves are QCustomMessageBox dialogs. Who runs them can be
// replaced (SetModalBoxPresenter): tests install a scripted presenter, so that
// start-up paths that ask the user run without a person at the screen.

#include <QSize>
#include <QString>
#include <QStringList>

#include <vector>

namespace fc {

// Icon codes of the boxes.
enum ModalBoxIcon
{
    ModalIconNone = 0,
    ModalIconWarning = 2,
    ModalIconCritical = 3,
    ModalIconQuestion = 4
};

struct ModalBoxRequest
{
    QString sHeading;
    QString sText;
    QStringList vCaptions;
    // Minimum size of each button, in caption order.
    std::vector<QSize> vMinimumSizes;
    int nIcon = ModalIconNone;
    bool bCheckBox = false;
    // -1 for the box's default.
    int nMinimumTextHeight = -1;
};

class IModalBoxPresenter
{
public:
    virtual ~IModalBoxPresenter() = default;
    // Runs the box modally: the pressed button's index (0 first), or -1 when
    // the box was closed or Escape was pressed.
    virtual int Run(const ModalBoxRequest& request) = 0;
};

// Installs the presenter (not owned; null restores the dialogs) and answers the
// previous one (null for the dialogs).
IModalBoxPresenter* SetModalBoxPresenter(IModalBoxPresenter* pPresenter);

}  // namespace fc

// One button with the caption, at least 80 x 24 px.
void ShowModalMessageBox(const QString& sHeading, const QString& sText, int nIcon, const QString& sButton,
                         int nMinimumTextHeight = -1);
// -1 at once (nothing shown) for an empty caption list; else one button per
// caption, at least 80 x 24 px, and the pressed index or -1 when closed.
int ShowModalChoiceBox(const QString& sHeading, const QString& sText, const QStringList& vCaptions,
                       bool bCheckBox, int nIcon, int nMinimumTextHeight = -1);
// "Keep (X, Y, Z) the same" (0) and "Convert (X, Y, Z)" (1); -1 when closed.
int ShowUnitConversionChoiceBox(const QString& sHeading, const QString& sText, int nIcon);
