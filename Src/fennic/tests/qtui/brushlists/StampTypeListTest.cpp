// The falloff lists (3-D and UV stamps) and the local-edit list without a
// window: rows, roles, tool tips, finding by type, the click announcement and
// row removal.

#include <gtest/gtest.h>

#include <QIcon>

#include <memory>
#include <string>
#include <vector>

#include "LazyTestApplication.h"
#include "Stamps/LocalMeshEdit.h"
#include "geometry/FalloffStamps.h"
#include "geometry/Stamp.h"
#include "qtui/fcStampOpListView.h"
#include "qtui/fcStampTypeListView.h"
#include "sys/AbstractUI.h"

namespace {

using StampPtr = std::shared_ptr<xgm::Stamp>;

// Base for the list tests. SetUp asks for the application before a test makes its first view,
// because Qt widgets and pixmaps can't be used without one, and then registers the resources.
class StampTypeListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fc::test::LazyTestApplication("fennic_brush_list_tests");
        xgm::AbstractUI::RegisterCompiledResources();
    }

    // Ties a model, its view and a log of announced stamps together. The connected lambda holds
    // this, so a List must stay at the address where it was built.
    struct List
    {
        StampTypeListModel model;
        StampTypeListView view;
        std::vector<StampPtr> vAnnounced;
        explicit List(bool b3D)
        {
            view.setModel(&model);
            // Connected before the list is filled, so that an announcement made while filling
            // would land in vAnnounced and be noticed.
            view.m_StampSelectedSignal.connect([this](StampPtr p) { vAnnounced.push_back(p); });
            if (b3D) {
                view.Initialize3DStamps();
            } else {
                view.InitializeUVStamps();
            }
        }
        // The cast throws boost::bad_any_cast if the row holds something other than a StampPtr.
        // The result shares the row's stamp, so comparing two results compares identity, not
        // content.
        StampPtr At(int nRow) const { return boost::any_cast<StampPtr>(model.GetItemData(model.index(nRow, 0))); }
    };
};

struct StampRow
{
    // Taken from a stamp built on the spot, so that the expectations don't spell out type names.
    std::string sTypeName;
    const char* pToolTip;
};

TEST_F(StampTypeListTest, EachListHoldsItsStampsWithTwoPixmapsAndNoCaption)
{
    struct Case
    {
        const char* pName;
        bool b3D;
        std::vector<StampRow> vRows;
    };
    // The constructor arguments don't matter here, as each temporary stamp gives just its type
    // name. The order does: entry i is compared with row i.
    const std::vector<Case> vCases = {
        {"UV",
         false,
         {{xgm::ConstantStampUV(1, 1).GetTypeName(), "Constant"},
          {xgm::WyvillDiscStampUV(1, 0.4f).GetTypeName(), "FlatBumpW"},
          {xgm::WyvillPointStampUV(1).GetTypeName(), "BumpW"},
          {xgm::HemisphereStampUV(1).GetTypeName(), "Bubble"}}},
        {"3D",
         true,
         {{xgm::WyvillDiscStamp3D(1, 0.3f).GetTypeName(), "FlatBumpW"},
          {xgm::CosineStamp3D(1).GetTypeName(), "BumpC"},
          {xgm::HemisphereStamp3D(1).GetTypeName(), "Bubble"},
          {xgm::LinearStamp3D(1).GetTypeName(), "Linear"},
          {xgm::SpikeStamp3D(1).GetTypeName(), "Spike"}}},
    };
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.pName);
        List list(c.b3D);
        // Has to be an ASSERT, since the loop below uses the row number as an index into vRows.
        ASSERT_EQ(list.model.rowCount(), static_cast<int>(c.vRows.size()));
        EXPECT_EQ(list.view.currentIndex().row(), 0);
        EXPECT_TRUE(list.vAnnounced.empty());
        for (int i = 0; i < list.model.rowCount(); ++i) {
            const QModelIndex index = list.model.index(i, 0);
            EXPECT_EQ(list.At(i)->GetTypeName(), c.vRows[static_cast<size_t>(i)].sTypeName) << "row " << i;
            EXPECT_EQ(index.data(Qt::ToolTipRole).toString(), QLatin1String(c.vRows[static_cast<size_t>(i)].pToolTip));
            EXPECT_FALSE(index.data(Qt::DisplayRole).isValid()) << "icons only";
            const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
            // Each row has one pixmap for the normal and one for the selected mode, both for the
            // Off state, and nothing for On.
            EXPECT_EQ(icon.availableSizes(QIcon::Normal, QIcon::Off).size(), 1);
            EXPECT_EQ(icon.availableSizes(QIcon::Selected, QIcon::Off).size(), 1);
            EXPECT_TRUE(icon.availableSizes(QIcon::Normal, QIcon::On).isEmpty());
            EXPECT_EQ(list.model.flags(index), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        }
        // Calls the click handler directly. The log was empty until now, so its single entry must
        // come from this call.
        list.view.itemChanged(list.model.index(1, 0));
        ASSERT_EQ(list.vAnnounced.size(), 1u);
        EXPECT_EQ(list.vAnnounced[0], list.At(1)) << "the row's own stamp";
    }
}

