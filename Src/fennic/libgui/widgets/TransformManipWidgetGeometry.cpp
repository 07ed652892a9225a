// The transform gizmo's geometry, rebuilt before every draw: every part under
// its id, sized in screen pixels from one pixel-size measurement, faded when
// seen edge-on, hidden while another part is dragged, plus the rulers, grids,
// size bars, protractor and labels of a running drag.

#include "libgui/widgets/TransformManipWidget.h"

#include <cmath>
#include <string>

#include "Core/ITransformable.h"
#include "SceneGraph/Camera.h"
#include "libgui/widgets/SpatialLocation.h"
#include "sys/AbstractUI.h"

namespace fc {

using Wm4::Vector3f;
using Color = xgm::GeometrySet::Color;

namespace {

const Color kBorder(0.3f, 0.3f, 0.3f, 0.75f);
const Color kBorderActive(0.0f, 0.0f, 0.0f, 1.0f);
// Indexed by axis: 0 red, 1 green, 2 blue. Arrows, squares and arcs use their own axis, while a
// triangle uses its normal axis, so the XY triangle comes out blue.
const Color kFill[3] = {Color(0.9f, 0.5f, 0.5f, 0.7f), Color(0.5f, 0.9f, 0.5f, 0.7f), Color(0.5f, 0.5f, 0.9f, 0.7f)};
const Color kFillActive[3] = {Color(0.7f, 0.0f, 0.0f, 0.9f), Color(0.0f, 0.7f, 0.0f, 0.9f),
                              Color(0.0f, 0.0f, 0.7f, 0.9f)};
const Color kBlack(0.0f, 0.0f, 0.0f, 1.0f);
const Color kWhite(1.0f, 1.0f, 1.0f, 1.0f);
const Color kGridLine(0.0f, 0.0f, 0.0f, 0.7f);
const Color kStartMarker(0.9f, 0.2f, 0.2f, 0.7f);
// Alpha is zero. The start markers pass it as their border colour, so the discs show no outline.
const Color kInvisible(1.0f, 1.0f, 1.0f, 0.0f);
const Color kSizeDark(0.08f, 0.08f, 0.08f, 1.0f);
const Color kSizeGrey(0.5f, 0.5f, 0.5f, 1.0f);
const Color kSizeAtOne(0.83f, 0.07f, 0.07f, 1.0f);
const float kPi = 3.14159265358979f;

// Rulers and grids draw a tick per step over the extent: a step that is not
// positive, or so small that the ticks would run into the thousands, draws none.
bool IsDrawableStep(float fStep, float fExtent)
{
    // The comparison with zero also turns away NaN. For an extent of 280, a step of 0.1 gives 2800
    // ticks and passes, while 0.05 gives 5600 and is refused.
    return fStep > 0.0f && std::isfinite(fStep) && std::isfinite(fExtent) && fExtent / fStep < 4096.0f;
}

// The arrow frame of an axis: X along the axis, the XY plane facing the eye.
xgm::Frame3f AxisFrame(const Vector3f& p, const Vector3f& n, const Vector3f& vEye)
{
    xgm::Frame3f frame;
    xgm::MakeAxisBillboardFrame(frame, p, n, vEye);
    return frame;
}

// Scales alpha and leaves the colour channels alone. The colour is taken by value, so the shared
// constants stay unchanged.
Color Faded(Color c, float fFade)
{
    c[3] *= fFade;
    return c;
}

bool IsIdentityRotation(const Wm4::Matrix3f& m)
{
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            // The tolerance is the smallest normal float, so this is in effect an exact
            // comparison: a rounding error of 1e-7 in one element already makes the rotation count
            // as not identity.
            if (std::fabs(m(r, c) - (r == c ? 1.0f : 0.0f)) > 1.1754944e-38f) {
                return false;
            }
        }
    }
    return true;
}

// The frame is a copy, so the caller's billboard or snap frame keeps its origin. The offset is in
// world coordinates and is added to the origin, not assigned to it.
xgm::Frame3f Moved(xgm::Frame3f frame, const Vector3f& vBy)
{
    frame.SetOrigin(vBy, true);
    return frame;
}

}  // namespace

