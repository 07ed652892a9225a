// Damaged and unexpected files in the real window: every way in (the file
// named at start-up, File > Import, a dropped file, File > Open) says what
// was wrong in a box naming the file and in the log, keeps only what the
// reader calls sound and leaves the scene alone when nothing was; meshes with
// coordinates no model has are refused; File > Open given a mesh opens it as
// a new scene; the import dialog lists OFF files. Loose triangles and
// triangles meeting only at corners open one triangle per facet, are saved
// with Save As, auto-saved and open again the same; a save to a full disk
// names the cause and keeps the file saved before, and a save removes the
// temporary files that killed saves of the scene left beside it. Two boxes stacked in one
// STL solid, imported with File > Import and split by Separate Shells
// (Shift+Y), give two closed objects of the boxes' volumes; a facet the file
// repeats is left out and the box says how many. A named pipe, a device, a
// folder or a socket named at start-up or chosen in File > Open is refused
// at once with a box saying what it is, and nothing opens (imported or
// dropped too). An OBJ whose material library or texture is no file opens,
// with a warning saying what that is; one naming a great many missing
// material libraries opens with a warning box of bounded length; one read
// whole whose material files cannot be used is not called damaged.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QCoreApplication>
#include <QFileInfo>
#include <QKeySequence>
#include <QMenuBar>
#include <QProcess>
#include <QTest>

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "BoundSocket.h"
#include "FennicTestUtil.h"
#include "FileCommandTestUtil.h"
#include "SceneGraph/MeshSO.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshUtilsMeasures.h"
#include "mesh/surface/GSurface.h"
#include "SceneGraph/Scene.h"
#include "WindowTestSupport.h"
#include "qtui/mainwindow/MainWindow.h"
#include "sys/AbstractUI.h"
#include "sys/AutoSaveManager.h"
#include "sys/Config.h"
#include "sys/startup/Startup.h"
#include "sys/fcLog.h"

namespace {

using namespace fc;

void PutU32(std::string& s, uint32_t n)
{
    for (int k = 0; k < 4; ++k) {
        s.push_back(static_cast<char>((n >> (8 * k)) & 0xFF));
    }
}

void PutFloat(std::string& s, float f)
{
    uint32_t n = 0;
    static_assert(sizeof(n) == sizeof(f), "32-bit floats");
    std::memcpy(&n, &f, sizeof(n));
    PutU32(s, n);
}

// A binary STL of an octahedron of the given radius claiming nClaimed facets
// (8 are there).
std::string Octahedron(uint32_t nClaimed, float fRadius = 1.0f)
{
    const float v[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    const int f[8][3] = {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4}, {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}};
    std::string s(80, ' ');
    PutU32(s, nClaimed);
    for (const auto& t : f) {
        for (int k = 0; k < 3; ++k) {
            PutFloat(s, 0.0f);
        }
        for (int c = 0; c < 3; ++c) {
            for (int k = 0; k < 3; ++k) {
                PutFloat(s, v[t[c]][k] * (k == 0 ? fRadius : 1.0f));
            }
        }
        s += std::string(2, '\0');
    }
    return s;
}

using Triangle9 = std::array<float, 9>;

// A binary STL of the facets, its header claiming nClaimed of them (0: as many
// as there are).
std::string FacetsSTL(const std::vector<Triangle9>& vFacets, uint32_t nClaimed = 0)
{
    std::string s(80, ' ');
    PutU32(s, nClaimed != 0 ? nClaimed : static_cast<uint32_t>(vFacets.size()));
    for (const Triangle9& t : vFacets) {
        for (int k = 0; k < 3; ++k) {
            PutFloat(s, 0.0f);
        }
        for (float f : t) {
            PutFloat(s, f);
        }
        s += std::string(2, '\0');
    }
    return s;
}

// Triangles far apart, as a download of separate pieces.
std::vector<Triangle9> LooseFacets(int n)
{
    std::vector<Triangle9> v;
    for (int i = 0; i < n; ++i) {
        const float x = 3.0f * static_cast<float>(i % 40), y = 3.0f * static_cast<float>(i / 40);
        v.push_back({x, y, 0, x + 1.0f + 0.01f * (i % 7), y, 0, x, y + 1, 0.25f});
    }
    return v;
}

// Each triangle shares one corner with the next.
std::vector<Triangle9> CornerChainFacets(int n)
{
    std::vector<Triangle9> v;
    for (int i = 0; i < n; ++i) {
        const float x = 2.0f * static_cast<float>(i);
        v.push_back({x, 0, 0, x + 2, 0, 0, x + 1, 1.5f, 0});
    }
    return v;
}

// Six triangles around one vertex, none sharing an edge.
std::vector<Triangle9> FanFacets()
{
    std::vector<Triangle9> v;
    for (int i = 0; i < 6; ++i) {
        const float a0 = static_cast<float>(i) * 1.0471976f, a1 = a0 + 0.5f;
        v.push_back({0, 0, 0, std::cos(a0), std::sin(a0), 0, std::cos(a1), std::sin(a1), 0});
    }
    return v;
}

// A closed 12-triangle box, a long thin triangle and four loose ones.
std::vector<Triangle9> DownloadMixFacets()
{
    const float c[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    const int q[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 4, 7, 3}};
    std::vector<Triangle9> v;
    for (const auto& quad : q) {
        for (const auto& t : {std::array<int, 3>{quad[0], quad[1], quad[2]}, std::array<int, 3>{quad[0], quad[2], quad[3]}}) {
            v.push_back({c[t[0]][0], c[t[0]][1], c[t[0]][2], c[t[1]][0], c[t[1]][1], c[t[1]][2], c[t[2]][0],
                         c[t[2]][1], c[t[2]][2]});
        }
    }
    v.push_back({5, 0, 0, 65, 0, 0, 35, 0.001f, 0});
    for (Triangle9 t : LooseFacets(4)) {
        for (int k = 1; k < 9; k += 3) {
            t[k] += 10.0f;
        }
        v.push_back(t);
    }
    return v;
}

std::string ZippedAmf()
{
    // A zip archive's local header and the start of a deflated entry.
    return std::string("PK\x03\x04\x14\x00\x00\x00\x08\x00", 10) + std::string(433, '\x5A');
}

std::string PlyOctahedron(int nFaces)
{
    std::string s =
        "ply\nformat ascii 1.0\nelement vertex 6\nproperty float x\nproperty float y\nproperty float z\n"
        "element face 8\nproperty list uchar int vertex_indices\nend_header\n"
        "1 0 0\n-1 0 0\n0 1 0\n0 -1 0\n0 0 1\n0 0 -1\n";
    const char* faces[8] = {"3 0 2 4\n", "3 2 1 4\n", "3 1 3 4\n", "3 3 0 4\n",
                            "3 2 0 5\n", "3 1 2 5\n", "3 3 1 5\n", "3 0 3 5\n"};
    for (int i = 0; i < nFaces; ++i) {
        s += faces[i];
    }
    return s;
}

std::string LogText()
{
    std::string s;
    fcLog::GetHistory(s);
    return s;
}

struct DamagedCase
{
    const char* pName;
    const char* pFile;
    std::function<std::string()> bytes;
    const char* pHeading;  // the box shown
    const char* pSaid;     // a phrase the box and the log hold
    size_t nTriangles;     // of the scene's one object; 0: nothing imported
};

std::ostream& operator<<(std::ostream& out, const DamagedCase& c) { return out << c.pName; }

enum class Way
{
    StartUp,
    ImportCommand,
    Dropped
};

using DamagedParam = std::tuple<DamagedCase, Way>;

class FileWindowTest : public fc::test::WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        if (!fc::test::HasDisplay()) {
            return;
        }
        Config::GetInstance()->SetDrawGrid(false);
        m_sFolder = fc::test::NewTestFolder();
    }

    void TearDown() override
    {
        WindowTest::TearDown();
        fc::test::DropQueuedAutoSaves();
    }

    QString Write(const char* pName, const std::string& sBytes)
    {
        const QString sPath = m_sFolder + QLatin1Char('/') + QLatin1String(pName);
        QFile file(sPath);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(sBytes.data(), static_cast<qint64>(sBytes.size()));
        return sPath;
    }

    std::shared_ptr<Scene> TheScene() { return m_pWindow->GetMainToolsContext()->GetScene(); }

    QString m_sFolder;
};

