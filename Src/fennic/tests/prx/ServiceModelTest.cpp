// The print services' models of the print objects: their measures in
// millimetres, cubic and square centimetres, when they announce a change,
// and the files they write for upload (names, folders, orientation, units);
// the services' materials with their colours and display names.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStringList>
#include <QTextStream>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Core/ActionHistory.h"
#include "PrintServicesScene.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/io/MeshFileReader.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshUtilsMeasures.h"
#include "prx/model/PRXTool.h"
#include "prx/services/IMaterial.h"
#include "prx/services/IMaterialiseMaterial.h"
#include "prx/services/SculpteoMaterial.h"
#include "prx/services/ServiceModel.h"
#include "prx/services/ShapewaysMaterial.h"
#include "prx/services/ThreeDHubMaterial.h"

namespace prx {
namespace {

// Keeps account of the folders the exports make, so that TearDown can delete them even when a test
// stops early. That works for exports made through Export(); a direct call of ExportForUpload
// leaves its folder behind.
class ServiceModelTest : public test::PrintServicesScene
{
protected:
    void TearDown() override
    {
        // A test may have removed a folder already; removeRecursively counts a missing one as
        // done.
        for (const QString& sFolder : m_vExportFolders) {
            QDir(sFolder).removeRecursively();
        }
        test::PrintServicesScene::TearDown();
    }

    // A box from the origin to vMax. A failed renaming is recorded, but the object is returned all
    // the same, because ASSERT cannot be used in a function that returns a value.
    std::shared_ptr<fc::MeshSO> Named(const std::wstring& sName, const Wm4::Vector3f& vMax)
    {
        std::shared_ptr<fc::MeshSO> pObject = Add(Wm4::Vector3f(0, 0, 0), vMax);
        EXPECT_TRUE(Scene().SetObjectName(pObject, sName, false));
        return pObject;
    }
    QString Export(ServiceModel& model, int nUnits, const QString& sExtension)
    {
        const QString sPath = model.ExportForUpload(nUnits, sExtension);
        // An empty path must not get into the list: QDir takes an empty name for the current
        // directory, and TearDown would delete that with all its contents.
        if (!sPath.isEmpty()) {
            m_vExportFolders.append(QFileInfo(sPath).absolutePath());
        }
        return sPath;
    }

