/*
 * Asks the user to pick one of several options in a modal box and can store the pick in Config
 * under a dialog id. ShowOptionsDialog copies its arguments into a request, and RunFrozen hands
 * that to the installed presenter or, without one, to the built-in dialog. The request also
 * carries results back: the presenter updates the check box states in it, and they are copied to
 * the caller afterwards. The installed presenter is one pointer shared by the whole process and
 * has no lock.
 */
#include "sys/OptionsDialog.h"

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "libgui/OpenGLManager.h"
#include "qtui/MainWindow.h"
#include "sys/Config.h"

namespace fc {

namespace {

// The real box: heading, text, check boxes, the remember box and one button
// per option; a button ends it with its index + 1, closing it with 0.
class OptionsDialogPresenter : public IOptionsDialogPresenter
{
public:
    int Run(OptionsDialogRequest& request, bool& bRemember) override
    {
        QWidget* pParent = request.pParent != nullptr ? request.pParent : MainWindow::PeekInstance();
        // The nested event loop can destroy the parent, and the box with it; the QPointer then
        // turns null instead of dangling.
        QPointer<QDialog> pBox = new QDialog(pParent);
        pBox->setWindowTitle(QStringLiteral("Fennic"));
        auto* pLayout = new QVBoxLayout(pBox);
        auto* pHeading = new QLabel(request.sHeading, pBox);
        pHeading->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14px;"));
        auto* pText = new QLabel(request.sText, pBox);
        pText->setWordWrap(true);
        pText->setFixedWidth(414);
        pLayout->addWidget(pHeading);
        pLayout->addWidget(pText);
        // Kept in the order of request.vCheckBoxes, so that the final states can be written back
        // by index.
        std::vector<QCheckBox*> vBoxes;
        for (const DialogCheckBox& checkBox : request.vCheckBoxes) {
            auto* pCheck = new QCheckBox(checkBox.sText, pBox);
            pCheck->setChecked(checkBox.bChecked);
            pLayout->addWidget(pCheck);
            vBoxes.push_back(pCheck);
        }
        QCheckBox* pRemember = nullptr;
        if (request.bRememberBox) {
            pRemember = new QCheckBox(request.sRememberText, pBox);
            pLayout->addWidget(pRemember);
        }
        auto* pButtons = new QHBoxLayout;
        pLayout->addLayout(pButtons);
        for (size_t i = 0; i < request.vOptions.size(); ++i) {
            auto* pButton = new QPushButton(request.vOptions[i].sLabel, pBox);
            pButton->setMinimumSize(80, 24);
            // Codes start at 1 because a rejected dialog ends with 0. With three options, the
            // second button ends the box with 2 and Run returns 1; a rejected box gives 0 - 1 =
            // -1.
            const int nCode = static_cast<int>(i) + 1;
            QObject::connect(pButton, &QPushButton::clicked, pBox, [pBox, nCode] { pBox->done(nCode); });
            pButtons->addWidget(pButton);
        }
        const int nCode = pBox->exec();
        // The box was destroyed while it ran, so its child widgets are gone as well; the request
        // and bRemember stay as they were passed in.
        if (pBox == nullptr) {
            return -1;
        }
        for (size_t i = 0; i < vBoxes.size(); ++i) {
            request.vCheckBoxes[i].bChecked = vBoxes[i]->isChecked();
        }
        bRemember = pRemember != nullptr && pRemember->isChecked();
        // Deletes the child check boxes too, so their states have to be read before this.
        delete pBox;
        return nCode - 1;
    }
};

// Returns a reference to the static pointer, so that SetOptionsDialogPresenter can assign through
// it.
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
    OpenGLManager* pManager = OpenGLManager::Get();
    pManager->RequestFreezeRenderLoop();
    int nIndex = -1;
    // The freeze has to be released on both ways out; without the catch, a throwing presenter
    // would leave the render loop frozen.
    try {
        nIndex = pPresenter->Run(request, bRemember);
    } catch (...) {
        pManager->UnfreezeRenderLoop();
        throw;
    }
    pManager->UnfreezeRenderLoop();
    return nIndex;
}

}  // namespace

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
    Config* pConfig = Config::GetInstance();
    const QString sRemembered = pConfig->GetDialogActiveOption(nDialogID);
    if (!sRemembered.isEmpty() && sRemembered != QLatin1String("Ask")) {
        return sRemembered;
    }
    // The code below indexes vOptions, so it needs at least one entry.
    if (vOptions.empty()) {
        return QString();
    }
    fc::OptionsDialogRequest request;
    request.sHeading = sHeading;
    request.sText = sText;
    request.vOptions = vOptions;
    request.vCheckBoxes = vCheckBoxes;
    request.bRememberBox = bRememberBox;
    request.sRememberText = sRememberText;
    request.pParent = pParent;
    bool bRemember = false;
    int nIndex = fc::RunFrozen(request, bRemember);
    if (nIndex < 0 || nIndex >= static_cast<int>(vOptions.size())) {
        nIndex = 0;
    }
    vCheckBoxes = request.vCheckBoxes;
    // The last option is not stored: of three options, index 1 passes (2 < 3) and index 2 does not
    // (3 < 3). A single option is therefore never remembered.
    if (bRememberBox && bRemember && nIndex + 1 < static_cast<int>(vOptions.size())) {
        pConfig->SetDialogActiveOption(nDialogID, vOptions[static_cast<size_t>(nIndex)].sID);
    }
    return vOptions[static_cast<size_t>(nIndex)].sLabel;
}
