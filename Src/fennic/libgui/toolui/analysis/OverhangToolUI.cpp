/*
 * Lets the user add and remove overhang supports with the left button and keeps the tool's
 * parameters between sessions. A press records the hit point, triangle and strut start, a drag
 * only updates the preview, and the release decides on the edit from the modifiers, the distance
 * moved and what lies under the pointer. The drag state links the three handlers: it is 1 only
 * after a press that found a usable start. Settings go through one shared entry list for both
 * directions, with lengths converted to millimetres on the way out and back to scene units on the
 * way in.
 */
#include "libgui/toolui/analysis/OverhangToolUI.h"

#include <QString>

#include <cmath>

#include "AnalysisTools/OverhangTool.h"
#include "Operators/OverhangTracker.h"
#include "Core/ToolManager.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/SceneHitInfo.h"
#include "base/DebugAssert.h"
#include "libgui/renderers/analysis/OverhangToolRenderer.h"
#include "libgui/toolui/ToolSettingsSection.h"
#include "libgui/toolui/ToolUIHost.h"
#include "mesh/core/LengthUnits.h"
#include "core/InputEvent.h"
#include "wm4/Wm4Ray3.h"

namespace fc {

namespace {

const char* const kSource = "Src/fennic/libgui/OverhangToolUI";
constexpr int kMillimeters = 3;
// The sine of 7.5 degrees.
constexpr float kHorizontalLimit = 0.13052619f;
// Compared with the straight-line screen distance between press and release: a move of (3,3) is
// about 4.24 and still a click, while (3,4) is exactly 5 and already a drag.
constexpr float kClickPixels = 5.0f;

}  // namespace

std::shared_ptr<ToolUI> OverhangToolUI::Clone() { return std::make_shared<OverhangToolUI>(); }

void OverhangToolUI::BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager)
{
    ToolUI::BindToTool(pTool, pManager);
    m_pTool = std::dynamic_pointer_cast<OverhangTool>(pTool);
    // Binding carries on without a tool, so the code that uses m_pTool tests it for null first.
    if (m_pTool == nullptr) {
        (lgASSERT)(kSource, __LINE__, "m_pTool");
    }
    m_nDragState = 0;
    m_bShowStrutPreview = false;
}

// Y is the up axis here. From (0,0,0) to (10,1,0) the unit direction has a Y of about 0.0995,
// below the limit, so it counts as horizontal; to (10,2,0) it is about 0.196 and does not. The
// order of the points does not matter because the absolute value is taken.
bool OverhangToolUI::IsNearlyHorizontal(const Wm4::Vector3f& a, const Wm4::Vector3f& b)
{
    Wm4::Vector3f d = b - a;
    // Coinciding points have no direction and count as not horizontal.
    if (d.Normalize() <= 0.0f) {
        return false;
    }
    return std::fabs(d[1]) < kHorizontalLimit;
}

bool OverhangToolUI::EventRay(const MouseEvent& event, Wm4::Vector3f& vOrigin, Wm4::Vector3f& vDirection) const
{
    // A ray delivered with the event takes precedence; the camera is needed only when there is
    // none.
    if (event.bRayValid) {
        vOrigin = event.vRayOrigin;
        vDirection = event.vRayDirection;
        return true;
    }
    const std::shared_ptr<xgm::Camera> pCamera = GetCamera();
    return pCamera != nullptr && pCamera->GetPixelRay(event.vPosition[0], event.vPosition[1], vOrigin, vDirection, false);
}

