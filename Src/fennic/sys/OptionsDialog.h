#pragma once
// The question box with remembered answers: one button per option, optional
// check boxes and a "remember my choice" check box. An answer remembered for
// the dialog identifier (anything but "Ask") is returned without showing the
// box. The box runs with the render loop frozen; tests replace who shows it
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
    /// Shows the box; answers the pressed option's index (-1 when the box was
    /// closed) and leaves the check box states and the remember box's state
    /// in the request and bRemember.
    virtual int Run(OptionsDialogRequest& request, bool& bRemember) = 0;
};

/// Installs the presenter (not owned; null restores the dialog); answers the
/// previous one.
IOptionsDialogPresenter* SetOptionsDialogPresenter(IOptionsDialogPresenter* pPresenter);

}  // namespace fc

/// The label of the chosen option. A remembered answer of the dialog id other
/// than "Ask" is returned as it is, with nothing shown. Closing the box
/// chooses the first option. With the remember box ticked and an option other
/// than the last chosen, the option's identifier is remembered under the id.
/// The check boxes' final states are written back into vCheckBoxes.
QString ShowOptionsDialog(const QString& sHeading, const QString& sText, const std::vector<fc::DialogOption>& vOptions,
                          std::vector<fc::DialogCheckBox>& vCheckBoxes, int nDialogID, bool bRememberBox,
                          const QString& sRememberText, QWidget* pParent);
