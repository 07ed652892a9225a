#pragma once
// The boolean test pairs kept as data files of ours: two objects in one text
// file, read back exactly as they were written.

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "mesh/core/VFTriangleMesh.h"
#include "wm4/Wm4Vector3.h"

namespace booltest {

// Reads the objects of a test data file of ours: "o name" starts one, "v x y
// z" adds a vertex, "f a b c g" a triangle on its object's vertices a, b, c
// (from 1) in face group g. False when the file is missing or malformed.
inline bool ReadObjectPair(const std::string& sPath, xgm::VFTriangleMesh& first, xgm::VFTriangleMesh& second)
{
    std::ifstream in(sPath);
    xgm::VFTriangleMesh* pMesh = nullptr;
    std::vector<unsigned> vIds;
    int nObjects = 0;
    std::string sLine;
    while (std::getline(in, sLine)) {
        std::istringstream line(sLine);
        std::string sKind;
        line >> sKind;
        if (sKind == "o") {
            pMesh = ++nObjects == 1 ? &first : nObjects == 2 ? &second : nullptr;
            vIds.clear();
        } else if (sKind == "v" && pMesh != nullptr) {
            float x = 0, y = 0, z = 0;
            if (!(line >> x >> y >> z)) {
                return false;
            }
            vIds.push_back(pMesh->AppendVertex(Wm4::Vector3f(x, y, z)));
        } else if (sKind == "f" && pMesh != nullptr) {
            size_t a = 0, b = 0, c = 0;
            unsigned g = 0;
            if (!(line >> a >> b >> c >> g) || a < 1 || b < 1 || c < 1 || a > vIds.size() || b > vIds.size() ||
                c > vIds.size()) {
                return false;
            }
            pMesh->AppendTriangleInGroup(vIds[a - 1], vIds[b - 1], vIds[c - 1], g, xgm::IMesh::InvalidID);
        }
    }
    return nObjects == 2 && first.GetTriangleCount() > 0 && second.GetTriangleCount() > 0;
}

}  // namespace booltest