// Tests the tool's target mesh alone, not the whole scene. The outputs are written only on
// success, so callers must not read them after false.
bool OverhangToolUI::PickTargetSurface(const Wm4::Vector2f& vScreen, Wm4::Vector3f& vHit, unsigned& tID)
{
    const std::shared_ptr<xgm::Camera> pCamera = GetCamera();
    const std::shared_ptr<MeshSO> pTarget = m_pTool != nullptr ? m_pTool->GetTarget() : nullptr;
    if (pCamera == nullptr || pTarget == nullptr) {
        return false;
    }
    Wm4::Vector3f vOrigin, vDirection;
    if (!pCamera->GetPixelRay(vScreen[0], vScreen[1], vOrigin, vDirection, false)) {
        return false;
    }
    SceneHitInfo hit;
    // A hit without a valid element counts as a miss. The test also protects the cast below, where
    // -1 would turn into a huge triangle index.
    if (!pTarget->FindRayIntersection(Wm4::Ray3f(vOrigin, vDirection), hit) || hit.nHitElement < 0) {
        return false;
    }
    vHit = hit.HitFrame.GetOrigin();
    tID = static_cast<unsigned>(hit.nHitElement);
    return true;
}

InteractionResult OverhangToolUI::OnMouseDown(const MouseEvent& event)
{
    // Reset before the base class sees the press, so a press taken by the base or missing the mesh
    // cannot continue an earlier drag.
    m_nDragState = 0;
    const InteractionResult base = ToolUI::OnMouseDown(event);
    if (base.nCode != InteractionResult::NotHandled) {
        return base;
    }
    if (!event.bLeft || m_pTool == nullptr) {
        return InteractionResult(InteractionResult::NotHandled);
    }
    m_bShowStrutPreview = false;
    m_bHorizontalStrut = false;
    Wm4::Vector3f vHit;
    unsigned tID = 0;
    if (!PickTargetSurface(event.vPosition, vHit, tID)) {
        return InteractionResult(InteractionResult::NotHandled);
    }
    m_vCurHitPoint = vHit;
    m_nCurHitTri = tID;
    bool bOnObject = false, bOnSupport = false;
    // The press is usable only if the found start lies on the object or on a support. Otherwise it
    // is still reported as handled, but the state stays 0 and the following drag and release go to
    // the base class.
    if (m_pTool->FindStrutEndPoint(vHit, tID, m_vStrutStart, bOnObject, bOnSupport) && (bOnObject || bOnSupport)) {
        m_nDragState = 1;
        m_nPressHitTri = tID;
        m_vPressScreenPos = event.vPosition;
        m_vPressHitPoint = vHit;
        // The starting value only: Shift key events during the drag overwrite it, and the release
        // passes the latest value to the tool.
        m_bShiftDown = event.bShift;
    }
    return InteractionResult(InteractionResult::Handled);
}

InteractionResult OverhangToolUI::OnMouseDrag(const MouseEvent& event)
{
    if (m_nDragState != 1 || m_pTool == nullptr) {
        return ToolUI::OnMouseDrag(event);
    }
    m_bHorizontalStrut = false;
    Wm4::Vector3f vHit;
    unsigned tID = 0;
    if (PickTargetSurface(event.vPosition, vHit, tID)) {
        m_vCurHitPoint = vHit;
        m_nCurHitTri = tID;
        // Measured from the raw press point, not from the strut start. Such an end is taken as
        // hit, without asking the tool for an end point.
        if (IsNearlyHorizontal(m_vPressHitPoint, vHit)) {
            m_vStrutEnd = vHit;
            m_bShowStrutPreview = true;
            m_bHorizontalStrut = true;
        } else {
            bool bOnObject = false, bOnSupport = false;
            // When no end point is found, the preview flag keeps its earlier value, so a preview
            // already showing is not switched off.
            if (m_pTool->FindStrutEndPoint(vHit, tID, m_vStrutEnd, bOnObject, bOnSupport)) {
                m_bShowStrutPreview = true;
            }
        }
    } else {
        // Off the mesh the strut end is sought on the base plane; if there is no ray or no point
        // on the plane, the preview is hidden.
        Wm4::Vector3f vOrigin, vDirection;
        m_bShowStrutPreview = EventRay(event, vOrigin, vDirection) &&
                              m_pTool->PickBasePlanePoint(vOrigin, vDirection, m_vStrutEnd);
    }
    return InteractionResult(InteractionResult::Handled);
}

