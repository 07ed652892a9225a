#pragma once
// The line parser of the OBJ reader on text in memory: fills an empty parsed
// mesh the way MeshFileReader reads an OBJ file, without building surfaces.
// Material libraries are looked up relative to the working folder and their
// materials are dropped afterwards. Lines longer than the reader's line limit
// are cut to it.

#include <string>

namespace xgm {

class ParsedMesh;

void ParseOBJText(const std::string& sText, ParsedMesh& mesh, bool bGroupsAsFaceGroups);

}  // namespace xgm
