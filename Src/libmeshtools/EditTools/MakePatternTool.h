#pragma once
// The make-pattern tool (tool type 48, "MakePattern"): turns one selected
// mesh object into a pattern solid (struts along edges, tiled tubes or
// spheres, lattices, random balls, face-group borders) with the pattern
// generator. Accept adds "<source> (pattern)" (made unique), hides the source
// and leaves the new object alone selected.
//
// Settings sit in fields of the tool, in the groups "IMakePattern" and
// "IMakePatternGradient"; after every change the tool hands all of them to
// the generator, whose light preview the renderer draws. The full pattern is
// computed only by Update (UpdatePattern) and by accept, each after the
// memory question; answered no, nothing is computed and accept adds nothing.
// A computation that ran out of memory is reported as failed.
//
// The pattern frame moves and turns through ITransformable: the origin is
// the pattern position (the input's centre plus the translation). The
// element dimension may vary along a line or around a sphere between two
// control points (the gradient field). UI thread only.

#include <memory>
#include <string>

#include "Core/ITransformable.h"
#include "Core/ShellToolBuilder.h"
#include "Core/Tool.h"
#include "Core/ToolTypeIds.h"
#include "base/Signal.h"

namespace xgm {
class GSurface;
class IParallelJobManager;
class MakePattern;
}  // namespace xgm

namespace fc {

class Field;
class ITwoPointRampField;
class MeshSO;

class MakePatternTool : public Tool, public ITransformable
{
public:
    static constexpr int TypeID = ToolTypeId::MakePattern;
    static constexpr const char* ParameterGroup = "IMakePattern";
    static constexpr const char* GradientGroup = "IMakePatternGradient";
    /// The keys of the settings, then of the gradient's.
    static constexpr const char* kPattern = "pattern";
    static constexpr const char* kTiling = "tiling";
    static constexpr const char* kCompositionMode = "compositionMode";
    static constexpr const char* kClipToSurface = "clipToSurface";
    static constexpr const char* kSmoothingIters = "smoothingIters";
    static constexpr const char* kGridResolutionScale = "gridResolutionScale";
    static constexpr const char* kMeshResolutionScale = "meshResolutionScale";
    static constexpr const char* kDimension1 = "dimension1";
    static constexpr const char* kSpacing1 = "spacing1";
    static constexpr const char* kOffsetDistance = "offsetDistance";
    static constexpr const char* kOffsetDistanceWorld = "offsetDistanceWorld";
    static constexpr const char* kEdgeCollapseThresh = "edgeCollapseThresh";
    static constexpr const char* kDimensionGradient = "dimensionGradient";
    static constexpr const char* kGradientValue0 = "gradientValue0";
    static constexpr const char* kGradientValue1 = "gradientValue1";
    static constexpr const char* kGradientPosition0 = "gradientPosition0";
    static constexpr const char* kGradientPosition1 = "gradientPosition1";
    /// Reported by accept when the computation gave no pattern.
    static constexpr unsigned int ErrorNoResult = 148;
    /// "dimensionGradient" values.
    enum GradientType { NoGradient = 0, LineGradient = 1, SphereGradient = 2 };

    MakePatternTool();
    ~MakePatternTool() override;

    int GetType() const override;
    /// "MakePattern".
    std::string GetTypeName() const override;
    bool Activate() override;
    bool Deactivate() override;
    void Shutdown() override;
    /// After the memory question (as Update asks it) and the computation: 8
    /// with a pattern; 2 (the tool stays) when the answer was no or the user
    /// cancelled; else ErrorNoResult and 16.
    int GetAcceptAction() override;
    /// 4.
    int GetCancelAction() override;
    /// Adds the pattern as a new object and hides the source.
    void Apply() override;

    void SetTarget(const std::shared_ptr<MeshSO>& pTarget);
    std::shared_ptr<MeshSO> GetTarget() const { return m_pTarget; }
    /// The generator made at activation; null before.
    std::shared_ptr<xgm::MakePattern> GetPattern() const { return m_pPattern; }
    /// The gradient field whose control points the UI drags; null without a gradient.
    std::shared_ptr<ITwoPointRampField> GetGradientField() const { return m_pGradientField; }

    /// Hands every setting and the dimension field to the generator and
    /// clears its cancelled state.
    void ApplySettings();
    /// The pattern, computed through the executor with progress unless the
    /// generator holds a valid one; empty when there is none. Never computes
    /// when the last computation stopped (until the next ApplySettings).
    std::shared_ptr<xgm::GSurface> GetResult();
    /// Closes an edit made outside the parameter set (a dragged gradient end
    /// point): a changed value becomes one undo step.
    void CommitParameterEdit();
    /// The panel's Update: ApplySettings, the memory estimate and question,
    /// then GetResult when confirmed. Whether it computed.
    bool UpdatePattern();

    // ---- "IMakePattern" -------------------------------------------------------------------
    int GetPatternType() const { return m_nPatternType; }
    void SetPatternType(int nType);
    int GetTilingMode() const { return m_nTilingMode; }
    void SetTilingMode(int nMode);
    int GetCompositionMode() const { return m_nCompositionMode; }
    void SetCompositionMode(int nMode);
    bool GetClipToSurface() const { return m_bClipToSurface; }
    void SetClipToSurface(bool bClip);
    int GetSmoothingIterations() const { return m_nSmoothingIters; }
    /// Clamped to [0, 50].
    void SetSmoothingIterations(int n);
    float GetGridResolutionScale() const { return m_fGridResolutionScale; }
    /// Clamped to [0.1, 10].
    void SetGridResolutionScale(float f);
    float GetMeshResolutionScale() const { return m_fMeshResolutionScale; }
    void SetMeshResolutionScale(float f);
    /// World units; the scene value is clamped to [0.0001, 100], and a
    /// spacing below -0.75 times it is raised to that.
    float GetDimensionWorld() const;
    void SetDimensionWorld(float f);
    /// World units; the scene value is clamped to [-0.75 dimension, 100].
    float GetSpacingWorld() const;
    void SetSpacingWorld(float f);
    float GetOffsetDistance() const { return m_fOffsetDistance; }
    void SetOffsetDistance(float f);
    float GetOffsetDistanceWorld() const;
    void SetOffsetDistanceWorld(float f);
    float GetReduceFraction() const { return m_fReduceFraction; }
    /// Clamped to [0, 0.5].
    void SetReduceFraction(float f);
    /// Scene units.
    float GetDimension() const { return m_fDimension; }
    float GetSpacing() const { return m_fSpacing; }

