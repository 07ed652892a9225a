#pragma once
// The question box with remembered answers (a QCustomMessageBox2): one button
// per option, optional check boxes and a keep-my-choice check box. An answer
// remembered for the dialog identifier that is one of the options' ids is
// returned without showing the box. Return chooses the first option, Escape
// and the window's close button the last, which is never remembered. The box
// runs with the render loop frozen; tests replace who shows it
// (SetOptionsDialogPresenter).

#include <QString>

#include <vector>

class QWidget;

namespace fc {

struct DialogOption
{
    QString sID;     // stored as the remembered answer
    QString sLabel;  // the button's (translated) caption
};

struct DialogCheckBox
{
    QString sText;
    bool bChecked = false;
};

struct OptionsDialogRequest
{
    QString sHeading;
    QString sText;
    std::vector<DialogOption> vOptions;
    // In: the check boxes and their initial states; out: their final states.
    std::vector<DialogCheckBox> vCheckBoxes;
    bool bRememberBox = false;
    QString sRememberText;
    QWidget* pParent = nullptr;
};

class IOptionsDialogPresenter
{
public:
    virtual ~IOptionsDialogPresenter() = default;
    /// Shows the box; answers the chosen option's index (-1 when the box was
    /// closed without one) and leaves the check box states and the remember
    /// box's state in the request and bRemember.
    virtual int Run(OptionsDialogRequest& request, bool& bRemember) = 0;
};

/// Installs the presenter (not owned; null restores the dialog); answers the
/// previous one.
IOptionsDialogPresenter* SetOptionsDialogPresenter(IOptionsDialogPresenter* pPresenter);

}  // namespace fc

/// The label of the chosen option, or the remembered id when the box was not
/// shown: a remembered answer of the dialog id (not 0) that is one of the
/// options' ids is returned as it is. Any other remembered answer but "Ask"
/// shows the box and is left as it is. Escape and closing the box choose the
/// last option. With the remember box ticked and an option other than the last
/// chosen, the option's id is remembered under the dialog id. The remember box
/// is offered only where it can take effect (a dialog id other than 0 whose
/// remembered answer is "Ask" or nothing). The check boxes' final states are
/// written back into vCheckBoxes, in their order. No options: nothing is shown
/// and the answer is empty.
QString ShowOptionsDialog(const QString& sHeading, const QString& sText, const std::vector<fc::DialogOption>& vOptions,
                          std::vector<fc::DialogCheckBox>& vCheckBoxes, int nDialogID, bool bRememberBox,
                          const QString& sRememberText, QWidget* pParent);
