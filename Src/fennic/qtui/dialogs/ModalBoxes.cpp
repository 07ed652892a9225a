#include "sys/ModalBoxes.h"

#include <QCoreApplication>
#include <QPointer>

#include "core/RenderLoopFreeze.h"
#include "qtui/mainwindow/MainWindow.h"
#include "qtui/dialogs/QCustomMessageBox.h"

namespace fc {

namespace {

class DialogPresenter : public IModalBoxPresenter
{
public:
    int Run(const ModalBoxRequest& request) override
    {
        QPointer<QCustomMessageBox> pBox =
            new QCustomMessageBox(request.sHeading, request.sText, request.nIcon, request.bCheckBox,
                                  MainWindow::PeekInstance(), request.nMinimumTextHeight);
        for (int i = 0; i < request.vCaptions.size(); ++i) {
            const QSize minimum = i < static_cast<int>(request.vMinimumSizes.size()) ? request.vMinimumSizes[i]
                                                                                      : QSize(80, 24);
            AddDialogButton(pBox, request.vCaptions[i], minimum.width(), minimum.height());
        }
        return pBox->exec();
    }
};

IModalBoxPresenter*& InstalledPresenter()
{
    static IModalBoxPresenter* s_pPresenter = nullptr;
    return s_pPresenter;
}

// Runs the box with the render loop frozen for the whole nested loop.
int RunFrozen(const ModalBoxRequest& request)
{
    static DialogPresenter s_Dialogs;
    IModalBoxPresenter* pPresenter = InstalledPresenter() != nullptr ? InstalledPresenter() : &s_Dialogs;
    IRenderLoopFreeze* pFreeze = GetRenderLoopFreeze();
    pFreeze->RequestFreezeRenderLoop();
    int nResult = -1;
    try {
        nResult = pPresenter->Run(request);
    } catch (...) {
        pFreeze->UnfreezeRenderLoop();
        throw;
    }
    pFreeze->UnfreezeRenderLoop();
    return nResult;
}

}  // namespace

IModalBoxPresenter* SetModalBoxPresenter(IModalBoxPresenter* pPresenter)
{
    IModalBoxPresenter* pPrevious = InstalledPresenter();
    InstalledPresenter() = pPresenter;
    return pPrevious;
}

}  // namespace fc

void ShowModalMessageBox(const QString& sHeading, const QString& sText, int nIcon, const QString& sButton,
                         int nMinimumTextHeight)
{
    fc::ModalBoxRequest request;
    request.sHeading = sHeading;
    request.sText = sText;
    request.vCaptions = QStringList{sButton};
    request.vMinimumSizes = {QSize(80, 24)};
    request.nIcon = nIcon;
    request.nMinimumTextHeight = nMinimumTextHeight;
    fc::RunFrozen(request);
}

int ShowModalChoiceBox(const QString& sHeading, const QString& sText, const QStringList& vCaptions, bool bCheckBox,
                       int nIcon, int nMinimumTextHeight)
{
    if (vCaptions.isEmpty()) {
        return -1;
    }
    fc::ModalBoxRequest request;
    request.sHeading = sHeading;
    request.sText = sText;
    request.vCaptions = vCaptions;
    request.vMinimumSizes.assign(static_cast<size_t>(vCaptions.size()), QSize(80, 24));
    request.nIcon = nIcon;
    request.bCheckBox = bCheckBox;
    request.nMinimumTextHeight = nMinimumTextHeight;
    return fc::RunFrozen(request);
}

int ShowUnitConversionChoiceBox(const QString& sHeading, const QString& sText, int nIcon)
{
    fc::ModalBoxRequest request;
    request.sHeading = sHeading;
    request.sText = sText;
    request.vCaptions = QStringList{QCoreApplication::translate("ModalBoxes", "Keep (X, Y, Z) the same"),
                                    QCoreApplication::translate("ModalBoxes", "Convert (X, Y, Z)")};
    request.vMinimumSizes = {QSize(160, 29), QSize(120, 29)};
    request.nIcon = nIcon;
    return fc::RunFrozen(request);
}