    // ---- "IMakePatternGradient" -----------------------------------------------------------
    int GetDimensionGradient() const { return m_nDimensionGradient; }
    /// 1 a line, 2 a sphere field between the two control points; any other
    /// value removes the gradient.
    void SetDimensionGradient(int nType);
    float GetGradientValue(int i) const { return i == 0 ? m_fGradientValue0 : m_fGradientValue1; }
    void SetGradientValue(int i, float f);
    Wm4::Vector3f GetGradientPosition(int i) const { return i == 0 ? m_vGradientPosition0 : m_vGradientPosition1; }
    void SetGradientPosition(int i, const Wm4::Vector3f& v);

    // ---- "ITransformable" -----------------------------------------------------------------
    /// The pattern position: the origin plus the translation.
    Wm4::Vector3f ITransformable_GetOrigin() override;
    /// Moves the pattern when the position lies farther than about 0.00035
    /// from the current one.
    void ITransformable_SetOrigin(const Wm4::Vector3f& vPosition) override;
    /// No second vector: zero.
    Wm4::Vector3f ITransformable_GetTranslation() override;
    bool ITransformable_CanScale() override { return false; }
    Wm4::Vector3f ITransformable_GetScale() override { return Wm4::Vector3f(1.0f, 1.0f, 1.0f); }
    void ITransformable_SetScale(const Wm4::Vector3f&) override {}
    Wm4::Matrix3f ITransformable_GetRotation() override { return m_mRotation; }
    void ITransformable_SetRotation(const Wm4::Matrix3f& mRotation) override;
    bool ITransformable_HasFrame() override { return true; }
    /// At the origin, identity axes.
    xgm::Frame3f ITransformable_GetBaseFrame() override;
    /// At the pattern position with the rotation's axes.
    xgm::Frame3f ITransformable_GetFrame() override;
    void ITransformable_EndInteraction() override;
    const Wm4::Vector3f& GetPatternOrigin() const { return m_vOrigin; }
    const Wm4::Vector3f& GetPatternTranslation() const { return m_vTranslation; }
    void SetPatternTranslation(const Wm4::Vector3f& v);

    xgm::Signal<> m_TransformChangedSignal;
    xgm::Signal<> m_ParametersChangedSignal;
    xgm::Signal<> m_GradientChangedSignal;

private:
    void RegisterParameters();
    void ReadSettingsFromPattern(bool bWithResolutions);
    void ReadFrameFromPattern();
    void NotifyParametersChanged();
    void NotifyGradientChanged();
    void NotifyTransformChanged();
    void SetGradientField(const std::shared_ptr<ITwoPointRampField>& pField);
    void OnResetToDefaults();
    void OnResetGradientToDefaults();
    void OnStateCheckpoint();
    void PushActivationChange(bool bActivated);
    void ReleaseTarget();
    float ActivationScale() const;
    double SceneToWorld() const;
    double WorldToScene() const;
    /// The estimate and the question; true when the computation may run.
    bool ConfirmMemory();

    std::shared_ptr<MeshSO> m_pTarget;
    bool m_bHoldsTarget = false;
    std::shared_ptr<xgm::MakePattern> m_pPattern;
    std::shared_ptr<xgm::IParallelJobManager> m_pJobManager;
    bool m_bStoppedByUser = false;
    float m_fActivationScale = 1.0f;

    int m_nPatternType = 4;
    int m_nTilingMode = 1;
    int m_nCompositionMode = 0;
    float m_fOffsetDistance = 0.0f;
    float m_fReduceFraction = 0.25f;
    bool m_bClipToSurface = true;
    int m_nSmoothingIters = 0;
    float m_fDimension = 5.0f;
    float m_fSpacing = 7.5f;
    float m_fGridResolutionScale = 1.0f;
    float m_fMeshResolutionScale = 1.0f;
    int m_nDimensionGradient = NoGradient;
    float m_fGradientValue0 = 0.5f;
    float m_fGradientValue1 = 2.0f;
    Wm4::Vector3f m_vGradientPosition0{0.0f, 0.0f, 0.0f};
    Wm4::Vector3f m_vGradientPosition1{1.0f, 1.0f, 1.0f};
    std::shared_ptr<ITwoPointRampField> m_pGradientField;
    xgm::SignalConnection m_GradientConnection;
    Wm4::Vector3f m_vOrigin{0.0f, 0.0f, 0.0f};
    Wm4::Vector3f m_vTranslation{0.0f, 0.0f, 0.0f};
    Wm4::Matrix3f m_mRotation;
};

/// Builds the tool when one mesh or one non-manifold object is counted and no
/// tool runs, on exactly one selected mesh object.
class MakePatternToolBuilder : public ShellToolBuilder
{
public:
    MakePatternToolBuilder();

protected:
    std::shared_ptr<Tool> MakeTool() override;
    void BindTargets(Tool& tool, const ObjectList& vTargets) override;
};

}  // namespace fc
