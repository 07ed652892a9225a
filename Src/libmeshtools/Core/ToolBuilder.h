#pragma once
// The factory of one tool type, and the summary of the selection it judges.
//
// Every tool type has one builder, registered under the type's id in the tool
// manager's ToolRegistry. The manager asks it whether the tool can be made for
// the current selection (CanBuild, from a ToolSelectionSummary), makes the tool
// with it (Build) and asks it how the active tool is ended (UsesAcceptCancel).

#include <cstdint>
#include <memory>
#include <vector>

namespace fc {

class SceneObject;
class Tool;
class ToolManager;

/// What a builder judges: state flags and counts of the selected objects by
/// kind, made by the tool manager.
struct ToolSelectionSummary
{
    /// Values of the state flags.
    enum StateFlag : int32_t
    {
        ToolActive = 2,       ///< a tool is active
        ToolTransient = 4,    ///< the active tool is transient (only with ToolActive)
        HasSelection = 8,     ///< the active tool holds a non-empty selection
        HasProjectionTarget = 16  ///< the scene has a projection target
    };

    int32_t stateFlags = 0;
    int32_t sceneObjectCount = 0;   ///< objects in the scene
    int32_t selectedCount = 0;      ///< objects in the summarised list
    int32_t meshCount = 0;          ///< mesh objects that are neither pivots nor non-manifold
    int32_t nonManifoldCount = 0;   ///< non-manifold mesh objects
    int32_t pivotCount = 0;         ///< pivots
    int32_t transformableCount = 0; ///< transformable objects, counted independently of the kinds above
};

class ToolBuilder
{
public:
    virtual ~ToolBuilder() = default;

    /// Whether the user ends the built tool with Accept or Cancel.
    virtual bool UsesAcceptCancel() = 0;
    /// Whether the tool can be built for the selection the summary describes.
    virtual bool CanBuild(const ToolSelectionSummary& summary) = 0;
    /// Makes the tool into pTool, hands it the manager (Tool::SetToolManager)
    /// and binds it to its targets; leaves pTool empty when it cannot.
    virtual void Build(std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager,
                       const std::vector<std::shared_ptr<SceneObject>>& vSelected) = 0;

    /// The tool type id the builder is registered under; 0 until it is.
    unsigned int GetID() const { return m_nID; }
    void SetID(unsigned int nID) { m_nID = nID; }

private:
    unsigned int m_nID = 0;
};

}  // namespace fc
