#pragma once
// The receiver of the support meshes a SupportForestGenerator builds: it keeps
// each mesh (recording it in the run's SurfaceChange, so that the run can be
// undone) and names it with an id that the generator writes into the edges of
// the path the mesh was made for.

#include <memory>

namespace xgm {

class SurfaceChange;
class VFTriangleMesh;

class ISupportGeometryGenerator
{
public:
    virtual ~ISupportGeometryGenerator() = default;
    /// Takes a copy of the mesh into the support geometry, recorded in the
    /// change; nGroupID receives the id the copy got. False when it was not kept.
    virtual bool GenerateGeometry(const VFTriangleMesh& mesh, std::shared_ptr<SurfaceChange> pChange,
                                int& nGroupID) = 0;
};

}  // namespace xgm