class MainWindowDamagedFilesTest : public FileWindowTest, public ::testing::WithParamInterface<DamagedParam>
{
};

std::string DamagedName(const ::testing::TestParamInfo<DamagedParam>& info)
{
    static const char* ways[] = {"StartUp", "ImportCommand", "Dropped"};
    return std::string(std::get<0>(info.param).pName) + ways[static_cast<int>(std::get<1>(info.param))];
}

const DamagedCase kDamaged[] = {
    {"CutShort", "cut.stl", [] { return Octahedron(8).substr(0, 84 + 6 * 50 + 20); }, "Warning",
     "STL file is truncated: read 6 of 8 facets", 6},
    // More facets than there are, but fewer than five times what the file's
    // size could hold: the facets there are count.
    {"ClaimsMore", "more.stl", [] { return Octahedron(40); }, "Warning",
     "STL file is truncated: read 8 of 40 facets", 8},
    {"TextNamedStl", "notes.stl", [] { return std::string(40, 'x') + "\nthis is a shopping list, not a mesh\n"
                                              + std::string(400, 'y'); },
     "Error opening file :", "does not start with \"solid\"", 0},
    {"PlyShort", "short.ply", [] { return PlyOctahedron(5); }, "Warning", "PLY file is truncated", 5},
    {"Absurd", "far.stl", [] { return Octahedron(8, 1e13f); }, "Error opening file :", "beyond 1e12", 0},
    {"NotFinite", "nan.stl", [] { return Octahedron(8, std::nanf("")); }, "Error opening file :", "finite", 0},
    // Ten loose triangles under a header claiming sixty million, far more
    // than the file could hold: refused with both counts, nothing added.
    {"ClaimsMillions", "millions.stl", [] { return FacetsSTL(LooseFacets(10), 60000000); }, "Error opening file :",
     "STL file is damaged: its header counts 60000000 facets, but the file holds 10", 0},
    // Notes with accents given an STL name: neither a text STL nor a binary
    // one of its size.
    {"NotesNamedStl", "notes_utf8.stl",
     [] {
         std::string s = "Notes \xE2\x80\x94 caf\xC3\xA9, th\xC3\xA9, cr\xC3\xA8me";
         s.resize(80, '.');
         for (int i = 0; i < 10; ++i) {
             s += "is it a mesh? No, a shopping list \xC3\xA0 lire.\n";
         }
         return s;
     },
     "Error opening file :", "nor a binary STL (its header would count 1763734377 facets", 0},
    {"ZippedAmf", "packed.amf", ZippedAmf, "Error opening file :", "compressed AMF is not read here", 0},
    {"PlyClaimsBillions", "billions.ply",
     [] {
         std::string s = PlyOctahedron(8);
         s.replace(s.find("vertex 6"), 8, "vertex 2147483648");
         return s;
     },
     "Error opening file :", "declares 2147483648 vertices and 8 faces", 0},
    {"PlyBillionsWithoutBody", "billions_header.ply",
     [] {
         std::string s = PlyOctahedron(0);
         s.replace(s.find("vertex 6"), 8, "vertex 2147483648");
         return s.substr(0, s.find("end_header\n") + 11);
     },
     "Error opening file :", "PLY file is truncated: read 0 of 2147483648 vertices, and none of its 8 faces", 0},
};

TEST_P(MainWindowDamagedFilesTest, AreNeverSilentAndKeepOnlyWhatIsSound)
{
    REQUIRE_DISPLAY();
    const DamagedCase& c = std::get<0>(GetParam());
    const Way way = std::get<1>(GetParam());
    fc::test::ScriptedBoxes boxes;
    fc::test::ScriptedFileDialogs dialogs;
    MainWindow* pWindow = Window();
    pWindow->InitializeUI(false);
    ShowAndActivate();
    const QString sPath = Write(c.pFile, c.bytes());
    const size_t nLogBefore = LogText().size();

    switch (way) {
    case Way::StartUp:
        pWindow->OpenFileAtStartup(sPath, false);
        break;
    case Way::ImportCommand:
        dialogs.qPaths = {sPath};
        pWindow->OnImportFile();
        break;
    case Way::Dropped:
        pWindow->OnRequestAppendOrOpenFile(sPath, false);
        break;
    }

    std::vector<const fc::test::ScriptedBoxes::Asked*> vShown;
    for (const auto& asked : boxes.vAsked) {
        if (asked.sHeading == QLatin1String(c.pHeading)) {
            vShown.push_back(&asked);
        }
    }
    ASSERT_EQ(vShown.size(), 1u) << "one box";
    EXPECT_TRUE(vShown[0]->sText.contains(sPath)) << vShown[0]->sText.toStdString();
    EXPECT_TRUE(vShown[0]->sText.contains(QString::fromUtf8(c.pSaid).toHtmlEscaped()) ||
                vShown[0]->sText.contains(QString::fromUtf8(c.pSaid)))
        << vShown[0]->sText.toStdString();
    const std::string sLog = LogText().substr(nLogBefore);
    EXPECT_NE(sLog.find(c.pSaid), std::string::npos) << sLog;
    EXPECT_NE(sLog.find(sPath.toStdString()), std::string::npos) << sLog;

    if (c.nTriangles == 0) {
        EXPECT_TRUE(TheScene()->GetObjects().empty()) << "nothing sound was read";
    } else {
        ASSERT_EQ(TheScene()->GetObjects().size(), 1u);
        const auto pMesh = std::dynamic_pointer_cast<MeshSO>(TheScene()->GetObjects()[0]);
        ASSERT_TRUE(pMesh);
        EXPECT_EQ(pMesh->GetSurface()->GetMesh()->GetTriangleCount(), c.nTriangles);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, MainWindowDamagedFilesTest,
                         ::testing::Combine(::testing::ValuesIn(kDamaged),
                                            ::testing::Values(Way::StartUp, Way::ImportCommand, Way::Dropped)),
                         DamagedName);

class MainWindowOpenMeshTest : public FileWindowTest
{
protected:
    // The shown window with a box opened from an STL file, saved with Save As
    // (Ctrl+Shift+S) to sScene.
    void SaveABoxAs(const QString& sScene, fc::test::ScriptedBoxes& boxes, fc::test::ScriptedFileDialogs& dialogs)
    {
        MainWindow* pWindow = Window();
        pWindow->InitializeUI(false);
        ShowAndActivate();
        const float vMin[3] = {0, 0, 0}, vMax[3] = {1, 2, 3};
        const QString sBox = m_sFolder + QStringLiteral("/box.stl");
        fc::test::WriteBoxSTL(sBox, vMin, vMax);
        ASSERT_EQ(pWindow->OpenFileAtStartup(sBox, false), 1);
        dialogs.qPaths = {sScene};
        QTest::keySequence(pWindow, QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_S));
        QCoreApplication::processEvents();
        ASSERT_TRUE(boxes.vAsked.empty()) << boxes.vAsked.front().sText.toStdString();
        ASSERT_TRUE(QFileInfo(sScene).isFile());
    }
};

