#pragma once
// The value aliases and predicates of the "Transform" panel: they reach the
// transform tool's UI (its gizmo's snapping, snap step and the previewed
// sizes) and the tool's fc::ITransformable (scale and rotation). The UI is
// the one that the input handler of the tool manager's scene UI context
// holds for the tool; without it (or without an fc::ITransformable) they
// read nothing and write nothing. UI thread only.

#include <memory>
#include <string>

#include "qtui/panels/ToolParamAlias.h"
#include "qtui/panels/ToolPropsTrueFalseFn.h"

namespace fc {
class Tool;
class TransformSOToolUI;
}  // namespace fc

namespace TransformParamAliases {

/// The keys of the "Transform" panel's rows. None is a parameter of the tool:
/// each row's alias reads and writes what its key stands for.
constexpr const char* kTranslateX = "translateX";
constexpr const char* kTranslateY = "translateY";
constexpr const char* kTranslateZ = "translateZ";
constexpr const char* kRotateX = "rotateX";
constexpr const char* kRotateY = "rotateY";
constexpr const char* kRotateZ = "rotateZ";
constexpr const char* kScaleX = "scaleX";
constexpr const char* kScaleY = "scaleY";
constexpr const char* kScaleZ = "scaleZ";
constexpr const char* kDimensionX = "dimensionX";
constexpr const char* kDimensionY = "dimensionY";
constexpr const char* kDimensionZ = "dimensionZ";
constexpr const char* kUniformScale = "uniformScale";
constexpr const char* kSnapEnabled = "snapEnabled";
constexpr const char* kAbsoluteSnapEnabled = "absoluteSnapEnabled";
constexpr const char* kSnapStep = "snapStep";

/// The active transform UI bound to the tool; null when there is none.
std::shared_ptr<fc::TransformSOToolUI> FindTransformUI(const std::shared_ptr<fc::Tool>& pTool);

/// The X-Y-Z Euler angles (radians) of a rotation R = Rx(x) Ry(y) Rz(z).
void SplitEulerXYZ(const float aRotation[9], float& fX, float& fY, float& fZ);
/// The rotation Rx(x) Ry(y) Rz(z), row-major.
void ComposeEulerXYZ(float fX, float fY, float fZ, float aRotation[9]);

}  // namespace TransformParamAliases

/// Whether the transform UI allows changing the frame mode now.
class CanChangeFrameTrueFalseFn : public ToolPropsTrueFalseFn
{
public:
    bool Evaluate(std::shared_ptr<fc::Tool> pTool) override;
};

/// Whether the transform UI's snapping is on.
class EnableSnappingToggleTrueFalseFn : public ToolPropsTrueFalseFn
{
public:
    bool Evaluate(std::shared_ptr<fc::Tool> pTool) override;
};

/// One component of the translation, only while the tool is active: the
/// vector parameter "originWorld" while snapping and absolute snapping are
/// both on, else "translationWorld" (the row's own key is not used).
class TransformTranslateToolParamAlias : public SimpleFloatParamAlias
{
public:
    explicit TransformTranslateToolParamAlias(int nAxis) : m_nAxis(nAxis) {}
    void SetValue(std::shared_ptr<fc::Tool> pTool, const std::string& sKey, float fValue) override;
    void GetValue(std::shared_ptr<fc::Tool> pTool, const std::string& sKey, float& fValue) override;

private:
    int m_nAxis;
};

/// One Euler angle of the transformable's rotation, in degrees; writing one
/// angle keeps the other two of the current rotation.
class TransformRotateToolParamAlias : public SimpleFloatParamAlias
{
public:
    explicit TransformRotateToolParamAlias(int nAxis) : m_nAxis(nAxis) {}
    void SetValue(std::shared_ptr<fc::Tool> pTool, const std::string& sKey, float fValue) override;
    void GetValue(std::shared_ptr<fc::Tool> pTool, const std::string& sKey, float& fValue) override;

private:
    int m_nAxis;
};

/// One component of the vector parameter "scale"; while the uniform test
/// (not owned, may be null) answers true a new value goes to all three.
class TransformScaleToolParamAlias : public SimpleFloatParamAlias
{
public:
    TransformScaleToolParamAlias(int nAxis, ToolPropsTrueFalseFn* pUniform) : m_nAxis(nAxis), m_pUniform(pUniform) {}
    void SetValue(std::shared_ptr<fc::Tool> pTool, const std::string& sKey, float fValue) override;
    void GetValue(std::shared_ptr<fc::Tool> pTool, const std::string& sKey, float& fValue) override;

private:
    int m_nAxis;
    ToolPropsTrueFalseFn* m_pUniform;
};

/// The previewed size along one axis in scene units, only while the tool is
/// active; a typed size scales the transformable by the ratio, along all
/// three axes while the uniform test (not owned, may be null) answers true.
/// A size within 1e-6 of the current one, or a current size of 0, changes
/// nothing.
class WorldDimensionToolParamAlias : public SimpleFloatParamAlias
{
public:
    WorldDimensionToolParamAlias(int nAxis, ToolPropsTrueFalseFn* pUniform) : m_nAxis(nAxis), m_pUniform(pUniform) {}
    void SetValue(std::shared_ptr<fc::Tool> pTool, const std::string& sKey, float fValue) override;
    void GetValue(std::shared_ptr<fc::Tool> pTool, const std::string& sKey, float& fValue) override;

private:
    int m_nAxis;
    ToolPropsTrueFalseFn* m_pUniform;
};

/// The transform UI's snap step, only while the tool is active.
class TransformSnapStepSizeToolParamAlias : public SimpleFloatParamAlias
{
public:
    void SetValue(std::shared_ptr<fc::Tool> pTool, const std::string& sKey, float fValue) override;
    void GetValue(std::shared_ptr<fc::Tool> pTool, const std::string& sKey, float& fValue) override;
};

/// The transform UI's absolute snapping for the key kAbsoluteSnapEnabled,
/// its snapping for any other key; only while the tool is active.
class TransformWidgetSnapToggleAlias : public SimpleBooleanParamAlias
{
public:
    void SetValue(std::shared_ptr<fc::Tool> pTool, const std::string& sKey, bool bValue) override;
    void GetValue(std::shared_ptr<fc::Tool> pTool, const std::string& sKey, bool& bValue) override;
};

/// The "Uniform Scaling " switch: a bool of its own, on when made, never
/// stored in the tool; as a predicate it answers that bool.
class TransformUniformScaleAlias : public SimpleBooleanParamAlias, public ToolPropsTrueFalseFn
{
public:
    void SetValue(std::shared_ptr<fc::Tool> pTool, const std::string& sKey, bool bValue) override;
    void GetValue(std::shared_ptr<fc::Tool> pTool, const std::string& sKey, bool& bValue) override;
    bool Evaluate(std::shared_ptr<fc::Tool> pTool) override;

private:
    bool m_bUniform = true;
};
