/*
 * Shows a dimension taken from an IDimensionSource: a guide line or a small sphere in the scene,
 * and its value as text at the right of the view. Each RenderOnTop pulls the current state from
 * the source, builds the guide in m_geometry, then builds the text in m_overlay inside the 2D
 * pass; HitTest picks against the guide last built. The mouse handlers edit nothing, while arrow
 * keys change the snap tick count, which is shared with Config. Displayed numbers go through
 * m_pTransform, which is kept non-null and is expected to scale uniformly.
 */
#include "libgui/widgets/DimensionManipWidget.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "SceneGraph/Camera.h"
#include "base/DebugAssert.h"
#include "libgui/widgets/IDimensionSource.h"
#include "platform/DebugOutput.h"
#include "platform/GLApi.h"
#include "core/InputEvent.h"
#include "sg/Renderer.h"
#include "sys/AbstractUI.h"
#include "sys/Config.h"

namespace fc {

using Wm4::Vector3f;
using Color = xgm::GeometrySet::Color;

namespace {

const char* const kSourcePath = "Src/fennic/tools/DimensionManipWidget";

// Text sizes and offsets are in the overlay's units, used together with the viewport size. The 44
// offset exceeds the 24 text height, so the three stacked values leave a gap of 20 between them.
const float kTextHeight = 24.0f;
const float kExtraOffset = 44.0f;
const float kRightMargin = 10.0f;
const Color kBlack(0.0f, 0.0f, 0.0f, 1.0f);
const Color kGrey(0.7f, 0.7f, 0.7f, 1.0f);
const Color kTextBackground(0.0f, 0.0f, 0.0f, 0.2f);
const Color kGuideNear(0.9f, 0.2f, 0.2f, 0.5f);
const Color kGuideFar(0.4f, 0.2f, 0.2f, 0.5f);

}  // namespace

// Starting with the identity means the mapping calls need no null check, and values are shown
// unchanged until a transform is set.
DimensionManipWidget::DimensionManipWidget() : m_pTransform(std::make_shared<xgm::IdentityCoordinateXForm3<float>>())
{
    Config* pConfig = Config::GetInstance();
    m_bSnapping = pConfig->GetEnableTransformSnapping();
    m_bAbsoluteSnapping = pConfig->GetEnableTransformAbsoluteSnapping();
    // The stored count is held to 1 to 100: 0 becomes 1 and 250 becomes 100.
    m_nSnapTicks = std::min(std::max(static_cast<int>(pConfig->GetTransformTranslateSnapTicks()), 1), 100);
}

DimensionManipWidget::~DimensionManipWidget() = default;

void DimensionManipWidget::SetTransformFrame(const std::shared_ptr<xgm::ICoordinateXForm3f>& pTransform)
{
    // Null is ignored and the former transform stays, since SetSnapStep and the readouts
    // dereference it unchecked.
    if (pTransform == nullptr) {
        return;
    }
    m_pTransform = pTransform;
    const Vector3f unit = m_pTransform->MapVector(Vector3f(1.0f, 1.0f, 1.0f));
    const float e = 1.1920929e-7f;
    // Equal components of the mapped (1, 1, 1) stand for a uniform scale, which DisplayValue
    // relies on: (2, 2, 2) passes, (1, 2, 1) asserts. The negated form also catches NaN, for which
    // every comparison is false. The transform has already been stored by then.
    if (!(std::fabs(unit[0] - unit[1]) < e && std::fabs(unit[1] - unit[2]) < e && std::fabs(unit[0] - unit[2]) < e)) {
        (lgASSERT)(kSourcePath, __LINE__,
                   "fabs(unit[0]-unit[1]) < Wml::Mathf::EPSILON && fabs(unit[1]-unit[2]) < Wml::Mathf::EPSILON && "
                   "fabs(unit[0]-unit[2]) < Wml::Mathf::EPSILON");
    }
}

void DimensionManipWidget::SetSnapStep(float fWorldStep)
{
    // The step is kept in world units; the mapped length is worked out only for the debug line.
    m_fSnapStep = fWorldStep;
    const float fLocal = m_pTransform->MapVector(Vector3f(fWorldStep, 0.0f, 0.0f))[0];
    xgm::DebugPrintf("Snap unit World: %f   Local :%f\n", static_cast<double>(fWorldStep), static_cast<double>(fLocal));
}

void DimensionManipWidget::SetSnapTicks(int nTicks)
{
    SetTicksAndStore(nTicks);
}

void DimensionManipWidget::SetTicksAndStore(int nTicks)
{
    // Clamping comes before storing, so Config receives the same value the widget uses, and a
    // widget made later starts from it.
    m_nSnapTicks = std::min(std::max(nTicks, 1), 100);
    Config::GetInstance()->SetTransformTranslateSnapTicks(static_cast<uint32_t>(m_nSnapTicks));
}

void DimensionManipWidget::SetSource(const std::shared_ptr<IDimensionSource>& pSource)
{
    m_pSource = pSource;
}

// ---- input -------------------------------------------------------------------------

InteractionResult DimensionManipWidget::OnMouseDown(const MouseEvent&)
{
    // Presses are declined, so the guide does not take the mouse from others even when HitTest
    // reports it.
    return InteractionResult(InteractionResult::NotHandled);
}

InteractionResult DimensionManipWidget::OnMouseDrag(const MouseEvent&)
{
    return InteractionResult(InteractionResult::Handled);
}

InteractionResult DimensionManipWidget::OnMouseUp(const MouseEvent&)
{
    return InteractionResult(InteractionResult::Handled);
}

InteractionResult DimensionManipWidget::OnKeyEvent(const KeyEvent& event)
{
    // Only keys without a character count. At a limit the clamp holds the value: left at 1 stays
    // 1, right at 100 stays 100.
    if (event.cCharacter == 0) {
        if (event.nCode == KeyEvent::LeftArrow || event.nCode == KeyEvent::DownArrow) {
            SetTicksAndStore(m_nSnapTicks - 1);
        } else if (event.nCode == KeyEvent::RightArrow || event.nCode == KeyEvent::UpArrow) {
            SetTicksAndStore(m_nSnapTicks + 1);
        }
    }
    // Reported as not handled in every case.
    return InteractionResult(InteractionResult::NotHandled);
}

// ---- drawing and picking ---------------------------------------------------------------

void DimensionManipWidget::Render(Renderer*) {}

void DimensionManipWidget::RenderOverlay(Renderer*) {}

void DimensionManipWidget::RenderOnTop(Renderer* pRenderer)
{
    // The readout builders use the camera without a check, so this test must come before them.
    if (m_pSource == nullptr || !m_pSource->IsVisible() || GetCamera() == nullptr) {
        return;
    }
    xgm::IGLApi& gl = xgm::GL();
    gl.PushAttrib(GL_ENABLE_BIT | GL_LINE_BIT);
    gl.Disable(GL_LIGHTING);
    gl.Enable(GL_DEPTH_TEST);
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.Enable(GL_CULL_FACE);
    // Built after the visibility test and before drawing, so the guide matches the source's state
    // in this very frame.
    UpdateGeometry();
    m_geometry.Render(true, true);
    // Without a renderer there is no 2D pass, so the guide is drawn but the text is not.
    if (pRenderer != nullptr) {
        pRenderer->Begin2DOverlay(false);
        // Switched off inside the 2D pass so scene depth cannot hide the text; PopAttrib brings
        // back the caller's setting.
        gl.Disable(GL_DEPTH_TEST);
        UpdateReadout();
        m_overlay.Render(true, true);
        pRenderer->End2DOverlay();
    }
    gl.PopAttrib();
}

bool DimensionManipWidget::HitTest(float x, float y, float& fDistance)
{
    fDistance = 0.0f;
    const std::shared_ptr<xgm::Camera> pCamera = GetCamera();
    if (pCamera == nullptr) {
        return false;
    }
    Vector3f vOrigin, vDirection;
    pCamera->GetPixelRay(x, y, vOrigin, vDirection, false);
    Vector3f vHit;
    int nID = 0;
    if (!m_geometry.FindRayHit(Wm4::Ray3f(vOrigin, vDirection), vHit, nID)) {
        return false;
    }
    fDistance = (vHit - vOrigin).Length();
    return true;
}

void DimensionManipWidget::UpdateGeometry()
{
    m_geometry.Clear(true);
    const std::shared_ptr<xgm::Camera> pCamera = GetCamera();
    if (m_pSource == nullptr || pCamera == nullptr) {
        return;
    }
    m_frame = m_pSource->GetFrame();
    const Vector3f O = m_frame.GetOrigin();
    m_fPixelSize = pCamera->PixelsToWorldLength(O, 100.0f, true) / 100.0f;
    m_geometry.m_nPickID = 0;
    m_geometry.m_fLineWidth = 2.0f;
    m_geometry.EnableLinePicking(true);
    // A line has no area for a ray to meet, so it is picked within a radius of 5 pixels, converted
    // at the frame's origin: at 0.02 units per pixel that is 0.1.
    m_geometry.SetPickRadius(5.0f * m_fPixelSize);

    const float v = static_cast<float>(m_pSource->GetDimension());
    const int nType = m_pSource->GetDimensionType();
    if (nType == IDimensionSource::ToSecondFrame) {
        m_endFrame = m_pSource->GetSecondFrame();
    } else if (nType != IDimensionSource::Point) {
        m_endFrame = m_frame;
        m_endFrame.SetOrigin(O + m_frame.GetAxisX() * v);
    }
    if (nType != IDimensionSource::Point) {
        m_geometry.m_fLineWidth = 2.0f;
        // The line starts at the source's location, while its end comes from the second frame or
        // the dimension frame.
        m_geometry.AppendGradientSegment(m_pSource->GetLocation(), m_endFrame.GetOrigin(), kGuideNear, kGuideFar);
    } else {
        // The sphere is centred by the geometry's own frame, so the origin is moved for this one
        // shape and put back; otherwise anything appended later would be shifted.
        const xgm::Frame3f saved = m_geometry.m_vFrame;
        m_geometry.m_vFrame.SetOrigin(m_pSource->GetLocation());
        m_geometry.AppendSphere(kGuideNear, 5.0f * m_fPixelSize, 8, 8, nullptr);
        m_geometry.m_vFrame = saved;
    }
}

double DimensionManipWidget::DisplayValue(double fValue) const
{
    // The length of the mapped (1, 1, 1) over sqrt 3 is the scale factor of a uniform transform.
    // With a factor of 10 the length is about 17.32, k is 10 and a value of 25 is shown as 2.5.
    // Dividing undoes the mapping, in line with UnmapPoint in the point readout.
    const double k = m_pTransform->MapVector(Vector3f(1.0f, 1.0f, 1.0f)).Length() / std::sqrt(3.0);
    return fValue / k;
}

void DimensionManipWidget::UpdateReadout()
{
    // Cleared before the tests, so a missing source or a type without a case leaves no old text.
    // Such a type still gets a guide line from UpdateGeometry.
    m_overlay.Clear(true);
    if (m_pSource == nullptr) {
        return;
    }
    switch (m_pSource->GetDimensionType()) {
    case IDimensionSource::LengthAlongX:
    case IDimensionSource::ToSecondFrame: BuildValueReadout(); break;
    case IDimensionSource::Point: BuildPointReadout(); break;
    default: break;
    }
}

void DimensionManipWidget::BuildValueReadout()
{
    int x = 0, y = 0, W = 0, H = 0;
    GetCamera()->GetViewport(x, y, W, H);
    m_overlay.Clear(true);
    m_overlay.m_nPickID = 0;
    m_overlay.m_fLineWidth = 2.0f;
    const bool bExtras = m_pSource->HasExtraValues();
    // The C locale keeps the decimal point a dot whatever the user's regional settings are.
    std::string vTexts[3] = {xgm::AbstractUI::FormatInCLocale("%.5f", DisplayValue(m_pSource->GetDimension())),
                             std::string(), std::string()};
    int nCount = 1;
    if (bExtras) {
        vTexts[1] = xgm::AbstractUI::FormatInCLocale("%.5f", DisplayValue(m_pSource->GetExtraValueA()));
        vTexts[2] = xgm::AbstractUI::FormatInCLocale("%.5f", DisplayValue(m_pSource->GetExtraValueB()));
        nCount = 3;
    }
    // The widest text sets a common left edge, so the column lines up and none runs past the
    // margin. In a view 800 wide with a widest text of 120, it starts at 670.
    float w = 0.0f;
    for (int i = 0; i < nCount; ++i) {
        w = std::max(w, xgm::GeometrySet::MeasureText(vTexts[i], kTextHeight));
    }
    const float fX = static_cast<float>(W) - w - kRightMargin;
    const float fY = static_cast<float>(H) / 2.0f;
    m_overlay.AppendText(vTexts[0], xgm::Frame3f(Vector3f(fX, fY, 0.0f)), kBlack, 2.0f, kTextHeight,
                         kTextBackground);
    if (bExtras) {
        m_overlay.AppendText(vTexts[1], xgm::Frame3f(Vector3f(fX, fY - kExtraOffset, 0.0f)), kGrey, 2.0f,
                             kTextHeight, kTextBackground);
        m_overlay.AppendText(vTexts[2], xgm::Frame3f(Vector3f(fX, fY + kExtraOffset, 0.0f)), kGrey, 2.0f,
                             kTextHeight, kTextBackground);
    }
}

void DimensionManipWidget::BuildPointReadout()
{
    int x = 0, y = 0, W = 0, H = 0;
    GetCamera()->GetViewport(x, y, W, H);
    m_overlay.Clear(true);
    m_overlay.m_nPickID = 0;
    m_overlay.m_fLineWidth = 2.0f;
    // The point shown is the frame's origin taken back through the transform, so translation
    // counts here, unlike in DisplayValue, which only rescales lengths.
    const Vector3f q = m_pTransform->UnmapPoint(m_pSource->GetFrame().GetOrigin());
    const std::string text = xgm::AbstractUI::FormatInCLocale("%.5f %.5f %.5f", static_cast<double>(q[0]),
                                                              static_cast<double>(q[1]), static_cast<double>(q[2]));
    // The width is measured each time because the text grows with the digits and signs of three
    // numbers; the right margin stays fixed and the left edge moves.
    const float w = xgm::GeometrySet::MeasureText(text, kTextHeight);
    m_overlay.AppendText(text,
                         xgm::Frame3f(Vector3f(static_cast<float>(W) - w - kRightMargin, static_cast<float>(H) / 2.0f,
                                               0.0f)),
                         kBlack, 2.0f, kTextHeight, kTextBackground);
}

}  // namespace fc
