/*
 * Lets a check box skip one release on request and connects its click only when a release needs
 * it. SetClickTarget just stores the target; mouseReleaseEvent tests the flag, then connects, then
 * toggles.
 */
#include "qtui/widgets/QCustomCheckBox.h"

#include <QMouseEvent>

namespace fc {

QCustomCheckBox::QCustomCheckBox(QWidget* pParent) : QCheckBox(pParent) {}

void QCustomCheckBox::SetClickTarget(QObject* pOwner, const char* pSlot, bool* pIgnoreNextRelease)
{
    // A connection to the former owner would otherwise survive the change of target.
    DisconnectClick();
    m_pOwner = pOwner;
    m_pSlot = pSlot;
    m_pIgnoreNextRelease = pIgnoreNextRelease;
}

void QCustomCheckBox::DisconnectClick()
{
    if (m_Click) {
        disconnect(m_Click);
    }
    m_Click = QMetaObject::Connection();
}

void QCustomCheckBox::mouseReleaseEvent(QMouseEvent* pEvent)
{
    if (m_pIgnoreNextRelease != nullptr && *m_pIgnoreNextRelease) {
        // The press that ended the editing leaves the box pressed; the
        // release only lifts it.
        *m_pIgnoreNextRelease = false;
        setDown(false);
        pEvent->accept();
        return;
    }
    // Has to precede the base handler, which emits clicked.
    if (!m_Click && m_pOwner != nullptr && m_pSlot != nullptr) {
        m_Click = connect(this, SIGNAL(clicked(bool)), m_pOwner, m_pSlot);
    }
    QCheckBox::mouseReleaseEvent(pEvent);
    // A flag raised while the click was handled must not swallow the next release.
    if (m_pIgnoreNextRelease != nullptr) {
        *m_pIgnoreNextRelease = false;
    }
}

void QCustomCheckBox::enterEvent(QEvent* pEvent)
{
    if (!isEnabled()) {
        setEnabled(true);
    }
    QCheckBox::enterEvent(pEvent);
}

}  // namespace fc
