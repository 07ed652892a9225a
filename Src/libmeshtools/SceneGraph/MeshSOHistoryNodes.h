#pragma once
// The history nodes of a mesh object: one per kind of change it records. Each
// is application state, carries the object's ID and, applied to a MeshSO,
// replays its change through the object's ...Direct operations (forward on
// redo, backward on undo). Applied to any other object it reports "pMeshSO"
// and does nothing.

#include <cstdint>
#include <memory>
#include <string>

#include "Core/HistoryNode.h"
#include "geometry/Frame3.h"

namespace xgm {
class GSurface;
class MeshChange;
class MeshChangeSet;
class MeshTransform;
class SurfaceChange;
class VertexChange;
}  // namespace xgm

namespace fc {

class MeshSO;

/// What the mesh object's nodes share.
class MeshSOHistoryNode : public SOHistoryNode
{
public:
    explicit MeshSOHistoryNode(int32_t nSceneObjectID) : SOHistoryNode(nSceneObjectID) {}

    int32_t GetType() const override;
    void Apply(const std::shared_ptr<SceneObject>& pObject, bool bRedo) override;

protected:
    virtual void ApplyTo(MeshSO& object, bool bRedo) = 0;
};

/// The local frame changed. 192 bytes.
class MeshSOLocalFrameChangedHistoryNode : public MeshSOHistoryNode
{
public:
    MeshSOLocalFrameChangedHistoryNode(int32_t nSceneObjectID, const xgm::Frame3f& oldFrame,
                                       const xgm::Frame3f& newFrame);
    std::string Describe() const override;
    uint64_t GetSizeBytes() const override;

protected:
    void ApplyTo(MeshSO& object, bool bRedo) override;

private:
    xgm::Frame3f m_Old;
    xgm::Frame3f m_New;
};

/// A region replacement.
class MeshSOMeshChangedHistoryNode : public MeshSOHistoryNode
{
public:
    MeshSOMeshChangedHistoryNode(int32_t nSceneObjectID, std::shared_ptr<xgm::MeshChange> pChange);
    std::string Describe() const override;
    uint64_t GetSizeBytes() const override;

protected:
    void ApplyTo(MeshSO& object, bool bRedo) override;

private:
    std::shared_ptr<xgm::MeshChange> m_pChange;
};

/// A group of mesh changes.
class MeshSOMeshChangedSetHistoryNode : public MeshSOHistoryNode
{
public:
    MeshSOMeshChangedSetHistoryNode(int32_t nSceneObjectID, std::shared_ptr<xgm::MeshChangeSet> pChangeSet);
    std::string Describe() const override;
    uint64_t GetSizeBytes() const override;

protected:
    void ApplyTo(MeshSO& object, bool bRedo) override;

private:
    std::shared_ptr<xgm::MeshChangeSet> m_pChangeSet;
};

/// The surface was replaced; both surfaces are kept.
class MeshSOMeshReplacedHistoryNode : public MeshSOHistoryNode
{
public:
    MeshSOMeshReplacedHistoryNode(int32_t nSceneObjectID, std::shared_ptr<xgm::GSurface> pOld,
                                  std::shared_ptr<xgm::GSurface> pNew);
    std::string Describe() const override;
    uint64_t GetSizeBytes() const override;

protected:
    void ApplyTo(MeshSO& object, bool bRedo) override;

private:
    std::shared_ptr<xgm::GSurface> m_pOld;
    std::shared_ptr<xgm::GSurface> m_pNew;
};

/// A composite surface change.
class MeshSOSurfaceChangedHistoryNode : public MeshSOHistoryNode
{
public:
    MeshSOSurfaceChangedHistoryNode(int32_t nSceneObjectID, std::shared_ptr<xgm::SurfaceChange> pChange);
    std::string Describe() const override;
    uint64_t GetSizeBytes() const override;

protected:
    void ApplyTo(MeshSO& object, bool bRedo) override;

private:
    std::shared_ptr<xgm::SurfaceChange> m_pChange;
};

/// A whole-mesh transform, with the vertex values it left before and after
/// when the object recorded them (then undo and redo write those values).
class MeshSOTransformedHistoryNode : public MeshSOHistoryNode
{
public:
    MeshSOTransformedHistoryNode(int32_t nSceneObjectID, std::shared_ptr<xgm::MeshTransform> pTransform,
                                 std::shared_ptr<xgm::VertexChange> pExact = nullptr);
    std::string Describe() const override;
    uint64_t GetSizeBytes() const override;

protected:
    void ApplyTo(MeshSO& object, bool bRedo) override;

private:
    std::shared_ptr<xgm::MeshTransform> m_pTransform;
    std::shared_ptr<xgm::VertexChange> m_pExact;
};

/// Moved vertices.
class MeshSOVertexChangedHistoryNode : public MeshSOHistoryNode
{
public:
    MeshSOVertexChangedHistoryNode(int32_t nSceneObjectID, std::shared_ptr<xgm::VertexChange> pChange);
    std::string Describe() const override;
    uint64_t GetSizeBytes() const override;

protected:
    void ApplyTo(MeshSO& object, bool bRedo) override;

private:
    std::shared_ptr<xgm::VertexChange> m_pChange;
};

}  // namespace fc