// Settles the shared state first (frame mode, gizmo frame, pixel size), then appends the parts,
// which read m_vGizmoFrame and, during a drag, m_Drag. The drag displays are called only when the
// active part is in their own range, because they turn the part id into an axis index by
// subtraction.
void TransformManipWidget::BuildGeometry()
{
    const std::shared_ptr<xgm::Camera> pCamera = GetCamera();
    if (pCamera == nullptr || m_pTarget == nullptr) {
        // Clearing here keeps the geometry of an earlier target or camera from staying on screen
        // and pickable.
        m_Geometry.Clear(true);
        return;
    }
    ITransformable& target = *m_pTarget;
    if (target.ITransformable_HasFrameMode()) {
        // Any mode other than 1 is folded to 0, so the rest of the code can compare against these
        // two values. A target without a frame mode leaves the widget's own setting in force.
        m_nFrameMode = target.ITransformable_GetFrameMode() == 1 ? 1 : 0;
    }
    const Vector3f P = target.ITransformable_GetFrame().GetOrigin();
    // Stays true without a frame source, so in that case a non-uniform scale disables neither
    // frame button.
    bool bIdentity = true;
    xgm::Frame3f sourceFrame;
    if (m_pFrameSource != nullptr) {
        sourceFrame = m_pFrameSource->GetFrame();
        bIdentity = IsIdentityRotation(sourceFrame.GetRotation());
    }
    // Mode 1 takes origin and axes from the frame source. Mode 0, or a missing source, uses a
    // frame built from the target's origin alone, so the target's rotation does not turn the
    // gizmo.
    m_vGizmoFrame = (m_pFrameSource != nullptr && m_nFrameMode == 1) ? sourceFrame : xgm::Frame3f(P);

    // During a drag the size is measured where the drag began, so moving the target nearer to the
    // eye or farther away does not resize the gizmo under the cursor.
    const Vector3f vAnchor = IsDragging() ? m_vDragStartFrame.GetOrigin() : m_vGizmoFrame.GetOrigin();
    const float fRawPixel = pCamera->PixelsToWorldLength(vAnchor, 100.0f, true) / 100.0f;
    // The user scale goes into s, from which the part sizes below derive, but not into fRawPixel.
    // The pick radius is computed from fRawPixel and so stays at 5 pixels at any gizmo scale.
    const float s = fRawPixel * m_fSizeScale;
    m_fPixelSize = s;

    const Vector3f vEye = pCamera->GetEye();
    const Vector3f vOrigin = m_vGizmoFrame.GetOrigin();
    Vector3f vToEye = vEye - vOrigin;
    vToEye.Normalize();
    // Z points from the gizmo to the eye, not along the camera's own view axis, so it is not
    // exactly perpendicular to the other two axes when the gizmo is away from the middle of the
    // view.
    const xgm::Frame3f billboard(vOrigin, -pCamera->GetXAxis(), pCamera->GetYAxis(), vToEye);
    const Vector3f vView = -vToEye;
    const Vector3f vScale = target.ITransformable_GetScale();
    // An exact comparison: scales that differ by a rounding error already count as non-uniform,
    // which can disable a frame button in AppendButtons.
    const bool bNonUniform = !(vScale[0] == vScale[1] && vScale[1] == vScale[2]);
    const bool bRotationIsIdentity = IsIdentityRotation(target.ITransformable_GetRotation());

    // With s = 1 this gives F = 10, G = 2, H = (30 - 2) * 2.5 = 70, I = 25, g = 74 and f = 12.5.
    // Arrows start at G and are sized by H, which reaches 72. Squares start at G + g = 76, so a
    // gap of 2 * G remains between the two.
    const float F = 10.0f * s;
    const float G = 0.2f * F;
    const float H = (30.0f * s - G) * 2.5f;
    const float I = 2.5f * F;
    const float g = H + 2.0f * G;
    const float f = 1.25f * F;

    // 1. the set
    m_Geometry.Clear(true);
    // The pick id is a running state that applies to what is appended next. The append methods set
    // it for their part and return it to 0, so that rulers, labels and other decoration do not
    // answer as a part.
    m_Geometry.m_nPickID = 0;
    m_Geometry.m_fLineWidth = 2.0f;
    m_Geometry.EnableLinePicking(true);
    m_Geometry.SetPickRadius(5.0f * fRawPixel);

    const int nActive = m_nActivePart;
    AppendArrows(s, G, H, vEye, vView);
    if (m_bSnapping && nActive >= XArrow && nActive <= ZArrow) {
        AppendMoveSnapDisplay(H, billboard, vEye);
    }
    AppendTriangles(F, I, vView);
    if (m_bSnapping && nActive >= XYTriangle && nActive <= ZXTriangle) {
        AppendPlaneSnapDisplay(F, H, billboard);
    }
    if (target.ITransformable_CanScale()) {
        AppendCenterCube(G);
    }
    if (m_bSnapping && nActive == CenterCube) {
        AppendUniformScaleDisplay(H, f, g, billboard);
    }
    // In mode 0 the squares lie along unrotated axes. Those match the target's own scale axes only
    // while its rotation is the identity, so a rotated target gets no squares in that mode.
    if (m_nFrameMode != 0 || bRotationIsIdentity) {
        AppendScaleSquares(G, g, f, vEye, vView, bRotationIsIdentity);
    }
    if (m_bSnapping && nActive >= XSquare && nActive <= ZSquare) {
        AppendScaleSnapDisplay(H, f, g, billboard);
    }
    AppendArcs(H, vView);
    // Unlike the other drag displays this one does not depend on m_bSnapping; it is drawn fainter
    // when the angle is not snapped.
    if (nActive >= XArc && nActive <= ZArc) {
        AppendRotationDisplay(H, billboard, vEye);
    }
    if (m_bFrameButtons) {
        AppendButtons(F, billboard, bNonUniform, bIdentity);
    }
    m_Geometry.m_nPickID = 0;
}