    QStringList m_vExportFolders;
};

// ---- measuring ---------------------------------------------------------------------------

struct MeasureCase
{
    // Becomes the end of the test's name, where GoogleTest allows letters, digits and underscores
    // but no spaces.
    const char* pName;
    int nUnits;
    // The measures are divided by this: with 25.4, a side of 10 in the scene is 10 / 25.4, about
    // 0.394 mm.
    double dWorldToScene;
    double dSize, dVolume, dArea;  // mm, cm³, cm²
};

class ServiceModelMeasureTest : public ServiceModelTest, public ::testing::WithParamInterface<MeasureCase>
{
};

TEST_P(ServiceModelMeasureTest, ATenUnitCubeMeasuresInMillimetresAndCentimetres)
{
    const MeasureCase& c = GetParam();
    // Unit and scale are set before the print tool starts, and the cube stays the same in every
    // case, so differences in the results come from these two alone.
    Scene().SetUnits(c.nUnits, false);
    Scene().SetSceneTransform(
        xgm::XForm3d(Wm4::Vector3d(0, 0, 0), c.dWorldToScene, Wm4::Matrix3d(false), Wm4::Vector3d(0, 0, 0)));
    const std::shared_ptr<fc::MeshSO> pCube = Add(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(10, 10, 10));
    ASSERT_NE(Start(), nullptr);
    ServiceModel model(pCube);
    model.UpdateDimensions();
    for (double dSize : {model.m_dSizeX, model.m_dSizeY, model.m_dSizeZ}) {
        // The tolerance grows with the expected value, as the cases reach from less than a
        // thousandth of a cm³ to over 16000.
        EXPECT_NEAR(dSize, c.dSize, 1e-5 * c.dSize);
    }
    EXPECT_NEAR(model.m_dVolume, c.dVolume, 1e-5 * c.dVolume);
    EXPECT_NEAR(model.m_dArea, c.dArea, 1e-5 * c.dArea);
}

// For inches, 10 units are 254 mm or 25.4 cm, which gives 25.4³ = 16387.064 cm³ and 6 * 25.4² =
// 3870.96 cm². For centimetres, the side is 100 mm or 10 cm, hence 1000 cm³ and 600 cm².
INSTANTIATE_TEST_SUITE_P(
    Scenes, ServiceModelMeasureTest,
    ::testing::Values(MeasureCase{"millimetres", 3, 1.0, 10.0, 1.0, 6.0},
                      MeasureCase{"centimetres", 1, 1.0, 100.0, 1000.0, 600.0},
                      MeasureCase{"inches", 2, 1.0, 254.0, 16387.064, 3870.96},
                      MeasureCase{"scaled", 3, 25.4, 10.0 / 25.4, 1.0 / (25.4 * 25.4 * 25.4), 6.0 / (25.4 * 25.4)}),
    [](const ::testing::TestParamInfo<MeasureCase>& info) { return std::string(info.param.pName); });

TEST_F(ServiceModelTest, OnlyAChangedMeasureIsAnnouncedAndAPendingScaleIsBakedInFirst)
{
    const std::shared_ptr<fc::MeshSO> pCube = Add(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(10, 10, 10));
    ServiceModel model(pCube);
    QSignalSpy changed(&model, SIGNAL(OnModelDimensionsUpdated()));
    model.UpdateDimensions();
    // -1 stands for "not measured yet". Without a running tool the call leaves it there and
    // announces nothing.
    EXPECT_EQ(model.m_dSizeX, -1.0) << "measured only while the print tool runs";
    EXPECT_EQ(changed.count(), 0);

    const std::shared_ptr<PRXTool> pTool = Start();
    ASSERT_NE(pTool, nullptr);
    model.UpdateDimensions();
    EXPECT_EQ(changed.count(), 1);
    // Baking in a transform changes the object, so the history is compared to show that measuring
    // alone adds no step.
    const uint32_t nSteps = History()->GetSize();
    model.UpdateDimensions();
    EXPECT_EQ(changed.count(), 1) << "an unchanged object";
    EXPECT_EQ(History()->GetSize(), nSteps) << "nothing pending, no undo step";

    // Only set, not applied: UpdateDimensions itself has to bake it in before it measures. The
    // side goes from 10 to 20 mm and the volume from 1 to 2³ = 8 cm³, announced by a single signal
    // for all the measures.
    pTool->SetScale(Wm4::Vector3f(2, 2, 2));
    model.UpdateDimensions();
    EXPECT_EQ(changed.count(), 2);
    EXPECT_NEAR(model.m_dSizeY, 20.0, 1e-4);
    EXPECT_NEAR(model.m_dVolume, 8.0, 1e-4);
    EXPECT_FALSE(pTool->HasPendingTransform());
}

TEST_F(ServiceModelTest, AMeasureThatIsNotANumberCountsAsChangedEveryTime)
{
    // Gives the print tool an object to start with. The broken one is not added to the scene; the
    // model measures it directly.
    Add(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(10, 10, 10));
    ASSERT_NE(Start(), nullptr);
    // A broken download: one corner without coordinates.
    const std::shared_ptr<fc::MeshSO> pBroken = test::Box(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(5, 5, 5));
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    // One such corner is enough to spoil sums taken over the whole mesh.
    pBroken->GetSurface()->GetMesh()->SetVertex(0, Wm4::Vector3f(fNaN, fNaN, fNaN));
    ServiceModel model(pBroken);
    QSignalSpy changed(&model, SIGNAL(OnModelDimensionsUpdated()));
    model.UpdateDimensions();
    model.UpdateDimensions();
    // NaN is unequal even to itself, so comparing the old measure with the new one finds a change
    // in the second call too, though the mesh is the same.
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(ServiceModelTest, ADenseScanIsMeasuredInPlace)
{
    Add(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(10, 10, 10));
    ASSERT_NE(Start(), nullptr);
    // Like the broken box above, the ball is measured without being added to the scene.
    const std::shared_ptr<fc::MeshSO> pBall = test::DenseBall();
    ServiceModel model(pBall);
    model.UpdateDimensions();
    EXPECT_NEAR(model.m_dSizeY, 60.0, 1e-3);
    // 60 mm across means a radius of 3 cm, hence 3³ = 27 and 3² = 9. Both come to 36π, about
    // 113.1, one in cm³ and the other in cm².
    const double dVolume = 4.0 / 3.0 * M_PI * 27.0, dArea = 4.0 * M_PI * 9.0;  // cm³, cm²
    // A tenth of a percent is allowed, since a ball made of flat triangles only comes near the
    // true sphere.
    EXPECT_NEAR(model.m_dVolume, dVolume, 1e-3 * dVolume);
    EXPECT_NEAR(model.m_dArea, dArea, 1e-3 * dArea);
}

// ---- upload files ------------------------------------------------------------------------

struct ExportNameCase
{
    const wchar_t* pObjectName;
    const char* pExtension;
    const char* pFileName;
};

TEST_F(ServiceModelTest, AnUploadIsNamedAfterTheObjectInAFolderOfItsOwn)
{
    // Known endings are cut off repeatedly, "part.obj.stl" down to "part", but only in small
    // letters, so "Cube.STL" stays whole. A name with nothing left becomes FC_3D_Print. Slashes
    // turn into underscores, and a name of two dots alone turns into two underscores, since it
    // would otherwise mean the parent folder.
    const ExportNameCase cases[] = {
        {L"bunny.stl", ".wrl", "bunny.wrl"},
        {L"part.obj.stl", ".wrl", "part.wrl"},
        {L"Cube.STL", ".wrl", "Cube.STL.wrl"},
        {L".stl", ".stl", "FC_3D_Print.stl"},
        // Names that came with a downloaded scene stay inside the folder.
        {L"../../etc/passwd", ".wrl", ".._.._etc_passwd.wrl"},
        {L"..", ".stl", "__.stl"},
    };
    // 32 small hexadecimal digits; RemoveUploadExport, tested below, goes by the same form of
    // name.
    const QRegularExpression folderName(QStringLiteral("^[0-9a-f]{32}$"));
    QStringList vFolders;
    for (const ExportNameCase& c : cases) {
        SCOPED_TRACE(c.pFileName);
        ServiceModel model(Named(c.pObjectName, Wm4::Vector3f(10, 10, 10)));
        const QString sPath = Export(model, 3, QLatin1String(c.pExtension));
        ASSERT_FALSE(sPath.isEmpty());
        const QFileInfo file(sPath);
        EXPECT_TRUE(file.isFile());
        EXPECT_EQ(file.fileName().toStdString(), c.pFileName);
        const QFileInfo folder(file.absolutePath());
        EXPECT_TRUE(folderName.match(folder.fileName()).hasMatch()) << folder.fileName().toStdString();
        // Compared as canonical paths because the temporary folder may itself be reached through a
        // symbolic link.
        EXPECT_EQ(QFileInfo(folder.absolutePath()).canonicalFilePath(),
                  QFileInfo(QDir::tempPath()).canonicalFilePath());
        // No right at all for group or others: the mask keeps their six bits, and all of them must
        // be off.
        EXPECT_EQ(folder.permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                          QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther),
                  QFileDevice::Permissions());
        EXPECT_FALSE(vFolders.contains(folder.fileName())) << "a new folder each time";
        vFolders.append(folder.fileName());
    }
}

TEST_F(ServiceModelTest, AnUploadWithoutAWritableTemporaryFolderGivesNoPath)
{
    ServiceModel model(Named(L"bunny.stl", Wm4::Vector3f(10, 10, 10)));
    // An unset variable and an empty one are different things, and qgetenv returns an empty array
    // for both, so this has to be remembered apart.
    const bool bHadTemp = qEnvironmentVariableIsSet("TMPDIR");
    const QByteArray previous = qgetenv("TMPDIR");
    // The first folder exists but lets nobody create a folder in it, the second does not exist.
    // QDir::tempPath reads TMPDIR on each call, so the change takes effect at once.
    for (const char* pTemp : {"/proc", "/no/such/folder"}) {
        qputenv("TMPDIR", pTemp);
        const QString sPath = Export(model, 3, QStringLiteral(".wrl"));
        // EXPECT and not ASSERT, because leaving here would keep the wrong TMPDIR for the tests
        // that follow.
        EXPECT_TRUE(sPath.isEmpty()) << pTemp << ": " << sPath.toStdString();
    }
    if (bHadTemp) {
        qputenv("TMPDIR", previous);
    } else {
        qunsetenv("TMPDIR");
    }
}

TEST_F(ServiceModelTest, RemovingAnUploadExportRemovesOnlyTheFolderTheExportMade)
{
    ServiceModel model(Named(L"bunny", Wm4::Vector3f(10, 10, 10)));
    const QString sExport = Export(model, 3, QStringLiteral(".wrl"));
    ASSERT_FALSE(sExport.isEmpty());
    ServiceModel::RemoveUploadExport(sExport);
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(sExport).absolutePath()));