struct LooseCase
{
    const char* pName;
    std::function<std::vector<Triangle9>()> facets;
};

std::ostream& operator<<(std::ostream& out, const LooseCase& c) { return out << c.pName; }

const LooseCase kLoose[] = {
    {"OneLoose", [] { return LooseFacets(1); }},
    {"TenLoose", [] { return LooseFacets(10); }},
    {"ThousandLoose", [] { return LooseFacets(1000); }},
    {"TenTouchingAtCorners", [] { return CornerChainFacets(10); }},
    {"FanAtOneVertex", FanFacets},
    {"DownloadMix", DownloadMixFacets},
};

class MainWindowLooseTrianglesTest : public FileWindowTest, public ::testing::WithParamInterface<LooseCase>
{
protected:
    // The one object's vertex positions, sorted, and its triangle count.
    std::pair<std::vector<std::array<float, 3>>, unsigned> TheMesh()
    {
        std::pair<std::vector<std::array<float, 3>>, unsigned> out{{}, 0};
        EXPECT_EQ(TheScene()->GetObjects().size(), 1u);
        if (TheScene()->GetObjects().size() != 1u) {
            return out;
        }
        const auto pMesh = std::dynamic_pointer_cast<MeshSO>(TheScene()->GetObjects()[0]);
        EXPECT_TRUE(pMesh);
        if (!pMesh) {
            return out;
        }
        const xgm::VFTriangleMesh& mesh = *pMesh->GetSurface()->GetMesh();
        for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
            const Wm4::Vector3f& p = mesh.GetVertexRef(*it);
            out.first.push_back({p[0], p[1], p[2]});
        }
        std::sort(out.first.begin(), out.first.end());
        out.second = mesh.GetTriangleCount();
        return out;
    }
};

// Opened as a file named on the command line, saved with Save As's keys,
// auto-saved, and opened again from the saved scene.
TEST_P(MainWindowLooseTrianglesTest, OpenOneTrianglePerFacetSaveAutoSaveAndReopenTheSame)
{
    REQUIRE_DISPLAY();
    const LooseCase& c = GetParam();
    fc::test::ScriptedBoxes boxes;
    fc::test::ScriptedFileDialogs dialogs;
    MainWindow* pWindow = Window();
    pWindow->InitializeUI(false);
    ShowAndActivate();
    const std::vector<Triangle9> vFacets = c.facets();
    const QString sPath = Write("pieces.stl", FacetsSTL(vFacets));
    const size_t nLogBefore = LogText().size();

    ASSERT_EQ(pWindow->OpenFileAtStartup(sPath, false), 1);
    const auto opened = TheMesh();
    EXPECT_EQ(opened.second, vFacets.size()) << "one triangle per facet";
    EXPECT_TRUE(boxes.vAsked.empty()) << boxes.vAsked.front().sText.toStdString();

    const QString sScene = m_sFolder + QStringLiteral("/pieces.fnx");
    dialogs.qPaths = {sScene};
    QTest::keySequence(pWindow, QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_S));
    QCoreApplication::processEvents();
    for (const auto& asked : boxes.vAsked) {
        ADD_FAILURE() << asked.sHeading.toStdString() << ": " << asked.sText.toStdString();
    }
    ASSERT_TRUE(QFileInfo(sScene).isFile());

    AutoSaveManager* pManager = AutoSaveManager::GetInstance();
    fc::test::DropQueuedAutoSaves();
    pWindow->OnForceAutosaveGeneration();
    ASSERT_EQ(pManager->GetQueueLength(), 1u) << "the scene was stored for auto-saving";
    EXPECT_TRUE(pManager->AutoSaveFile(pManager->TakeNextArchive()));
    const std::string sLog = LogText().substr(nLogBefore);
    EXPECT_EQ(sLog.find("could not be stored"), std::string::npos) << sLog;

    ASSERT_EQ(pWindow->OpenFileAtStartup(sScene, false), 1);
    const auto reopened = TheMesh();
    EXPECT_EQ(reopened.second, opened.second);
    EXPECT_EQ(reopened.first, opened.first);
}

INSTANTIATE_TEST_SUITE_P(Files, MainWindowLooseTrianglesTest, ::testing::ValuesIn(kLoose),
                         [](const ::testing::TestParamInfo<LooseCase>& info) { return std::string(info.param.pName); });