InteractionResult OverhangToolUI::OnMouseUp(const MouseEvent& event)
{
    if (m_nDragState == 0 || m_pTool == nullptr) {
        return ToolUI::OnMouseUp(event);
    }
    if (m_nDragState != 1) {
        m_nDragState = 0;
        return InteractionResult(InteractionResult::NotHandled);
    }
    Wm4::Vector3f vHit;
    unsigned tID = 0;
    const bool bCtrl = event.bCtrl || event.bDragCtrl;
    const bool bShift = event.bShift || event.bDragShift;
    // The order of the cases below matters: Ctrl wins over everything, then a short move counts as
    // a click, and only a longer move is tested for a horizontal or a sloping strut.
    if (PickTargetSurface(event.vPosition, vHit, tID)) {
        m_vCurHitPoint = vHit;
        m_nCurHitTri = tID;
        const Wm4::Vector2f vMoved = event.vPosition - m_vPressScreenPos;
        if (bCtrl) {
            // Ctrl removes the clicked support with the pieces connected to
            // it, Ctrl+Shift only the clicked piece; nothing on the object.
            if (m_pTool->IsOnSupport(tID)) {
                m_pTool->RemoveSupportGeometryAt(vHit, tID, !bShift);
            }
        } else if (vMoved.Length() < kClickPixels) {
            // On a support the support element goes; on the surface a post
            // runs from the point straight down to the base plane.
            Wm4::Vector3f vBase = vHit;
            // Only the height is replaced, so X and Z stay those of the hit. With the base plane
            // at height 0, a hit at (4,9,2) gets its foot at (4,0,2).
            vBase[1] = m_pTool->GetTracker()->GetBaseFrame().GetOrigin()[1];
            const bool bSuccess = m_pTool->IsOnSupport(tID) ? m_pTool->RemoveSupportNear(vHit, tID)
                                                            : m_pTool->AddSupportPost(vHit, tID, vBase, m_bShiftDown);
            if (!bSuccess) {
                (lgASSERT)(kSource, __LINE__, "bSuccess");
            }
        } else if (IsNearlyHorizontal(m_vPressHitPoint, vHit)) {
            // Both ends at the press height (a start snapped to a support
            // node may lie off it): the tracker makes it a horizontal strut.
            Wm4::Vector3f vStart = m_vStrutStart;
            Wm4::Vector3f vRelease = vHit;
            vStart[1] = m_vPressHitPoint[1];
            vRelease[1] = m_vPressHitPoint[1];
            m_pTool->AddSupportStrut(vStart, m_nPressHitTri, vRelease, tID, m_bShiftDown);
        } else {
            bool bOnObject = false, bOnSupport = false;
            // No strut is made when press and release are on the same triangle. The end point
            // found here only decides whether a strut is possible; the strut itself is built from
            // the raw hit points.
            if (m_pTool->FindStrutEndPoint(vHit, tID, m_vStrutEnd, bOnObject, bOnSupport) && tID != m_nPressHitTri) {
                m_pTool->AddSupportStrut(m_vPressHitPoint, m_nPressHitTri, vHit, tID, m_bShiftDown);
            }
        }
    } else {
        Wm4::Vector3f vOrigin, vDirection, vBase;
        // The release missed the mesh, so the post runs from the press point to where the pointer
        // meets the base plane. Unlike the post of a click, it need not be vertical.
        if (EventRay(event, vOrigin, vDirection) && m_pTool->PickBasePlanePoint(vOrigin, vDirection, vBase)) {
            m_pTool->AddSupportPost(m_vPressHitPoint, m_nPressHitTri, vBase, m_bShiftDown);
        }
    }
    // Done after every release that reaches this point, whether or not supports changed, so the
    // panel follows removals as well as additions.
    RefreshPanelButtons();
    m_bShowStrutPreview = false;
    m_nDragState = 0;
    return InteractionResult(InteractionResult::Handled);
}

void OverhangToolUI::RefreshPanelButtons()
{
    ToolUIHost::OverhangSupportsChanged(m_pTool != nullptr && m_pTool->HasSupportGeometry());
}

