// Formats whose readers are not part of the library yet. Reading them fails
// the way a format without reader does; each reader, when added, takes its
// function out of this file into a source file of its own.

#include "mesh/MeshFileReader.h"

namespace xgm {

bool MeshFileReader::Read_OBJ()
{
    m_sError = "Unrecognized format";
    return false;
}

bool MeshFileReader::Read_OFF()
{
    m_sError = "Unrecognized format";
    return false;
}

bool MeshFileReader::Read_PLY()
{
    m_sError = "Unrecognized format";
    return false;
}

bool MeshFileReader::Read_AMF()
{
    m_sError = "Unrecognized format";
    return false;
}

}  // namespace xgm