void TransformManipWidget::AppendArrows(float s, float G, float H, const Vector3f& vEye, const Vector3f& vView)
{
    for (int i = 0; i < 3; ++i) {
        const int nID = XArrow + i;
        if (!PartFlag(nID)) {
            continue;
        }
        const Vector3f vAxis = m_vGizmoFrame.GetAxis(i);
        const float fFade = xgm::ComputeAxisEdgeOnFade(vAxis, vView);
        // Written as a negated comparison so that a NaN fade is skipped too. A skipped part is not
        // appended at all, so it cannot be picked either.
        if (!(fFade > 0.0f)) {
            continue;
        }
        const xgm::Frame3f frame = AxisFrame(m_vGizmoFrame.GetOrigin() + vAxis * G, vAxis, vEye);
        const bool bActive = m_nActivePart == nID;
        m_Geometry.m_nPickID = nID;
        m_Geometry.AppendScaledFlatArrow(frame, H, s, Faded(bActive ? kFillActive[i] : kFill[i], fFade),
                                         Faded(bActive ? kBorderActive : kBorder, fFade));
    }
    m_Geometry.m_nPickID = 0;
}

// Requires an arrow as the active part, since the axis index is the part id minus XArrow. The
// ruler is tied to the drag start frame and so does not travel with the gizmo, while the label
// uses the billboard at the gizmo's current origin and does.
void TransformManipWidget::AppendMoveSnapDisplay(float H, const xgm::Frame3f& billboard, const Vector3f& vEye)
{
    const int i = m_nActivePart - XArrow;
    const Vector3f vAxis = m_vDragStartFrame.GetAxis(i);
    const xgm::Frame3f frame = AxisFrame(m_vDragStartFrame.GetOrigin(), vAxis, vEye);
    m_Geometry.m_nPickID = 0;
    // With H = 70 the extent is 280, so steps of about 0.068 or less draw no ruler. The marker and
    // the label below still appear.
    if (IsDrawableStep(m_fSnapStepLocal, 4.0f * H)) {
        m_Geometry.AppendRuler(frame, m_Drag.vDragAxis, m_Drag.vNearestFullStep, 4.0f * H, kBlack, kGridLine,
                               m_nTranslateSnapTicks, m_fSnapStepLocal);
    }
    xgm::Frame3f marker = frame;
    // Despite its name, vLabelAnchor places the marker disc; the label position comes from the
    // billboard.
    marker.GetOrigin() = m_Drag.vLabelAnchor;
    m_Geometry.AppendBorderedDisc(marker, 0.1f * H, kStartMarker, kInvisible);
    const xgm::Frame3f labelFrame =
        Moved(billboard, billboard.GetAxis(0) * (H / 2.0f) + billboard.GetAxis(1) * (H / 2.0f));
    m_Geometry.AppendCenteredText(labelFrame, H / 4.0f, xgm::AbstractUI::FormatInCLocale("%.4f", m_Drag.fLabelValue1),
                                  kBlack, 1.0f, false, kWhite);
}

void TransformManipWidget::AppendTriangles(float F, float I, const Vector3f& vView)
{
    // id, first leg axis, second leg axis, normal axis
    static const int s_vTriangles[3][4] = {{XYTriangle, 0, 1, 2}, {YZTriangle, 1, 2, 0}, {ZXTriangle, 2, 0, 1}};
    const bool bDragging = IsDragging();
    for (const auto& t : s_vTriangles) {
        const int nID = t[0];
        if (!PartFlag(nID) || (bDragging && m_nActivePart != nID)) {
            continue;
        }
        const Vector3f a = m_vGizmoFrame.GetAxis(t[1]), b = m_vGizmoFrame.GetAxis(t[2]);
        const Vector3f n = m_vGizmoFrame.GetAxis(t[3]);
        const float fFade = xgm::ComputeAxisViewFade(n, vView);
        if (!(fFade > 0.0f)) {
            continue;
        }
        // The right-angled corner sits F along both legs, away from the origin. With s = 1 it is
        // at (10, 10) and the legs are 25 long, which leaves room for the centre cube.
        const xgm::Frame3f frame(m_vGizmoFrame.GetOrigin() + a * F + b * F, a, b, n);
        const bool bActive = m_nActivePart == nID;
        m_Geometry.m_nPickID = nID;
        m_Geometry.AppendBorderedRightTriangle(frame, I, I, Faded(bActive ? kFillActive[t[3]] : kFill[t[3]], fFade),
                                               Faded(bActive ? kBorderActive : kBorder, fFade));
    }
    m_Geometry.m_nPickID = 0;
}

