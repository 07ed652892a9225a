// The save path the file commands get back from the save dialog: a name
// typed without an extension the dialog's filters offer is completed with
// the chosen filter's first one, over the filter lists of every save command
// (Export's formats, the scene format, SVG, the printer formats); and a
// dialog that answers the bare name (a platform's own dialog) has the
// replace question asked for the completed name before it is given back.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <deque>
#include <string>
#include <vector>

#include "qtui/files/MeshExporter.h"
#include "sys/FileDialogs.h"
#include "sys/ModalBoxes.h"

namespace {

using fc::WithChosenFilterExtension;

QString ExportFilters() { return fc::MeshExporter::FormatFilters(true).join(QStringLiteral(";;")); }

struct CompletionCase
{
    const char* pPath;
    QString sFilters;
    const char* pChosen;
    const char* pExpected;
};

TEST(SaveFileName, IsCompletedWithTheChosenFiltersExtensionOverEveryCommandsFilters)
{
    const QString sExport = ExportFilters();
    const QString sScene = QStringLiteral("Fennic Format (*.fnx)");
    // The SVG command's list ends in an empty filter.
    const QString sSVG = QStringLiteral("SVG Format (*.svg);;");
    const QString sThing = QStringLiteral("STL Format (*.stl);;THING (*.thing)");
    const QString sObjzf = QStringLiteral("STL (*.stl);;OBJZF (*.objzf)");
    const QString sImages = QStringLiteral("Images (*.png *.jpg)");
    const QString sAll = QStringLiteral("All files (*)");
    const CompletionCase kCases[] = {
        {"/d/union1", sExport, "OBJ Format (*.obj)", "/d/union1.obj"},
        {"/d/painted", sExport, "OBJ Format with Per-Vertex Color (*.obj)", "/d/painted.obj"},
        {"/d/v1.2", sExport, "STL Binary Format (*.stl)", "/d/v1.2.stl"},
        {"/d/part", sExport, "STL ASCII Sequence, One File Per Region (*.stl)", "/d/part.stl"},
        {"/d/scan.", sExport, "PLY Format (*.ply)", "/d/scan.ply"},
        {"/d/fab", sExport, "AMF Format (*.amf)", "/d/fab.amf"},
        {"/d/world", sExport, "VRML Format (*.wrl)", "/d/world.wrl"},
        {"/d/tet", sExport, "SMESH Format (*.smesh)", "/d/tet.smesh"},
        {"/d/scene", sExport, "COLLADA Format (*.dae)", "/d/scene.dae"},
        // A typed extension the dialog offers is kept, in any case, also
        // under another format's filter (the writer goes by the extension).
        {"/d/kept.obj", sExport, "OBJ Format (*.obj)", "/d/kept.obj"},
        {"/d/LOUD.OBJ", sExport, "OBJ Format (*.obj)", "/d/LOUD.OBJ"},
        {"/d/slicer.stl", sExport, "OBJ Format (*.obj)", "/d/slicer.stl"},
        // An extension nothing offers is part of the name.
        {"/d/mesh.xyz", sExport, "OBJ Format (*.obj)", "/d/mesh.xyz.obj"},
        {"/d/.obj", sExport, "OBJ Format (*.obj)", "/d/.obj.obj"},
        {"/d/obj", sExport, "OBJ Format (*.obj)", "/d/obj.obj"},
        {"/d/my parts/union 1", sExport, "OBJ Format (*.obj)", "/d/my parts/union 1.obj"},
        // No chosen filter, or one the list does not hold: the first.
        {"/d/model", sExport, "", "/d/model.obj"},
        {"/d/model", sExport, "Not Offered (*.abc)", "/d/model.obj"},
        {"/d/v1.2", sScene, "", "/d/v1.2.fnx"},
        {"/d/room.FNX", sScene, "", "/d/room.FNX"},
        {"/d/outline", sSVG, "", "/d/outline.svg"},
        {"/d/outline", sSVG, "SVG Format (*.svg)", "/d/outline.svg"},
        {"/d/job", sThing, "STL Format (*.stl)", "/d/job.stl"},
        {"/d/job", sThing, "THING (*.thing)", "/d/job.thing"},
        {"/d/job.thing", sThing, "STL Format (*.stl)", "/d/job.thing"},
        {"/d/job", sObjzf, "OBJZF (*.objzf)", "/d/job.objzf"},
        {"/d/job.obj", sObjzf, "OBJZF (*.objzf)", "/d/job.obj.objzf"},
        {"/d/photo", sImages, "", "/d/photo.png"},
        {"/d/photo.JPG", sImages, "", "/d/photo.JPG"},
        // A filter that takes any name appends nothing.
        {"/d/notes", sAll, "", "/d/notes"},
        {"/d/notes", sExport + QStringLiteral(";;") + sAll, "All files (*)", "/d/notes"},
        {"/d/notes", QStringLiteral("Anything (*.*)"), "", "/d/notes"},
        // Nothing chosen, or no file name.
        {"", sExport, "OBJ Format (*.obj)", ""},
        {"/d/folder/", sExport, "OBJ Format (*.obj)", "/d/folder/"},
    };
    for (const CompletionCase& row : kCases) {
        EXPECT_EQ(WithChosenFilterExtension(QLatin1String(row.pPath), row.sFilters, QLatin1String(row.pChosen)),
                  QLatin1String(row.pExpected))
            << row.pPath << " under " << row.pChosen << " of " << row.sFilters.toStdString();
    }
}

// A save dialog that answers the bare name typed (as a platform's own dialog
// may), having asked nothing about the completed name.
class BareNameDialog : public fc::IFileDialogPresenter
{
public:
    BareNameDialog() : m_pPrevious(fc::SetFileDialogPresenter(this)) {}
    ~BareNameDialog() override { fc::SetFileDialogPresenter(m_pPrevious); }
    QString GetOpenFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString GetSaveFileName(QWidget*, const QString&, const QString&, const QString&) override { return sAnswer; }
    QString GetSaveFileNameAndFilter(QWidget*, const QString&, const QString&, const QString&,
                                     QString& sSelected) override
    {
        sSelected = sFilterPicked;
        return sAnswer;
    }