// A small disk of its own (a tmpfs in a mount namespace of this thread, so
// nothing outlives the test), filled up after a first save: the next save
// says why it failed, in the box and in the log, and the file saved before
// is left as it was.
// Runs in a process of its own (see the CMake list): the mount namespace it
// makes stays with the process's main thread.
TEST_F(MainWindowOpenMeshTest, SaveToAFullDiskNamesTheCauseAndKeepsTheFile)
{
    REQUIRE_DISPLAY();
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        GTEST_SKIP() << "making a mount namespace needs root: " << std::strerror(errno);
    }
    const QString sDisk = m_sFolder + QStringLiteral("/disk");
    ASSERT_TRUE(QDir().mkpath(sDisk));
    const std::string sDiskPath = sDisk.toStdString();
    if (::mount("tmpfs", sDiskPath.c_str(), "tmpfs", 0, "size=256k") != 0) {
        GTEST_SKIP() << "mounting a tmpfs: " << std::strerror(errno);
    }
    struct Unmount
    {
        std::string sPath;
        ~Unmount() { ::umount2(sPath.c_str(), MNT_DETACH); }
    } unmount{sDiskPath};

    fc::test::ScriptedBoxes boxes;
    fc::test::ScriptedFileDialogs dialogs;
    const QString sScene = sDisk + QStringLiteral("/scene.fnx");
    ASSERT_NO_FATAL_FAILURE(SaveABoxAs(sScene, boxes, dialogs));
    MainWindow* pWindow = Window();
    QFile saved(sScene);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray before = saved.readAll();
    saved.close();
    ASSERT_GT(before.size(), 0);

    {
        QFile filler(sDisk + QStringLiteral("/filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray chunk(4096, 'x');
        while (filler.write(chunk) == chunk.size()) {
        }
    }
    const size_t nLogBefore = LogText().size();
    QTest::keySequence(pWindow, QKeySequence::Save);
    QCoreApplication::processEvents();

    ASSERT_EQ(boxes.vAsked.size(), 1u) << "a box says the save failed";
    const QString sText = boxes.vAsked[0].sText;
    EXPECT_TRUE(sText.contains(sScene)) << sText.toStdString();
    EXPECT_TRUE(sText.contains(QStringLiteral("No space left on device"))) << sText.toStdString();
    const std::string sLog = LogText().substr(nLogBefore);
    EXPECT_NE(sLog.find("No space left on device"), std::string::npos) << sLog;
    EXPECT_NE(sLog.find(sScene.toStdString()), std::string::npos) << sLog;
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), before) << "the file saved before is untouched";
    EXPECT_EQ(QDir(sDisk).entryList(QDir::Files), (QStringList{QStringLiteral("filler"), QStringLiteral("scene.fnx")}))
        << "no partial file is left beside it";

    // Export's keys onto the full disk: the box says why too.
    boxes.vAsked.clear();
    dialogs.qPaths = {sDisk + QStringLiteral("/exported.stl")};
    QTest::keySequence(pWindow, QKeySequence(Qt::CTRL + Qt::Key_E));
    QCoreApplication::processEvents();
    ASSERT_EQ(boxes.vAsked.size(), 1u) << "a box says the export failed";
    EXPECT_TRUE(boxes.vAsked[0].sText.contains(QStringLiteral("No space left on device")))
        << boxes.vAsked[0].sText.toStdString();
    EXPECT_FALSE(QFileInfo::exists(sDisk + QStringLiteral("/exported.stl")));

    // Auto-saving to a full disk logs the cause too.
    const std::string sAutoSave = xgm::AbstractUI::GetAutoSavePath(true).toStdString();
    ASSERT_EQ(::mount("tmpfs", sAutoSave.c_str(), "tmpfs", 0, "size=16k"), 0) << std::strerror(errno);
    const Unmount unmountAutoSave{sAutoSave};
    {
        QFile filler(QString::fromStdString(sAutoSave) + QStringLiteral("/filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray chunk(4096, 'x');
        while (filler.write(chunk) == chunk.size()) {
        }
    }
    AutoSaveManager* pManager = AutoSaveManager::GetInstance();
    fc::test::DropQueuedAutoSaves();
    pWindow->OnForceAutosaveGeneration();
    ASSERT_EQ(pManager->GetQueueLength(), 1u);
    const size_t nAutoSaveLog = LogText().size();
    EXPECT_FALSE(pManager->AutoSaveFile(pManager->TakeNextArchive()));
    const std::string sAutoSaveLog = LogText().substr(nAutoSaveLog);
    EXPECT_NE(sAutoSaveLog.find("No space left on device"), std::string::npos) << sAutoSaveLog;
}

// Bounds an open that could wait for a writer on the named pipes given: once
// the bound has passed, each pipe is opened for writing and closed, so that
// a reader waiting on it sees its end and the test goes on to fail.
class PipeWatch
{
public:
    PipeWatch(std::vector<std::string> vPipes, std::chrono::seconds bound)
        : m_vPipes(std::move(vPipes)), m_Thread([this, bound] {
              std::unique_lock<std::mutex> lock(m_Mutex);
              if (m_Done.wait_for(lock, bound, [this] { return m_bDone; })) {
                  return;
              }
              m_bFired = true;
              for (const std::string& sPipe : m_vPipes) {
                  const int fd = ::open(sPipe.c_str(), O_WRONLY | O_NONBLOCK);
                  if (fd >= 0) {
                      ::close(fd);
                  }
              }
          })
    {
    }
    ~PipeWatch()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_bDone = true;
        }
        m_Done.notify_one();
        m_Thread.join();
    }
    // Whether an open waited past the bound.
    bool Fired()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_bFired;
    }

private:
    std::vector<std::string> m_vPipes;
    std::mutex m_Mutex;
    std::condition_variable m_Done;
    bool m_bDone = false, m_bFired = false;
    std::thread m_Thread;
};

// A named pipe, a device, a folder or a socket given where a model is
// expected, at start-up, through File > Open or File > Import, or dropped: one box that
// names the path and what it is, nothing opened, and the program never waits
// on it.
TEST_F(MainWindowOpenMeshTest, APipeADeviceOrAFolderIsRefusedAtOnce)
{
    REQUIRE_DISPLAY();
    fc::test::ScriptedBoxes boxes;
    fc::test::ScriptedFileDialogs dialogs;
    MainWindow* pWindow = Window();
    pWindow->InitializeUI(false);
    ShowAndActivate();
    const QString sPipe = m_sFolder + QStringLiteral("/pipe.stl"), sScenePipe = m_sFolder + QStringLiteral("/pipe.fnx");
    const QString sFolder = m_sFolder + QStringLiteral("/folder.stl"), sDevice = m_sFolder + QStringLiteral("/zero.stl");
    ASSERT_EQ(::mkfifo(sPipe.toUtf8().constData(), 0644), 0);
    ASSERT_EQ(::mkfifo(sScenePipe.toUtf8().constData(), 0644), 0);
    ASSERT_TRUE(QDir().mkdir(sFolder));
    ASSERT_EQ(::symlink("/dev/zero", sDevice.toUtf8().constData()), 0);
    const fc::test::BoundSocket socket("socket.stl");
    const QString sSocket = socket.Path();
    enum class Through
    {
        StartUp,
        OpenCommand,
        ImportCommand,
        Dropped
    };
    struct Case
    {
        QString sPath;
        Through way;
        const char* pWhat;
    };
    const Case cases[] = {
        {sPipe, Through::StartUp, "a named pipe"},     {sScenePipe, Through::StartUp, "a named pipe"},
        {sFolder, Through::StartUp, "a folder"},       {sDevice, Through::StartUp, "a device"},
        {sPipe, Through::OpenCommand, "a named pipe"}, {sScenePipe, Through::OpenCommand, "a named pipe"},
        {sFolder, Through::OpenCommand, "a folder"},   {sPipe, Through::ImportCommand, "a named pipe"},
        {sDevice, Through::ImportCommand, "a device"}, {sPipe, Through::Dropped, "a named pipe"},
        {sSocket, Through::StartUp, "a socket"},       {sSocket, Through::OpenCommand, "a socket"},
        {sSocket, Through::ImportCommand, "a socket"}, {sSocket, Through::Dropped, "a socket"},
    };
    const char* ways[] = {" at start-up", " through File > Open", " through File > Import", " dropped"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sPath.toStdString() + ways[static_cast<int>(c.way)]);
        boxes.vAsked.clear();
        PipeWatch watch({sPipe.toStdString(), sScenePipe.toStdString()}, std::chrono::seconds(30));
        switch (c.way) {
        case Through::StartUp:
            EXPECT_EQ(pWindow->OpenFileAtStartup(c.sPath, false), 0);
            break;
        case Through::OpenCommand:
            dialogs.qPaths = {c.sPath};
            pWindow->OnOpenFile();
            break;
        case Through::ImportCommand:
            dialogs.qPaths = {c.sPath};
            pWindow->OnImportFile();
            break;
        case Through::Dropped:
            pWindow->OnRequestAppendOrOpenFile(c.sPath, false);
            break;
        }
        EXPECT_FALSE(watch.Fired()) << "the open waited on the pipe";
        ASSERT_EQ(boxes.vAsked.size(), 1u);
        EXPECT_EQ(boxes.vAsked[0].sHeading, QStringLiteral("Error opening file :"));
        EXPECT_TRUE(boxes.vAsked[0].sText.contains(c.sPath)) << boxes.vAsked[0].sText.toStdString();
        EXPECT_TRUE(boxes.vAsked[0].sText.contains(QStringLiteral("is %1, not a file").arg(QLatin1String(c.pWhat))))
            << boxes.vAsked[0].sText.toStdString();
        EXPECT_TRUE(TheScene()->GetObjects().empty());
    }
}