void TransformManipWidget::AppendPlaneSnapDisplay(float F, float H, const xgm::Frame3f& billboard)
{
    const Vector3f u = m_Drag.vDragAxis, v = m_Drag.vSecondPlaneAxis;
    const Vector3f n = u.UnitCross(v);
    const xgm::Frame3f snapFrame(m_Drag.vNearestFullStep, u, v, n);
    const float fStep = m_fSnapStepLocal;
    // The extent is never larger than one step, so the check below in effect refuses only steps
    // that are zero, negative or not finite.
    const float b = std::fmin(fStep, 3.0f * H);
    m_Geometry.m_nPickID = 0;
    if (IsDrawableStep(fStep, b)) {
        // With H = 70, a step of 50 gives b = 50 and a half side of 2 * 1.5 * 50 = 150. A step of
        // 300 gives b = 210, the floor becomes 0, and the half side is 1.5 * 300 = 450.
        const float fHalf = (std::floor(b / fStep) + 1.0f) * 1.5f * fStep;
        xgm::GeometrySet::Color square(1.0f, 1.0f, 1.0f, 0.7f);
        // Shifted slightly along the negative normal so that the square and the grid do not lie in
        // the same plane and compete for depth.
        xgm::Frame3f squareFrame = Moved(snapFrame, n * (-0.01f * F));
        // AppendRectangle draws in the set's current frame. The old frame must come back
        // afterwards, or later parts that use it would be placed on the snap plane.
        xgm::Frame3f saved = m_Geometry.m_vFrame;
        m_Geometry.m_vFrame = squareFrame;
        m_Geometry.AppendRectangle(Wm4::Vector4f(-fHalf, -fHalf, fHalf, fHalf), square);
        m_Geometry.m_vFrame = saved;
    }
    if (IsDrawableStep(fStep, b)) {
        m_Geometry.AppendGrid(u, v, m_Drag.vNearestFullStep, b, kGridLine, m_nTranslateSnapTicks, fStep);
    }
    xgm::Frame3f marker = snapFrame;
    marker.GetOrigin() = m_Drag.vLabelAnchor;
    m_Geometry.AppendBorderedDisc(marker, 0.1f * H, kStartMarker, kInvisible);

    // The label faces the viewer and is moved toward the eye until it lies in
    // front of the snap plane (a bounded number of steps when seen edge-on).
    const std::string text = xgm::AbstractUI::FormatInCLocale("%.4f", m_Drag.fLabelValue1) + ", " +
                             xgm::AbstractUI::FormatInCLocale("%.4f", m_Drag.fLabelValue2);
    const float h = H / 4.0f;
    const Vector3f vToEye = billboard.GetAxis(2);
    xgm::Frame3f labelFrame = Moved(billboard, billboard.GetAxis(0) * (H / 2.0f) + billboard.GetAxis(1) * (H / 2.0f) +
                                                   vToEye * (0.025f * H));
    const float fWidth = xgm::GeometrySet::MeasureText(text, h);
    // The sign of the normal toward the eye, so that a positive signed distance means the viewer's
    // side of the plane whichever way u cross v happens to point.
    const float fSide = vToEye.Dot(n) >= 0.0f ? 1.0f : -1.0f;
    for (int nStep = 0; nStep < 64; ++nStep) {
        bool bInFront = true;
        for (int c = 0; c < 4; ++c) {
            // Corners run bottom left, bottom right, top right, top left: the text is centred
            // across the origin and rises by h from it. A corner lying exactly on the plane counts
            // as not in front.
            const float x = (c == 1 || c == 2) ? fWidth / 2.0f : -fWidth / 2.0f;
            const float y = c >= 2 ? h : 0.0f;
            const Vector3f p = labelFrame.GetOrigin() + labelFrame.GetAxis(0) * x + labelFrame.GetAxis(1) * y;
            if (fSide * n.Dot(p - m_Drag.vNearestFullStep) <= 0.0f) {
                bInFront = false;
            }
        }
        if (bInFront) {
            break;
        }
        labelFrame.SetOrigin(vToEye * h, true);
    }
    m_Geometry.AppendCenteredText(labelFrame, h, text, kBlack, 1.0f, false, kWhite);
}

