/*
 * Draws a box's edges, a size label per axis and a small snapping panel, and turns label drags
 * into a new, uniformly scaled size. RenderOverlay rebuilds m_geometry through UpdateGeometry, and
 * picking and the label frames rely on that last rebuild. A press picks a handle and BeginDrag
 * records the starting state; UpdateDrag recomputes m_vNewSize from it, and EndDrag emits the size
 * or carries out a button's action. The box itself is not written here: listeners get the size
 * through signals. Sizes are kept in box units, while snapping and the displayed numbers use world
 * units.
 */
#include "libgui/widgets/BoxManipWidget.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "SceneGraph/Camera.h"
#include "base/DebugAssert.h"
#include "libgui/widgets/IBox.h"
#include "platform/DebugOutput.h"
#include "platform/GLApi.h"
#include "core/InputEvent.h"
#include "sys/Config.h"
#include "wm4/Wm4Matrix3.h"

namespace fc {

using Wm4::Vector3f;
using Color = xgm::GeometrySet::Color;

namespace {

const char* const kSourcePath = "Src/fennic/tools/BoxManipWidget";

const Color kAxisColor[3] = {Color(0.7f, 0.0f, 0.0f, 0.9f), Color(0.0f, 0.5f, 0.0f, 0.9f),
                             Color(0.0f, 0.0f, 0.7f, 0.9f)};
const Color kLabelBackground(1.0f, 1.0f, 1.0f, 0.8f);
const Color kBlack(0.0f, 0.0f, 0.0f, 1.0f);
const Color kOn(0.3f, 0.7f, 0.3f, 1.0f);
const Color kOff(0.5f, 0.5f, 0.5f, 1.0f);
const Color kPressedBorder(0.6f, 0.2f, 0.2f, 1.0f);
const Color kBorder(0.3f, 0.3f, 0.3f, 0.75f);
const Color kLetter(0.3f, 0.3f, 0.3f, 1.0f);
const Color kClear(0.0f, 0.0f, 0.0f, 0.0f);
const Color kWhite(1.0f, 1.0f, 1.0f, 1.0f);

// The tick counts the finer and coarser buttons and the arrow keys step through.
const std::vector<int>& TickList()
{
    static const std::vector<int> s_vList{1, 2, 4, 5, 10, 20, 100};
    return s_vList;
}

// Scales alpha alone. The panel's dimming factor 0.4 takes kBorder's alpha from 0.75 to 0.3, still
// above the 0.1 alpha test in RenderOverlay.
Color Faded(Color c, float fFactor)
{
    c[3] *= fFactor;
    return c;
}

std::string Format(const char* pFormat, double fValue)
{
    // Large enough for the biggest value AppendLabels can pass: FLT_MAX under "%.4f" takes 39
    // digits, a point and 4 decimals, 44 characters in all.
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), pFormat, fValue);
    return buffer;
}

// The world point of box coordinates c in the frame.
Vector3f BoxPoint(const xgm::Frame3f& frame, const Vector3f& c)
{
    return frame.GetOrigin() + frame.FromFrameV(c);
}

bool IsFinite(const Vector3f& v)
{
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

// The ray's hit on the plane through o with normal n; false when the ray runs
// along the plane or the answer is not finite. Hits behind the origin count.
bool HitPlane(const Vector3f& vOrigin, const Vector3f& vDirection, const Vector3f& o, const Vector3f& n,
              Vector3f& vHit)
{
    const float fDenominator = vDirection.Dot(n);
    // The negated comparison also turns away a NaN denominator, which a plain "less or equal" test
    // would let through.
    if (!(std::fabs(fDenominator) > 1e-12f)) {
        return false;
    }
    vHit = vOrigin + vDirection * ((o - vOrigin).Dot(n) / fDenominator);
    return IsFinite(vHit);
}

// Both vectors must have unit length. The clamp keeps a dot product rounded slightly above 1 from
// making acos return NaN. The angle is unsigned, from 0 to pi.
float AngleBetween(const Vector3f& a, const Vector3f& b)
{
    return std::acos(std::min(1.0f, std::max(-1.0f, a.Dot(b))));
}

}  // namespace

BoxManipWidget::BoxManipWidget() : m_pTransform(std::make_shared<xgm::IdentityCoordinateXForm3<float>>())
{
    Config* pConfig = Config::GetInstance();
    m_bSnapping = pConfig->GetEnableTransformSnapping();
    m_bAbsoluteSnapping = pConfig->GetEnableTransformAbsoluteSnapping();
    // The tick count divides the snap step, so a stored value of 0 must not get through; it
    // becomes 1, and anything above 100 becomes 100.
    m_nSnapTicks = std::min(std::max(static_cast<int>(pConfig->GetTransformTranslateSnapTicks()), 1), 100);
}

