/*
 * Connects the rows of the transform panel to the tool, its transform UI and its
 * fc::ITransformable. Translation, size and snapping values go through FindTransformUI and need an
 * active tool; rotation goes straight to the transformable, and scale to the tool's vector
 * parameter. Each GetValue that finds no source leaves the caller's value as it was, which lets a
 * row keep what it shows. A write to one axis first reads the whole vector or rotation, changes
 * one component and stores it all back. Nothing is cached here except the uniform-scaling switch.
 */
#include "qtui/panels/TransformParamAliases.h"

#include <cmath>

#include "Core/ITransformable.h"
#include "Core/Tool.h"
#include "Core/ToolManager.h"
#include "Core/ToolParameterSet.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libgui/toolui/ToolManagerInputHandler.h"
#include "libgui/toolui/transform/TransformSOToolUI.h"

namespace {

// Single-precision angle factors, as the entries show and take degrees.
const float kPi = 4.0f * std::atan(1.0f);
const float kDegToRad = kPi / 180.0f;
const float kRadToDeg = 180.0f / kPi;

bool IsActive(const std::shared_ptr<fc::Tool>& pTool) { return pTool != nullptr && pTool->IsActive(); }

fc::ITransformable* AsTransformable(const std::shared_ptr<fc::Tool>& pTool)
{
    // A cast across to the interface, null for a null tool or one that does not implement it. The
    // raw pointer does not keep the tool alive; the caller's shared_ptr must.
    return dynamic_cast<fc::ITransformable*>(pTool.get());
}

/// The key of the translation row: the origin while the gizmo snaps to
/// absolute coordinates, else the relative translation.
std::string TranslationKey(const fc::TransformSOToolUI& ui)
{
    // Both flags must be on: absolute snapping alone, with snapping off, still selects the
    // relative translation.
    return ui.IsSnappingEnabled() && ui.IsAbsoluteSnappingEnabled() ? fc::ITransformable::kOriginWorld
                                                                    : fc::ITransformable::kTranslationWorld;
}

bool IsUniform(ToolPropsTrueFalseFn* pUniform, const std::shared_ptr<fc::Tool>& pTool)
{
    // No test at all means each axis is changed alone.
    return pUniform != nullptr && pUniform->Evaluate(pTool);
}

// Guards the later indexing of three-element vectors and arrays by m_nAxis, so it has to be tested
// before them.
bool IsAxis(int nAxis) { return nAxis >= 0 && nAxis <= 2; }

}  // namespace

