/*
 * Lets file command tests run without a user: scripted presenters take the place of the real boxes
 * and file dialogs, and small STL files are written for the commands to read. A presenter installs
 * itself when constructed and puts the previous one back when destroyed, so nested ones must end
 * in reverse order. Each request is recorded first and then answered from the front of a queue,
 * which the test fills in the order it expects the questions.
 */
#include "FileCommandTestUtil.h"

#include <QDir>
#include <QFile>

#include <cstring>
#include <fstream>

#include "FennicTestUtil.h"
#include "mesh/core/VFTriangleMesh.h"

namespace fc {
namespace test {

QApplication* FileTestApplication()
{
    // QApplication keeps a reference to the count and the pointer to the arguments, so both have
    // to live as long as it does.
    static int s_nArgs = 1;
    static char s_Name[] = "fennic_file_tests";
    static char* s_Args[] = {s_Name, nullptr};
    static QApplication* s_pApplication = new QApplication(s_nArgs, s_Args);
    return s_pApplication;
}

FakeFileHost::FakeFileHost() : pContext(std::make_shared<MeshToolsContext>())
{
    pContext->Initialize();
}

void FakeFileHost::BeginModalOperation()
{
    // The depth falls again in EndModalOperation and is 0 once begin and end calls balance; the
    // second counter only grows, so a test can still see that an operation took place.
    ++nModalDepth;
    ++nModalOperations;
}

ScriptedBoxes::ScriptedBoxes()
    : m_pPreviousBoxes(SetModalBoxPresenter(this)), m_pPreviousOptions(SetOptionsDialogPresenter(this))
{
}

ScriptedBoxes::~ScriptedBoxes()
{
    SetModalBoxPresenter(m_pPreviousBoxes);
    SetOptionsDialogPresenter(m_pPreviousOptions);
}

int ScriptedBoxes::Run(const ModalBoxRequest& request)
{
    // Recorded before the queue is looked at, so a box without a scripted answer shows up in
    // vAsked too.
    vAsked.push_back(Asked{request.sHeading, request.sText, request.vCaptions, {}});
    if (qAnswers.empty()) {
        return -1;
    }
    const int nAnswer = qAnswers.front();
    qAnswers.pop_front();
    return nAnswer;
}

int ScriptedBoxes::Run(OptionsDialogRequest& request, bool& bRememberBox)
{
    Asked asked{request.sHeading, request.sText, {}, {}};
    for (const DialogOption& option : request.vOptions) {
        asked.vCaptions << option.sLabel;
    }
    for (const DialogCheckBox& checkBox : request.vCheckBoxes) {
        // Keeps the states the dialog was offered with; the scripted ones overwrite them in the
        // request further down.
        asked.vChecks.push_back(checkBox.bChecked);
    }
    vAsked.push_back(asked);
    // One entry is used up per options dialog, even when no answer is queued. A shorter entry
    // leaves the remaining check boxes as they were, and surplus states are ignored.
    if (!qChecks.empty()) {
        const std::vector<bool> vStates = qChecks.front();
        qChecks.pop_front();
        for (size_t i = 0; i < vStates.size() && i < request.vCheckBoxes.size(); ++i) {
            request.vCheckBoxes[i].bChecked = vStates[i];
        }
    }
    bRememberBox = bRemember;
    if (qAnswers.empty()) {
        return -1;
    }
    // Both kinds of box draw on this one queue, so answers must be queued in the order the boxes
    // appear, whatever their kind.
    const int nAnswer = qAnswers.front();
    qAnswers.pop_front();
    return nAnswer;
}

ScriptedFileDialogs::ScriptedFileDialogs() : m_pPrevious(SetFileDialogPresenter(this)) {}

ScriptedFileDialogs::~ScriptedFileDialogs()
{
    SetFileDialogPresenter(m_pPrevious);
}

QString ScriptedFileDialogs::Next(const QString& sTitle, const QString& sFilter)
{
    vTitles << sTitle;
    vFilters << sFilter;
    // The hook runs before the path queue is read, so it can still push the path for this very
    // dialog.
    if (onAsked) {
        onAsked();
    }
    if (qPaths.empty()) {
        return QString();
    }
    const QString sPath = qPaths.front();
    qPaths.pop_front();
    return sPath;
}

QString ScriptedFileDialogs::GetOpenFileName(QWidget*, const QString& sTitle, const QString& sFolder,
                                           const QString& sFilter)
{
    vFolders << sFolder;
    return Next(sTitle, sFilter);
}

QString ScriptedFileDialogs::GetSaveFileName(QWidget*, const QString& sTitle, const QString& sFolder,
                                           const QString& sFilter)
{
    vFolders << sFolder;
    return Next(sTitle, sFilter);
}

void WriteBoxSTL(const QString& sPath, const float vMin[3], const float vMax[3])
{
    WriteBoxesSTL(sPath, {{vMin[0], vMin[1], vMin[2], vMax[0], vMax[1], vMax[2]}});
}

void WriteBoxesSTL(const QString& sPath, const std::vector<std::array<float, 6>>& vBoxes)
{
    // Two outward triangles per face; corner i has bit 0 for x, bit 1 for y,
    // bit 2 for z at the maximum.
    const int faces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                              {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    std::string sText = "solid box\n";
    for (const std::array<float, 6>& box : vBoxes) {
        // Corner 5 has bits 0 and 2 set, so it takes the maximum x, the minimum y and the maximum
        // z.
        auto corner = [&](int i) {
            return std::to_string(i & 1 ? box[3] : box[0]) + " " + std::to_string(i & 2 ? box[4] : box[1]) + " " +
                   std::to_string(i & 4 ? box[5] : box[2]);
        };
        for (const auto& face : faces) {
            // The normals are written as zero, so only the vertex order tells which way a facet
            // faces.
            sText += " facet normal 0 0 0\n  outer loop\n";
            for (int c : face) {
                sText += "   vertex " + corner(c) + "\n";
            }
            sText += "  endloop\n endfacet\n";
        }
    }
    sText += "endsolid box\n";
    WriteTextFile(sPath, sText);
}

void WriteMeshSTL(const QString& sPath, const xgm::VFTriangleMesh& mesh)
{
    // Binary STL layout: an 80-byte header, a 4-byte facet count, then 50 bytes per facet (12
    // floats and a 2-byte attribute). The header is blank because a leading "solid" is the mark of
    // an ASCII file.
    std::string sBytes(80, ' ');
    const uint32_t nFacets = static_cast<uint32_t>(mesh.GetTriangleCount());
    sBytes.append(reinterpret_cast<const char*>(&nFacets), 4);
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        Wm4::Vector3f p[3];
        mesh.GetTriVertices(*it, p);
        // The cross product of two edges follows the triangle's winding, so the stored normal
        // agrees with the corner order.
        Wm4::Vector3f n = (p[1] - p[0]).Cross(p[2] - p[0]);
        n.Normalize();
        const float facet[12] = {n.X(),    n.Y(),    n.Z(),    p[0].X(), p[0].Y(), p[0].Z(),
                                 p[1].X(), p[1].Y(), p[1].Z(), p[2].X(), p[2].Y(), p[2].Z()};
        sBytes.append(reinterpret_cast<const char*>(facet), sizeof(facet));
        sBytes.append(2, '\0');
    }
    std::ofstream out(sPath.toStdString(), std::ios::binary);
    out.write(sBytes.data(), static_cast<std::streamsize>(sBytes.size()));
}

std::string BinarySTLBytes(unsigned nFacets)
{
    std::string sBytes(80, ' ');
    sBytes.append(reinterpret_cast<const char*>(&nFacets), 4);
    for (unsigned i = 0; i < nFacets; ++i) {
        const float a = static_cast<float>(i), b = static_cast<float>(i + 1);
        // Facet i has its corners at the origin, (i, 1, 0) and (i + 1, 1, 0), so neighbours share
        // an edge. Two facets give 84 + 2 * 50 = 184 bytes.
        const float facet[12] = {0, 0, 1, 0, 0, 0, a, 1, 0, b, 1, 0};
        sBytes.append(reinterpret_cast<const char*>(facet), sizeof(facet));
        sBytes.append(2, '\0');
    }
    return sBytes;
}

QString NewTestFolder()
{
    static int s_nCount = 0;
    // The counter is raised before use, so the folders are files_1, files_2 and so on, and no two
    // calls in a program share one.
    const QString sFolder = TemporaryRoot() + QStringLiteral("/files_%1").arg(++s_nCount);
    QDir().mkpath(sFolder);
    return sFolder;
}

}  // namespace test
}  // namespace fc
