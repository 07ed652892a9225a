#pragma once
// Shows one measured quantity of a tool: a red guide in the scene from the
// source's origin to the measured end (a small sphere when the quantity is a
// point) and, at the right edge of the view, the value in world units as
// black text ("%.5f"), with the two extra values in grey 44 pixels above and
// below when the source has them, or the point's three world coordinates.
//
// Nothing of it can be dragged: a press is never handled. The arrow keys move
// the translate snap ticks by one (kept in 1..100) and are still reported as
// not handled, so that other handlers see them too.
//
// The guide is rebuilt and drawn at every on-top pass, the readout in the
// same pass in the view's pixels. UI thread only.

#include <memory>

#include "base/Signal.h"
#include "geometry/Frame3.h"
#include "geometry/ICoordinateXForm3.h"
#include "libgui/widgets/Widget.h"
#include "tools/GeometrySet.h"

namespace fc {

class IDimensionSource;

class DimensionManipWidget : public Widget
{
public:
    DimensionManipWidget();
    ~DimensionManipWidget() override;

    // Declared for the tool UI to connect to; never emitted.
    xgm::Signal<double> ValueBeginSignal;
    xgm::Signal<double> ValueChangeSignal;
    xgm::Signal<double> ValueEndSignal;

    /// A transform that does not scale uniformly is reported and used.
    void SetTransformFrame(const std::shared_ptr<xgm::ICoordinateXForm3f>& pTransform);
    /// The snap step in world units (kept; nothing here depends on it).
    void SetSnapStep(float fWorldStep);
    /// Kept; unlike the gizmos, the configuration is not touched.
    void SetSnappingEnabled(bool bEnable) { m_bSnapping = bEnable; }
    /// Clamps to 1..100 and stores the count in the configuration too.
    void SetSnapTicks(int nTicks);
    virtual void SetSource(const std::shared_ptr<IDimensionSource>& pSource);

    InteractionResult OnMouseDown(const MouseEvent& event) override;
    InteractionResult OnMouseDrag(const MouseEvent& event) override;
    InteractionResult OnMouseUp(const MouseEvent& event) override;
    InteractionResult OnKeyEvent(const KeyEvent& event) override;
    void Render(Renderer* pRenderer) override;
    void RenderOverlay(Renderer* pRenderer) override;
    void RenderOnTop(Renderer* pRenderer) override;
    bool HitTest(float x, float y, float& fDistance) override;

    /// The guide in the scene.
    virtual void UpdateGeometry();
    /// The readout, in the view's pixels (y up).
    virtual void UpdateReadout();

    // ---- state for tests --------------------------------------------------------------
    const xgm::GeometrySet& GetGeometry() const { return m_geometry; }
    const xgm::GeometrySet& GetOverlay() const { return m_overlay; }
    const xgm::Frame3f& GetEndFrame() const { return m_endFrame; }
    int GetSnapTicks() const { return m_nSnapTicks; }
    bool GetSnappingEnabled() const { return m_bSnapping; }
    float GetSnapStep() const { return m_fSnapStep; }

private:
    void BuildValueReadout();
    void BuildPointReadout();
    /// World units of a local length.
    double DisplayValue(double fValue) const;
    void SetTicksAndStore(int nTicks);

    std::shared_ptr<IDimensionSource> m_pSource;
    std::shared_ptr<xgm::ICoordinateXForm3f> m_pTransform;
    xgm::Frame3f m_frame;
    xgm::GeometrySet m_geometry;
    xgm::GeometrySet m_overlay;
    float m_fPixelSize = 0.0f;
    bool m_bSnapping = false;
    bool m_bAbsoluteSnapping = true;
    float m_fSnapStep = 1.0f;
    int m_nSnapTicks = 4;
    xgm::Frame3f m_endFrame;
};

}  // namespace fc
