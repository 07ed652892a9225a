#pragma once
// Internal to the text-format mesh writers (COLLADA, AMF, VRML, TetGen): a
// buffered line writer over an open file, the XML escaping of names, and the
// dense vertex numbering that the formats index by. Not for use outside the
// writers' source files.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "mesh/io/MeshFileWriter.h"
#include "mesh/core/VFTriangleMesh.h"

namespace xgm {
namespace detail {

// Collects text in memory and hands it to the file in large pieces. Numbers
// are written in the C locale (FormatFloat for floats).
class MeshWriterTextFile
{
public:
    // Writes to pFile (not null), which stays the MeshFileWriter's; floats
    // get nPrecision digits.
    MeshWriterTextFile(std::FILE* pFile, int nPrecision) : m_pFile(pFile), m_nPrecision(nPrecision)
    {
        m_sBuffer.reserve(kFlushSize + 256);
    }
    MeshWriterTextFile(const MeshWriterTextFile&) = delete;
    MeshWriterTextFile& operator=(const MeshWriterTextFile&) = delete;

    MeshWriterTextFile& Text(const char* pText)
    {
        m_sBuffer += pText;
        return FlushIfFull();
    }
    MeshWriterTextFile& Text(const std::string& sText)
    {
        m_sBuffer += sText;
        return FlushIfFull();
    }
    MeshWriterTextFile& Int(int64_t n)
    {
        char buf[32];
        std::snprintf(buf, sizeof(buf), "%lld", static_cast<long long>(n));
        m_sBuffer += buf;
        return FlushIfFull();
    }
    // The float widened to double, printed like %g with the file's precision.
    MeshWriterTextFile& Float(float f)
    {
        m_sBuffer += MeshFileWriter::FormatFloat(static_cast<double>(f), m_nPrecision);
        return FlushIfFull();
    }
    // Ends the current line (CR LF).
    MeshWriterTextFile& EndLine()
    {
        m_sBuffer += "\r\n";
        return FlushIfFull();
    }
    // A whole line: the text and the line end.
    MeshWriterTextFile& Line(const char* pText) { return Text(pText).EndLine(); }
    MeshWriterTextFile& Line(const std::string& sText) { return Text(sText).EndLine(); }

    // Writes what is buffered and hands the file back for MeshFileWriter::
    // FinishFile, which puts it in place and tells whether every byte reached
    // it (a failed write leaves the stream's error flag set). Null on a
    // second call.
    std::FILE* Finish()
    {
        Flush();
        if (m_pFile != nullptr) {
            std::fflush(m_pFile);
        }
        std::FILE* pFile = m_pFile;
        m_pFile = nullptr;
        return pFile;
    }

private:
    static constexpr size_t kFlushSize = 1 << 16;

    MeshWriterTextFile& FlushIfFull()
    {
        if (m_sBuffer.size() >= kFlushSize) {
            Flush();
        }
        return *this;
    }
    void Flush()
    {
        // After a failed write the rest is dropped; the stream's error flag
        // stays set and reports the failure.
        if (m_pFile != nullptr && !m_sBuffer.empty() && std::ferror(m_pFile) == 0) {
            std::fwrite(m_sBuffer.data(), 1, m_sBuffer.size(), m_pFile);
        }
        m_sBuffer.clear();
    }

    std::FILE* m_pFile;
    int m_nPrecision;
    std::string m_sBuffer;
};

// Text for XML character data and attribute values: the five markup
// characters become entities, tab, line feed and carriage return become
// character references (so that attribute values keep them), and the other
// control bytes, which XML 1.0 cannot carry at all, are left out.
inline std::string EscapeXMLText(const std::string& sText)
{
    std::string sOut;
    sOut.reserve(sText.size());
    for (const char c : sText) {
        switch (c) {
            case '&': sOut += "&amp;"; break;
            case '<': sOut += "&lt;"; break;
            case '>': sOut += "&gt;"; break;
            case '"': sOut += "&quot;"; break;
            case '\'': sOut += "&apos;"; break;
            case '\t': sOut += "&#9;"; break;
            case '\n': sOut += "&#10;"; break;
            case '\r': sOut += "&#13;"; break;
            default:
                if (static_cast<unsigned char>(c) >= 0x20) {
                    sOut += c;
                }
                break;
        }
    }
    return sOut;
}

// The object's mesh, or an empty mesh for an object that has none, so that
// such an object is written as an empty one instead of being dereferenced.
inline const VFTriangleMesh& WrittenMesh(const MeshWriteObject& object)
{
    static const VFTriangleMesh s_EmptyMesh;
    return object.mesh != nullptr ? *object.mesh : s_EmptyMesh;
}

// Gives every live vertex its 0-based position in ascending id order, plus
// nBase; free ids map to InvalidID. vIndex spans the mesh's vertex id range.
// Returns the number of live vertices.
inline unsigned NumberMeshVertices(const VFTriangleMesh& mesh, std::vector<unsigned>& vIndex, unsigned nBase = 0)
{
    vIndex.assign(mesh.GetMaxVertexID(), IMesh::InvalidID);
    unsigned nCount = 0;
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        vIndex[*it] = nBase + nCount;
        ++nCount;
    }
    return nCount;
}

}  // namespace detail
}  // namespace xgm