void TransformManipWidget::AppendCenterCube(float G)
{
    const bool bPickable = m_bParts[12];
    // A disabled cube is still drawn, in grey, and answers with DisabledPart instead of
    // CenterCube.
    m_Geometry.m_nPickID = bPickable ? CenterCube : DisabledPart;
    m_Geometry.m_vFrame = m_vGizmoFrame;
    m_Geometry.AppendBox(bPickable ? kWhite : Color(0.7f, 0.7f, 0.7f, 1.0f), 4.0f * G, true, kBlack);
    // AppendBox draws in the set's current frame, so the default frame is put back for what
    // follows.
    m_Geometry.m_vFrame = xgm::Frame3f();
    m_Geometry.m_nPickID = 0;
}

void TransformManipWidget::AppendUniformScaleDisplay(float H, float f, float g, const xgm::Frame3f& billboard)
{
    // A missing or non-positive unit factor falls back to 1 to avoid dividing by zero. The bars
    // use half of size / unit, so size 8 at factor 2 gives 2, while the labels print the undivided
    // 8.
    const float fUnit = m_Drag.fUnitFactor > 0.0f ? m_Drag.fUnitFactor : 1.0f;
    const float fTick = H / 16.0f;
    m_Geometry.m_nPickID = 0;
    for (int i = 0; i < 3; ++i) {
        const Vector3f vAxis = m_vGizmoFrame.GetAxis(i);
        const Color& current = (m_Drag.nSnappedAxis == i) ? kSizeDark : kSizeGrey;
        m_Geometry.AppendAxisWithEndTicks(billboard, vAxis, billboard, m_Drag.vCurrentSize[i] / fUnit / 2.0f, fTick,
                                          current, true);
        m_Geometry.AppendAxisWithEndTicks(billboard, vAxis, billboard, m_Drag.vSizeAtScaleOne[i] / fUnit / 2.0f,
                                          fTick, kSizeAtOne, false);
    }
    for (int i = 0; i < 3; ++i) {
        AppendSizeLabel(xgm::AbstractUI::FormatInCLocale("%.4f", m_Drag.vCurrentSize[i]), H / 4.0f, i, 1.5f * f + g,
                        billboard, kBlack);
    }
}

void TransformManipWidget::AppendScaleSquares(float G, float g, float f, const Vector3f& vEye, const Vector3f& vView,
                                              bool)
{
    // BuildGeometry checks the frame mode and rotation before calling, but not whether the target
    // can scale, so that test belongs here.
    if (!m_pTarget->ITransformable_CanScale()) {
        return;
    }
    const bool bDragging = IsDragging();
    for (int i = 0; i < 3; ++i) {
        const int nID = XSquare + i;
        if (!PartFlag(nID) || (bDragging && m_nActivePart != nID)) {
            continue;
        }
        const Vector3f vAxis = m_vGizmoFrame.GetAxis(i);
        const float fFade = xgm::ComputeAxisEdgeOnFade(vAxis, vView);
        if (!(fFade > 0.0f)) {
            continue;
        }
        xgm::Frame3f frame = AxisFrame(m_vGizmoFrame.GetOrigin() + vAxis * G, vAxis, vEye);
        // Moves out by g along the axis, then back by half a side across it, so that the square is
        // centred on the axis line.
        frame.SetOrigin(vAxis * g - frame.GetAxis(1) * (f / 2.0f), true);
        const bool bActive = m_nActivePart == nID;
        m_Geometry.m_nPickID = nID;
        m_Geometry.AppendBorderedRectangle(frame, f, f, Faded(bActive ? kFillActive[i] : kFill[i], fFade),
                                           Faded(bActive ? kBorderActive : kBorder, fFade));
    }
    m_Geometry.m_nPickID = 0;
}

void TransformManipWidget::AppendScaleSnapDisplay(float H, float f, float g, const xgm::Frame3f& billboard)
{
    const int i = m_nActivePart - XSquare;
    const float fUnit = m_Drag.fUnitFactor > 0.0f ? m_Drag.fUnitFactor : 1.0f;
    const float fTick = H / 16.0f;
    m_Geometry.m_nPickID = 0;
    // A single-axis drag keeps its sizes in element 0 whichever axis is dragged; the uniform
    // display reads one element per axis. The index i serves just to place the label.
    m_Geometry.AppendAxisWithEndTicks(billboard, m_Drag.vDragAxis, billboard, m_Drag.vCurrentSize[0] / fUnit / 2.0f,
                                      fTick, kSizeDark, true);
    m_Geometry.AppendAxisWithEndTicks(billboard, m_Drag.vDragAxis, billboard,
                                      m_Drag.vSizeAtScaleOne[0] / fUnit / 2.0f, fTick, kSizeAtOne, false);
    AppendSizeLabel(xgm::AbstractUI::FormatInCLocale("%.4f", m_Drag.vCurrentSize[0]), H / 4.0f, i, 3.0f * f + g,
                    billboard, kSizeDark);
}

