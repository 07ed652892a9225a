#pragma once
// The in-place name editor of an object browser row. It reports focus in and
// out before the line edit's own handling; while it has the focus it keeps
// the space bar and Escape for itself.
//
// UI thread only.

#include <QLineEdit>

#include "qtui/widgets/IFocusedTextEntryWidget.h"

namespace fc {

class QObjectItemNameEdit : public QLineEdit, public IFocusedTextEntryWidget
{
    Q_OBJECT
public:
    explicit QObjectItemNameEdit(QWidget* pParent = nullptr);

    bool TakeKeyboardFocus() override;
    bool HandleEscape() override;
    bool WantsSpaceKey() override { return true; }

signals:
    void onFocusIn();
    void onFocusOut();

protected:
    void focusInEvent(QFocusEvent* pEvent) override;
    void focusOutEvent(QFocusEvent* pEvent) override;
};

}  // namespace fc