    // Files that only look like an export keep their folders.
    const QDir temp(QDir::tempPath());
    // A name of the right form, so in the last case below only the place is wrong: its parent is
    // "kept" and not the temporary folder itself.
    const QString sHex(32, QLatin1Char('a'));
    struct KeptCase {
        const char* pWhat;
        QString sFolder;
    };
    // Each case misses one condition, so that each condition is seen to hold a folder back by
    // itself.
    const std::vector<KeptCase> cases = {
        {"a folder of another name", temp.absoluteFilePath(QStringLiteral("not-an-export"))},
        {"hexadecimal capitals", temp.absoluteFilePath(QString(32, QLatin1Char('A')))},
        {"a hexadecimal folder deeper down", temp.absoluteFilePath(QStringLiteral("kept/") + sHex)},
    };
    for (const KeptCase& c : cases) {
        SCOPED_TRACE(c.pWhat);
        ASSERT_TRUE(QDir().mkpath(c.sFolder));
        const QString sFile = QDir(c.sFolder).absoluteFilePath(QStringLiteral("bunny.wrl"));
        QFile file(sFile);
        // An empty file will do, as the path decides and not the contents.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        ServiceModel::RemoveUploadExport(sFile);
        EXPECT_TRUE(QFileInfo::exists(sFile));
    }
    // An export that failed gives an empty path, and passing it on must do no harm.
    ServiceModel::RemoveUploadExport(QString());
    // These folders were made by the test and are not in m_vExportFolders, so TearDown does not
    // know them. Removing "kept" takes the hexadecimal folder inside it along.
    for (const char* pFolder : {"not-an-export", "kept"}) {
        QDir(temp.absoluteFilePath(QLatin1String(pFolder))).removeRecursively();
    }
    QDir(temp.absoluteFilePath(QString(32, QLatin1Char('A')))).removeRecursively();
}