BoxManipWidget::~BoxManipWidget() = default;

// ---- configuration -----------------------------------------------------------------

void BoxManipWidget::SetTransformFrame(const std::shared_ptr<xgm::ICoordinateXForm3f>& pTransform)
{
    // A null transform leaves the previous one in place. Together with the identity set by the
    // constructor this keeps m_pTransform non-null, so the other methods use it without a test.
    if (pTransform == nullptr) {
        return;
    }
    m_pTransform = pTransform;
    // One factor converts all three sizes in LocalPerWorld, so the transform has to scale the axes
    // alike: (1, 1, 1) mapped to (2, 2, 2) passes, while (2, 2, 3) is reported.
    const Vector3f unit = m_pTransform->MapVector(Vector3f(1.0f, 1.0f, 1.0f));
    const float e = 1.1920929e-7f;
    if (!(std::fabs(unit[0] - unit[1]) < e && std::fabs(unit[1] - unit[2]) < e && std::fabs(unit[0] - unit[2]) < e)) {
        // Reported, then used.
        (lgASSERT)(kSourcePath, __LINE__,
                   "fabs(unit[0]-unit[1]) < Wml::Mathf::EPSILON && fabs(unit[1]-unit[2]) < Wml::Mathf::EPSILON && "
                   "fabs(unit[0]-unit[2]) < Wml::Mathf::EPSILON");
    }
}

void BoxManipWidget::SetSnapStep(float fWorldStep)
{
    // The step is kept in world units; the local value below is for the debug output alone. A
    // label drag already under way keeps the step that BeginDrag copied to m_fDragStep.
    m_fSnapStep = fWorldStep;
    const float fLocal = m_pTransform->MapVector(Vector3f(fWorldStep, 0.0f, 0.0f))[0];
    xgm::DebugPrintf("Snap unit World: %f   Local :%f\n", static_cast<double>(fWorldStep), static_cast<double>(fLocal));
}

void BoxManipWidget::SetSnappingEnabled(bool bEnable)
{
    m_bSnapping = bEnable;
    Config::GetInstance()->SetEnableTransformSnapping(bEnable);
}

void BoxManipWidget::SetSnapTicks(int nTicks)
{
    SetTicksAndStore(nTicks);
}

void BoxManipWidget::SetTicksAndStore(int nTicks)
{
    // Clamped before it is stored or saved, so the widget and the configuration hold the same
    // count, and divisions by m_nSnapTicks never meet zero.
    m_nSnapTicks = std::min(std::max(nTicks, 1), 100);
    Config::GetInstance()->SetTransformTranslateSnapTicks(static_cast<uint32_t>(m_nSnapTicks));
}

void BoxManipWidget::SetBox(const std::shared_ptr<xgm::IBox>& pBox)
{
    m_pBox = pBox;
}

// Moves one place along TickList: from 20, finer gives 100 and coarser gives 10. Both ends hold,
// so 100 stays 100 and 1 stays 1. A count that is not in the list, such as 3 given to
// SetSnapTicks, comes back unchanged.
int BoxManipWidget::StepTicks(int nTicks, bool bFiner)
{
    const std::vector<int>& vList = TickList();
    const auto it = std::find(vList.begin(), vList.end(), nTicks);
    if (it == vList.end()) {
        return nTicks;
    }
    const size_t i = static_cast<size_t>(it - vList.begin());
    if (bFiner) {
        return i + 1 < vList.size() ? vList[i + 1] : nTicks;
    }
    return i > 0 ? vList[i - 1] : nTicks;
}

// Rounds the magnitude to the nearest multiple of fStep / nTicks, with halves going away from
// zero, and then restores the sign. With step 1 and 4 ticks the increment is 0.25: for 0.4 the
// quotient truncates to 1, the remainder 0.15 reaches 0.125, and the result is 0.5; -0.4 gives
// -0.5 and 0.1 gives 0. Neither fStep nor nTicks may be zero.
float BoxManipWidget::SnapToIncrement(float fValue, int nTicks, float fStep)
{
    const float i = fStep / static_cast<float>(nTicks);
    const float fAbs = std::fabs(fValue);
    float n = std::trunc(fAbs / i);
    if (std::fmod(fAbs, i) >= i / 2.0f) {
        n += 1.0f;
    }
    return std::copysign(n * i, fValue);
}