void TransformManipWidget::AppendArcs(float H, const Vector3f& vView)
{
    // arc about axis k: frame axes (k + 1, k + 2, k)
    const bool bDragging = IsDragging();
    for (int k = 0; k < 3; ++k) {
        const int nID = XArc + k;
        if (!PartFlag(nID) || (bDragging && m_nActivePart != nID)) {
            continue;
        }
        const Vector3f vAxis = m_vGizmoFrame.GetAxis(k);
        const float fFade = xgm::ComputeAxisViewFade(vAxis, vView);
        if (!(fFade > 0.0f)) {
            continue;
        }
        const xgm::Frame3f frame(m_vGizmoFrame.GetOrigin(), m_vGizmoFrame.GetAxis((k + 1) % 3),
                                 m_vGizmoFrame.GetAxis((k + 2) % 3), vAxis);
        const bool bActive = m_nActivePart == nID;
        // In mode 0 the gizmo axes do not turn with the target, so the dragged band is turned by
        // the drag angle instead. In mode 1 the axes come from the frame source and the angle is
        // not added.
        const float a = (bActive && m_nFrameMode == 0) ? m_Drag.fCurrentAngle : 0.0f;
        m_Geometry.m_nPickID = nID;
        // Cutting 0.4 radians from both ends of the quarter turn leaves a band from about 23 to 67
        // degrees, clear of the two neighbouring axes.
        m_Geometry.AppendArcBand(frame, a + 0.4f, a + kPi / 2.0f - 0.4f, 0.9f * H, 1.1f * H,
                                 Faded(bActive ? kFillActive[k] : kFill[k], fFade),
                                 Faded(bActive ? kBorderActive : kBorder, fFade));
    }
    m_Geometry.m_nPickID = 0;
}

void TransformManipWidget::AppendRotationDisplay(float H, const xgm::Frame3f& billboard, const Vector3f& vEye)
{
    const float k = m_Drag.bSnapped ? 1.0f : 0.25f;
    // Finer tick counts get a larger ring. With H = 70 the radius is 154, above 180 ticks it is
    // 211.75, and above 360 ticks 269.5, because both additions then apply.
    float Q = 2.0f * 1.1f * H;
    if (m_nRotateSnapTicks > 180) {
        Q += 0.75f * 1.1f * H;
    }
    if (m_nRotateSnapTicks > 360) {
        Q += 0.75f * 1.1f * H;
    }
    m_fProtractorRadius = Q;
    m_Geometry.m_nPickID = 0;
    m_Geometry.AppendProtractorRing(m_Drag.vStartDirectionFrame, Q, Color(0.0f, 0.0f, 0.0f, 0.3f * k),
                                    Color(0.0f, 0.0f, 0.0f, 0.7f * k), m_nRotateSnapTicks);
    const xgm::Frame3f& plane = m_Drag.vRotationPlaneFrame;
    const Vector3f vCentre = plane.GetOrigin();
    const float fAbs = m_Drag.fCurrentAbsoluteAngle;
    // The pointer uses the absolute angle in the rotation plane, while the label prints
    // fCurrentAngle, so the two need not show the same value.
    const Vector3f vDirection = plane.GetAxis(0) * std::cos(fAbs) + plane.GetAxis(1) * std::sin(fAbs);
    m_Geometry.AppendLine(vCentre, vCentre + vDirection * Q, kBlack);

    // The angle label moves outward until its box, cast from the eye onto the
    // rotation plane, clears the protractor (bounded when the plane is edge-on).
    const float h = H / 4.0f;
    const std::string text = xgm::AbstractUI::FormatInCLocale("%.2f^", m_Drag.fCurrentAngle * 180.0f / kPi);
    const float fWidth = xgm::GeometrySet::MeasureText(text, h);
    const Vector3f n = plane.GetAxis(2);
    // With H = 70 and Q = 154 the label starts at 177.1 and its corners must reach 154 + 1.2 *
    // 17.5 = 175. Seen face on with the pointer to the right, a text 60 wide has its near corner
    // at 147.1, so it moves out twice by 17.5, to 182.1.
    float fDistance = 1.15f * Q;
    xgm::Frame3f labelFrame = billboard;
    for (int nStep = 0; nStep < 64; ++nStep) {
        labelFrame.GetOrigin() = vCentre + vDirection * fDistance;
        bool bClear = true;
        for (int c = 0; c < 4 && bClear; ++c) {
            const float x = (c == 1 || c == 2) ? fWidth / 2.0f : -fWidth / 2.0f;
            const float y = c >= 2 ? h : 0.0f;
            const Vector3f p = labelFrame.GetOrigin() + labelFrame.GetAxis(0) * x + labelFrame.GetAxis(1) * y;
            const Vector3f r = p - vEye;
            const float fDenominator = r.Dot(n);
            // The ray to this corner runs parallel to the plane and has no usable intersection, so
            // the corner does not hold the label back. Dividing by the tiny value would give a
            // meaningless point.
            if (std::fabs(fDenominator) < 1e-12f) {
                continue;
            }
            const Vector3f vCast = vEye + r * ((vCentre - vEye).Dot(n) / fDenominator);
            if ((vCast - vCentre).Length() < Q + 1.2f * h) {
                bClear = false;
            }
        }
        if (bClear) {
            break;
        }
        fDistance += h;
    }
    m_Geometry.AppendCenteredText(labelFrame, h, text, kBlack, 1.0f, false, kWhite);
}