namespace TransformParamAliases {

// Walks from the tool to its manager, scene UI context, input handler and active UI. Any missing
// link, or a context or UI of another type, makes the rest null. The returned shared_ptr holds the
// UI for as long as the caller uses it.
std::shared_ptr<fc::TransformSOToolUI> FindTransformUI(const std::shared_ptr<fc::Tool>& pTool)
{
    const std::shared_ptr<fc::ToolManager> pManager = pTool != nullptr ? pTool->GetToolManager() : nullptr;
    const auto pContext = pManager != nullptr ? std::dynamic_pointer_cast<fc::SceneUIContext>(pManager->GetContext())
                                              : nullptr;
    const auto pHandler = pContext != nullptr ? pContext->GetToolManagerInputHandler() : nullptr;
    return pHandler != nullptr ? std::dynamic_pointer_cast<fc::TransformSOToolUI>(pHandler->FindActiveToolUI(pTool))
                               : nullptr;
}

// Reads the angles from the row-major product Rx Ry Rz, where r[2] is sin(y). Y always comes out
// between -90 and 90 degrees, so a rotation composed with y = 120 reads back as y = 60, with x and
// z each turned by 180 degrees.
void SplitEulerXYZ(const float r[9], float& fX, float& fY, float& fZ)
{
    const float r02 = r[2];
    // The strict tests also send values that rounding pushed past 1 or -1 to the pole branches;
    // asin would return NaN for them.
    if (r02 < 1.0f) {
        if (r02 > -1.0f) {
            fY = std::asin(r02);
            // -r[5] and r[8] are sin(x) and cos(x), both times cos(y). That factor is positive in
            // this branch, so it cancels in atan2 and leaves the quadrant right; Z works the same
            // way.
            fX = std::atan2(-r[5], r[8]);
            fZ = std::atan2(-r[1], r[0]);
        } else {
            // Not unique: x - z is fixed by the rotation.
            fY = -kPi / 2.0f;
            // Here r[3] and r[4] are the sine and cosine of z - x. With x = 50 and z = 20 degrees,
            // atan2 gives -30, so X becomes 30 and Z 0, which is the same rotation.
            fX = -std::atan2(r[3], r[4]);
            fZ = 0.0f;
        }
    } else {
        // Not unique: x + z is fixed by the rotation.
        fY = kPi / 2.0f;
        // Here r[3] and r[4] are the sine and cosine of x + z. With x = 50 and z = 20 degrees, X
        // becomes 70 and Z 0.
        fX = std::atan2(r[3], r[4]);
        fZ = 0.0f;
    }
}

// The inverse of SplitEulerXYZ, with angles in radians. The order of the product must match the
// one the split assumes, or writing one angle would disturb the others. For z = 90 degrees alone,
// r[1] is -1 and r[3] is 1, up to rounding.
void ComposeEulerXYZ(float fX, float fY, float fZ, float r[9])
{
    const Wm4::Matrix3f mX(1.0f, 0.0f, 0.0f, 0.0f, std::cos(fX), -std::sin(fX), 0.0f, std::sin(fX), std::cos(fX));
    const Wm4::Matrix3f mY(std::cos(fY), 0.0f, std::sin(fY), 0.0f, 1.0f, 0.0f, -std::sin(fY), 0.0f, std::cos(fY));
    const Wm4::Matrix3f mZ(std::cos(fZ), -std::sin(fZ), 0.0f, std::sin(fZ), std::cos(fZ), 0.0f, 0.0f, 0.0f, 1.0f);
    const Wm4::Matrix3f m = mX * (mY * mZ);
    for (int i = 0; i < 9; ++i) {
        r[i] = static_cast<const float*>(m)[i];
    }
}

}  // namespace TransformParamAliases

using TransformParamAliases::FindTransformUI;

bool CanChangeFrameTrueFalseFn::Evaluate(std::shared_ptr<fc::Tool> pTool)
{
    const auto pUI = FindTransformUI(pTool);
    return pUI != nullptr && pUI->CanChangeFrame();
}

bool EnableSnappingToggleTrueFalseFn::Evaluate(std::shared_ptr<fc::Tool> pTool)
{
    const auto pUI = FindTransformUI(pTool);
    return pUI != nullptr && pUI->IsSnappingEnabled();
}

// ---- TransformTranslateToolParamAlias ------------------------------------------------------

void TransformTranslateToolParamAlias::SetValue(std::shared_ptr<fc::Tool> pTool, const std::string&, float fValue)
{
    const auto pUI = IsActive(pTool) && IsAxis(m_nAxis) ? FindTransformUI(pTool) : nullptr;
    if (pUI == nullptr) {
        return;
    }
    // The key is chosen once, so the vector is read from and written to the same parameter.
    const std::string sKey = TranslationKey(*pUI);
    Wm4::Vector3f v;
    if (pTool->GetParameterSet()->GetVector3fValue(sKey, v)) {
        // The parameter is stored as a whole vector: with (1, 2, 3), axis 1 and the value 7, it
        // becomes (1, 7, 3).
        v[m_nAxis] = fValue;
        pTool->GetParameterSet()->SetVector3fValue(sKey, v);
    }
}

void TransformTranslateToolParamAlias::GetValue(std::shared_ptr<fc::Tool> pTool, const std::string&, float& fValue)
{
    const auto pUI = IsActive(pTool) && IsAxis(m_nAxis) ? FindTransformUI(pTool) : nullptr;
    Wm4::Vector3f v;
    if (pUI != nullptr && pTool->GetParameterSet()->GetVector3fValue(TranslationKey(*pUI), v)) {
        fValue = v[m_nAxis];
    }
}

// ---- TransformRotateToolParamAlias ---------------------------------------------------------