// ---- input -------------------------------------------------------------------------

InteractionResult BoxManipWidget::OnMouseDown(const MouseEvent& event)
{
    // Only the left button picks a handle. Another button pressed while one is held leaves
    // m_nActiveHandle alone, so that press is captured too.
    if (event.bLeft) {
        m_nActiveHandle = PickHandle(event.vPosition);
        if (m_nActiveHandle != NoHandle) {
            BeginDrag(event);
        }
    }
    if (m_nActiveHandle == NoHandle) {
        return InteractionResult(InteractionResult::NotHandled);
    }
    return CaptureSelf();
}

InteractionResult BoxManipWidget::OnMouseDrag(const MouseEvent& event)
{
    if (m_nActiveHandle != NoHandle) {
        UpdateDrag(event);
    }
    return InteractionResult(InteractionResult::Handled);
}

InteractionResult BoxManipWidget::OnMouseUp(const MouseEvent& event)
{
    if (m_nActiveHandle != NoHandle) {
        // EndDrag decides what to do from m_nActiveHandle, so the handle must not be cleared until
        // it has run.
        EndDrag(event);
    }
    m_nActiveHandle = NoHandle;
    return InteractionResult(InteractionResult::Handled);
}

InteractionResult BoxManipWidget::OnKeyEvent(const KeyEvent& event)
{
    // Keys that carry a character are left to others; only the arrow keys are taken. They act
    // without a handle being held, and a press during a snapped label drag changes the increment
    // at the next UpdateDrag.
    if (event.cCharacter != 0) {
        return InteractionResult(InteractionResult::NotHandled);
    }
    switch (event.nCode) {
    case KeyEvent::LeftArrow:
    case KeyEvent::DownArrow:
        SetTicksAndStore(StepTicks(m_nSnapTicks, true));
        return InteractionResult(InteractionResult::Handled);
    case KeyEvent::RightArrow:
    case KeyEvent::UpArrow:
        SetTicksAndStore(StepTicks(m_nSnapTicks, false));
        return InteractionResult(InteractionResult::Handled);
    default:
        return InteractionResult(InteractionResult::NotHandled);
    }
}

void BoxManipWidget::BeginDrag(const MouseEvent& event)
{
    // Stored ahead of the early return because UpdateGeometry also needs it while one of the
    // panel's arrow buttons is held, not just for labels.
    m_pressFrame = m_frame;
    if (m_nActiveHandle < XLabel || m_nActiveHandle > ZLabel || m_pBox == nullptr) {
        return;
    }
    const int a = m_nActiveHandle - XLabel;
    const Wm4::AxisAlignedBox3f box = m_pBox->GetBox();
    m_vStartSize = Vector3f(box.Max[0] - box.Min[0], box.Max[1] - box.Min[1], box.Max[2] - box.Min[2]);
    // Box units to world units: the drag length, the snap step and the label text are all in world
    // units, whereas m_vStartSize is what the signals carry.
    m_vStartSizeWorld = m_pTransform->UnmapVector(m_vStartSize);

    // The label was picked, so its plane faces the ray; an edge-on plane keeps the label's origin.
    m_dragFrame = m_labelFrames[a];
    Vector3f vOrigin, vDirection, vHit;
    if (GetPixelRay(event.vPosition, vOrigin, vDirection) &&
        HitPlane(vOrigin, vDirection, m_labelFrames[a].GetOrigin(), m_labelFrames[a].GetZAxis(), vHit)) {
        // Starting from the point actually hit makes the drag length zero at the press, so the
        // size does not jump by the distance from the pointer to the label's origin.
        m_dragFrame.SetOrigin(vHit);
    }
    m_fDragStep = m_fSnapStep;
    if (m_bSnapping && m_bAbsoluteSnapping) {
        // Absolute snapping rounds the starting size as well. A size of 1.07 with step 1 and 10
        // ticks starts from 1.1, and later increments are added to that.
        m_fSnappedStart = SnapToIncrement(m_vStartSizeWorld[a], m_nSnapTicks, m_fDragStep);
        xgm::DebugPrintf("SnappedExtent is %f\n", static_cast<double>(m_fSnappedStart));
    }
    // A release without any movement then emits the starting size, and the labels show it from the
    // press onwards.
    m_vNewSize = m_vStartSize;
    SizeBeginSignal.Emit(m_vStartSize);
}