// One textured triangle whose material library is sLibrary.
std::string TexturedTriangleOBJ(const std::string& sLibrary)
{
    return "mtllib " + sLibrary + "\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nusemtl m\nf 1/1 2/2 3/3\n";
}

// An OBJ whose material library or texture is a named pipe, a device or a
// folder, opened with File > Import or File > Open with materials and
// textures on: the triangle opens at once, and one warning box names the
// model and says what the material file is; the program never waits on the
// pipe.
TEST_F(MainWindowOpenMeshTest, MaterialFilesThatAreNoFilesAreNamedAndTheModelOpens)
{
    REQUIRE_DISPLAY();
    fc::test::ScriptedBoxes boxes;
    fc::test::ScriptedFileDialogs dialogs;
    Config::GetInstance()->SetAlwaysImportTextures(true);
    MainWindow* pWindow = Window();
    pWindow->InitializeUI(false);
    ShowAndActivate();
    const std::string sFolder = m_sFolder.toStdString();
    ASSERT_EQ(::mkfifo((sFolder + "/fifo.mtl").c_str(), 0644), 0);
    ASSERT_EQ(::mkfifo((sFolder + "/fifo.png").c_str(), 0644), 0);
    ASSERT_EQ(::symlink("/dev/zero", (sFolder + "/zero.mtl").c_str()), 0);
    ASSERT_EQ(::symlink("/dev/zero", (sFolder + "/zero.png").c_str()), 0);
    ASSERT_TRUE(QDir().mkdir(m_sFolder + QStringLiteral("/folder.mtl")));
    ASSERT_TRUE(QDir().mkdir(m_sFolder + QStringLiteral("/folder.png")));
    Write("pipe_map.mtl", "newmtl m\nmap_Kd fifo.png\n");
    Write("zero_map.mtl", "newmtl m\nmap_Kd zero.png\n");
    Write("folder_map.mtl", "newmtl m\nmap_Kd folder.png\n");
    struct Case
    {
        const char* pModel;
        const char* pLibrary;
        const char* pSaid;
    };
    const Case cases[] = {
        {"pipe_lib.obj", "fifo.mtl", "Material file \"fifo.mtl\" is a named pipe, not a file"},
        {"zero_lib.obj", "zero.mtl", "Material file \"zero.mtl\" is a device, not a file"},
        {"folder_lib.obj", "folder.mtl", "Material file \"folder.mtl\" is a folder, not a file"},
        {"pipe_map.obj", "pipe_map.mtl", "Texture \"fifo.png\" of material \"m\" is a named pipe, not a file"},
        {"zero_map.obj", "zero_map.mtl", "Texture \"zero.png\" of material \"m\" is a device, not a file"},
        {"folder_map.obj", "folder_map.mtl", "Texture \"folder.png\" of material \"m\" is a folder, not a file"},
    };
    for (const Case& c : cases) {
        for (const bool bImport : {true, false}) {
            SCOPED_TRACE(std::string(c.pModel) + (bImport ? " through File > Import" : " through File > Open"));
            const QString sModel = Write(c.pModel, TexturedTriangleOBJ(c.pLibrary));
            boxes.vAsked.clear();
            TheScene()->Clear();
            const size_t nLogBefore = LogText().size();
            PipeWatch watch({sFolder + "/fifo.mtl", sFolder + "/fifo.png"}, std::chrono::seconds(30));
            dialogs.qPaths = {sModel};
            if (bImport) {
                pWindow->OnImportFile();
            } else {
                pWindow->OnOpenFile();
            }
            EXPECT_FALSE(watch.Fired()) << "the import waited on the pipe";
            ASSERT_EQ(boxes.vAsked.size(), 1u);
            EXPECT_EQ(boxes.vAsked[0].sHeading, QStringLiteral("Warning"));
            EXPECT_TRUE(boxes.vAsked[0].sText.contains(sModel)) << boxes.vAsked[0].sText.toStdString();
            EXPECT_TRUE(boxes.vAsked[0].sText.contains(QString::fromUtf8(c.pSaid).toHtmlEscaped()))
                << boxes.vAsked[0].sText.toStdString();
            EXPECT_NE(LogText().substr(nLogBefore).find(c.pSaid), std::string::npos);
            ASSERT_EQ(TheScene()->GetObjects().size(), 1u);
            const auto pMesh = std::dynamic_pointer_cast<MeshSO>(TheScene()->GetObjects()[0]);
            ASSERT_TRUE(pMesh);
            EXPECT_EQ(pMesh->GetSurface()->GetMesh()->GetTriangleCount(), 1u);
        }
    }
    Config::GetInstance()->SetAlwaysImportTextures(false);
}

