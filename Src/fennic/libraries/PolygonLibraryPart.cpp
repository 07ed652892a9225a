/*
 * Fills a part in place by copying its name, path and mesh; an icon set earlier stays as it was.
 */
#include "libraries/PolygonLibraryPart.h"

#include "image/Image.h"

namespace fc {

PolygonLibraryPart::PolygonLibraryPart() = default;

PolygonLibraryPart::~PolygonLibraryPart() = default;

void PolygonLibraryPart::Initialize(const QString& sName, const QString& sPath, const xgm::VFTriangleMesh& mesh)
{
    m_sName = sName;
    m_sPath = sPath;
    m_Mesh = mesh;
}

}  // namespace fc
