#pragma once
// What a tool that edits a selected set of triangles adds to Tool.
//
// Triangle ids are ids of the target object's surface mesh.

#include <memory>
#include <set>

#include "wm4/Wm4AxisAlignedBox3.h"

namespace fc {

class MeshSO;

class ISelectedAreaManipulationTool
{
public:
    virtual ~ISelectedAreaManipulationTool() = default;

    /// The mesh object whose triangles are selected.
    virtual std::shared_ptr<MeshSO> GetTargetSO() = 0;
    virtual void SetSelectedTriangles(const std::set<int>& sTriangles) = 0;
    virtual std::set<int>& GetSelectedTriangles() = 0;
    /// What GetSelectedTriangles returns.
    virtual const std::set<int>& GetSelectedTrianglesConst();
    /// The triangles the face selection takes when it comes back after the
    /// tool was accepted; GetSelectedTrianglesConst here.
    virtual const std::set<int>& GetTrianglesToRestore();
    /// The box of the selected triangles' vertices. An empty selection (or no
    /// target) gives the empty box: every minimum at the largest float, every
    /// maximum at its negative. Ids that are not triangles of the mesh are
    /// left out.
    virtual void ComputeSelectionBounds(Wm4::AxisAlignedBox3f& box);
    /// ComputeSelectionBounds into a new box.
    virtual Wm4::AxisAlignedBox3f GetSelectionBounds();
};

}  // namespace fc