// Expects a camera, which BuildGeometry has already checked. The buttons lie on a ring in the
// billboard plane; if the ring radius cannot be measured, neither ring nor buttons are appended.
void TransformManipWidget::AppendButtons(float F, const xgm::Frame3f& billboard, bool bNonUniform, bool bIdentity)
{
    const std::shared_ptr<xgm::Camera> pCamera = GetCamera();
    const Vector3f vOrigin = billboard.GetOrigin();
    const Vector3f n = billboard.GetAxis(2);
    // The ring radius: 200 pixels along the screen diagonal, measured in the button plane.
    Wm4::Vector2f vScreen;
    pCamera->WorldToScreen(vOrigin, vScreen);
    // 200 * sqrt(0.5) is about 141.4 in x and in y, which is 200 pixels along the diagonal. The
    // gizmo scale does not enter, so the ring keeps its screen radius while the discs, sized from
    // F, grow with the scale.
    const float fDiagonal = 200.0f * std::sqrt(0.5f);
    Vector3f vRayOrigin, vRayDirection;
    pCamera->GetPixelRay(vScreen[0] + fDiagonal, vScreen[1] + fDiagonal, vRayOrigin, vRayDirection, true);
    const float fDenominator = vRayDirection.Dot(n);
    if (!(std::fabs(fDenominator) > 1e-12f)) {
        return;
    }
    const Vector3f vHit = vRayOrigin + vRayDirection * ((vOrigin - vRayOrigin).Dot(n) / fDenominator);
    const float R = (vHit - vOrigin).Length();
    if (!std::isfinite(R)) {
        return;
    }
    const bool bDragging = IsDragging();
    m_Geometry.m_nPickID = 0;
    if (!bDragging) {
        m_Geometry.AppendCircle(Color(0.0f, 0.0f, 0.0f, 0.2f), billboard, R, 64);
    }
    const Color kOn(0.3f, 0.7f, 0.3f, 1.0f), kOff(0.5f, 0.5f, 0.5f, 1.0f);
    const Color kLetter(0.3f, 0.3f, 0.3f, 1.0f), kClear(0.0f, 0.0f, 0.0f, 0.0f);
    auto appendButton = [&](int nID, const char* pLetter, float fDegrees, bool bOn, float fAlpha) {
        const float t = fDegrees * kPi / 180.0f;
        // Raised a tenth of F toward the eye so that the disc lies in front of the ring.
        const Vector3f c = vOrigin + billboard.GetAxis(0) * (R * std::cos(t)) +
                           billboard.GetAxis(1) * (R * std::sin(t)) + n * (0.1f * F);
        xgm::Frame3f frame = billboard;
        frame.GetOrigin() = c;
        m_Geometry.m_nPickID = nID;
        const bool bPressed = m_nActivePart != NoPart && m_nActivePart == nID;
        m_Geometry.AppendBorderedDisc(frame, 0.9f * F, Faded(bOn ? kOn : kOff, fAlpha),
                                      Faded(bPressed ? kBorderActive : kBorder, fAlpha));
        // The letter is drawn with id 0, so the button answers through its disc.
        m_Geometry.m_nPickID = 0;
        m_Geometry.AppendCenteredText(frame, 1.3f * 0.9f * F, pLetter, Faded(kLetter, fAlpha), 1.0f, true, kClear);
    };
    if (m_pFrameSource != nullptr && (!bDragging || m_nActivePart == WorldButton || m_nActivePart == LocalButton)) {
        // Only the button that would leave the current mode can be disabled. With scale (1, 2, 1)
        // and a rotated source in mode 1, W becomes a DisabledPart at alpha 0.3 while L stays
        // active; in mode 0 it is the reverse.
        const bool bWorldEnabled = !(bNonUniform && m_nFrameMode == 1 && !bIdentity);
        const bool bLocalEnabled = !(bNonUniform && m_nFrameMode == 0 && !bIdentity);
        appendButton(bWorldEnabled ? WorldButton : DisabledPart, "W", 40.0f, m_nFrameMode == 0,
                     bWorldEnabled ? 1.0f : 0.3f);
        appendButton(bLocalEnabled ? LocalButton : DisabledPart, "L", 50.0f, m_nFrameMode == 1,
                     bLocalEnabled ? 1.0f : 0.3f);
    }
    if (m_bSnapButtons && (!bDragging || m_nActivePart == SnapButton || m_nActivePart == AbsoluteButton)) {
        // 220 and 230 degrees lie directly opposite the frame buttons at 40 and 50. With snapping
        // off, A is dimmed but keeps its own id, so it can still be picked.
        appendButton(SnapButton, "S", 220.0f, m_bSnapping, 1.0f);
        appendButton(AbsoluteButton, "A", 230.0f, m_bAbsoluteSnapping, m_bSnapping ? 1.0f : 0.4f);
    }
    m_Geometry.m_nPickID = 0;
}

