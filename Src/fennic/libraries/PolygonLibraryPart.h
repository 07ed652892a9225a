#pragma once
// One entry of the polygon library: a flat shape that the stamp tools drop
// as the contour of a stamp, with the name and file it came from and the
// icon the library's list shows. A new part has an empty name and path, no
// icon and an empty mesh; Initialize fills it. Held by shared pointers.

#include <QString>

#include <memory>

#include "mesh/core/VFTriangleMesh.h"

namespace xgm {
class Image;
}

namespace fc {

class PolygonLibraryPart
{
public:
    PolygonLibraryPart();
    ~PolygonLibraryPart();

    /// Sets name and path and replaces the part's mesh by a copy of mesh.
    void Initialize(const QString& sName, const QString& sPath, const xgm::VFTriangleMesh& mesh);

    const QString& GetName() const { return m_sName; }
    const QString& GetPath() const { return m_sPath; }
    const xgm::VFTriangleMesh& GetMesh() const { return m_Mesh; }

    std::shared_ptr<xgm::Image> GetIcon() const { return m_pIcon; }
    void SetIcon(const std::shared_ptr<xgm::Image>& pIcon) { m_pIcon = pIcon; }

private:
    QString m_sName;
    QString m_sPath;
    std::shared_ptr<xgm::Image> m_pIcon;
    xgm::VFTriangleMesh m_Mesh;
};

}  // namespace fc
