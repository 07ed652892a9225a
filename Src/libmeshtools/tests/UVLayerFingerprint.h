#pragma once
// A text of what a UV layout writes into a surface, for exact comparisons
// before and after undo and redo.

#include <functional>
#include <ios>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "image/Image.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh/surface/MaterialSet.h"

namespace uvtest {

// Everything the layout writes, byte for byte: the UV layers (ids, corner
// positions and face groups), the material set (ids, names, a hash of the
// diffuse pixels).
inline std::string Fingerprint(const xgm::GSurface& surface)
{
    std::ostringstream out;
    out << "layers " << surface.GetUVLayerCount() << "\n";
    for (unsigned i = 0; i < surface.GetUVLayerCount(); ++i) {
        const xgm::UVLayerMesh& layer = *const_cast<xgm::GSurface&>(surface).GetUVLayer(i, false);
        out << "layer " << layer.GetVertexCount() << " " << layer.GetTriangleCount() << "\n";
        for (unsigned tID = 0; tID < layer.GetMaxTriangleID(); ++tID) {
            if (!layer.IsTriangle(tID)) {
                continue;
            }
            unsigned nTri[3];
            layer.GetTriangle(tID, nTri);
            out << tID << " g" << layer.GetTriangleGroup(tID);
            for (unsigned vID : nTri) {
                Wm4::Vector3f p;
                layer.GetVertex(vID, p);
                out << " " << vID << ":" << std::hexfloat << p[0] << "," << p[1] << std::defaultfloat;
            }
            out << "\n";
        }
    }
    const std::shared_ptr<xgm::MaterialSet> pMaterials = surface.GetMaterialSet();
    out << "materials " << (pMaterials ? static_cast<long>(pMaterials->GetMaterialCount()) : -1L) << "\n";
    if (pMaterials) {
        for (const auto& pMaterial : pMaterials->GetMaterials()) {
            out << pMaterial->GetID() << " " << pMaterial->GetName();
            if (const std::shared_ptr<xgm::Image>& pMap = pMaterial->DiffuseMap()) {
                const size_t nBytes = size_t(pMap->Width()) * pMap->Height() * pMap->Channels();
                out << " " << pMap->Width() << "x" << pMap->Height() << " ";
                out << std::hash<std::string_view>()(
                    std::string_view(reinterpret_cast<const char*>(pMap->GetPixel(0, 0)), nBytes));
            }
            out << "\n";
        }
    }
    return out.str();
}

}  // namespace uvtest