// The points of a VRML file's coordinate list.
std::vector<Wm4::Vector3f> ReadVRMLPoints(const QString& sPath)
{
    QFile file(sPath);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString sText = QString::fromUtf8(file.readAll());
    const int nStart = sText.indexOf(QLatin1String("point ["));
    const int nEnd = sText.indexOf(QLatin1Char(']'), nStart);
    // 7 is the length of "point [". Commas and white space both part the numbers, so "0 -5 0, 10
    // -5 0" gives six of them and thus two points.
    const QStringList vNumbers = sText.mid(nStart + 7, nEnd - nStart - 7)
                                     .split(QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts);
    std::vector<Wm4::Vector3f> vPoints;
    // Three numbers make a point; an incomplete rest at the end is dropped.
    for (int i = 0; i + 2 < vNumbers.size(); i += 3) {
        vPoints.emplace_back(vNumbers[i].toFloat(), vNumbers[i + 1].toFloat(), vNumbers[i + 2].toFloat());
    }
    return vPoints;
}

TEST_F(ServiceModelTest, AnUploadStandsOnZInTheServicesUnit)
{
    // 10 wide, 30 high (y up in the scene), 5 deep.
    ServiceModel model(Named(L"bracket", Wm4::Vector3f(10, 30, 5)));
    struct
    {
        int nUnits;
        // The factor from the scene's millimetres to the unit of the file: 1 for millimetres, 0.1
        // for centimetres.
        float fScale;
    } units[] = {{3, 1.0f}, {1, 0.1f}};
    for (const auto& u : units) {
        SCOPED_TRACE(u.nUnits);
        xgm::MeshFileReader reader(Export(model, u.nUnits, QStringLiteral(".stl")).toStdWString());
        ASSERT_TRUE(reader.Read()) << reader.GetError();
        EXPECT_EQ(reader.GetBinary(), 1);
        Wm4::AxisAlignedBox3f box;
        reader.GetBounds(box);
        // The scene's y becomes the file's z, and its z becomes minus y: the corner (10, 30, 5)
        // ends up at (10, -5, 30). This is a quarter turn about x, which is why the depth reaches
        // from -5 to 0.
        test::ExpectBox(box, Wm4::Vector3f(0, -5, 0) * u.fScale, Wm4::Vector3f(10, 0, 30) * u.fScale);
        double dVolume = 0.0;
        Wm4::Vector3d vCenter;
        Wm4::Matrix3d mInertia;
        MeshUtils::ComputeMassProperties(*reader.GetMesh(0)->GetMesh(), xgm::XForm3d(), dVolume, vCenter, mInertia);
        // 10 * 30 * 5 = 1500, times the cube of the factor: 1.5 in centimetres.
        const double dExpected = 1500.0 * u.fScale * u.fScale * u.fScale;
        EXPECT_NEAR(dVolume, dExpected, 1e-6 * dExpected);
    }

    const std::vector<Wm4::Vector3f> vPoints = ReadVRMLPoints(Export(model, 3, QStringLiteral(".wrl")));
    // The VRML file lists each corner of the box once, whereas an STL file repeats it for every
    // triangle.
    ASSERT_EQ(vPoints.size(), 8u);
    // Starts from the first point and not from zero, so the origin is not counted in unless a
    // point really lies there.
    Wm4::AxisAlignedBox3f box(vPoints[0][0], vPoints[0][0], vPoints[0][1], vPoints[0][1], vPoints[0][2], vPoints[0][2]);
    for (const Wm4::Vector3f& p : vPoints) {
        for (int k = 0; k < 3; ++k) {
            box.Min[k] = std::min(box.Min[k], p[k]);
            box.Max[k] = std::max(box.Max[k], p[k]);
        }
    }
    test::ExpectBox(box, Wm4::Vector3f(0, -5, 0), Wm4::Vector3f(10, 0, 30));
}