// Places a label beside the point at distance d on a gizmo axis, working in billboard coordinates:
// u and v across the screen, Z toward the eye. The text is then shifted so that it extends away
// from the gizmo's centre.
void TransformManipWidget::AppendSizeLabel(const std::string& text, float h, int nAxis, float d,
                                           const xgm::Frame3f& billboard, const Color& textColor)
{
    const Vector3f vOrigin = billboard.GetOrigin();
    const Vector3f X = billboard.GetAxis(0), Y = billboard.GetAxis(1), Z = billboard.GetAxis(2);
    auto project = [&](const Vector3f& p, float& u, float& v) {
        u = (p - vOrigin).Dot(X);
        v = (p - vOrigin).Dot(Y);
    };
    const Vector3f vPoint = vOrigin + m_vGizmoFrame.GetAxis(nAxis) * d;
    float u = 0.0f, v = 0.0f;
    project(vPoint, u, v);
    // The depth of the axis point, taken as a magnitude. Adding it to 2 * h below puts the label
    // nearer to the eye than that point, even when the axis leans toward the viewer.
    const float A = std::fabs((vPoint - vOrigin).Dot(Z));
    if (std::fabs(u) < 1e-5f && std::fabs(v) < 1e-5f) {
        // The axis points at the viewer: opposite the mean direction of the other two.
        Wm4::Vector2f vMean(0.0f, 0.0f);
        for (int j = 1; j <= 2; ++j) {
            float a = 0.0f, b = 0.0f;
            project(vOrigin + m_vGizmoFrame.GetAxis((nAxis + j) % 3), a, b);
            Wm4::Vector2f vDir(a, b);
            vDir.Normalize();
            vMean += vDir;
        }
        vMean.Normalize();
        // If the other two axes appear pointing right and up, their mean is (0.707, 0.707) and the
        // label goes to about (-0.35 * d, -0.35 * d), in the empty quarter.
        u = -d / 2.0f * vMean[0];
        v = -d / 2.0f * vMean[1];
    }
    const float fWidth = xgm::GeometrySet::MeasureText(text, h);
    const float w = std::fabs(std::atan2(v, u)) * 180.0f / kPi;
    // The angle is 0 to the right and 180 to the left. Text on the right begins at the point, text
    // on the left ends there, and text above or below is centred. For example, a text 40 wide and
    // 10 high at (-50, 0) starts at (-90, -5).
    if (w < 45.0f) {
        v -= h / 2.0f;
    } else if (w > 135.0f) {
        u -= fWidth;
        v -= h / 2.0f;
    } else {
        u -= fWidth / 2.0f;
        if (v < 0.0f) {
            // Below the centre the text hangs under the point; without this it would rise back
            // toward the gizmo.
            v -= h;
        }
    }
    xgm::Frame3f frame = billboard;
    frame.GetOrigin() = vOrigin + X * u + Y * v + Z * (2.0f * h + A);
    m_Geometry.AppendText(text, frame, textColor, 1.0f, h, kWhite);
}

}  // namespace fc