// An OBJ that names a great many material libraries that are not there (a
// converter's output, a damaged download), or one of absurd length, opened
// with File > Import: the model opens, and the warning box lists only the
// first warnings, each of bounded length, and says how many more there
// were; the log does not take one line per library either.
TEST_F(MainWindowOpenMeshTest, AFileOfManyWarningsOpensWithABoundedWarningBox)
{
    REQUIRE_DISPLAY();
    fc::test::ScriptedBoxes boxes;
    fc::test::ScriptedFileDialogs dialogs;
    MainWindow* pWindow = Window();
    pWindow->InitializeUI(false);
    ShowAndActivate();
    const std::string sTriangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    struct Case
    {
        const char* pModel;
        std::function<std::string()> text;
        int nWarnings;      // what the reader leaves
        const char* pMore;  // what the box says of those it does not list; null: lists all
    };
    const Case cases[] = {
        {"many.obj",
         [&] {
             std::string s;
             for (int i = 0; i < 200000; ++i) {
                 s += "mtllib m" + std::to_string(i) + ".mtl\n";
             }
             return s + sTriangle;
         },
         200000, "and 199980 more warnings"},
        {"few.obj", [&] { return "mtllib a.mtl\nmtllib b.mtl\n" + sTriangle; }, 2, nullptr},
        {"long_name.obj", [&] { return "mtllib " + std::string(2000000, 'n') + ".mtl\n" + sTriangle; }, 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pModel);
        const QString sModel = Write(c.pModel, c.text());
        boxes.vAsked.clear();
        TheScene()->Clear();
        const size_t nLogBefore = LogText().size();
        dialogs.qPaths = {sModel};
        pWindow->OnImportFile();
        ASSERT_EQ(TheScene()->GetObjects().size(), 1u);
        ASSERT_EQ(boxes.vAsked.size(), 1u);
        const QString sText = boxes.vAsked[0].sText;
        EXPECT_EQ(boxes.vAsked[0].sHeading, QStringLiteral("Warning"));
        EXPECT_TRUE(sText.contains(sModel));
        const int nListed = sText.count(QStringLiteral("Cannot open material file"));
        EXPECT_EQ(nListed, std::min(c.nWarnings, 20));
        EXPECT_LT(sText.size(), 20 * 400 + 2000) << "a box a window can lay out";
        if (c.pMore != nullptr) {
            EXPECT_TRUE(sText.contains(QLatin1String(c.pMore))) << sText.left(3000).toStdString();
        } else {
            EXPECT_FALSE(sText.contains(QStringLiteral("more warnings"))) << sText.left(3000).toStdString();
        }
        EXPECT_TRUE(sText.contains(QStringLiteral("Kept 1 triangles and 3 vertices in 1 object(s).")));
        const std::string sLog = LogText().substr(nLogBefore);
        size_t nLogLines = 0;
        for (size_t n = sLog.find("Cannot open material file"); n != std::string::npos;
             n = sLog.find("Cannot open material file", n + 1)) {
            ++nLogLines;
        }
        EXPECT_LE(nLogLines, 1000u);
        EXPECT_GE(nLogLines, static_cast<size_t>(std::min(c.nWarnings, 1000)));
    }
}

// An OBJ whose faces are all read, but whose material library or texture
// cannot be used (not there, or outside the model's folder), opened with
// File > Open or File > Import with textures on: the box names the file at
// fault and says the model was read whole, not that it is damaged. A model
// that is damaged as well still says so, and lists both.
TEST_F(MainWindowOpenMeshTest, AModelReadWholeIsNotCalledDamagedForItsMaterialFiles)
{
    REQUIRE_DISPLAY();
    fc::test::ScriptedBoxes boxes;
    fc::test::ScriptedFileDialogs dialogs;
    const bool bTexturesBefore = Config::GetInstance()->GetAlwaysImportTextures();
    Config::GetInstance()->SetAlwaysImportTextures(true);
    MainWindow* pWindow = Window();
    pWindow->InitializeUI(false);
    ShowAndActivate();
    ASSERT_TRUE(QDir().mkdir(m_sFolder + QStringLiteral("/model")));
    Write("outside.mtl", "newmtl m\n");
    Write("model/gone_map.mtl", "newmtl m\nmap_Kd gone.png\n");
    const std::string sTriangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nusemtl m\nf 1/1 2/2 3/3\n";
    const char* const pWhole = "was read whole and every face was imported";
    const char* const pDamaged = "is damaged; what could be read was imported";
    struct Case
    {
        const char* pModel;
        std::string sText;
        std::vector<const char*> vSaid;  // each listed in the box and logged
        bool bDamaged;
    };
    const Case cases[] = {
        {"model/missing_map.obj", "mtllib gone_map.mtl\n" + sTriangle,
         {"Texture \"gone.png\" of material \"m\" could not be read and shows red"}, false},
        {"model/missing_library.obj", "mtllib gone.mtl\n" + sTriangle, {"Cannot open material file gone.mtl"}, false},
        {"model/outside_library.obj", "mtllib ../outside.mtl\n" + sTriangle,
         {"Material file \"../outside.mtl\" lies outside the model's folder and was not read"}, false},
        {"model/damaged.obj", "mtllib gone_map.mtl\n" + sTriangle + "f 1 1 2\n",
         {"Left out 1 of 2 OBJ faces", "Texture \"gone.png\" of material \"m\" could not be read and shows red"},
         true},
    };
    for (const Case& c : cases) {
        for (const bool bImport : {true, false}) {
            SCOPED_TRACE(std::string(c.pModel) + (bImport ? " through File > Import" : " through File > Open"));
            const QString sModel = Write(c.pModel, c.sText);
            boxes.vAsked.clear();
            TheScene()->Clear();
            const size_t nLogBefore = LogText().size();
            dialogs.qPaths = {sModel};
            if (bImport) {
                pWindow->OnImportFile();
            } else {
                pWindow->OnOpenFile();
            }
            ASSERT_EQ(boxes.vAsked.size(), 1u);
            const QString sText = boxes.vAsked[0].sText;
            EXPECT_EQ(boxes.vAsked[0].sHeading, QStringLiteral("Warning"));
            EXPECT_TRUE(sText.contains(sModel)) << sText.toStdString();
            EXPECT_EQ(sText.contains(QLatin1String(pWhole)), !c.bDamaged) << sText.toStdString();
            EXPECT_EQ(sText.contains(QLatin1String(pDamaged)), c.bDamaged) << sText.toStdString();
            const std::string sLog = LogText().substr(nLogBefore);
            for (const char* pSaid : c.vSaid) {
                EXPECT_TRUE(sText.contains(QString::fromUtf8(pSaid).toHtmlEscaped())) << pSaid << "\n"
                                                                                       << sText.toStdString();
                EXPECT_NE(sLog.find(pSaid), std::string::npos) << pSaid;
            }
            EXPECT_TRUE(sText.contains(QStringLiteral("Kept 1 triangles and 3 vertices in 1 object(s).")))
                << sText.toStdString();
            ASSERT_EQ(TheScene()->GetObjects().size(), 1u);
            const auto pMesh = std::dynamic_pointer_cast<MeshSO>(TheScene()->GetObjects()[0]);
            ASSERT_TRUE(pMesh);
            EXPECT_EQ(pMesh->GetSurface()->GetMesh()->GetTriangleCount(), 1u);
        }
    }
    Config::GetInstance()->SetAlwaysImportTextures(bTexturesBefore);
}

