/*
 * Fills a new tool with state before it becomes active and tells the caller by a code whether to
 * go on. The two selection initializers cast the tool to the interface or class they need and
 * write triangles into it. The sequence passes both hooks on to the initializers it owns, so
 * several can be handed over as one.
 */
#include "Core/StandardToolInitializers.h"

#include <set>

#include "Core/ISelectedAreaManipulationTool.h"
#include "Core/MeshToolsAssert.h"
#include "CreationTools/CreateOrientedElementTool.h"
#include "SelectionTools/FaceSelectionTool.h"

namespace fc {

FromFaceSelectionTool_Initializer::FromFaceSelectionTool_Initializer(std::shared_ptr<FaceSelectionTool> pSelectionTool)
    : m_pSelectionTool(std::move(pSelectionTool))
{
}

int32_t FromFaceSelectionTool_Initializer::OnBeforeActivate(const std::shared_ptr<Tool>& pTool)
{
    const auto pAreaTool = std::dynamic_pointer_cast<ISelectedAreaManipulationTool>(pTool);
    if (pAreaTool == nullptr || m_pSelectionTool == nullptr) {
        fcASSERT(false);
        return AbortAll;
    }
    // The ids are ids of the face selection's object. A tool built on another
    // object (selected alone while the face selection stayed open on the
    // first) would act on whichever of its own triangles carry them: Separate
    // took those out of the wrong object and left the selected faces.
    const std::shared_ptr<MeshSO> pFacesObject = m_pSelectionTool->GetTargetObject();
    const std::shared_ptr<MeshSO> pToolObject = pAreaTool->GetTargetSO();
    // Compared only when both targets are known; if either is null the triangles are handed over
    // unchecked. A mismatch is refused without an assertion report, unlike the wrong tool type
    // above.
    if (pFacesObject != nullptr && pToolObject != nullptr && pFacesObject != pToolObject) {
        return Abort;
    }
    std::set<int> triangles;
    for (unsigned tID : m_pSelectionTool->GetSelectedTriangles()) {
        // The end hint makes each insertion cheap when the ids arrive in ascending order; in any
        // other order the set still comes out sorted and without duplicates.
        triangles.insert(triangles.end(), static_cast<int>(tID));
    }
    // Called even when nothing is selected: the tool then gets an empty set and activation
    // continues, whereas the element initializer below refuses an empty set.
    pAreaTool->SetSelectedTriangles(triangles);
    return Continue;
}

CreateOrientedElementTool_SelectionInitializer::CreateOrientedElementTool_SelectionInitializer() = default;

int32_t CreateOrientedElementTool_SelectionInitializer::OnBeforeActivate(const std::shared_ptr<Tool>& pTool)
{
    const auto pElementTool = std::dynamic_pointer_cast<CreateOrientedElementTool>(pTool);
    if (pElementTool == nullptr || m_Triangles.empty()) {
        fcASSERT(false);
        return AbortAll;
    }
    pElementTool->SetTargetTriangles(m_Triangles);
    return Continue;
}

ToolInitializerSequence::ToolInitializerSequence() = default;

ToolInitializerSequence::~ToolInitializerSequence() = default;

void ToolInitializerSequence::Add(ToolInitializer* pInitializer)
{
    if (pInitializer != nullptr) {
        // The unique_ptr will delete it, so the initializer must come from new, have no other
        // owner and be added only once.
        m_vInitializers.emplace_back(pInitializer);
    }
}

int32_t ToolInitializerSequence::OnBeforeActivate(const std::shared_ptr<Tool>& pTool)
{
    for (const auto& pInitializer : m_vInitializers) {
        const int32_t nCode = pInitializer->OnBeforeActivate(pTool);
        // Later initializers are skipped, but what earlier ones already did to the tool is not
        // undone. With answers Continue, Abort, Continue the third never runs and the result is
        // Abort.
        if (nCode != Continue) {
            return nCode;
        }
    }
    return Continue;
}

int32_t ToolInitializerSequence::OnAfterActivate(const std::shared_ptr<Tool>& pTool)
{
    for (const auto& pInitializer : m_vInitializers) {
        const int32_t nCode = pInitializer->OnAfterActivate(pTool);
        if (nCode != Continue) {
            return nCode;
        }
    }
    return Continue;
}

}  // namespace fc