// Works from the press state each time instead of adding to the last result, so steps neither
// accumulate rounding nor depend on how many events arrive. The pointer's hit on the label plane
// is projected onto the label's reading direction through the press point; that distance, in world
// units and signed, changes the size. Nothing is emitted here.
void BoxManipWidget::UpdateDrag(const MouseEvent& event)
{
    if (m_nActiveHandle < XLabel || m_nActiveHandle > ZLabel) {
        return;
    }
    const int a = m_nActiveHandle - XLabel;
    Vector3f vOrigin, vDirection, Q;
    const Vector3f D = m_dragFrame.GetOrigin();
    if (!GetPixelRay(event.vPosition, vOrigin, vDirection) ||
        !HitPlane(vOrigin, vDirection, D, m_dragFrame.GetZAxis(), Q)) {
        return;  // the drag plane is seen edge-on: the step changes nothing
    }
    const Vector3f X = m_dragFrame.GetAxisX();
    const Vector3f vFoot = D + X * (Q - D).Dot(X);
    const Vector3f delta = m_pTransform->UnmapPoint(vFoot) - m_pTransform->UnmapPoint(D);
    // Only the sign of sigma is used: the size grows when the pointer moves along the label's
    // reading direction and shrinks when it moves against it. The amount comes from the length of
    // delta.
    const float sigma = delta.Dot(X);

    // The step was fixed at the press, but the tick count is the current one.
    const float i = m_fDragStep / static_cast<float>(m_nSnapTicks);
    float m = 0.0f;
    if (m_bSnapping) {
        const float L = delta.Length();
        float n = std::trunc(L / i);
        // Rounds the drag length as SnapToIncrement does: with an increment of 0.25, a length of
        // 0.37 leaves 0.12, below 0.125, and moves one increment, while 0.38 moves two.
        if (std::fmod(L, i) >= i / 2.0f) {
            n += 1.0f;
        }
        m = sigma < 0.0f ? -n * i : n * i;
    } else {
        m = sigma > 0.0f ? delta.Length() : -delta.Length();
    }
    // With the size 1.07 snapped to 1.1 at the press and an increment of 0.1, a snapped drag of
    // 0.2 gives 1.3 in absolute mode. In relative mode the 0.2 is added to 1.07 itself and gives
    // 1.27.
    float e = (m_bSnapping && m_bAbsoluteSnapping) ? m_fSnappedStart + m : m_vStartSizeWorld[a] + m;
    if (m_bSnapping) {
        // A snapped size does not go below one increment, however far the label is pulled back.
        e = std::max(e, i);
    }
    if (e < 0.0f) {
        // Reached without snapping when the pull exceeds the size: 1.2 taken off a size of 1 gives
        // -0.2, which would mirror the box, and so becomes 0.0001.
        e = 0.0001f;
    }
    // A box without extent along the dragged axis has no ratio to scale by: it stays as it is.
    const float fStart = m_vStartSizeWorld[a];
    if (fStart == 0.0f || !std::isfinite(e / fStart)) {
        m_vNewSize = m_vStartSize;
        return;
    }
    // The ratio has no unit, so a world ratio can scale box units, and it applies to all three
    // axes. Dragging X from 2 to 3 turns a size of (2, 1, 4) into (3, 1.5, 6).
    m_vNewSize = m_vStartSize * (e / fStart);
}

// Panel buttons act here, on release, and store the new setting in Config at once. The labels emit
// the size left by the last UpdateDrag; the release position is not evaluated.
void BoxManipWidget::EndDrag(const MouseEvent&)
{
    switch (m_nActiveHandle) {
    case XLabel:
    case YLabel:
    case ZLabel:
        SizeEndSignal.Emit(m_vNewSize);
        break;
    case SnapButton:
        m_bSnapping = !m_bSnapping;
        Config::GetInstance()->SetEnableTransformSnapping(m_bSnapping);
        break;
    case AbsoluteButton:
        m_bAbsoluteSnapping = !m_bAbsoluteSnapping;
        Config::GetInstance()->SetEnableTransformAbsoluteSnapping(m_bAbsoluteSnapping);
        break;
    case CoarserButton:
        SetTicksAndStore(StepTicks(m_nSnapTicks, false));
        break;
    case FinerButton:
        SetTicksAndStore(StepTicks(m_nSnapTicks, true));
        break;
    default:
        break;
    }
}

// ---- drawing and picking ---------------------------------------------------------------

