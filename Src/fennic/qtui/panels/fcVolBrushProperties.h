#pragma once
// The hand-made "Properties" panel of the volume (sculpting) brush tool,
// bound to its fc::IVolBrush: strength, size (through the quadratic
// brush-size mapping), depth and lazyness sliders, and symmetry (with the
// custom-plane button), flow, volumetric and symmetric-snap toggles. It
// behaves as fcBrushProperties does: rows enabled by the brush's Supports...,
// sliders write every value and complete on release, toggles write and
// complete at once, shown values are written back (so a stored value outside
// a slider's range becomes the end of the range).
//
// The depth slider works in hundredths: it shows depth x 100 as a whole
// number from -50 to 50, snaps positions strictly within 5 of 0 to 0, and
// sends its rounded value / 100.
//
// Built on BrushPanelForm, with the depth slider in place of spacing and the
// volumetric and snap toggles after flow.
//
// UI thread only.

#include <memory>

#include "qtui/panels/QPropertiesPanelWidget.h"

class BrushPanelForm;
class QToggleBox;

namespace fc {
class IVolBrush;
}

class fcVolBrushProperties : public QPropertiesPanelWidget
{
    Q_OBJECT

public:
    explicit fcVolBrushProperties(QWidget* pParent = nullptr);
    ~fcVolBrushProperties() override;

    /// Binds the brush (once, right after construction) and shows its values.
    void SetVolBrush(std::shared_ptr<fc::IVolBrush> pBrush);
    /// Copies the brush's state into the widgets.
    void UpdateWidgets();

public slots:
    /// Sends the depth slider's rounded value / 100; the argument is not used.
    void depthChanged(double fValue);
    void volumetricChanged(bool bOn);
    void snappingChanged(bool bOn);

protected:
    void changeEvent(QEvent* pEvent) override;

private:
    /// The form's toggles of its own (volumetric, symmetric snap).
    QToggleBox* VolumetricToggle() const;
    QToggleBox* SnapToggle() const;

    std::unique_ptr<BrushPanelForm> m_pForm;
    std::shared_ptr<fc::IVolBrush> m_pBrush;
};
