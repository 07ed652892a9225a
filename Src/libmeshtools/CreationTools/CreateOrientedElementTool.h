#pragma once
// The base of the tools that place an oriented element on a mesh object (the
// create-pivot tool). So far it holds its target and the triangles a face
// selection handed it; placing and creating elements comes with the tools.

#include <memory>
#include <set>
#include <vector>

#include "Core/Tool.h"

namespace fc {

class SceneObject;

class CreateOrientedElementTool : public Tool
{
public:
    typedef std::vector<std::shared_ptr<SceneObject>> ObjectList;

    /// The object the elements are placed on (one expected); set by the builder.
    void SetTargets(const ObjectList& vTargets) { m_vTargets = vTargets; }
    const ObjectList& GetTargets() const { return m_vTargets; }

    /// Replaces the tool's triangle set by a copy of the given one; reports a
    /// tool without exactly one target.
    void SetTargetTriangles(const std::set<unsigned>& triangles);
    const std::set<unsigned>& GetTargetTriangles() const { return m_TargetTriangles; }

protected:
    ObjectList m_vTargets;
    std::set<unsigned> m_TargetTriangles;
};

}  // namespace fc