bool BoxManipWidget::GetPixelRay(const Wm4::Vector2f& vScreen, Vector3f& vOrigin, Vector3f& vDirection) const
{
    const std::shared_ptr<xgm::Camera> pCamera = GetCamera();
    if (pCamera == nullptr) {
        return false;
    }
    pCamera->GetPixelRay(vScreen[0], vScreen[1], vOrigin, vDirection, false);
    return IsFinite(vOrigin) && IsFinite(vDirection);
}

// Returns the pick id that was set in m_nPickID when the part hit was appended, which is why the
// drawing code sets and resets that id around each handle.
int BoxManipWidget::PickHandle(const Wm4::Vector2f& vScreen)
{
    Vector3f vOrigin, vDirection;
    if (!GetPixelRay(vScreen, vOrigin, vDirection)) {
        return NoHandle;
    }
    Vector3f vHit;
    int nID = 0;
    if (!m_geometry.FindRayHit(Wm4::Ray3f(vOrigin, vDirection), vHit, nID)) {
        return NoHandle;
    }
    return nID;
}

bool BoxManipWidget::HitTest(float x, float y, float& fDistance)
{
    fDistance = 0.0f;
    Vector3f vOrigin, vDirection;
    if (!GetPixelRay(Wm4::Vector2f(x, y), vOrigin, vDirection)) {
        return false;
    }
    Vector3f vHit;
    int nID = 0;
    if (!m_geometry.FindRayHit(Wm4::Ray3f(vOrigin, vDirection), vHit, nID)) {
        return false;
    }
    // The world distance from the ray's origin to the hit. On a miss fDistance stays 0, so the
    // return value has to be checked first.
    fDistance = (vHit - vOrigin).Length();
    return true;
}

void BoxManipWidget::Render(Renderer*) {}

void BoxManipWidget::RenderOnTop(Renderer*) {}

void BoxManipWidget::RenderOverlay(Renderer*)
{
    // Labels and panel depend on the camera, so they are rebuilt on each draw. Picking before the
    // first draw finds no handles.
    UpdateGeometry();
    xgm::IGLApi& gl = xgm::GL();
    gl.PushAttrib(GL_ENABLE_BIT | GL_LINE_BIT);
    gl.Disable(GL_LIGHTING);
    gl.Enable(GL_DEPTH_TEST);
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.Enable(GL_ALPHA_TEST);
    // Fragments that fail the alpha test write neither colour nor depth, so fully transparent
    // ones, as with kClear, cannot hide what lies behind them.
    gl.AlphaFunc(GL_GEQUAL, 0.1f);
    gl.Enable(GL_CULL_FACE);
    gl.LineWidth(2.0f);
    m_geometry.Render(true, true);
    gl.PopAttrib();
}

float BoxManipWidget::LocalPerWorld() const
{
    // The vector (1, 1, 1) has length sqrt(3), so dividing by it leaves the uniform scale: mapped
    // to (2, 2, 2), the length 3.464 over 1.732 gives 2. Using the length makes the result
    // independent of rotation.
    return m_pTransform->MapVector(Vector3f(1.0f, 1.0f, 1.0f)).Length() / std::sqrt(3.0f);
}

