#pragma once
// Initializers the main window hands ToolManager::ActivateTool to carry the
// current state into a new tool: the face selection's triangles into a tool
// that edits a selected area or into an element-placing tool, and a sequence
// that runs several initializers as one.

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "Core/ToolInitializer.h"

namespace fc {

class FaceSelectionTool;

/// Hands the face-selection tool's selected triangles to the new tool, which
/// must edit a selected area (ISelectedAreaManipulationTool); any other tool
/// is reported and refused (AbortAll). A tool whose target is another object
/// than the face selection's is refused (Abort): the ids are the faces'
/// object's.
class FromFaceSelectionTool_Initializer : public ToolInitializer
{
public:
    explicit FromFaceSelectionTool_Initializer(std::shared_ptr<FaceSelectionTool> pSelectionTool);
    int32_t OnBeforeActivate(const std::shared_ptr<Tool>& pTool) override;

private:
    std::shared_ptr<FaceSelectionTool> m_pSelectionTool;
};

/// Hands its triangle set to an element-placing tool (the create-pivot tool)
/// before activation. Any other tool, or an empty set, is reported and
/// refused (AbortAll).
class CreateOrientedElementTool_SelectionInitializer : public ToolInitializer
{
public:
    CreateOrientedElementTool_SelectionInitializer();
    int32_t OnBeforeActivate(const std::shared_ptr<Tool>& pTool) override;

    /// Empty at construction; the creator fills it.
    std::set<unsigned> m_Triangles;
};

/// Runs its initializers' hooks in the order they were added, stopping at
/// the first answer other than Continue and giving that answer; Continue when
/// all went on or there are none. Owns what is added to it.
class ToolInitializerSequence : public ToolInitializer
{
public:
    ToolInitializerSequence();
    ~ToolInitializerSequence() override;
    ToolInitializerSequence(const ToolInitializerSequence&) = delete;
    ToolInitializerSequence& operator=(const ToolInitializerSequence&) = delete;

    /// Appends the initializer and takes it over; null is ignored.
    void Add(ToolInitializer* pInitializer);
    size_t GetCount() const { return m_vInitializers.size(); }
    ToolInitializer* GetInitializer(size_t nIndex) const { return m_vInitializers[nIndex].get(); }

    int32_t OnBeforeActivate(const std::shared_ptr<Tool>& pTool) override;
    int32_t OnAfterActivate(const std::shared_ptr<Tool>& pTool) override;

private:
    std::vector<std::unique_ptr<ToolInitializer>> m_vInitializers;
};

}  // namespace fc