    QString sAnswer;
    QString sFilterPicked;

private:
    fc::IFileDialogPresenter* m_pPrevious;
};

class QuestionBoxes : public fc::IModalBoxPresenter
{
public:
    QuestionBoxes() : m_pPrevious(fc::SetModalBoxPresenter(this)) {}
    ~QuestionBoxes() override { fc::SetModalBoxPresenter(m_pPrevious); }
    int Run(const fc::ModalBoxRequest& request) override
    {
        vTexts.push_back(request.sText);
        vCaptions.push_back(request.vCaptions);
        return nAnswer;
    }

    int nAnswer = -1;
    std::vector<QString> vTexts;
    std::vector<QStringList> vCaptions;

private:
    fc::IModalBoxPresenter* m_pPrevious;
};

struct ReplaceCase
{
    const char* pLabel;
    bool bExists;
    int nAnswer;  // the question's button: 0 Yes, 1 No, -1 closed
    bool bAsked;
    bool bGiven;
};

TEST(SaveFileName, AnExistingCompletedFileIsGivenOnlyWhenTheUserAgreesToReplaceIt)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString sBare = folder.path() + QStringLiteral("/union1");
    const QString sFull = sBare + QStringLiteral(".obj");
    const ReplaceCase kCases[] = {
        {"new file", false, 1, false, true},
        {"exists, Yes", true, 0, true, true},
        {"exists, No", true, 1, true, false},
        {"exists, closed", true, -1, true, false},
    };
    const QString sOBJ = QStringLiteral("OBJ Format (*.obj)");
    for (const ReplaceCase& row : kCases) {
        SCOPED_TRACE(row.pLabel);
        QFile::remove(sFull);
        if (row.bExists) {
            QFile file(sFull);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("# earlier\n");
        }
        BareNameDialog dialog;
        dialog.sAnswer = sBare;
        dialog.sFilterPicked = sOBJ;
        QuestionBoxes boxes;
        boxes.nAnswer = row.nAnswer;
        // Both ways the commands ask: with the chosen filter handed back (Export,
        // the printer exports) and with one filter (Save As, SVG).
        QString sChosen = QStringLiteral("STL Binary Format (*.stl)");
        const QString sWithFilter =
            fc::ChooseSaveFileName(nullptr, QStringLiteral("Export Mesh"), folder.path(), ExportFilters(), sChosen);
        EXPECT_EQ(sChosen, sOBJ);
        const QString sOneFilter = fc::ChooseSaveFileName(nullptr, QStringLiteral("Export Mesh"), folder.path(), sOBJ);
        for (const QString& sGiven : {sWithFilter, sOneFilter}) {
            EXPECT_EQ(sGiven, row.bGiven ? sFull : QString());
        }
        ASSERT_EQ(boxes.vTexts.size(), row.bAsked ? 2u : 0u);
        for (size_t k = 0; k < boxes.vTexts.size(); ++k) {
            EXPECT_TRUE(boxes.vTexts[k].contains(QStringLiteral("union1.obj"))) << boxes.vTexts[k].toStdString();
            EXPECT_EQ(boxes.vCaptions[k], (QStringList{QStringLiteral("Yes"), QStringLiteral("No")}));
        }
        if (row.bExists) {
            QFile file(sFull);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), QByteArray("# earlier\n")) << "choosing writes nothing";
        }
    }
}

// A name that already has the extension was the dialog's to ask about: it
// comes back as it is, with no second question; a cancelled dialog is empty.
TEST(SaveFileName, ANameWithItsExtensionOrACancelIsGivenBackAsIs)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString sFull = folder.path() + QStringLiteral("/kept.stl");
    {
        QFile file(sFull);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    for (const QString& sAnswer : {sFull, QString()}) {
        BareNameDialog dialog;
        dialog.sAnswer = sAnswer;
        dialog.sFilterPicked = QStringLiteral("STL Binary Format (*.stl)");
        QuestionBoxes boxes;
        QString sChosen;
        EXPECT_EQ(fc::ChooseSaveFileName(nullptr, QStringLiteral("Export Mesh"), folder.path(), ExportFilters(), sChosen),
                  sAnswer);
        EXPECT_TRUE(boxes.vTexts.empty());
    }
}

}  // namespace