void BoxManipWidget::UpdateGeometry()
{
    // Cleared ahead of the early return, so no handles of an earlier box stay pickable once the
    // box or camera is gone.
    m_geometry.Clear(true);
    const std::shared_ptr<xgm::Camera> pCamera = GetCamera();
    if (pCamera == nullptr || m_pBox == nullptr) {
        return;  // nothing to show yet
    }
    // Step 1: the camera's frame and the box frame.
    const Vector3f P = pCamera->GetEye();
    Vector3f V = pCamera->GetZAxis();
    V.Normalize();
    const Vector3f U = pCamera->GetYAxis();
    const Vector3f R = V.Cross(U);
    m_frame = m_pBox->GetFrame();
    const Vector3f O = m_frame.GetOrigin();
    Vector3f vToEye = P - O;
    vToEye.Normalize();
    const xgm::Frame3f billboard(O, R, U, vToEye);

    // Step 2: the pixel size at the box, or at the pressed box while a label or arrow is held.
    const bool bHeldReference = (m_nActiveHandle >= XLabel && m_nActiveHandle <= ZLabel) ||
                                m_nActiveHandle == CoarserButton || m_nActiveHandle == FinerButton;
    // A box whose origin shifts during the press would otherwise change the pixel size, and with
    // it the handles under the pointer.
    const Vector3f vReference = bHeldReference ? m_pressFrame.GetOrigin() : O;
    // World length of one pixel at the reference point. If 100 pixels span 2 units this is 0.02,
    // and the pick radius below becomes 0.1. Labels and panel are sized in these units to keep a
    // steady size on screen.
    m_fPixelSize = pCamera->PixelsToWorldLength(vReference, 100.0f, true) / 100.0f;

    // Step 3.
    m_geometry.m_nPickID = 0;
    m_geometry.m_fLineWidth = 2.0f;
    m_geometry.EnableLinePicking(true);
    m_geometry.SetPickRadius(5.0f * m_fPixelSize);

    // Step 4: the sizes shown, in world units.
    const Wm4::AxisAlignedBox3f box = m_pBox->GetBox();
    const Vector3f vMin(box.Min[0], box.Min[1], box.Min[2]);
    const Vector3f vMax(box.Max[0], box.Max[1], box.Max[2]);
    const float k = LocalPerWorld();
    const bool bDragging = m_nActiveHandle >= XLabel && m_nActiveHandle <= ZLabel;
    // UpdateDrag emits nothing, so during a drag the pending size is shown instead of the box's
    // own.
    const Vector3f vLocalSize = bDragging ? m_vNewSize : vMax - vMin;
    // Local to world: 4 box units at a factor of 2 show as 2. A zero factor shows FLT_MAX instead
    // of dividing by zero.
    const Vector3f vShown = k == 0.0f ? Vector3f(FLT_MAX, FLT_MAX, FLT_MAX) : vLocalSize / k;

    AppendEdges(vMin, vMax);
    AppendLabels(vMin, vMax, vShown);
    AppendSnapPanel(vMin, vMax, billboard);
    m_geometry.m_nPickID = 0;
}

// Step 5: the twelve edges, four per axis, in the axis colour.
void BoxManipWidget::AppendEdges(const Vector3f& vMin, const Vector3f& vMax)
{
    m_geometry.m_nPickID = 0;
    m_geometry.m_fLineWidth = 4.0f;
    const float vRange[3][2] = {{vMin[0], vMax[0]}, {vMin[1], vMax[1]}, {vMin[2], vMax[2]}};
    for (int a = 0; a < 3; ++a) {
        // The two other axes in cyclic order; a = 1 gives b = 2 and c = 0. The loops over i and j
        // take each pairing of their minimum and maximum, which makes four parallel edges.
        const int b = (a + 1) % 3, c = (a + 2) % 3;
        for (int j = 0; j < 2; ++j) {
            for (int i = 0; i < 2; ++i) {
                Vector3f p0, p1;
                p0[a] = vRange[a][0];
                p1[a] = vRange[a][1];
                p0[b] = p1[b] = vRange[b][i];
                p0[c] = p1[c] = vRange[c][j];
                m_geometry.AppendLine(BoxPoint(m_frame, p0), BoxPoint(m_frame, p1), kAxisColor[a]);
            }
        }
    }
    m_geometry.m_fLineWidth = 1.0f;
}