void TransformRotateToolParamAlias::SetValue(std::shared_ptr<fc::Tool> pTool, const std::string&, float fValue)
{
    fc::ITransformable* pTransformable = AsTransformable(pTool);
    if (pTransformable == nullptr || !IsAxis(m_nAxis)) {
        return;
    }
    const Wm4::Matrix3f mRotation = pTransformable->ITransformable_GetRotation();
    float afAngles[3];
    // The other two angles come from the current rotation, not from the entries on the panel. At Y
    // = 90 or -90 degrees the split returns Z as 0 and puts the whole turn into X, so these are
    // the angles that are kept.
    TransformParamAliases::SplitEulerXYZ(mRotation, afAngles[0], afAngles[1], afAngles[2]);
    afAngles[m_nAxis] = fValue * kDegToRad;
    Wm4::Matrix3f mNew;
    float afEntries[9];
    TransformParamAliases::ComposeEulerXYZ(afAngles[0], afAngles[1], afAngles[2], afEntries);
    for (int i = 0; i < 9; ++i) {
        // Turns the row-major index into row and column: i = 5 is row 1, column 2.
        mNew(i / 3, i % 3) = afEntries[i];
    }
    pTransformable->ITransformable_SetRotation(mNew);
}

void TransformRotateToolParamAlias::GetValue(std::shared_ptr<fc::Tool> pTool, const std::string&, float& fValue)
{
    fc::ITransformable* pTransformable = AsTransformable(pTool);
    if (pTransformable == nullptr || !IsAxis(m_nAxis)) {
        return;
    }
    const Wm4::Matrix3f mRotation = pTransformable->ITransformable_GetRotation();
    float afAngles[3];
    TransformParamAliases::SplitEulerXYZ(mRotation, afAngles[0], afAngles[1], afAngles[2]);
    // Shows the split's choice of angles, which can differ from the typed ones although the
    // rotation is the same.
    fValue = afAngles[m_nAxis] * kRadToDeg;
}

// ---- TransformScaleToolParamAlias ----------------------------------------------------------

void TransformScaleToolParamAlias::SetValue(std::shared_ptr<fc::Tool> pTool, const std::string&, float fValue)
{
    Wm4::Vector3f vScale;
    // The null and axis tests come first because the later ones use the tool and index vScale. A
    // value equal to the axis's current scale writes nothing, even in uniform mode.
    if (pTool == nullptr || !IsAxis(m_nAxis) ||
        !pTool->GetParameterSet()->GetVector3fValue(fc::ITransformable::kScale, vScale) || vScale[m_nAxis] == fValue) {
        return;
    }
    if (IsUniform(m_pUniform, pTool)) {
        // Uniform mode copies the value and does not keep proportions: typing 5 turns (1, 2, 3)
        // into (5, 5, 5). WorldDimensionToolParamAlias multiplies instead.
        vScale = Wm4::Vector3f(fValue, fValue, fValue);
    } else {
        vScale[m_nAxis] = fValue;
    }
    pTool->GetParameterSet()->SetVector3fValue(fc::ITransformable::kScale, vScale);
}

void TransformScaleToolParamAlias::GetValue(std::shared_ptr<fc::Tool> pTool, const std::string&, float& fValue)
{
    Wm4::Vector3f vScale;
    if (pTool != nullptr && IsAxis(m_nAxis) &&
        pTool->GetParameterSet()->GetVector3fValue(fc::ITransformable::kScale, vScale)) {
        fValue = vScale[m_nAxis];
    }
}

// ---- WorldDimensionToolParamAlias ----------------------------------------------------------

