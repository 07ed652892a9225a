/*
 * Asks the user to choose one of several options, unless the configuration already holds a known
 * answer under the dialog's id. ShowOptionsDialog fills a request, and RunFrozen hands it to the
 * installed presenter, or to the built-in box, while the render loop is frozen. The check box
 * states travel back in that same request. The last option doubles as the cancel choice: an index
 * outside the list is taken as it.
 */
#include "sys/OptionsDialog.h"

#include <QPointer>

#include "core/RenderLoopFreeze.h"
#include "qtui/mainwindow/MainWindow.h"
#include "qtui/dialogs/QCustomMessageBox2.h"
#include "sys/Config.h"

namespace fc {

namespace {

// The real box: the first option is the Return button, the last the Escape
// button; the remember box is the last check box.
class OptionsDialogPresenter : public IOptionsDialogPresenter
{
public:
    int Run(OptionsDialogRequest& request, bool& bRemember) override
    {
        QWidget* pParent = request.pParent != nullptr ? request.pParent : MainWindow::PeekInstance();
        // The remembered answer was looked up already: the box gets no id.
        QPointer<QCustomMessageBox2> pBox = new QCustomMessageBox2(request.sHeading, request.sText, 0, pParent);
        const int nLast = static_cast<int>(request.vOptions.size()) - 1;
        // With a single option, i is both 0 and nLast, so that one button answers Return and
        // Escape alike.
        for (int i = 0; i <= nLast; ++i) {
            pBox->addButton(request.vOptions[static_cast<size_t>(i)].sLabel, i == 0, i == nLast);
        }
        for (const DialogCheckBox& checkBox : request.vCheckBoxes) {
            pBox->addCheckBox(checkBox.sText, checkBox.bChecked);
        }
        if (request.bRememberBox) {
            pBox->addCheckBox(request.sRememberText, false);
        }
        const int nIndex = pBox->exec();
        // The box can be destroyed during its nested loop, for instance along with its parent; the
        // QPointer is then null. The request keeps its initial check states, and -1 makes the
        // caller fall back to the last option.
        if (pBox == nullptr) {
            return -1;
        }
        // Check boxes are looked up by their text, so the texts in a request need to differ, the
        // remember text included.
        for (DialogCheckBox& checkBox : request.vCheckBoxes) {
            checkBox.bChecked = pBox->isChecked(checkBox.sText);
        }
        bRemember = request.bRememberBox && pBox->isChecked(request.sRememberText);
        delete pBox;
        return nIndex;
    }
};

// Returned by reference so that the setter can write the same static; null stands for the built-in
// box.
IOptionsDialogPresenter*& InstalledPresenter()
{
    static IOptionsDialogPresenter* s_pPresenter = nullptr;
    return s_pPresenter;
}

// The presenter's answer with the render loop frozen for the nested loop.
int RunFrozen(OptionsDialogRequest& request, bool& bRemember)
{
    static OptionsDialogPresenter s_Dialog;
    IOptionsDialogPresenter* pPresenter = InstalledPresenter() != nullptr ? InstalledPresenter() : &s_Dialog;
    IRenderLoopFreeze* pFreeze = GetRenderLoopFreeze();
    pFreeze->RequestFreezeRenderLoop();
    int nIndex = -1;
    // An exception must lift the freeze too, or the render loop would stay stopped after the box
    // has gone.
    try {
        nIndex = pPresenter->Run(request, bRemember);
    } catch (...) {
        pFreeze->UnfreezeRenderLoop();
        throw;
    }
    pFreeze->UnfreezeRenderLoop();
    return nIndex;
}

bool IsOptionID(const std::vector<DialogOption>& vOptions, const QString& sID)
{
    for (const DialogOption& option : vOptions) {
        if (option.sID == sID) {
            return true;
        }
    }
    return false;
}

}  // namespace

// The pointer is stored without ownership, so the presenter must outlive its installation. Put the
// returned one back to undo the change.
IOptionsDialogPresenter* SetOptionsDialogPresenter(IOptionsDialogPresenter* pPresenter)
{
    IOptionsDialogPresenter* pPrevious = InstalledPresenter();
    InstalledPresenter() = pPresenter;
    return pPrevious;
}

}  // namespace fc

QString ShowOptionsDialog(const QString& sHeading, const QString& sText, const std::vector<fc::DialogOption>& vOptions,
                          std::vector<fc::DialogCheckBox>& vCheckBoxes, int nDialogID, bool bRememberBox,
                          const QString& sRememberText, QWidget* pParent)
{
    if (vOptions.empty()) {
        return QString();
    }
    Config* pConfig = Config::GetInstance();
    bool bCanRemember = nDialogID != 0;
    if (nDialogID != 0) {
        const QString sRemembered = pConfig->GetDialogActiveOption(nDialogID);
        if (fc::IsOptionID(vOptions, sRemembered)) {
            return sRemembered;
        }
        // An answer this box does not know (another version's, a damaged
        // file's) is neither taken nor replaced.
        bCanRemember = sRemembered.isEmpty() || sRemembered == QLatin1String("Ask");
    }
    fc::OptionsDialogRequest request;
    request.sHeading = sHeading;
    request.sText = sText;
    request.vOptions = vOptions;
    request.vCheckBoxes = vCheckBoxes;
    request.bRememberBox = bRememberBox && bCanRemember;
    request.sRememberText = sRememberText;
    request.pParent = pParent;
    bool bRemember = false;
    const int nLast = static_cast<int>(vOptions.size()) - 1;
    int nIndex = fc::RunFrozen(request, bRemember);
    // With three options nLast is 2, so both -1 and 3 become 2.
    if (nIndex < 0 || nIndex > nLast) {
        nIndex = nLast;
    }
    vCheckBoxes = request.vCheckBoxes;
    // The cancel choice is not stored, since a stored answer would suppress the box from then on.
    if (request.bRememberBox && bRemember && nIndex != nLast) {
        pConfig->SetDialogActiveOption(nDialogID, vOptions[static_cast<size_t>(nIndex)].sID);
    }
    return vOptions[static_cast<size_t>(nIndex)].sLabel;
}
