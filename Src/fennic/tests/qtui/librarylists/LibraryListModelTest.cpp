// The library list models over real libraries in fresh folders: roles,
// flags, row removal, drag data, the part list's drop answer, icons, and
// rows that follow the libraries' notifications (also with two lists on one
// library, where a discard through one must not leave the other holding a
// freed entry).

#include <gtest/gtest.h>

#include <QDataStream>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QMimeData>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "LibraryTestUtil.h"
#include "WindowTestSupport.h"
#include "image/Image.h"
#include "libraries/BrushTextureLibrary.h"
#include "libraries/PartLibrary.h"
#include "libraries/PolygonLibrary.h"
#include "libraries/ShaderLibrary.h"
#include "qtui/librarylists/LibraryListIcon.h"
#include "qtui/librarylists/QBrushTextureLibraryListModel.h"
#include "qtui/librarylists/QPartLibraryListModel.h"
#include "qtui/librarylists/QPolygonPartLibraryListModel.h"
#include "qtui/librarylists/QShaderLibraryListModel.h"

namespace fc {
namespace test {
namespace {

// The pixmaps need the application; without a display it runs offscreen.
class ListApplication : public ::testing::Environment
{
public:
    // The platform variable has to be set before Application() runs, because Qt picks its platform
    // plugin while the application object is constructed; set later, it would have no effect.
    void SetUp() override
    {
        if (!HasDisplay()) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        Application();
    }
};
// Registration happens during static initialization, so SetUp runs before the first test.
// GoogleTest takes ownership of the environment, so nothing here may delete it.
[[maybe_unused]] ::testing::Environment* const s_pApplication = ::testing::AddGlobalTestEnvironment(new ListApplication);

// The ASSERT needs a void function and leaves only this helper on failure: the calling test
// carries on, with the failure recorded. The file suffix selects the image format.
void WritePicture(const QString& sPath, QRgb color)
{
    QImage picture(8, 8, QImage::Format_ARGB32);
    picture.fill(color);
    ASSERT_TRUE(picture.save(sPath));
}

// A brush-texture library of five rows: the two built-in entries and three
// pictures of its folder, loaded.
std::shared_ptr<BrushTextureLibrary> FiveTextures(const char* pName)
{
    // Checks in here are EXPECT, since ASSERT returns without a value and cannot be used in a
    // function that returns the library.
    const QString sFolder = FreshFolder(pName);
    WritePicture(sFolder + "/a.png", qRgba(255, 0, 0, 255));
    WritePicture(sFolder + "/b.png", qRgba(0, 255, 0, 255));
    WritePicture(sFolder + "/c.png", qRgba(0, 0, 255, 255));
    auto pLibrary = std::make_shared<BrushTextureLibrary>();
    EXPECT_TRUE(pLibrary->Initialize(sFolder));
    // The count is polled while events are pumped, so callers get the library once all five
    // entries are there and can address rows 0 to 4 at once.
    EXPECT_TRUE(PumpUntil([&] { return pLibrary->GetHandles().size() == 5; }));
    return pLibrary;
}

// Collects the Qt::UserRole string of each row from top to bottom, which lets the tests compare
// content and order of any of the models in one step.
QStringList Identifiers(const QAbstractItemModel& model)
{
    QStringList vNames;
    for (int i = 0; i < model.rowCount(); ++i) {
        vNames.append(model.data(model.index(i, 0), Qt::UserRole).toString());
    }
    return vNames;
}

// Unpacks a drag payload, which is a bare run of serialized strings without a count, so reading
// goes on to the end of the data. The stream version must be the one used for writing, and empty
// bytes give an empty list.
QStringList Decode(const QByteArray& bytes)
{
    QDataStream stream(bytes);
    stream.setVersion(QDataStream::Qt_4_8);
    QStringList vNames;
    while (!stream.atEnd()) {
        QString s;
        stream >> s;
        vNames.append(s);
    }
    return vNames;
}

TEST(LibraryListModelTest, RolesGiveIconIdentifierAndPixmapAndNothingElse)
{
    auto pLibrary = std::make_shared<ShaderLibrary>();
    ASSERT_TRUE(pLibrary->Initialize(FreshFolder("roles_shaders")));
    QShaderLibraryListModel model(nullptr);
    model.SetLibrary(pLibrary);
    // Row and handle counts must agree before index 1 is used on both sides below.
    ASSERT_EQ(model.rowCount(), static_cast<int>(pLibrary->GetHandles().size()));
    const QModelIndex index = model.index(1, 0);
    const QString sName = model.data(index, Qt::UserRole).toString();
    // Goes from the row's identifier back through the library and compares the shader found with
    // the one behind handle 1. This shows both that the identifier can be looked up and that row 1
    // stands for handle 1.
    EXPECT_EQ(pLibrary->GetShader(pLibrary->FindShader(sName)), pLibrary->GetShader(pLibrary->GetHandles()[1]));
    EXPECT_EQ(model.data(index, Qt::DecorationRole).userType(), qMetaTypeId<QIcon>());
    const QPixmap pixmap = model.data(index, Qt::UserRole + 1).value<QPixmap>();
    EXPECT_EQ(pixmap.size(), QSize(ShaderLibrary::IconSize, ShaderLibrary::IconSize));
    // Display and tooltip roles must come back invalid, as must the first role past the pixmap's
    // Qt::UserRole + 1.
    for (int nRole : {int(Qt::DisplayRole), int(Qt::ToolTipRole), int(Qt::UserRole + 2)}) {
        EXPECT_FALSE(model.data(index, nRole).isValid()) << nRole;
    }
    EXPECT_FALSE(model.data(QModelIndex(), Qt::UserRole).isValid());
    EXPECT_FALSE(model.data(model.index(model.rowCount(), 0), Qt::UserRole).isValid());
    EXPECT_EQ(model.rowCount(index), 0) << "a valid parent has no rows";
    EXPECT_EQ(model.mimeTypes(), QStringList("text/x-fennic-Shader-identifier"));
    EXPECT_EQ(model.supportedDropActions(), Qt::CopyAction | Qt::MoveAction);
}

TEST(LibraryListModelTest, FlagsOfEachKind)
{
    // Three levels are told apart: no flags for a row that cannot be picked, selectable and
    // enabled, and the same plus draggable. Row 0 of the texture and shader lists is of the first
    // level, while part rows can be dragged from row 0 on.
    const Qt::ItemFlags none = Qt::NoItemFlags;
    const Qt::ItemFlags pick = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const Qt::ItemFlags drag = pick | Qt::ItemIsDragEnabled;

    auto pTextures = std::make_shared<BrushTextureLibrary>();
    ASSERT_TRUE(pTextures->Initialize(FreshFolder("flags_brush")));
    auto pShaders = std::make_shared<ShaderLibrary>();
    ASSERT_TRUE(pShaders->Initialize(FreshFolder("flags_shaders")));
    auto pPolygons = std::make_shared<PolygonLibrary>();
    ASSERT_TRUE(pPolygons->Initialize(FreshFolder("flags_polygons")));
    auto pParts = std::make_shared<PartLibrary>();
    ASSERT_TRUE(pParts->Initialize(1, FreshFolder("flags_parts")));
    ASSERT_TRUE(pParts->IsValidPart(pParts->AddPart(MakeQuadPart(), "one")));
    ASSERT_TRUE(pParts->IsValidPart(pParts->AddPart(MakeQuadPart(), "two")));

    QBrushTextureLibraryListModel textures(nullptr);
    textures.SetLibrary(pTextures);
    QShaderLibraryListModel shaders(nullptr);
    shaders.SetLibrary(pShaders);
    QPolygonPartLibraryListModel polygons(nullptr);
    polygons.SetLibrary(pPolygons);
    QPartLibraryListModel parts(nullptr);
    parts.SetLibrary(pParts);

    struct Case
    {
        const char* pName;
        QAbstractItemModel* pModel;
        Qt::ItemFlags row0, row1;
    };
    const Case vCases[] = {
        {"brush textures", &textures, none, pick},
        {"shaders", &shaders, none, drag},
        {"polygon parts", &polygons, drag, drag},
        {"parts", &parts, drag, drag},
    };
    for (const Case& c : vCases) {
        ASSERT_GE(c.pModel->rowCount(), 1) << c.pName;
        // The invalid index stands for the list itself. It alone takes drops here; none of the
        // expected row flags contains Qt::ItemIsDropEnabled, so a drop lands on the list and not
        // on an entry.
        EXPECT_EQ(c.pModel->flags(QModelIndex()), Qt::ItemIsDropEnabled) << c.pName;
        EXPECT_EQ(c.pModel->flags(c.pModel->index(0, 0)), c.row0) << c.pName;
        // A list with a single row skips this check instead of failing. The part list has two rows
        // from the AddPart calls above, so its row 1 is covered.
        if (c.pModel->rowCount() > 1) {
            EXPECT_EQ(c.pModel->flags(c.pModel->index(1, 0)), c.row1) << c.pName;
        }
    }
    EXPECT_EQ(Identifiers(textures).front(), "//DUMMY");
    // The part was added under the plain name "one" or "two", yet the row's identifier ends in
    // .obj and is what FindPart accepts.
    EXPECT_TRUE(pParts->IsValidPart(pParts->FindPart(Identifiers(parts).front()))) << "a part row names its mesh file";
    EXPECT_TRUE(Identifiers(parts).front().endsWith(".obj"));
}

TEST(LibraryListModelTest, RemoveRowsClipsTheRangeAndLeavesTheLibraryAlone)
{
    // Each case asks for nCount rows from nRow on. The range may stick out at both ends, and the
    // result is true only if at least one existing row was removed.
    struct Case
    {
        int nRow, nCount;
        bool bResult;
        std::vector<int> vKept;  // rows of the original five that remain
    };
    // With five rows, -2 and 3 cover rows -2, -1 and 0, so only row 0 goes. 3 and 10 are cut to
    // rows 3 and 4. The range -3 to -1, a start at row 5 and a count of 0 touch no row and give
    // false.
    const Case vCases[] = {
        {-2, 3, true, {1, 2, 3, 4}}, {3, 10, true, {0, 1, 2}}, {5, 1, false, {0, 1, 2, 3, 4}},
        {-3, 3, false, {0, 1, 2, 3, 4}}, {1, 2, true, {0, 3, 4}}, {2, 0, false, {0, 1, 2, 3, 4}},
    };
    const std::shared_ptr<BrushTextureLibrary> pLibrary = FiveTextures("remove_rows");
    // A new model per case starts from five rows again although all cases share one library. That
    // works only as long as removing rows leaves the library's entries in place, which the handle
    // count at the end of the loop checks.
    for (const Case& c : vCases) {
        QBrushTextureLibraryListModel model(nullptr);
        model.SetLibrary(pLibrary);
        const QStringList vBefore = Identifiers(model);
        ASSERT_EQ(vBefore.size(), 5);
        EXPECT_EQ(model.removeRows(c.nRow, c.nCount), c.bResult) << c.nRow << " " << c.nCount;
        QStringList vExpected;
        for (int i : c.vKept) {
            vExpected.append(vBefore[i]);
        }
        EXPECT_EQ(Identifiers(model), vExpected) << c.nRow << " " << c.nCount;
        EXPECT_EQ(pLibrary->GetHandles().size(), 5u);
    }
    QBrushTextureLibraryListModel model(nullptr);
    model.SetLibrary(pLibrary);
    // The range 0, 1 would be valid at top level, so the refusal comes from the parent alone.
    EXPECT_FALSE(model.removeRows(0, 1, model.index(0, 0))) << "a valid parent";
}

TEST(LibraryListModelTest, DragDataHoldsTheValidIdentifiersInOrderAndTheLastPixmap)
{
    const std::shared_ptr<BrushTextureLibrary> pLibrary = FiveTextures("mime");
    QBrushTextureLibraryListModel model(nullptr);
    model.SetLibrary(pLibrary);
    const QString sFormat = "text/x-fennic-BrushTexture-identifier";

    // The indexes are given as row 3, an invalid one, then row 1. The payload must keep this order
    // rather than sort by row, and skip the invalid index. mimeData hands over a raw pointer that
    // the caller has to delete.
    std::unique_ptr<QMimeData> pData(model.mimeData({model.index(3, 0), QModelIndex(), model.index(1, 0)}));
    EXPECT_EQ(pData->formats(), QStringList({sFormat, "application/x-qt-image"}));
    EXPECT_EQ(Decode(pData->data(sFormat)),
              QStringList({model.GetItemName(model.index(3, 0)), model.GetItemName(model.index(1, 0))}));
    // The last valid index is row 1, so its pixmap is the one attached. Both sides are converted
    // to QImage because QPixmap has no comparison by pixels.
    const QImage last = qvariant_cast<QPixmap>(pData->imageData()).toImage();
    EXPECT_EQ(last, qvariant_cast<QPixmap>(model.data(model.index(1, 0), Qt::UserRole + 1)).toImage());

    // With no valid index there is still a data object: the identifier format is present with zero
    // bytes and the image is a null pixmap. Receivers therefore cannot take the presence of the
    // format as proof of a name.
    std::unique_ptr<QMimeData> pEmpty(model.mimeData({QModelIndex()}));
    EXPECT_TRUE(pEmpty->hasFormat(sFormat));
    EXPECT_TRUE(pEmpty->data(sFormat).isEmpty());
    EXPECT_TRUE(qvariant_cast<QPixmap>(pEmpty->imageData()).isNull());
}

TEST(LibraryListModelTest, ThePartListOnlyAcceptsOrRefusesDrops)
{
    auto pParts = std::make_shared<PartLibrary>();
    ASSERT_TRUE(pParts->Initialize(1, FreshFolder("drop_parts")));
    ASSERT_TRUE(pParts->IsValidPart(pParts->AddPart(MakeQuadPart(), "one")));
    QPartLibraryListModel model(nullptr);
    model.SetLibrary(pParts);
    const QStringList vBefore = Identifiers(model);

    // Builds a drop the way the models encode a drag, with the same stream version. An empty name
    // list gives zero bytes under the format. The returned object belongs to the caller.
    auto payload = [](const QString& sFormat, const QStringList& vNames) {
        auto* pData = new QMimeData;
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream.setVersion(QDataStream::Qt_4_8);
        for (const QString& s : vNames) {
            stream << s;
        }
        pData->setData(sFormat, bytes);
        return pData;
    };
    const QString sPart = "text/x-fennic-part-identifier";
    struct Case
    {
        const char* pName;
        QMimeData* pData;
        Qt::DropAction eAction;
        int nColumn;
        bool bResult;
    };
    // The ignore action succeeds even with an empty payload, which a copy refuses. Column 1 is
    // refused, column -1 accepted. Only the first string decides about the drag tool marker: in
    // front it refuses the drop, in second place it does not. A name unknown to the library is
    // accepted too.
    const Case vCases[] = {
        {"another format", payload("text/x-fennic-Shader-identifier", {"x"}), Qt::CopyAction, 0, false},
        {"ignore action", payload(sPart, {}), Qt::IgnoreAction, 0, true},
        {"column 1", payload(sPart, {"x"}), Qt::CopyAction, 1, false},
        {"no string", payload(sPart, {}), Qt::CopyAction, 0, false},
        {"drag tool", payload(sPart, {"ACTIVE PART DROPPED FROM DRAG TOOL", "x"}), Qt::CopyAction, 0, false},
        {"a part", payload(sPart, {"x", "ACTIVE PART DROPPED FROM DRAG TOOL"}), Qt::MoveAction, -1, true},
        {"an unknown name", payload(sPart, {"nothing here"}), Qt::CopyAction, 0, true},
    };
    for (const Case& c : vCases) {
        // Takes over the object made by payload, so each one is freed at the end of its own round.
        std::unique_ptr<QMimeData> pOwned(c.pData);
        EXPECT_EQ(model.dropMimeData(c.pData, c.eAction, 0, c.nColumn, QModelIndex()), c.bResult) << c.pName;
        // The answer is all a drop yields: even an accepted one must leave the rows as they were,
        // in the same order.
        EXPECT_EQ(Identifiers(model), vBefore) << c.pName;
    }
    std::unique_ptr<QMimeData> pTruncated(new QMimeData);
    // The length field announces 16 bytes of string but a single byte follows, so the read fails
    // and the drop must be refused rather than treated as a name.
    pTruncated->setData(sPart, QByteArray::fromHex("00000010ff"));
    EXPECT_FALSE(model.dropMimeData(pTruncated.get(), Qt::CopyAction, 0, 0, QModelIndex())) << "a cut string";
    EXPECT_EQ(model.rowCount(), 1);
}

TEST(LibraryListModelTest, IconsSwapBytesZeroAndTwo)
{
    struct Case
    {
        uint32_t nChannels;
        std::vector<unsigned char> vBytes;
        QRgb expected;
    };
    // The channel count decides the order. With four channels byte 0 is shown as red, so 10, 20,
    // 30 stays 10, 20, 30; with three channels byte 2 is, so the same bytes come out as red 30,
    // green 20, blue 10.
    const Case vCases[] = {
        {4, {10, 20, 30, 255}, qRgba(10, 20, 30, 255)},
        {3, {10, 20, 30}, qRgb(30, 20, 10)},
    };
    for (const Case& c : vCases) {
        auto pImage = std::make_shared<xgm::Image>(1, 1, c.nChannels);
        pImage->Bytes() = c.vBytes;
        const QImage shown = MakeLibraryListIcon(pImage).toImage();
        ASSERT_EQ(shown.size(), QSize(1, 1)) << c.nChannels;
        EXPECT_EQ(shown.pixel(0, 0), c.expected) << c.nChannels;
        // Any swapping has to happen outside the shared image's own buffer; done in place, it
        // would change the colours for other users of the image and flip them again on a second
        // call.
        EXPECT_EQ(pImage->Bytes(), c.vBytes) << "the library's image stays as it was";
    }
    // A grey image is widened instead of being read as four bytes a pixel.
    auto pGrey = std::make_shared<xgm::Image>(3, 2, 1);
    // At one byte a pixel, 3 by 2 pixels take 6 bytes, while four bytes a pixel would need 24 and
    // read past the buffer.
    EXPECT_EQ(MakeLibraryListIcon(pGrey).size(), QSize(3, 2));
    // A missing image and one without pixels both give a null pixmap, not a crash.
    EXPECT_TRUE(MakeLibraryListIcon(nullptr).isNull());
    EXPECT_TRUE(MakeLibraryListIcon(std::make_shared<xgm::Image>(0, 0, 4)).isNull());
}

TEST(LibraryListModelTest, PartIconsCarryTheirBadgeFivePixelsFromTheCorner)
{
    QPixmap black(100, 100);
    black.fill(Qt::black);
    // Type 0 gets the part badge; 1 and 2 both get the solid one, so the choice is between zero
    // and nonzero.
    for (uint32_t nType : {0u, 1u, 2u}) {
        const QImage badge(nType != 0 ? ":/solidoverlay.png" : ":/partoverlay.png");
        ASSERT_FALSE(badge.isNull());
        const QImage icon = AddPartOverlay(black, nType).toImage();
        ASSERT_EQ(icon.size(), QSize(100, 100));
        // The badge keeps its own size and ends 5 pixels before the right and bottom edges. One 20
        // pixels wide would start at 100 - 20 - 5 = 75 and cover columns 75 to 94, leaving 95 to
        // 99 black.
        const int x0 = 100 - badge.width() - 5, y0 = 100 - badge.height() - 5;
        const QPoint centre(badge.width() / 2, badge.height() / 2);
        EXPECT_EQ(icon.pixel(x0 + centre.x(), y0 + centre.y()), badge.pixel(centre)) << nType;
        EXPECT_EQ(icon.pixel(97, 97), qRgb(0, 0, 0)) << "the 5-pixel margin stays";
        // The pixel just left of the badge must still be black, which pins its left edge together
        // with the centre test above.
        EXPECT_EQ(icon.pixel(x0 - 1, y0 + centre.y()), qRgb(0, 0, 0));
    }
    // If the two badges looked alike, the loop could not tell which one had been drawn.
    EXPECT_NE(QImage(":/solidoverlay.png").pixel(10, 10), QImage(":/partoverlay.png").pixel(10, 10));
}

TEST(LibraryListModelTest, NotifiedRowsGoBeforeTheirOccupantAndPastTheEndGoesToTheEnd)
{
    const QString sSource = FreshFolder("notify_source");
    WritePicture(sSource + "/glow.png", qRgba(200, 100, 0, 255));

    auto pShaders = std::make_shared<ShaderLibrary>();
    ASSERT_TRUE(pShaders->Initialize(FreshFolder("notify_shaders")));
    QShaderLibraryListModel shaders(nullptr);
    shaders.SetLibrary(pShaders);
    const QStringList vBefore = Identifiers(shaders);
    // No events are pumped between the import and the next reading, so the new row must be in the
    // list when Import returns.
    pShaders->Import(sSource + "/glow.png");
    QStringList vAfter = vBefore;
    // Whatever now stands in row 1 is inserted into the old list, so the comparison proves that
    // the other rows kept their order and that exactly one was added. value() gives an empty
    // string instead of going out of range if no row came.
    vAfter.insert(1, Identifiers(shaders).value(1));
    EXPECT_EQ(Identifiers(shaders), vAfter);
    EXPECT_EQ(Identifiers(shaders).front(), vBefore.front()) << "the placeholder stays in row 0";
    EXPECT_TRUE(Identifiers(shaders).value(1).startsWith("glow"));

    auto pTextures = std::make_shared<BrushTextureLibrary>();
    ASSERT_TRUE(pTextures->Initialize(FreshFolder("notify_brush")));
    QBrushTextureLibraryListModel textures(nullptr);
    textures.SetLibrary(pTextures);
    pTextures->ImportTexture(sSource + "/glow.png");
    ASSERT_EQ(textures.rowCount(), 3);
    EXPECT_EQ(Identifiers(textures).front(), "//DUMMY");
    EXPECT_EQ(textures.GetItemName(textures.index(1, 0)), pTextures->GetTexture(pTextures->GetHandles()[0])->GetName());

    // A list with fewer rows than announced: the row goes to the end.
    QBrushTextureLibraryListModel shortList(nullptr);
    shortList.SetLibrary(pTextures);
    // Empties the list but not the library, so the handles passed below are still valid while the
    // list is shorter than the library.
    ASSERT_TRUE(shortList.removeRows(0, 3));
    // Announced for row 1 of an empty list, the entry becomes row 0. The next is announced for row
    // 7 of a list with one row and becomes row 1, hence the expected order of handle 2, then
    // handle 1.
    shortList.OnLibraryItemAdded(pTextures->GetHandles()[2], 1);
    shortList.OnLibraryItemAdded(pTextures->GetHandles()[1], 7);
    EXPECT_EQ(Identifiers(shortList), QStringList({pTextures->GetTexture(pTextures->GetHandles()[2])->GetName(),
                                                   pTextures->GetTexture(pTextures->GetHandles()[1])->GetName()}));
}

TEST(LibraryListModelTest, ABoundLibraryListsItsEntriesAndAnEmptyOneNone)
{
    auto pShaders = std::make_shared<ShaderLibrary>();
    QShaderLibraryListModel empty(nullptr);
    // Binding a library without entries must not announce an insertion, since an empty range is
    // not a valid one for views listening to the model.
    int nInserts = 0;
    QObject::connect(&empty, &QAbstractItemModel::rowsInserted, [&] { ++nInserts; });
    empty.SetLibrary(pShaders);
    EXPECT_EQ(empty.rowCount(), 0);
    EXPECT_EQ(nInserts, 0);
    EXPECT_EQ(empty.GetLibrary(), pShaders);
    // The library is initialized only after binding, so SetLibrary must register for notifications
    // even when there is nothing to list yet.
    ASSERT_TRUE(pShaders->Initialize(FreshFolder("bind_later")));
    EXPECT_EQ(empty.rowCount(), static_cast<int>(pShaders->GetHandles().size())) << "rows arrive as announced";
}

TEST(LibraryListModelTest, ADiscardThroughOneListDropsTheRowFromEveryList)
{
    const std::shared_ptr<BrushTextureLibrary> pLibrary = FiveTextures("discard_two");
    QBrushTextureLibraryListModel first(nullptr), second(nullptr);
    first.SetLibrary(pLibrary);
    second.SetLibrary(pLibrary);
    const QString sName = first.GetItemName(first.index(3, 0));
    // The path is read before the discard, because afterwards the name no longer leads to a
    // texture.
    const QString sPath = pLibrary->GetTexture(pLibrary->FindTexture(sName))->GetPath();
    ASSERT_TRUE(QFileInfo::exists(sPath));

    // Two indexes are passed but only the first is discarded: five rows become four, and the entry
    // of row 3 is the one that goes, along with its picture on disk.
    first.DiscardItem({first.index(3, 0), first.index(2, 0)});
    EXPECT_FALSE(QFileInfo::exists(sPath));
    EXPECT_FALSE(pLibrary->IsValidTexture(pLibrary->FindTexture(sName)));
    for (QBrushTextureLibraryListModel* pModel : {&first, &second}) {
        EXPECT_EQ(pModel->rowCount(), 4);
        EXPECT_FALSE(Identifiers(*pModel).contains(sName));
        // Row 3 is the former row 4, moved up. Building drag data makes each list use the entry it
        // holds for that row, so a list that had missed the discard would show it here.
        std::unique_ptr<QMimeData> pData(pModel->mimeData({pModel->index(3, 0)}));
        EXPECT_EQ(Decode(pData->data("text/x-fennic-BrushTexture-identifier")).size(), 1);
        for (int i = 0; i < pModel->rowCount(); ++i) {
            EXPECT_TRUE(pLibrary->IsValidTexture(pLibrary->FindTexture(pModel->GetItemName(pModel->index(i, 0)))));
        }
    }
    const int nRows = first.rowCount();
    // An empty selection and an invalid index are both accepted and discard nothing.
    first.DiscardItem({});
    first.DiscardItem({QModelIndex()});
    EXPECT_EQ(first.rowCount(), nRows);

    // A list destroyed before its library hears nothing more.
    {
        QBrushTextureLibraryListModel gone(nullptr);
        gone.SetLibrary(pLibrary);
    }
    const QString sSource = FreshFolder("discard_src");
    WritePicture(sSource + "/late.png", qRgba(1, 2, 3, 255));
    // The import notifies the lists registered with the library. The destroyed one must have
    // signed off by then, or the call would go to a dead object.
    pLibrary->ImportTexture(sSource + "/late.png");
    EXPECT_EQ(first.rowCount(), nRows + 1);
    // This time the discard starts from the second list, so the notification is shown to work in
    // both directions.
    second.DiscardItem({second.index(1, 0)});
    EXPECT_EQ(first.rowCount(), nRows);
    EXPECT_EQ(Identifiers(first), Identifiers(second));
}

TEST(LibraryListModelTest, EachKindDiscardsItsEntryEverywhere)
{
    auto pShaders = std::make_shared<ShaderLibrary>();
    ASSERT_TRUE(pShaders->Initialize(FreshFolder("each_shaders")));
    auto pPolygons = std::make_shared<PolygonLibrary>();
    ASSERT_TRUE(pPolygons->Initialize(FreshFolder("each_polygons")));
    auto pParts = std::make_shared<PartLibrary>();
    ASSERT_TRUE(pParts->Initialize(1, FreshFolder("each_parts")));
    ASSERT_TRUE(pParts->IsValidPart(pParts->AddPart(MakeQuadPart(), "one")));
    ASSERT_TRUE(pParts->IsValidPart(pParts->AddPart(MakeQuadPart(), "two")));

    QShaderLibraryListModel s1(nullptr), s2(nullptr);
    QPolygonPartLibraryListModel p1(nullptr), p2(nullptr);
    QPartLibraryListModel m1(nullptr), m2(nullptr);
    s1.SetLibrary(pShaders);
    s2.SetLibrary(pShaders);
    p1.SetLibrary(pPolygons);
    p2.SetLibrary(pPolygons);
    m1.SetLibrary(pParts);
    m2.SetLibrary(pParts);
    // The models are held as QAbstractItemModel, which has no DiscardItem, so each case brings its
    // own call on the concrete type.
    struct Case
    {
        const char* pName;
        QAbstractItemModel* pFirst;
        QAbstractItemModel* pSecond;
        std::function<void()> discard;
    };
    const Case vCases[] = {
        {"shaders", &s1, &s2, [&] { s1.DiscardItem({s1.index(2, 0)}); }},
        {"polygons", &p1, &p2, [&] { p1.DiscardItem({p1.index(0, 0)}); }},
        {"parts", &m1, &m2, [&] { m1.DiscardItem({m1.index(1, 0)}); }},
    };
    for (const Case& c : vCases) {
        const int nRows = c.pFirst->rowCount();
        // Guards the row arithmetic below; the polygon list relies on entries its library has in a
        // fresh folder, as none are added here.
        ASSERT_GT(nRows, 0) << c.pName;
        c.discard();
        EXPECT_EQ(c.pFirst->rowCount(), nRows - 1) << c.pName;
        EXPECT_EQ(Identifiers(*c.pSecond), Identifiers(*c.pFirst)) << c.pName;
    }
    std::vector<PartLibrary::PartHandle> vParts;
    // Two parts were added and one discarded, so the library itself must be down to one, not just
    // its lists.
    pParts->GetParts(vParts, false);
    EXPECT_EQ(vParts.size(), 1u);
}

}  // namespace
}  // namespace test
}  // namespace fc
