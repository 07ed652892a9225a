#pragma once
// Overwriting vertex records kept as separate float arrays (positions,
// normals, colours, second colours, texture coordinates), for buffers that
// rewrite some of their records in place.

#include <cstddef>
#include <cstdint>

#include "spatial/RenderBuffers.h"

namespace xgm {

// The arrays a buffer keeps its records in; a null array is one the buffer
// does not keep. Positions, normals and texture coordinates take three
// floats a record, the two colours four.
struct VertexRecordArrays
{
    float* pPositions = nullptr;
    float* pNormals = nullptr;
    float* pColors = nullptr;
    float* pSecondColors = nullptr;
    float* pTexCoords = nullptr;
};

// Writes pVertices[0, nCount) over records nFirst on of the arrays; the
// caller has checked that they hold that many records.
inline void WriteVertexRecords(const VertexRecordArrays& arrays, uint32_t nFirst, const Vertex3f* pVertices,
                               uint32_t nCount)
{
    for (uint32_t i = 0; i < nCount; ++i) {
        const size_t j = static_cast<size_t>(nFirst) + i;
        const Vertex3f& vertex = pVertices[i];
        for (int k = 0; k < 3; ++k) {
            arrays.pPositions[3 * j + k] = vertex.vPosition[k];
        }
        if (arrays.pNormals != nullptr) {
            for (int k = 0; k < 3; ++k) {
                arrays.pNormals[3 * j + k] = vertex.vNormal[k];
            }
        }
        for (int k = 0; k < 4; ++k) {
            if (arrays.pColors != nullptr) {
                arrays.pColors[4 * j + k] = vertex.vColor[k];
            }
            if (arrays.pSecondColors != nullptr) {
                arrays.pSecondColors[4 * j + k] = vertex.vSecondColor[k];
            }
        }
        if (arrays.pTexCoords != nullptr) {
            for (int k = 0; k < 3; ++k) {
                arrays.pTexCoords[3 * j + k] = vertex.vTexCoord[k];
            }
        }
    }
}

}  // namespace xgm
