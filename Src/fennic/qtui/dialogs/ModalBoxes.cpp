#include "sys/ModalBoxes.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include <set>
#include <utility>

#include "core/RenderLoopFreeze.h"
#include "qtui/mainwindow/MainWindow.h"
#include "qtui/dialogs/QCustomMessageBox.h"

namespace fc {

namespace {

// After a box has ended: eats the events of the keys that were still held
// when it ended (their auto-repeats and their release) wherever they arrive,
// then goes. A fresh press of such a key (its release went to another
// program) is let through and ends the eating of that key.
class HeldKeysAfterBox : public QObject
{
public:
    explicit HeldKeysAfterBox(std::set<int> keys) : QObject(QCoreApplication::instance()), m_Keys(std::move(keys))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        if (pEvent->type() != QEvent::KeyPress && pEvent->type() != QEvent::KeyRelease) {
            return QObject::eventFilter(pWatched, pEvent);
        }
        auto* pKey = static_cast<QKeyEvent*>(pEvent);
        const auto it = m_Keys.find(pKey->key());
        if (it == m_Keys.end()) {
            return false;
        }
        if (pEvent->type() == QEvent::KeyPress && !pKey->isAutoRepeat()) {
            Forget(it);
            return false;
        }
        if (pEvent->type() == QEvent::KeyRelease && !pKey->isAutoRepeat()) {
            Forget(it);
        }
        pKey->accept();
        return true;
    }

private:
    void Forget(std::set<int>::iterator it)
    {
        m_Keys.erase(it);
        if (m_Keys.empty()) {
            QCoreApplication::instance()->removeEventFilter(this);
            deleteLater();
        }
    }

    std::set<int> m_Keys;
};

// While a box runs: the keys pressed in it and not yet released there.
class KeysHeldInBox : public QObject
{
public:
    explicit KeysHeldInBox(QWidget* pBox) : m_pBox(pBox) { QCoreApplication::instance()->installEventFilter(this); }
    ~KeysHeldInBox() override { QCoreApplication::instance()->removeEventFilter(this); }

    const std::set<int>& Keys() const { return m_Keys; }

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::KeyPress || pEvent->type() == QEvent::KeyRelease) {
            auto* pWidget = qobject_cast<QWidget*>(pWatched);
            if (pWidget != nullptr && m_pBox != nullptr && pWidget->window() == m_pBox) {
                const int nKey = static_cast<QKeyEvent*>(pEvent)->key();
                if (pEvent->type() == QEvent::KeyPress) {
                    m_Keys.insert(nKey);
                } else if (!static_cast<QKeyEvent*>(pEvent)->isAutoRepeat()) {
                    m_Keys.erase(nKey);
                }
            }
        }
        return QObject::eventFilter(pWatched, pEvent);
    }

private:
    QPointer<QWidget> m_pBox;
    std::set<int> m_Keys;
};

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
        // The key that ends a box on its press (Return, Enter, Escape) is the
        // box's, press and release: once the box has gone its release comes
        // to the window under it, where the 3D view would take it as a key of
        // its own (Return accepting the tool whose refusal the box showed, and
        // so showing the box again).
        int nResult = -1;
        std::set<int> held;
        {
            KeysHeldInBox keys(pBox);
            nResult = pBox->exec();
            held = keys.Keys();
        }
        if (!held.empty()) {
            new HeldKeysAfterBox(std::move(held));
        }
        return nResult;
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