InteractionResult OverhangToolUI::OnKeyEvent(const KeyEvent& event)
{
    // Keeps the flag current between press and release, so Shift can be pressed or let go in the
    // middle of a drag.
    if (event.nCode == KeyEvent::ShiftPressed || event.nCode == KeyEvent::ShiftReleased) {
        m_bShiftDown = event.nCode == KeyEvent::ShiftPressed;
        return InteractionResult(InteractionResult::Handled);
    }
    if (event.nCode == KeyEvent::NoCode && (event.cCharacter == 'D' || event.cCharacter == 'd')) {
        // With another kind of renderer, or none, nothing is toggled, but the key still counts as
        // handled.
        if (auto pRenderer = std::dynamic_pointer_cast<OverhangToolRenderer>(GetToolRenderer())) {
            pRenderer->SetSupportGraphShown(!pRenderer->IsSupportGraphShown());
        }
        return InteractionResult(InteractionResult::Handled);
    }
    return InteractionResult(InteractionResult::NotHandled);
}

// ---- settings ------------------------------------------------------------------------------------

namespace {

// The section's entries in the order written. Lengths are stored in
// millimetres; the vertical offset, the tip height and the disc height are
// lengths like the others, so a value saved in one unit restores equal in
// another.
void AddEntries(ToolSettingsSection& section, OverhangTool& tool, float fToMM, int* pRestoredPreset)
{
    // The entries' callbacks hold this raw pointer, so the section must not outlive the tool; both
    // callers keep the section local and the tool in m_pTool.
    OverhangTool* p = &tool;
    // The fallback to 1 avoids a division by zero.
    const float fFromMM = fToMM != 0.0f ? 1.0f / fToMM : 1.0f;
    // Wraps a length's accessors with the conversion. With a factor of 10, a length of 0.5 is
    // stored as 5 and comes back as 5 * 0.1 = 0.5. Angles, density, counts and flags bypass this
    // helper because they must not be scaled.
    auto length = [&section, fToMM, fFromMM](const char* pKey, std::function<float()> get,
                                             std::function<void(float)> set) {
        section.AddFloat(
            pKey, [get, fToMM] { return get() * fToMM; }, [set, fFromMM](float f) { set(f * fFromMM); });
    };
    // The restored preset is only noted for the caller, not set on the tool, because more entries
    // are still to be restored after it. When saving, the pointer is null and only the getter
    // matters.
    section.AddInt(
        OverhangToolUI::kPreset, [p] { return p->GetOverhangPreset(); },
        [pRestoredPreset](int n) {
            if (pRestoredPreset != nullptr) {
                *pRestoredPreset = n;
            }
        });
    section.AddFloat(
        OverhangToolUI::kOverhangAngle, [p] { return p->GetOverhangAngleTolerance(); },
        [p](float f) { p->SetOverhangAngleTolerance(f); });
    length(
        OverhangToolUI::kVerticalOffset, [p] { return p->GetVerticalOffset(); },
        [p](float f) { p->SetVerticalOffset(f); });
    section.AddFloat(
        OverhangToolUI::kSupportAngle, [p] { return p->GetMaxDraftAngle(); }, [p](float f) { p->SetMaxDraftAngle(f); });
    section.AddFloat(
        OverhangToolUI::kDensity, [p] { return p->GetDensity(); }, [p](float f) { p->SetDensity(f); });
    length(
        OverhangToolUI::kLayerHeight, [p] { return p->GetLayerHeight(); }, [p](float f) { p->SetLayerHeight(f); });
    length(
        OverhangToolUI::kTopSize, [p] { return p->GetPostTopSize(); }, [p](float f) { p->SetPostTopSize(f); });
    length(
        OverhangToolUI::kBaseSize, [p] { return p->GetPostBaseSize(); }, [p](float f) { p->SetPostBaseSize(f); });
    length(
        OverhangToolUI::kTipSize, [p] { return p->GetPostTipSize(); }, [p](float f) { p->SetPostTipSize(f); });
    length(
        OverhangToolUI::kTipHeight, [p] { return p->GetPostTipHeight(); }, [p](float f) { p->SetPostTipHeight(f); });
    length(
        OverhangToolUI::kBaseDiscSize, [p] { return p->GetPostDiscSize(); }, [p](float f) { p->SetPostDiscSize(f); });
    length(
        OverhangToolUI::kBaseDiscHeight, [p] { return p->GetPostDiscHeight(); },
        [p](float f) { p->SetPostDiscHeight(f); });
    section.AddInt(
        OverhangToolUI::kPostResolution, [p] { return p->GetPostResolution(); },
        [p](int n) { p->SetPostResolution(n); });
    section.AddInt(
        OverhangToolUI::kOptimizeRounds, [p] { return p->GetOptimizeRounds(); },
        [p](int n) { p->SetOptimizeRounds(n); });
    section.AddBool(
        OverhangToolUI::kAllowTopSupport, [p] { return p->GetAllowTopSupport(); },
        [p](bool b) { p->SetAllowTopSupport(b); });
    length(
        OverhangToolUI::kSolidMinOffset, [p] { return p->GetSolidMinOffset(); },
        [p](float f) { p->SetSolidMinOffset(f); });
}

// The number that turns a scene length into millimetres by multiplication. Without a manager the
// scene is taken to be in millimetres.
float SceneToMillimetres(const std::shared_ptr<ToolManager>& pManager)
{
    const int nUnits = pManager != nullptr ? pManager->GetSceneUnits() : kMillimeters;
    return static_cast<float>(xgm::GetUnitsConversionFactor(kMillimeters, nUnits));
}

}  // namespace

