#pragma once
// Acts on a modal dialog (found by object name) once it shows, from a timer
// that runs inside the dialog's own event loop; counts how often one showed.

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace fc {
namespace test {

class ModalDriver
{
public:
    ModalDriver(const char* pName, std::function<void(QWidget*)> action) : m_sName(pName), m_Action(std::move(action))
    {
        QObject::connect(&m_Timer, &QTimer::timeout, [this] {
            QWidget* pModal = QApplication::activeModalWidget();
            if (pModal != nullptr && pModal->objectName() == m_sName && pModal->isVisible() && pModal != m_pSeen) {
                m_pSeen = pModal;
                ++nShown;
                m_Action(pModal);
            }
        });
        m_Timer.start(20);
    }
    int nShown = 0;

private:
    QString m_sName;
    std::function<void(QWidget*)> m_Action;
    QTimer m_Timer;
    QPointer<QWidget> m_pSeen;
};

}  // namespace test
}  // namespace fc
