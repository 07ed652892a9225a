/*
 * Carries an undo or redo step to a mesh object. The shared base checks once that the target is a
 * MeshSO, then hands a plain reference to the concrete node, which either picks a stored before or
 * after state or passes a stored change on with the direction. Frame and surface replacement keep
 * both end states; the other nodes keep shared pointers to change records and leave the reversal
 * to the object. No node checks that the object is in the state it was recorded against, so undo
 * must run newest first and redo oldest first.
 */
#include "SceneGraph/MeshSOHistoryNodes.h"

#include "Core/MeshToolsAssert.h"
#include "SceneGraph/MeshSO.h"
#include "mesh/changes/MeshChange.h"
#include "mesh/changes/MeshChangeSet.h"
#include "mesh/changes/MeshTransform.h"
#include "mesh/changes/SurfaceChange.h"
#include "mesh/changes/VertexChange.h"
#include "mesh/surface/GSurface.h"

namespace fc {

namespace {

// The fixed size a frame change counts against the undo budget.
constexpr uint64_t kFrameNodeBytes = 192;

}  // namespace

int32_t MeshSOHistoryNode::GetType() const { return ApplicationState; }

void MeshSOHistoryNode::Apply(const std::shared_ptr<SceneObject>& pObject, bool bRedo)
{
    // A null pObject ends up here the same way as an object of another class: dynamic_cast yields
    // null for both. Classes derived from MeshSO, such as NonManifoldMeshSO, pass.
    MeshSO* pMeshSO = dynamic_cast<MeshSO*>(pObject.get());
    // The assert only reports; the test below it is what keeps a null from being dereferenced. The
    // reported text comes from the expression, so renaming this local changes the report the
    // header describes.
    fcASSERT(pMeshSO);
    if (pMeshSO != nullptr) {
        ApplyTo(*pMeshSO, bRedo);
    }
}

// ---- local frame ------------------------------------------------------------------

MeshSOLocalFrameChangedHistoryNode::MeshSOLocalFrameChangedHistoryNode(int32_t nSceneObjectID,
                                                                       const xgm::Frame3f& oldFrame,
                                                                       const xgm::Frame3f& newFrame)
    : MeshSOHistoryNode(nSceneObjectID), m_Old(oldFrame), m_New(newFrame)
{
}

std::string MeshSOLocalFrameChangedHistoryNode::Describe() const { return "[MeshSO - LocalFrame Changed]"; }

// Both frames are held by value and nothing is shared, so the cost is the same for every node of
// this kind.
uint64_t MeshSOLocalFrameChangedHistoryNode::GetSizeBytes() const { return kFrameNodeBytes; }

void MeshSOLocalFrameChangedHistoryNode::ApplyTo(MeshSO& object, bool bRedo)
{
    // The false lets the stored origin through. With true, SetFrame would keep the current origin:
    // undoing a move from (0,0,0) to (5,0,0) would restore the axes but leave the object at
    // (5,0,0).
    object.SetFrame(bRedo ? m_New : m_Old, false);
}

// ---- mesh change ------------------------------------------------------------------------

MeshSOMeshChangedHistoryNode::MeshSOMeshChangedHistoryNode(int32_t nSceneObjectID,
                                                           std::shared_ptr<xgm::MeshChange> pChange)
    : MeshSOHistoryNode(nSceneObjectID), m_pChange(std::move(pChange))
{
}

std::string MeshSOMeshChangedHistoryNode::Describe() const { return "[MeshSO - MeshChanged]"; }

// Asked of the change on each call rather than stored, so the figure follows the record as it is
// now. A node without a change costs nothing.
uint64_t MeshSOMeshChangedHistoryNode::GetSizeBytes() const { return m_pChange ? m_pChange->GetMemorySize() : 0; }

void MeshSOMeshChangedHistoryNode::ApplyTo(MeshSO& object, bool bRedo)
{
    object.ApplyMeshChangeDirect(m_pChange, bRedo);
}

// ---- mesh change set -----------------------------------------------------------------------

MeshSOMeshChangedSetHistoryNode::MeshSOMeshChangedSetHistoryNode(int32_t nSceneObjectID,
                                                                 std::shared_ptr<xgm::MeshChangeSet> pChangeSet)
    : MeshSOHistoryNode(nSceneObjectID), m_pChangeSet(std::move(pChangeSet))
{
}

// The same text as for a single mesh change, so a history listing cannot tell the two kinds apart
// by description.
std::string MeshSOMeshChangedSetHistoryNode::Describe() const { return "[MeshSO - MeshChanged]"; }

uint64_t MeshSOMeshChangedSetHistoryNode::GetSizeBytes() const
{
    return m_pChangeSet ? m_pChangeSet->GetMemorySize() : 0;
}

void MeshSOMeshChangedSetHistoryNode::ApplyTo(MeshSO& object, bool bRedo)
{
    // The whole group goes over in one call with one direction; the order in which its members are
    // replayed is left to the object and the set.
    object.ApplyMeshChangeSetDirect(m_pChangeSet, bRedo);
}

// ---- replaced surface --------------------------------------------------------------------------

MeshSOMeshReplacedHistoryNode::MeshSOMeshReplacedHistoryNode(int32_t nSceneObjectID,
                                                             std::shared_ptr<xgm::GSurface> pOld,
                                                             std::shared_ptr<xgm::GSurface> pNew)
    : MeshSOHistoryNode(nSceneObjectID), m_pOld(std::move(pOld)), m_pNew(std::move(pNew))
{
}

std::string MeshSOMeshReplacedHistoryNode::Describe() const { return "[MeshSO - Mesh Replaced]"; }

uint64_t MeshSOMeshReplacedHistoryNode::GetSizeBytes() const
{
    // Both surfaces count in full, even when another node holds one of them too. After replacing A
    // by B and then B by C, the two nodes together count A + B + B + C.
    return (m_pOld ? m_pOld->GetMemorySize() : 0) + (m_pNew ? m_pNew->GetMemorySize() : 0);
}

void MeshSOMeshReplacedHistoryNode::ApplyTo(MeshSO& object, bool bRedo)
{
    // RestoreSurface puts the stored surface back without touching it. SetSurface would clear its
    // polygons and re-estimate its normals, and ReplaceSurface refuses a null surface and records
    // a new node. A null m_pOld, from a first replacement on an object without a surface, is
    // restored as no surface.
    object.RestoreSurface(bRedo ? m_pNew : m_pOld);
}

// ---- surface change ---------------------------------------------------------------------------------

MeshSOSurfaceChangedHistoryNode::MeshSOSurfaceChangedHistoryNode(int32_t nSceneObjectID,
                                                                 std::shared_ptr<xgm::SurfaceChange> pChange)
    : MeshSOHistoryNode(nSceneObjectID), m_pChange(std::move(pChange))
{
}

std::string MeshSOSurfaceChangedHistoryNode::Describe() const { return "[MeshSO - SurfaceChanged]"; }

uint64_t MeshSOSurfaceChangedHistoryNode::GetSizeBytes() const { return m_pChange ? m_pChange->GetMemorySize() : 0; }

void MeshSOSurfaceChangedHistoryNode::ApplyTo(MeshSO& object, bool bRedo)
{
    object.ApplySurfaceChangeDirect(m_pChange, bRedo);
}

// ---- transform ------------------------------------------------------------------------------------------

MeshSOTransformedHistoryNode::MeshSOTransformedHistoryNode(int32_t nSceneObjectID,
                                                           std::shared_ptr<xgm::MeshTransform> pTransform,
                                                           std::shared_ptr<xgm::VertexChange> pExact)
    : MeshSOHistoryNode(nSceneObjectID), m_pTransform(std::move(pTransform)), m_pExact(std::move(pExact))
{
}

std::string MeshSOTransformedHistoryNode::Describe() const { return "[MeshSO - Transformed]"; }

uint64_t MeshSOTransformedHistoryNode::GetSizeBytes() const
{
    // The recorded vertex values are optional, so a node made without them counts the transform
    // alone.
    return (m_pTransform ? m_pTransform->GetMemorySize() : 0) + (m_pExact ? m_pExact->GetMemorySize() : 0);
}

void MeshSOTransformedHistoryNode::ApplyTo(MeshSO& object, bool bRedo)
{
    // The transform is passed as a shared pointer, the exact values as a borrowed raw one that
    // stays valid through this node. It is null when no values were recorded, which leaves the
    // object only the transform to work from.
    object.ApplyTransformDirect(m_pTransform, bRedo, m_pExact.get());
}

// ---- vertex change ----------------------------------------------------------------------------------------

MeshSOVertexChangedHistoryNode::MeshSOVertexChangedHistoryNode(int32_t nSceneObjectID,
                                                               std::shared_ptr<xgm::VertexChange> pChange)
    : MeshSOHistoryNode(nSceneObjectID), m_pChange(std::move(pChange))
{
}

std::string MeshSOVertexChangedHistoryNode::Describe() const { return "[MeshSO - VertexChanged]"; }

uint64_t MeshSOVertexChangedHistoryNode::GetSizeBytes() const { return m_pChange ? m_pChange->GetMemorySize() : 0; }

void MeshSOVertexChangedHistoryNode::ApplyTo(MeshSO& object, bool bRedo)
{
    object.ApplyVertexChangeDirect(m_pChange, bRedo);
}

}  // namespace fc