void OverhangToolUI::RestoreSettings()
{
    if (IsUndoRedoInProgress() || m_pTool == nullptr) {
        return;
    }
    ToolSettingsSection section(OverhangTool::TypeID, SettingsVersion);
    int nPreset = 0;
    AddEntries(section, *m_pTool, SceneToMillimetres(GetToolManager()), &nPreset);
    // With nothing restored, the tool starts from preset 1.
    if (!section.Restore()) {
        m_pTool->SetOverhangPreset(1);
        return;
    }
    // Applied last, after the single values, so whatever the preset sets overrides them. A stored
    // 0 leaves the restored values as they are.
    if (nPreset != 0) {
        m_pTool->SetOverhangPreset(nPreset);
    }
}

void OverhangToolUI::SaveSettings()
{
    if (m_pTool == nullptr) {
        return;
    }
    ToolSettingsSection section(OverhangTool::TypeID, SettingsVersion);
    // The same list as in RestoreSettings, so an entry added there is both saved and restored.
    AddEntries(section, *m_pTool, SceneToMillimetres(GetToolManager()), nullptr);
    section.Save();
}

void OverhangToolUI::Shutdown()
{
    // Saving reads the tool's values and the manager's scene units, so it comes before the base
    // shutdown.
    SaveSettings();
    ToolUI::Shutdown();
}

// For a code not listed here both strings stay as the caller passed them.
void OverhangToolUI::GetWarningMessage(unsigned int nErrorCode, QString& sTitle, QString& sText)
{
    switch (nErrorCode) {
    case OverhangTool::WarningTooSmall:
        sTitle = QStringLiteral("Too Small!");
        sText = QStringLiteral("This mesh is too small relative to the support post size. Please try making the mesh "
                               "larger with the Units/Dimensions Tool");
        break;
    case OverhangTool::WarningNoOverhangs:
        sTitle = QStringLiteral("No Overhangs!");
        sText = QStringLiteral("This mesh has no overhangs that need to be supported");
        break;
    case OverhangTool::WarningTooLarge:
        sTitle = QStringLiteral("Too Large!");
        sText = QStringLiteral("This mesh is very large relative to the support post size. Too many posts will be "
                               "generated. Please try making the mesh smaller with the Units/Dimensions Tool");
        break;
    case OverhangTool::WarningNothingToConvert:
        sTitle = QStringLiteral("Nothing To Convert!");
        sText = QStringLiteral("None of the support posts is left in the mesh, so there is nothing to convert to a "
                               "solid. The mesh was not changed.");
        break;
    default:
        break;
    }
}

}  // namespace fc
