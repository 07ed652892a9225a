#pragma once
// A check box beside a number entry that the entry can switch on: when the
// user ends the entry's editing by clicking the box, the entry has already
// switched it on and set its owner's ignore flag, so the release of that
// click neither flips the box nor reports a click; it only clears the flag.
// Other releases connect the box's clicked(bool) to its owner's slot (once)
// and then toggle it as any check box. A disabled box enables itself when
// the pointer enters it (its owner disables it while the entry has the
// focus). UI thread only.

#include <QCheckBox>
#include <QMetaObject>

namespace fc {

class QCustomCheckBox : public QCheckBox
{
    Q_OBJECT
public:
    explicit QCustomCheckBox(QWidget* pParent = nullptr);

    /// The owner's slot (in SLOT() form) that the box's clicks go to, and the
    /// owner's flag that marks the next release as the end of an editing.
    void SetClickTarget(QObject* pOwner, const char* pSlot, bool* pIgnoreNextRelease);
    /// Removes the click connection; the next ordinary release makes it again.
    void DisconnectClick();
    bool IsClickConnected() const { return static_cast<bool>(m_Click); }

protected:
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void enterEvent(QEvent* pEvent) override;

private:
    QObject* m_pOwner = nullptr;
    const char* m_pSlot = nullptr;
    bool* m_pIgnoreNextRelease = nullptr;
    QMetaObject::Connection m_Click;
};

}  // namespace fc
