#pragma once
// The hand-made "Properties" panel of the surface-brush family (the surface
// brush, the stroke selection and the UV layout tools), bound to the tool's
// fc::IBrush: strength, size (through the quadratic brush-size mapping),
// spacing and lazyness sliders, and symmetry (with the custom-plane button),
// flow and align-to-stroke toggles. Each row is enabled exactly when the
// brush supports its setting; a brush that is not enabled disables them all.
//
// Sliders write every value of a drag and report the end of the edit
// (OnInteractionCompleted) on release or commit; toggles write and report
// in one step. The panel follows the brush's change signal. Showing a value
// is a programmatic change that the panel writes back; the brush ignores a
// value equal to its own, so only a value outside a slider's range changes
// the brush: it is replaced by the end of the range at which it is shown
// (also when the panel opens).
//
// Built on BrushPanelForm, as fcVolBrushProperties is.
//
// UI thread only.

#include <memory>

#include "qtui/panels/QPropertiesPanelWidget.h"

class BrushPanelForm;
class QToggleBox;

namespace fc {
class IBrush;
}

class fcBrushProperties : public QPropertiesPanelWidget
{
    Q_OBJECT

public:
    explicit fcBrushProperties(QWidget* pParent = nullptr);
    ~fcBrushProperties() override;

    /// Binds the brush (once, right after construction) and shows its values.
    void SetBrush(std::shared_ptr<fc::IBrush> pBrush);
    /// Copies the brush's state into the widgets.
    void UpdateWidgets();

public slots:
    // The rows both brush panels have are connected by the form.
    void spacingChanged(double fValue);
    void alignChanged(bool bOn);

protected:
    void changeEvent(QEvent* pEvent) override;

private:
    /// The form's toggle of its own (align to stroke).
    QToggleBox* AlignToggle() const;

    std::unique_ptr<BrushPanelForm> m_pForm;
    std::shared_ptr<fc::IBrush> m_pBrush;
};