// The two lists live through all the cases, so the order of the cases matters: a stamp that isn't
// found leaves the current row where an earlier case put it.
TEST_F(StampTypeListTest, SelectingAStampFindsItsRowByType)
{
    List volume(true);
    List surface(false);
    struct Case
    {
        const char* pName;
        List* pList;
        StampPtr pStamp;
        int nExpected;  // the current row afterwards
    };
    // The linear stamp moves the 3-D list to row 3. The three misses after it, null included,
    // therefore expect 3 again. Row 2 is found for a clone, so the match is by type and not by
    // pointer.
    const std::vector<Case> vCases = {
        {"a clone of 3-D row 2", &volume, volume.At(2)->Clone(), 2},
        {"another 3-D linear stamp", &volume, std::make_shared<xgm::LinearStamp3D>(0.5f), 3},
        {"a clone of UV row 2", &surface, surface.At(2)->Clone(), 2},
        {"a UV stamp in the 3-D list", &volume, std::make_shared<xgm::HemisphereStampUV>(1.0f), 3},
        {"a 3-D stamp the list lacks", &volume, std::make_shared<xgm::WyvillPointStamp3D>(1.0f), 3},
        {"null", &volume, nullptr, 3},
    };
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.pName);
        c.pList->view.SelectStamp(c.pStamp);
        EXPECT_EQ(c.pList->view.currentIndex().row(), c.nExpected);
        EXPECT_TRUE(c.pList->vAnnounced.empty()) << "selecting announces nothing";
    }
    // The same picture names serve different classes in the two lists.
    EXPECT_NE(volume.At(1)->GetTypeName(), surface.At(2)->GetTypeName());
}

// A removal covers the rows from nRow up to nRow + nCount, cut to the list, and is refused when
// nothing is left of that range. For example (-2, 3) covers -2, -1 and 0 and takes row 0, whereas
// (-5, 5) ends at -1 and takes none.
TEST_F(StampTypeListTest, RemovingRowsClampsToTheList)
{
    struct Case
    {
        const char* pName;
        bool b3D;
        int nRow;
        int nCount;
        bool bResult;
        // The rows that stay, numbered as they were before the removal.
        std::vector<int> vLeft;
    };
    const std::vector<Case> vCases = {
        {"UV (0, 1)", false, 0, 1, true, {1, 2, 3}},    {"UV (2, 10)", false, 2, 10, true, {0, 1}},
        {"UV (4, 1)", false, 4, 1, false, {0, 1, 2, 3}}, {"3D (-2, 3)", true, -2, 3, true, {1, 2, 3, 4}},
        {"3D (3, 10)", true, 3, 10, true, {0, 1, 2}},    {"3D (5, 1)", true, 5, 1, false, {0, 1, 2, 3, 4}},
        {"3D (-5, 5)", true, -5, 5, false, {0, 1, 2, 3, 4}},
    };
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.pName);
        List list(c.b3D);
        // Holding the stamps here keeps the removed ones alive, so a new object can't turn up at
        // an old address and pass the comparison.
        std::vector<StampPtr> vBefore;
        for (int i = 0; i < list.model.rowCount(); ++i) {
            vBefore.push_back(list.At(i));
        }
        EXPECT_EQ(list.model.removeRows(c.nRow, c.nCount), c.bResult);
        ASSERT_EQ(list.model.rowCount(), static_cast<int>(c.vLeft.size()));
        for (size_t i = 0; i < c.vLeft.size(); ++i) {
            EXPECT_EQ(list.At(static_cast<int>(i)), vBefore[static_cast<size_t>(c.vLeft[i])]);
        }
    }
    List list(true);
    // The list is flat, so a valid parent has no rows to remove.
    EXPECT_FALSE(list.model.removeRows(0, 1, list.model.index(0, 0)));
    EXPECT_EQ(list.model.rowCount(), 5);
    StampTypeListModel empty;
    EXPECT_FALSE(empty.FindStamp(list.At(0)).isValid());
    EXPECT_FALSE(empty.removeRows(0, 1));
}

TEST_F(StampTypeListTest, TheLocalEditListHoldsThreeEditsWithTheirToolTips)
{
    StampOpListModel model;
    StampOpListView view;
    view.setModel(&model);
    std::vector<std::shared_ptr<xgm::LocalMeshEdit>> vAnnounced;
    // Connected before InitializeOperations, which makes row 0 current without announcing it.
    view.m_OperationSelectedSignal.connect([&](std::shared_ptr<xgm::LocalMeshEdit> p) { vAnnounced.push_back(p); });
    view.InitializeOperations();
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(view.currentIndex().row(), 0);
    EXPECT_TRUE(vAnnounced.empty());
    const char* const kTips[] = {"InsertPolyline", "InsertHole", "DelaunayRetile"};
    for (int i = 0; i < 3; ++i) {
        const QModelIndex index = model.index(i, 0);
        EXPECT_EQ(index.data(Qt::ToolTipRole).toString(), QLatin1String(kTips[i]));
        EXPECT_FALSE(index.data(Qt::DisplayRole).isValid());
        // The picture is read from a role of the model's own, not from the DecorationRole that the
        // stamp lists use.
        EXPECT_FALSE(index.data(Qt::UserRole + 1).value<QPixmap>().isNull()) << "row " << i;
    }
    // Clears the selection but leaves the current index on row 0, so the move to row 1 below is
    // the work of SelectOperation.
    view.clearSelection();
    view.SelectOperation(std::make_shared<xgm::InsertHoleEditUV>());
    EXPECT_EQ(view.currentIndex().row(), 1);
    view.itemChanged(model.index(2, 0));
    // One entry after both calls shows that SelectOperation is silent and itemChanged is not.
    ASSERT_EQ(vAnnounced.size(), 1u);
    EXPECT_EQ(vAnnounced[0], boost::any_cast<std::shared_ptr<xgm::LocalMeshEdit>>(model.GetItemData(model.index(2, 0))));
    EXPECT_TRUE(model.GetItemData(QModelIndex()).empty());
    // Covers rows -1 and 0, of which just row 0 exists, so three rows become two.
    EXPECT_TRUE(model.removeRows(-1, 2));
    EXPECT_EQ(model.rowCount(), 2);
}

}  // namespace