// Step 6: the three dimension labels, each on the edge that reads best.
void BoxManipWidget::AppendLabels(const Vector3f& vMin, const Vector3f& vMax, const Vector3f& vShown)
{
    const std::shared_ptr<xgm::Camera> pCamera = GetCamera();
    const float p = m_fPixelSize;
    const float h = 25.0f * p;
    const float d = 35.0f * p;
    const Vector3f O = m_frame.GetOrigin();
    const Vector3f F[3] = {m_frame.GetAxis(0), m_frame.GetAxis(1), m_frame.GetAxis(2)};
    const float vRange[3][2] = {{vMin[0], vMax[0]}, {vMin[1], vMax[1]}, {vMin[2], vMax[2]}};

    // The midpoint of the edge along axis a whose screen coordinate (0 x, 1 y)
    // is the smallest (or the largest); the first found wins ties.
    auto edgeMidpoint = [&](int a, int nScreenAxis, bool bLargest) {
        const int b = (a + 1) % 3, c = (a + 2) % 3;
        Vector3f vBest = O;
        bool bFound = false;
        float fBest = 0.0f;
        for (int j = 0; j < 2; ++j) {
            for (int i = 0; i < 2; ++i) {
                Vector3f m;
                m[a] = 0.5f * (vRange[a][0] + vRange[a][1]);
                m[b] = vRange[b][i];
                m[c] = vRange[c][j];
                const Vector3f vPoint = BoxPoint(m_frame, m);
                Wm4::Vector2f vScreen;
                pCamera->WorldToScreen(vPoint, vScreen);
                const float f = vScreen[nScreenAxis];
                if (!bFound || (bLargest ? f > fBest : f < fBest)) {
                    bFound = true;
                    fBest = f;
                    vBest = vPoint;
                }
            }
        }
        return vBest;
    };
    const Vector3f vLift(0.0f, 0.01f, 0.0f);

    // X: on the lowest X edge, read along -s X, lying in the X-Z plane.
    {
        const Vector3f A = edgeMidpoint(0, 1, false);
        // The sign puts the label outside the box: an edge on the +F[2] side gives s = -1, so the
        // offset -F[2] * (d * s) points along +F[2]. Two frame axes carry s, so the signs cancel
        // in their cross product and the normal stays F[1] on either side.
        const float s = (A - O).Dot(F[2]) > 0.0f ? -1.0f : 1.0f;
        xgm::Frame3f frame(A - F[2] * (d * s) + vLift, -F[0] * s, F[2] * s, F[1]);
        m_labelFrames[0] = frame;
    }
    // Y: on the rightmost Y edge, turned about its reading direction to face the eye.
    {
        const Vector3f A = edgeMidpoint(1, 0, true);
        const float s = (A - O).Dot(F[2]) > 0.0f ? -1.0f : 1.0f;
        xgm::Frame3f frame(A, F[1], F[2] * s, F[0] * s);
        Vector3f c = pCamera->GetEye() - A;
        c.Normalize();
        const float a = AngleBetween(frame.GetZAxis(), c);
        xgm::Frame3f turned = frame;
        turned.Rotate(Wm4::Matrix3f(frame.GetAxisX(), -a), true);
        // The angle has no sign, so a turn by -a is tried first. If the eye is 30 degrees off in
        // the turning plane, the wrong direction leaves 60, more than a, and the turn is redone
        // the other way from the unturned frame.
        if (AngleBetween(turned.GetZAxis(), c) > a) {
            turned = frame;
            turned.Rotate(Wm4::Matrix3f(frame.GetAxisX(), a), true);
        }
        // Moved after the turn, so the 35-pixel gap runs within the label's final plane.
        turned.SetOrigin(A - turned.GetAxisY() * d);
        m_labelFrames[1] = turned;
    }
    // Z: on the lowest Z edge, read along s Z, lying in the Z-X plane.
    {
        const Vector3f A = edgeMidpoint(2, 1, false);
        const float s = (A - O).Dot(F[0]) > 0.0f ? -1.0f : 1.0f;
        xgm::Frame3f frame(A - F[0] * (d * s) + vLift, F[2] * s, F[0] * s, F[1]);
        m_labelFrames[2] = frame;
    }
    for (int a = 0; a < 3; ++a) {
        const Color color(kAxisColor[a][0], kAxisColor[a][1], kAxisColor[a][2], kAxisColor[a][3]);
        // XLabel + a needs the three label ids to be consecutive in X, Y, Z order; BeginDrag and
        // UpdateDrag rely on the same when they subtract XLabel.
        AppendLabel(XLabel + a, m_labelFrames[a], h, Format("%.4f", static_cast<double>(vShown[a])), color);
    }
}

// A dimension label whose text carries no pick id: the label is grabbed by
// its two pointers only.
void BoxManipWidget::AppendLabel(int nID, const xgm::Frame3f& frame, float h, const std::string& text,
                                 const Color& color)
{
    m_geometry.m_nPickID = 0;
    xgm::Frame3f placed;
    float w = 0.0f;
    m_geometry.AppendCenteredText(frame, h, text, color, 2.0f, false, kLabelBackground, &placed, &w);
    // The pointers sit at half the text height, a quarter height beyond each end of the text. At
    // 25 pixels that is 12.5 up and 6.25 out. The opposite signs of the length argument tell the
    // left pointer from the right.
    const float d = h / 2.0f;
    const float q = h / 4.0f;
    const Vector3f X = placed.GetAxisX(), Y = placed.GetAxisY();
    m_geometry.m_nPickID = nID;
    m_geometry.m_fLineWidth = 2.0f;
    xgm::Frame3f left = placed;
    left.SetOrigin(placed.GetOrigin() + Y * d - X * q);
    m_geometry.AppendPointerTriangle(left, d, -d, color, kBlack);
    xgm::Frame3f right = placed;
    right.SetOrigin(placed.GetOrigin() + Y * d + X * (w + q));
    m_geometry.AppendPointerTriangle(right, d, d, color, kBlack);
    m_geometry.m_fLineWidth = 1.0f;
    m_geometry.m_nPickID = 0;
}