// ---- materials ---------------------------------------------------------------------------

TEST(PrintServiceMaterialTest, TheFirstColourWordOfTheNameGivesTheColour)
{
    // The words are found in any case and inside other words too: "Coloured" and "Shred" are red
    // because both contain "red". Where several would fit, one wins: "Gold Plated Brass" is gold.
    const struct
    {
        const char* pName;
        const char* pColor;
    } cases[] = {
        {"Strong & Flexible Plastic", "#FFFFFF"}, {"Polished Alumide", "#7d8085"},
        {"Full Color Sandstone", "#7C7062"},      {"Frosted Ultra Detail", "#FFFFFF"},
        {"Stainless Steel", "#336C9F"},           {"BLACK", "#111111"},
        {"Coloured Plastic", "#FF0000"},          {"Shred", "#FF0000"},
        {"Gold Plated Brass", "#FFD700"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IMaterial::ColorForMaterialName(QLatin1String(c.pName)), QColor(QLatin1String(c.pColor))) << c.pName;
    }
}

TEST(PrintServiceMaterialTest, EachServicesMaterialTakesItsNameSizesAndColour)
{
    // All six numbers differ, so a mixed-up axis or a swap of the two arrays would show.
    const double vMax[3] = {200, 150, 100};
    const double vMin[3] = {2, 3, 4};
    // The caller owns what Create returns, hence the unique_ptr here and below.
    std::unique_ptr<IMaterial> pPolyamide(
        IMaterialiseMaterial::Create(QStringLiteral("Polyamide"), QStringLiteral("m1"), QStringLiteral("f1"),
                                     QStringLiteral("Natural white"), vMax, vMin, 0.8));
    EXPECT_EQ(pPolyamide->GetName(), QStringLiteral("Polyamide-Natural white"));
    EXPECT_EQ(pPolyamide->m_color, QColor(QStringLiteral("#FFFFFF")));
    EXPECT_EQ(pPolyamide->GetMinSize()[2], 4.0);
    // Compared as floats, so rounding to single precision on the way is accepted.
    EXPECT_FLOAT_EQ(static_cast<float>(pPolyamide->GetMinWallThickness()), 0.8f);

    // Yellow is passed in on purpose: the "Blue" in the name has to win over it. The single 1.0 at
    // the end becomes the smallest size.
    std::unique_ptr<IMaterial> pSculpteo(
        SculpteoMaterial::Create(QStringLiteral("Blue resin"), QStringLiteral("s1"), QColor(Qt::yellow), vMax, 1.0));
    EXPECT_EQ(pSculpteo->m_color, QColor(QStringLiteral("#0000FF"))) << "the table's colour, not the service's";
    EXPECT_EQ(pSculpteo->GetMinSize()[0], 1.0);
    EXPECT_EQ(pSculpteo->GetMaxSize()[1], 150.0);

    std::unique_ptr<IMaterial> pShapeways(
        ShapewaysMaterial::Create(QStringLiteral("Polished Alumide"), QStringLiteral("25"), QStringLiteral("p4")));
    EXPECT_EQ(pShapeways->m_color, QColor(QStringLiteral("#7d8085")));
    // Create takes no sizes here, and the largest size stays 0.
    EXPECT_EQ(pShapeways->GetMaxSize()[0], 0.0);

    // Just a name goes in, so the size of 100 and the light grey are the class's own values.
    std::unique_ptr<IMaterial> pClear(ThreeDHubMaterial::Create(QStringLiteral("Clear")));
    EXPECT_EQ(pClear->GetMaxSize()[2], 100.0);
    EXPECT_EQ(pClear->m_color, QColor(Qt::lightGray));
}

}  // namespace
}  // namespace prx
