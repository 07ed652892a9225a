// The asset tiles of the online lists: their roles, the thumbnail fetched
// from a server on 127.0.0.1 and scaled to fit 320 x 320, a tile gone before
// its thumbnail, and the painting of borders, names and badges.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>

#include "LazyTestApplication.h"
#include "LocalHttpServer.h"
#include "qtui/dialogs/AssetIconDownloadHelper.h"
#include "qtui/dialogs/QTAssetDelegate.h"
#include "qtui/dialogs/QTAssetListWidgetItem.h"

namespace {

using Item = kelGA::QTAssetListWidgetItem;

bool WaitFor(const std::function<bool()>& condition, int nMilliseconds = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < nMilliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return condition();
}

QByteArray Png(int nWidth, int nHeight)
{
    QImage image(nWidth, nHeight, QImage::Format_RGB32);
    image.fill(QColor(20, 40, 60));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class AssetTilesTest : public ::testing::Test
{
protected:
    Item* NewTile(const QString& sThumbnailUrl)
    {
        auto* pItem = new Item(&m_List);
        pItem->setData(Item::AssetRole_Name, QStringLiteral("Vase"));
        pItem->setData(Qt::DecorationRole, QPixmap());
        pItem->setData(Item::AssetRole_ThumbnailUrl, sThumbnailUrl);
        return pItem;
    }
    static QSize Picture(const Item* pItem) { return pItem->data(Qt::DecorationRole).value<QPixmap>().size(); }

    // The application comes before the list widget, which needs one: the
    // first case of the program to run may be any of these.
    QApplication* m_pApplication = fc::test::LazyTestApplication("fennic_asset_library_tests");
    QListWidget m_List;
};

TEST_F(AssetTilesTest, ATileIsTheFirstUserTypeWithItsRolesFrom33To39)
{
    EXPECT_EQ(Item::kType, 1000);
    EXPECT_EQ(Item(&m_List).type(), 1000);
    const int kRoles[] = {Item::AssetRole_AssetId, Item::AssetRole_Source,   Item::AssetRole_ThumbnailUrl,
                          Item::AssetRole_Shared,  Item::AssetRole_Featured, Item::AssetRole_Premium,
                          Item::AssetRole_ArtistId};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(kRoles[i], 33 + i);
    }
    EXPECT_EQ(kelGA::QTAssetDelegate().sizeHint(QStyleOptionViewItem(), QModelIndex()), QSize(170, 170));
}

TEST_F(AssetTilesTest, APictureIsScaledToFit320KeepingItsShape)
{
    Item* pItem = NewTile(QString());
    pItem->SetIcon(QPixmap::fromImage(QImage(640, 320, QImage::Format_RGB32)));
    EXPECT_EQ(Picture(pItem), QSize(320, 160));
    pItem->SetIcon(QPixmap::fromImage(QImage(100, 400, QImage::Format_RGB32)));
    EXPECT_EQ(Picture(pItem), QSize(80, 320));
}

TEST_F(AssetTilesTest, TheThumbnailIsFetchedOnceAndTheHelperGoes)
{
    fc::test::LocalHttpServer server;
    server.Answer(200, Png(600, 300));
    Item* pItem = NewTile(server.Url("/thumbs/vase.png"));
    pItem->StartIconDownload();
    ASSERT_NE(pItem->PendingHelper(), nullptr);
    ASSERT_TRUE(WaitFor([&] { return !Picture(pItem).isEmpty(); }));
    EXPECT_EQ(Picture(pItem), QSize(320, 160));
    EXPECT_EQ(pItem->PendingHelper(), nullptr);
    ASSERT_EQ(server.vRequests.size(), 1u);
    EXPECT_EQ(server.vRequests[0].sPath, "/thumbs/vase.png");
    EXPECT_TRUE(server.vRequests[0].Header("X-AFC").isEmpty()) << "no headers of the library's own";

    // A tile with a picture asks for nothing.
    pItem->StartIconDownload();
    EXPECT_EQ(pItem->PendingHelper(), nullptr);
    WaitFor([] { return false; }, 100);
    EXPECT_EQ(server.vRequests.size(), 1u);
}

TEST_F(AssetTilesTest, AFailedThumbnailLeavesTheTileWithoutPicture)
{
    fc::test::LocalHttpServer server;
    for (const std::pair<int, QByteArray>& answer :
         {std::make_pair(404, Png(10, 10)), std::make_pair(200, QByteArray()), std::make_pair(200, QByteArray("no image"))}) {
        server.Answer(answer.first, answer.second);
        Item* pItem = NewTile(server.Url("/t.png"));
        pItem->StartIconDownload();
        ASSERT_TRUE(WaitFor([&] { return pItem->PendingHelper() == nullptr; }));
        EXPECT_TRUE(Picture(pItem).isEmpty()) << answer.first;
    }
}

TEST_F(AssetTilesTest, ATileDeletedBeforeItsThumbnailLeavesTheReplyNothingToTouch)
{
    fc::test::LocalHttpServer server;
    server.Answer(200, Png(64, 64));
    Item* pItem = NewTile(server.Url("/late.png"));
    pItem->StartIconDownload();
    m_List.clear();
    ASSERT_TRUE(WaitFor([&] { return server.vRequests.size() == 1; }));
    WaitFor([] { return false; }, 200);
    EXPECT_EQ(m_List.count(), 0);
}

// ---- Painting -------------------------------------------------------------------

struct PaintCase
{
    const char* pName;
    int nSource;
    bool bShared, bFeatured, bPremium, bSelected;
    QRgb flagTop, flagBottom;  // two points of the flag's corner
    QRgb sharedCentre;         // the middle of the shared badge's place
};

const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kBlue = qRgb(0, 156, 202);
const QRgb kGold = qRgb(214, 160, 30);
const QRgb kGreen = qRgb(60, 170, 90);

class AssetTilePaintTest : public AssetTilesTest, public ::testing::WithParamInterface<PaintCase>
{
protected:
    QImage Paint(const PaintCase& c)
    {
        Item* pItem = NewTile(QString());
        pItem->setData(Item::AssetRole_Source, c.nSource);
        pItem->setData(Item::AssetRole_Shared, c.bShared);
        pItem->setData(Item::AssetRole_Featured, c.bFeatured);
        pItem->setData(Item::AssetRole_Premium, c.bPremium);
        QImage thumbnail(320, 320, QImage::Format_RGB32);
        thumbnail.fill(Qt::black);
        pItem->SetIcon(QPixmap::fromImage(thumbnail));
        QImage image(170, 170, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 170, 170);
        option.state = c.bSelected ? QStyle::State_Selected : QStyle::State_None;
        kelGA::QTAssetDelegate().paint(&painter, option, m_List.model()->index(m_List.row(pItem), 0));
        painter.end();
        return image;
    }
};

TEST_P(AssetTilePaintTest, BadgesBordersAndTheNameFollowTheTile)
{
    const PaintCase& c = GetParam();
    const QImage image = Paint(c);
    EXPECT_EQ(image.pixel(150, 18), c.flagTop) << "flag, upper half";
    EXPECT_EQ(image.pixel(150, 32), c.flagBottom) << "flag, lower half";
    EXPECT_EQ(image.pixel(150, 40), c.sharedCentre) << "shared badge";
    EXPECT_EQ(image.pixel(5, 80), c.bSelected ? kBlue : qRgb(204, 204, 204)) << "border";
    EXPECT_EQ(image.pixel(2, 80), qRgb(255, 255, 255)) << "outside the border";
    // The name's white band over the lower part only while selected (or
    // hovered); the thumbnail shows through it.
    const QColor band(image.pixel(20, 162));
    if (c.bSelected) {
        EXPECT_GT(band.red(), 100);
        EXPECT_LT(band.red(), 200);
    } else {
        EXPECT_EQ(band.rgb(), kBlack);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tiles, AssetTilePaintTest,
    ::testing::Values(PaintCase{"PlainGallery", 1, false, false, false, false, kBlack, kBlack, kBlack},
                      PaintCase{"Featured", 1, false, true, false, false, kBlue, kBlue, kBlack},
                      PaintCase{"Premium", 1, false, false, true, false, kGold, kGold, kBlack},
                      PaintCase{"FeaturedAndPremium", 1, false, true, true, true, kBlue, kGold, kBlack},
                      PaintCase{"GalleryNeverShared", 1, true, false, false, false, kBlack, kBlack, kBlack},
                      PaintCase{"SharedProject", 0, true, false, false, true, kGreen, kGreen, kGreen},
                      PaintCase{"ProjectNeverFlagged", 0, false, true, true, false, kBlack, kBlack, kBlack}),
    [](const ::testing::TestParamInfo<PaintCase>& info) { return std::string(info.param.pName); });

}  // namespace
