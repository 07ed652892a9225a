#pragma once
// A whole mesh file as parsed, before any surface exists: vertex, normal and
// texture-coordinate records in file order and a list of objects made of
// triangle and polygon records. The OBJ reader fills it; BuildSurfaces turns
// every object into a surface. Indices are 0-based; InvalidIndex marks a
// missing normal or texture corner, and (as -1) a face without material.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "wm4/Wm4Vector3.h"
#include "wm4/Wm4Vector4.h"

namespace xgm {

class GSurface;
class MaterialSet;

struct ParsedVertex
{
    Wm4::Vector3f position;
    Wm4::Vector4f colour = Wm4::Vector4f(1.0f, 1.0f, 1.0f, 1.0f);
};

struct ParsedTriangle
{
    static constexpr uint32_t InvalidIndex = 0xFFFFFFFFu;

    uint32_t vertex[3] = {InvalidIndex, InvalidIndex, InvalidIndex};
    uint32_t normal[3] = {InvalidIndex, InvalidIndex, InvalidIndex};
    uint32_t texcoord[3] = {InvalidIndex, InvalidIndex, InvalidIndex};
    int32_t materialId = -1;
    int32_t groupId = 0;
};

// One entry per corner, in file order; the three lists are equally long.
struct ParsedPolygon
{
    std::vector<uint32_t> vertices;
    std::vector<uint32_t> normals;
    std::vector<uint32_t> texcoords;
    int32_t materialId = -1;
    int32_t groupId = 0;
};

struct ParsedObject
{
    std::string name;
    int32_t groupId = 0;
    std::vector<ParsedTriangle> triangles;
    std::vector<ParsedPolygon> polygons;
};

class ParsedMesh
{
public:
    static constexpr uint32_t InvalidIndex = ParsedTriangle::InvalidIndex;

    ParsedMesh() = default;
    ParsedMesh(const ParsedMesh&) = delete;
    ParsedMesh& operator=(const ParsedMesh&) = delete;

    // Turns every object into a surface, in object order, appended to vSurfaces:
    // polygons become triangle fans after the object's triangles (and the
    // polygon lists are emptied), objects without faces give nothing, and each
    // surface is named after its object. A file of exactly one object keeps
    // every vertex in file order; with several objects each surface holds the
    // vertices its faces use, numbered by first use.
    void BuildSurfaces(std::vector<std::shared_ptr<GSurface>>& vSurfaces, const std::shared_ptr<MaterialSet>& pMaterials,
                       bool bCompactMaterials);
    // One object's surface, or null when it has no faces. See ParsedMesh.cpp.
    std::shared_ptr<GSurface> BuildSurface(const ParsedObject& object, std::shared_ptr<MaterialSet> pMaterials,
                                           bool bCompactMaterials, bool bKeepAllVertices) const;

    std::vector<ParsedVertex> vertices;
    std::vector<Wm4::Vector3f> normals;
    std::vector<Wm4::Vector3f> texcoords;  // u, v, third component
    std::vector<std::unique_ptr<ParsedObject>> objects;
};

}  // namespace xgm