// File > Open given a mesh: a new scene of that mesh, not "possibly corrupt".
TEST_F(MainWindowOpenMeshTest, OpenGivenAMeshOpensItAsANewScene)
{
    REQUIRE_DISPLAY();
    fc::test::ScriptedBoxes boxes;
    fc::test::ScriptedFileDialogs dialogs;
    MainWindow* pWindow = Window();
    pWindow->InitializeUI(false);
    ShowAndActivate();
    // The import dialog offers OFF files.
    dialogs.qPaths = {QString()};
    pWindow->OnImportFile();
    ASSERT_FALSE(dialogs.vFilters.isEmpty());
    EXPECT_TRUE(dialogs.vFilters.back().contains(QStringLiteral("*.off"))) << dialogs.vFilters.back().toStdString();

    const float vMin[3] = {0, 0, 0}, vMax[3] = {1, 2, 3};
    const QString sBox = m_sFolder + QStringLiteral("/box.STL");
    fc::test::WriteBoxSTL(sBox, vMin, vMax);
    const QString sOff = Write("octa.off", "OFF\n6 8 0\n1 0 0\n-1 0 0\n0 1 0\n0 -1 0\n0 0 1\n0 0 -1\n"
                                            "3 0 2 4\n3 2 1 4\n3 1 3 4\n3 3 0 4\n3 2 0 5\n3 1 2 5\n3 3 1 5\n3 0 3 5\n");
    for (const QString& sPath : {sBox, sOff}) {
        SCOPED_TRACE(sPath.toStdString());
        boxes.vAsked.clear();
        boxes.qAnswers = {0};  // discard the scene opened before
        dialogs.qPaths = {sPath};
        pWindow->OnOpenFile();
        for (const auto& asked : boxes.vAsked) {
            EXPECT_FALSE(asked.sText.contains(QStringLiteral("could not be read"))) << asked.sText.toStdString();
        }
        ASSERT_EQ(TheScene()->GetObjects().size(), 1u);
        EXPECT_TRUE(pWindow->windowTitle().endsWith(QFileInfo(sPath).fileName())) << pWindow->windowTitle().toStdString();
    }

    // An OFF file named at start-up opens too.
    EXPECT_TRUE(IsStartupFileName(sOff));
    EXPECT_EQ(pWindow->OpenFileAtStartup(sOff, false), 1);
    EXPECT_EQ(TheScene()->GetObjects().size(), 1u);
}

// Importing into an empty scene brings the full menu bar (Save among it);
// removing the last object brings the empty scene's bar back.
TEST_F(MainWindowOpenMeshTest, TheMenuBarFollowsWhetherTheSceneHasObjects)
{
    REQUIRE_DISPLAY();
    fc::test::ScriptedBoxes boxes;
    fc::test::ScriptedFileDialogs dialogs;
    MainWindow* pWindow = Window();
    pWindow->InitializeUI(false);
    ShowAndActivate();
    pWindow->BuildEmptySceneMenuBar();
    auto MenuTexts = [pWindow] {
        QStringList v;
        for (QAction* pMenu : pWindow->menuBar()->actions()) {
            v << pMenu->text();
        }
        return v;
    };
    const QStringList vEmpty = MenuTexts();
    const float vMin[3] = {0, 0, 0}, vMax[3] = {1, 1, 1};
    const QString sBox = m_sFolder + QStringLiteral("/box.stl");
    fc::test::WriteBoxSTL(sBox, vMin, vMax);
    dialogs.qPaths = {sBox};
    pWindow->OnImportFile();
    QCoreApplication::processEvents();
    ASSERT_EQ(TheScene()->GetObjects().size(), 1u);
    EXPECT_EQ(pWindow->GetMenuBarKind(), 2);
    EXPECT_NE(MenuTexts(), vEmpty);
    ASSERT_NE(pWindow->GetAction(MainWindow::ActSave), nullptr);
    EXPECT_TRUE(pWindow->GetAction(MainWindow::ActSave)->isEnabled());

    TheScene()->SelectAll();
    for (const auto& pObject : std::vector<std::shared_ptr<SceneObject>>(TheScene()->GetObjects())) {
        TheScene()->RemoveSceneObject(pObject);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(pWindow->GetMenuBarKind(), 1);
    EXPECT_EQ(MenuTexts(), vEmpty);
}

// After an import into an empty scene, the full bar's Save, Save As and
// Export keys act on the imported object.
TEST_F(MainWindowOpenMeshTest, SaveSaveAsAndExportKeysActOnImportedObjects)
{
    REQUIRE_DISPLAY();
    fc::test::ScriptedBoxes boxes;
    fc::test::ScriptedFileDialogs dialogs;
    MainWindow* pWindow = Window();
    pWindow->InitializeUI(false);
    ShowAndActivate();
    pWindow->BuildEmptySceneMenuBar();
    const float vMin[3] = {0, 0, 0}, vMax[3] = {1, 2, 3};
    const QString sBox = m_sFolder + QStringLiteral("/box.stl");
    fc::test::WriteBoxSTL(sBox, vMin, vMax);
    dialogs.qPaths = {sBox};
    pWindow->OnImportFile();
    QCoreApplication::processEvents();
    ASSERT_EQ(TheScene()->GetObjects().size(), 1u);
    ASSERT_EQ(pWindow->GetMenuBarKind(), 2);

    const struct
    {
        QKeySequence keys;
        const char* pFile;
    } cases[] = {
        {QKeySequence::Save, "saved.fnx"},
        {QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_S), "saved as.fnx"},
        {QKeySequence(Qt::CTRL + Qt::Key_E), "exported.stl"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pFile);
        const QString sPath = m_sFolder + QLatin1Char('/') + QLatin1String(c.pFile);
        dialogs.qPaths = {sPath};
        const int nAsked = dialogs.vTitles.size();
        QTest::keySequence(pWindow, c.keys);
        QCoreApplication::processEvents();
        EXPECT_EQ(dialogs.vTitles.size(), nAsked + 1) << "the key asked where to write";
        ASSERT_TRUE(QFileInfo(sPath).isFile());
        EXPECT_GT(QFileInfo(sPath).size(), 0);
    }
    // The exported file holds the imported box, and the saved scene opens to it.
    EXPECT_EQ(pWindow->OpenFileAtStartup(m_sFolder + QStringLiteral("/exported.stl"), false), 1);
    ASSERT_EQ(TheScene()->GetObjects().size(), 1u);
    const auto pMesh = std::dynamic_pointer_cast<MeshSO>(TheScene()->GetObjects()[0]);
    ASSERT_TRUE(pMesh);
    EXPECT_EQ(pMesh->GetSurface()->GetMesh()->GetTriangleCount(), 12);
}