// Step 7: the snapping panel beside the top corner nearest the viewport's right edge.
void BoxManipWidget::AppendSnapPanel(const Vector3f& vMin, const Vector3f& vMax, const xgm::Frame3f& billboard)
{
    const std::shared_ptr<xgm::Camera> pCamera = GetCamera();
    int nX = 0, nY = 0, W = 0, H = 0;
    pCamera->GetViewport(nX, nY, W, H);
    // The middle of the right edge: a 1920 by 1080 viewport gives (1920, 540). The four corners at
    // vMax[1] are compared with it, and the first wins a tie.
    const Wm4::Vector2f vTarget(static_cast<float>(W), static_cast<float>(H) / 2.0f);
    Vector3f T = m_frame.GetOrigin();
    float fBest = FLT_MAX;
    for (int j = 0; j < 2; ++j) {
        for (int i = 0; i < 2; ++i) {
            const Vector3f c(i == 0 ? vMin[0] : vMax[0], vMax[1], j == 0 ? vMin[2] : vMax[2]);
            const Vector3f vCorner = BoxPoint(m_frame, c);
            Wm4::Vector2f vScreen;
            pCamera->WorldToScreen(vCorner, vScreen);
            const float fDistance = (vScreen - vTarget).Length();
            if (fDistance < fBest) {
                fBest = fDistance;
                T = vCorner;
            }
        }
    }
    // The panel is laid out in units of the disc radius b, 9 pixels. The first centre lies 1.5 b
    // from the corner, which leaves a gap of half a radius, and the second lies 3 b further on.
    const float b = 9.0f * m_fPixelSize;
    const Vector3f R = billboard.GetAxisX(), U = billboard.GetAxisY();
    auto at = [&](const Vector3f& p) {
        xgm::Frame3f frame = billboard;
        frame.SetOrigin(p);
        return frame;
    };
    auto border = [&](int nID) { return m_nActiveHandle == nID ? kPressedBorder : kBorder; };

    const Vector3f c = T + R * (1.5f * b);
    m_geometry.m_nPickID = SnapButton;
    m_geometry.AppendBorderedDisc(at(c), b, m_bSnapping ? kOn : kOff, border(SnapButton));
    m_geometry.m_nPickID = 0;
    m_geometry.AppendCenteredText(at(c), 1.3f * b, "S", kLetter, 1.0f, true, kClear);

    const float fDim = m_bSnapping ? 1.0f : 0.4f;
    const Vector3f c2 = c + R * (3.0f * b);
    // The id is set whether or not snapping is on: dimming changes the look, and the button can
    // still be toggled.
    m_geometry.m_nPickID = AbsoluteButton;
    m_geometry.AppendBorderedDisc(at(c2), b, Faded(m_bAbsoluteSnapping ? kOn : kOff, fDim),
                                  Faded(border(AbsoluteButton), fDim));
    m_geometry.m_nPickID = 0;
    m_geometry.AppendCenteredText(at(c2), 1.3f * b, "A", Faded(kLetter, fDim), 1.0f, true, kClear);

    if (!m_bSnapping) {
        return;
    }
    const float t = 1.625f * b;
    // The increment in world units, as used for snapping: step 1 with 4 ticks reads "0.25".
    const std::string text = Format("%.2f", static_cast<double>(m_fSnapStep / static_cast<float>(m_nSnapTicks)));
    m_geometry.m_fLineWidth = 2.0f;
    m_geometry.AppendText(text, at(c + R * (5.0f * b) - U * (t / 2.0f)), kOn, 2.0f, t, kWhite);
    const float w = xgm::GeometrySet::MeasureText(text, t);

    // The finer arrow points left and the coarser one right, matching the left and right arrow
    // keys. They are a quarter of t apart, and the measured text width w moves both along when the
    // number gets longer.
    xgm::Frame3f finer = at(c + R * (w + 5.0f * b + 0.75f * t));
    finer.SetAxes(-R, -U, billboard.GetZAxis());  // half a turn about the normal: points along -R
    m_geometry.m_nPickID = FinerButton;
    m_geometry.AppendPointerTriangle(finer, t / 2.0f, t / 2.0f, kOn, border(FinerButton));
    m_geometry.m_nPickID = CoarserButton;
    m_geometry.AppendPointerTriangle(at(c + R * (w + 5.0f * b + t)), t / 2.0f, t / 2.0f, kOn, border(CoarserButton));
    m_geometry.m_nPickID = 0;
    m_geometry.m_fLineWidth = 1.0f;
}

}  // namespace fc
