// The AMF reader (Additive Manufacturing File, XML): the length unit and, per
// object, its vertex list and the triangles of its first volume. Materials,
// colours, constellations and metadata are not read. The document is parsed
// with pugixml, which never loads external entities or DTDs: a DOCTYPE is
// skipped and an entity reference it would define stays as text.

#include "mesh/io/MeshFileReader.h"

#include <pugixml.hpp>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>

#include "mesh/surface/GSurface.h"
#include "mesh/detail/MeshFileReaderCommon.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshUtilsNormals.h"

namespace xgm {

namespace {

const char* const kNonFinite = "AMF file holds a coordinate that is not a finite number";
const char* const kCompressed =
    "AMF file is compressed (a zip archive); compressed AMF is not read here: unpack it and import the AMF "
    "file it holds";

// The whole file through the readers' opening step; false (with "Cannot open
// file" when it could not be opened, else a text of its own) when it could not
// be read to its end.
bool ReadWholeFile(const std::wstring& sPath, std::string& sText, std::string& sError)
{
    detail::FilePtr pFile = detail::OpenInputFile(sPath, sError);
    if (!pFile) {
        return false;
    }
    char buffer[65536];
    size_t nRead = 0;
    while ((nRead = std::fread(buffer, 1, sizeof(buffer), pFile.get())) > 0) {
        sText.append(buffer, nRead);
    }
    if (std::ferror(pFile.get()) != 0) {
        sError = "Error reading AMF file";
        return false;
    }
    return true;
}

// The element's text; a missing element gives "".
const char* ChildText(const pugi::xml_node& node, const char* pName)
{
    return node.child(pName).child_value();
}

}  // namespace

bool MeshFileReader::Read_AMF()
{
    try {
        std::string sText;
        if (!ReadWholeFile(m_sPath, sText, m_sError)) {
            return false;
        }
        // Zipped AMF (a zip archive holding the XML) is not read here: say so,
        // rather than that the archive's bytes are not XML.
        if (sText.compare(0, 2, "PK") == 0) {
            m_sError = kCompressed;
            return false;
        }
        // The document parses the text in place; it goes before the text does.
        pugi::xml_document doc;
        const unsigned nOptions =
            pugi::parse_cdata | pugi::parse_escapes | pugi::parse_eol | pugi::parse_wnorm_attribute;
        const pugi::xml_parse_result parsed = doc.load_buffer_inplace(&sText[0], sText.size(), nOptions);
        if (!parsed) {
            m_sError = std::string("AMF file is not well-formed XML: ") + parsed.description() + " at byte " +
                       std::to_string(parsed.offset);
            return false;
        }
        const pugi::xml_node amf = doc.child("amf");
        const pugi::xml_attribute unit = amf.attribute("unit");
        if (unit) {
            const char* pUnit = unit.value();
            if (std::strcmp(pUnit, "centimeter") == 0) {
                m_eUnits = MeshUnits::Centimeter;
            } else if (std::strcmp(pUnit, "inch") == 0) {
                m_eUnits = MeshUnits::Inch;
            } else if (std::strcmp(pUnit, "millimeter") == 0) {
                m_eUnits = MeshUnits::Millimeter;
            }
        }

        const Wm4::Vector4f vWhite(1.0f, 1.0f, 1.0f, 1.0f);
        for (pugi::xml_node object = amf.child("object"); object; object = object.next_sibling("object")) {
            const pugi::xml_node meshNode = object.child("mesh");
            const pugi::xml_node vertices = meshNode.child("vertices");
            if (!meshNode || !vertices) {
                continue;
            }
            auto pSurface = std::make_shared<GSurface>();
            VFTriangleMesh& mesh = *pSurface->GetMesh();
            for (pugi::xml_node vertex = vertices.child("vertex"); vertex; vertex = vertex.next_sibling("vertex")) {
                const pugi::xml_node coordinates = vertex.child("coordinates");
                if (!coordinates) {
                    continue;
                }
                const Wm4::Vector3f vPosition(static_cast<float>(ParseNumber(ChildText(coordinates, "x"))),
                                              static_cast<float>(ParseNumber(ChildText(coordinates, "y"))),
                                              static_cast<float>(ParseNumber(ChildText(coordinates, "z"))));
                if (!std::isfinite(vPosition[0]) || !std::isfinite(vPosition[1]) || !std::isfinite(vPosition[2])) {
                    m_sError = kNonFinite;
                    return false;
                }
                const unsigned vID = mesh.AppendVertex(vPosition);
                mesh.SetVertexColor(vID, vWhite);
            }
            const pugi::xml_node volume = meshNode.child("volume");
            if (!volume) {
                continue;
            }
            for (pugi::xml_node tri = volume.child("triangle"); tri; tri = tri.next_sibling("triangle")) {
                const uint32_t v[3] = {detail::ToIndex(detail::ParseInteger(ChildText(tri, "v1"))),
                                       detail::ToIndex(detail::ParseInteger(ChildText(tri, "v2"))),
                                       detail::ToIndex(detail::ParseInteger(ChildText(tri, "v3")))};
                if (!mesh.IsVertex(v[0]) || !mesh.IsVertex(v[1]) || !mesh.IsVertex(v[2]) || v[0] == v[1] ||
                    v[0] == v[2] || v[1] == v[2]) {
                    continue;
                }
                mesh.AppendTriangle(v[0], v[1], v[2]);
            }
            MeshUtils::EstimateNormals(mesh, 1, false);
            MeshReadResult result;
            result.surface = pSurface;
            m_vResults.push_back(result);
        }
        return true;
    } catch (const std::bad_alloc&) {
        m_sError = "Not enough memory to read the AMF file";
    } catch (const std::exception& e) {
        m_sError = std::string("Error reading AMF file: ") + e.what();
    }
    return false;
}

}  // namespace xgm