// A save killed after it had begun its temporary file (kill -9, a crash, the
// power gone) left ".scene.fnx.<pid>.<n>.<hex>.tmp" beside the scene for
// good. Ctrl+S now removes the scene's temporary files of processes that
// have ended; those of saves that may still be going (this process's, a
// running program's) stay, and so do the files of other names.
TEST_F(MainWindowOpenMeshTest, SaveRemovesTheTemporaryFilesThatEndedSavesLeftBesideTheScene)
{
    REQUIRE_DISPLAY();
    fc::test::ScriptedBoxes boxes;
    fc::test::ScriptedFileDialogs dialogs;
    const QString sScene = m_sFolder + QStringLiteral("/scene.fnx");
    ASSERT_NO_FATAL_FAILURE(SaveABoxAs(sScene, boxes, dialogs));
    MainWindow* pWindow = Window();

    // A program that has ended, and one that runs until the case ends.
    QProcess ended;
    ended.start(QStringLiteral("true"), QStringList());
    ASSERT_TRUE(ended.waitForStarted(10000));
    const qint64 nEnded = ended.processId();
    ASSERT_TRUE(ended.waitForFinished(10000));
    QProcess running;
    running.start(QStringLiteral("cat"), QStringList());
    ASSERT_TRUE(running.waitForStarted(10000));
    const qint64 nRunning = running.processId();
    const qint64 nOwn = ::getpid();

    const struct
    {
        QString sName;
        bool bRemoved;
    } files[] = {
        {QStringLiteral(".scene.fnx.%1.0.3a7f09c1e2.tmp").arg(nEnded), true},
        {QStringLiteral(".scene.fnx.%1.5.b2.tmp").arg(nEnded), true},
        {QStringLiteral(".scene.fnx.%1.7.3a7f09c1e2.tmp").arg(nOwn), false},
        {QStringLiteral(".scene.fnx.%1.0.3a7f09c1e2.tmp").arg(nRunning), false},
        {QStringLiteral(".other.fnx.%1.0.3a7f09c1e2.tmp").arg(nEnded), false},
        {QStringLiteral(".scene.fnx.%1.0.3a7f09c1e2.tmp.old").arg(nEnded), false},
    };
    for (const auto& file : files) {
        Write(file.sName.toUtf8().constData(), "a part of a scene");
    }
    QTest::keySequence(pWindow, QKeySequence::Save);
    QCoreApplication::processEvents();
    EXPECT_TRUE(boxes.vAsked.empty());
    for (const auto& file : files) {
        EXPECT_EQ(QFileInfo::exists(m_sFolder + QLatin1Char('/') + file.sName), !file.bRemoved)
            << file.sName.toStdString();
    }
    EXPECT_TRUE(QFileInfo(sScene).isFile());
    EXPECT_EQ(pWindow->OpenFileAtStartup(sScene, false), 1);
    EXPECT_EQ(TheScene()->GetObjects().size(), 1u);
    running.closeWriteChannel();
    EXPECT_TRUE(running.waitForFinished(10000));
}

// Two 10 mm boxes stacked in one ASCII STL solid, as a CAD program exports
// an assembly (the lower box's top and the upper box's bottom split along
// the same diagonal); bRepeat gives the first facet twice.
std::string StackedBoxesText(bool bRepeat)
{
    const QString sScratch = fc::test::NewTestFolder() + QStringLiteral("/stacked.stl");
    fc::test::WriteBoxesSTL(sScratch, {{0, 0, 0, 10, 10, 10}, {0, 0, 10, 10, 10, 20}});
    std::string sText = fc::test::ReadTextFile(sScratch);
    if (bRepeat) {
        const size_t nStart = sText.find(" facet");
        const size_t nEnd = sText.find("endfacet\n", nStart) + 9;
        sText.insert(nEnd, sText.substr(nStart, nEnd - nStart));
    }
    return sText;
}

// The volume the triangles enclose, in the file's units: the mesh is scaled
// into scene units on import, so its height is compared with the file's.
double FileVolume(const xgm::VFTriangleMesh& mesh, double dFileHeight, double dMeshHeight)
{
    double dSum = 0.0;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        Wm4::Vector3f p[3];
        mesh.GetTriVertices(*it, p);
        const Wm4::Vector3d a(p[0][0], p[0][1], p[0][2]), b(p[1][0], p[1][1], p[1][2]), c(p[2][0], p[2][1], p[2][2]);
        dSum += a.Dot(b.Cross(c));
    }
    const double dScale = dFileHeight / dMeshHeight;
    return dSum / 6.0 * dScale * dScale * dScale;
}

class MainWindowTouchingSolidsTest : public FileWindowTest, public ::testing::WithParamInterface<bool>
{
};

// File > Import of the stacked boxes gives one object of all 24 triangles
// (less a repeat, which the warning box counts); Shift+Y on it gives two
// closed objects of 1000 mm^3 each.
TEST_P(MainWindowTouchingSolidsTest, StackedBoxesImportAndSeparateIntoTwoClosedBoxes)
{
    REQUIRE_DISPLAY();
    const bool bRepeat = GetParam();
    fc::test::ScriptedBoxes boxes;
    fc::test::ScriptedFileDialogs dialogs;
    MainWindow* pWindow = Window();
    pWindow->InitializeUI(false);
    ShowAndActivate();
    pWindow->BuildEmptySceneMenuBar();
    const QString sPath = Write("stacked.stl", StackedBoxesText(bRepeat));
    dialogs.qPaths = {sPath};
    ASSERT_NE(pWindow->GetAction(MainWindow::ActImport), nullptr);
    pWindow->GetAction(MainWindow::ActImport)->trigger();
    QCoreApplication::processEvents();

    std::vector<std::string> vWarnings;
    for (const auto& asked : boxes.vAsked) {
        vWarnings.push_back((asked.sHeading + " / " + asked.sText).toStdString());
    }
    if (bRepeat) {
        ASSERT_EQ(vWarnings.size(), 1u);
        EXPECT_NE(vWarnings[0].find("Warning / "), std::string::npos) << vWarnings[0];
        EXPECT_NE(vWarnings[0].find("Left out 1 triangles that repeat the corners of another triangle in the same order"),
                  std::string::npos)
            << vWarnings[0];
    } else {
        EXPECT_TRUE(vWarnings.empty()) << ::testing::PrintToString(vWarnings);
    }
    const std::shared_ptr<Scene> pScene = TheScene();
    ASSERT_EQ(pScene->GetObjects().size(), 1u);
    const auto pObject = std::dynamic_pointer_cast<MeshSO>(pScene->GetObjects()[0]);
    ASSERT_TRUE(pObject);
    EXPECT_EQ(pObject->GetSurface()->GetMesh()->GetTriangleCount(), 24u);
    EXPECT_EQ(pObject->GetSurface()->GetMesh()->CountOpenEdges(), 0u) << "no boundary or non-manifold edge";
    Wm4::AxisAlignedBox3f box;
    pObject->GetSurface()->GetMesh()->GetBounds(box);
    const double dMeshHeight = std::max({box.Max[0] - box.Min[0], box.Max[1] - box.Min[1], box.Max[2] - box.Min[2]});
    ASSERT_GT(dMeshHeight, 0.0);

    pScene->ClearSelection();
    pScene->SelectObject(pObject, false, false);
    QCoreApplication::processEvents();
    QTest::keyClick(pWindow, Qt::Key_Y, Qt::ShiftModifier);
    QCoreApplication::processEvents();
    ASSERT_EQ(pScene->GetObjects().size(), 2u) << "Separate Shells made two objects";
    for (const auto& pShell : pScene->GetObjects()) {
        const auto pMesh = std::dynamic_pointer_cast<MeshSO>(pShell);
        ASSERT_TRUE(pMesh);
        const xgm::VFTriangleMesh& mesh = *pMesh->GetSurface()->GetMesh();
        EXPECT_EQ(mesh.GetTriangleCount(), 12u);
        EXPECT_TRUE(MeshUtils::IsClosed(mesh));
        EXPECT_EQ(mesh.CountOpenEdges(), 0u);
        EXPECT_NEAR(FileVolume(mesh, 20.0, dMeshHeight), 1000.0, 1e-2);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, MainWindowTouchingSolidsTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "WithARepeatedFacet" : "AsExported");
                         });

}  // namespace
