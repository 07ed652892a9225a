#pragma once
// What the live-mesh tests share: a port folder of their own, packed meshes
// as file bytes, and the peer program run as another process.

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/PackedLiveMesh.h"
#include "mesh/core/VFTriangleMesh.h"

namespace fc {
namespace test {

// A fresh folder under the test program's temporary folder, removed afterwards.
class TemporaryFolder
{
public:
    TemporaryFolder()
    {
        const char* pTmp = std::getenv("TMPDIR");
        std::string sTemplate = std::string(pTmp != nullptr && *pTmp != '\0' ? pTmp : "/tmp") + "/live_mesh_XXXXXX";
        if (mkdtemp(sTemplate.data()) != nullptr) {
            m_sPath = sTemplate;
        }
    }
    ~TemporaryFolder()
    {
        if (!m_sPath.empty()) {
            QProcess::execute("rm", {"-rf", QString::fromStdString(m_sPath)});
        }
    }
    const std::string& Path() const { return m_sPath; }
    std::string File(const std::string& sName) const { return m_sPath + "/" + sName; }

private:
    std::string m_sPath;
};

// A tetrahedron with its corners at the origin and the three unit points,
// scaled.
inline xgm::VFTriangleMesh MakeTetrahedron(float fScale = 1.0f)
{
    xgm::VFTriangleMesh mesh;
    mesh.AppendVertex(Wm4::Vector3f(0, 0, 0));
    mesh.AppendVertex(Wm4::Vector3f(fScale, 0, 0));
    mesh.AppendVertex(Wm4::Vector3f(0, fScale, 0));
    mesh.AppendVertex(Wm4::Vector3f(0, 0, fScale));
    mesh.AppendTriangle(0, 2, 1);
    mesh.AppendTriangle(0, 1, 3);
    mesh.AppendTriangle(0, 3, 2);
    mesh.AppendTriangle(1, 2, 3);
    return mesh;
}

inline std::string PackedBytes(const xgm::VFTriangleMesh& mesh)
{
    PackedLiveMesh record;
    PackLiveMesh(mesh, record, nullptr);
    std::ostringstream out;
    WritePackedLiveMesh(out, record);
    return out.str();
}

inline void WriteBytes(const std::string& sPath, const std::string& sBytes)
{
    std::ofstream out(sPath, std::ios::binary | std::ios::trunc);
    out.write(sBytes.data(), static_cast<std::streamsize>(sBytes.size()));
}

inline std::string ReadBytes(const std::string& sPath)
{
    std::ifstream in(sPath, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The peer program, run to its end; its standard output, or "exit N" when it failed.
inline std::string RunPeer(const QStringList& vArguments)
{
    QProcess peer;
    peer.start(QString::fromUtf8(FENNIC_LIVE_MESH_PEER), vArguments);
    if (!peer.waitForStarted(10000)) {
        return "not started";
    }
    peer.closeWriteChannel();
    if (!peer.waitForFinished(20000)) {
        peer.kill();
        peer.waitForFinished(5000);
        return "hung";
    }
    if (peer.exitStatus() != QProcess::NormalExit || peer.exitCode() != 0) {
        return "exit " + std::to_string(peer.exitCode());
    }
    return peer.readAllStandardOutput().trimmed().toStdString();
}

}  // namespace test
}  // namespace fc