void WorldDimensionToolParamAlias::SetValue(std::shared_ptr<fc::Tool> pTool, const std::string&, float fValue)
{
    const auto pUI = IsActive(pTool) && IsAxis(m_nAxis) ? FindTransformUI(pTool) : nullptr;
    fc::ITransformable* pTransformable = AsTransformable(pTool);
    if (pUI == nullptr || pTransformable == nullptr) {
        return;
    }
    // The size is read anew for each write, since the ratio below is only right against the
    // present size. The isfinite test that follows keeps NaN and infinity out of the scale.
    const float fCurrent = static_cast<float>(pUI->GetWorldDimension(m_nAxis, true));
    // Without a size there is no ratio to scale by.
    if (std::fabs(fCurrent - fValue) < 1e-6f || fCurrent == 0.0f || !std::isfinite(fValue)) {
        return;
    }
    // A size of 20 typed as 30 gives 1.5. In uniform mode a scale of (1, 2, 4) becomes (1.5, 3,
    // 6), keeping its proportions; otherwise only the component of m_nAxis is multiplied.
    const float fRatio = fValue / fCurrent;
    Wm4::Vector3f vScale = pTransformable->ITransformable_GetScale();
    if (IsUniform(m_pUniform, pTool)) {
        vScale *= fRatio;
    } else {
        vScale[m_nAxis] *= fRatio;
    }
    pTransformable->ITransformable_SetScale(vScale);
}

void WorldDimensionToolParamAlias::GetValue(std::shared_ptr<fc::Tool> pTool, const std::string&, float& fValue)
{
    const auto pUI = IsActive(pTool) && IsAxis(m_nAxis) ? FindTransformUI(pTool) : nullptr;
    if (pUI != nullptr) {
        fValue = static_cast<float>(pUI->GetWorldDimension(m_nAxis, true));
    }
}

// ---- TransformSnapStepSizeToolParamAlias ---------------------------------------------------

void TransformSnapStepSizeToolParamAlias::SetValue(std::shared_ptr<fc::Tool> pTool, const std::string&, float fValue)
{
    const auto pUI = IsActive(pTool) ? FindTransformUI(pTool) : nullptr;
    if (pUI != nullptr) {
        pUI->SetSnapStepSize(fValue);
    }
}

void TransformSnapStepSizeToolParamAlias::GetValue(std::shared_ptr<fc::Tool> pTool, const std::string&, float& fValue)
{
    // No axis is involved, so the active test is enough before the lookup.
    const auto pUI = IsActive(pTool) ? FindTransformUI(pTool) : nullptr;
    if (pUI != nullptr) {
        fValue = static_cast<float>(pUI->GetSnapStepSize());
    }
}

// ---- TransformWidgetSnapToggleAlias --------------------------------------------------------

void TransformWidgetSnapToggleAlias::SetValue(std::shared_ptr<fc::Tool> pTool, const std::string& sKey, bool bValue)
{
    const auto pUI = IsActive(pTool) ? FindTransformUI(pTool) : nullptr;
    if (pUI == nullptr) {
        return;
    }
    // One class serves both toggles, told apart by the row's key. Any other key acts on the
    // general snapping, so a mistyped key would switch that without an error.
    if (sKey == TransformParamAliases::kAbsoluteSnapEnabled) {
        pUI->SetAbsoluteSnapping(bValue);
    } else {
        pUI->SetSnappingEnabled(bValue);
    }
}

void TransformWidgetSnapToggleAlias::GetValue(std::shared_ptr<fc::Tool> pTool, const std::string& sKey, bool& bValue)
{
    const auto pUI = IsActive(pTool) ? FindTransformUI(pTool) : nullptr;
    if (pUI != nullptr) {
        bValue = sKey == TransformParamAliases::kAbsoluteSnapEnabled ? pUI->IsAbsoluteSnappingEnabled()
                                                                     : pUI->IsSnappingEnabled();
    }
}

// ---- TransformUniformScaleAlias ------------------------------------------------------------

void TransformUniformScaleAlias::SetValue(std::shared_ptr<fc::Tool>, const std::string&, bool bValue)
{
    // The tool is ignored, so the switch works without one. Scale values do not change here; the
    // new mode counts from the next scale or size write on.
    m_bUniform = bValue;
}

void TransformUniformScaleAlias::GetValue(std::shared_ptr<fc::Tool>, const std::string&, bool& bValue)
{
    bValue = m_bUniform;
}

// Gives the same bool that the toggle writes, so the toggle row and the uniform test must share
// one object. The scale and size aliases hold that test as a raw pointer, so it has to outlive
// them.
bool TransformUniformScaleAlias::Evaluate(std::shared_ptr<fc::Tool>) { return m_bUniform; }
