#pragma once
// The hand-made "Hole Fill" panel of tools that fill a hole with a generated
// surface (the part-making tool), bound to the tool's fc::IHoleFiller: the
// fill type list (COILS, RotInvCoord, Membrane), the bulge angle in degrees
// (-180..180) and the fill scale.
//
// Number boxes write every value change and end the edit
// (OnInteractionCompleted) on editingFinished; the list writes and ends in
// one step. The panel follows the tool's change signal. Showing a value that
// differs from the box's writes it back (after the box clamps it); the tool
// ignores equal values, so a stored value outside a box's range is replaced
// by the nearest end of the range.
//
// UI thread only.

#include <memory>

#include "base/Signal.h"
#include "qtui/panels/QPropertiesPanelWidget.h"

namespace fc {
class IHoleFiller;
}

class fcHoleFillProperties : public QPropertiesPanelWidget
{
    Q_OBJECT

public:
    explicit fcHoleFillProperties(QWidget* pParent = nullptr);
    ~fcHoleFillProperties() override;

    /// Binds the tool (once, right after construction) and shows its values.
    void SetHoleFiller(std::shared_ptr<fc::IHoleFiller> pHoleFiller);
    /// Copies the tool's state into the widgets.
    void UpdateWidgets();

public slots:
    void scaleChanged(double fValue);
    void bulgeChanged(double fValue);
    void fillTypeChanged(int nRow);
    void interactionCompleted();

protected:
    void changeEvent(QEvent* pEvent) override;

private:
    struct Form;

    void RetranslateTexts();

    Form* m_pForm;
    std::shared_ptr<fc::IHoleFiller> m_pHoleFiller;
    xgm::ScopedSignalConnection m_HoleFillerConnection;
};
