// The brush bar's brush lists without a window: what each of the five lists
// holds after its initialisation, the roles its rows answer (in the Japanese
// interface too), the click announcement, finding rows by class, stepping,
// row removal and the brush history, each as a table of cases.

#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>
#include <QPixmap>

#include <memory>
#include <string>
#include <vector>

#include "Brushes/BrushOperation.h"
#include "Brushes/StandardBrushOps3D.h"
#include "Brushes/StandardBrushOpsUV.h"
#include "LazyTestApplication.h"
#include "qtui/fcBrushTypeListView.h"
#include "sys/AbstractUI.h"
#include "sys/Config.h"

namespace {

using OperationPtr = std::shared_ptr<xgm::BrushOperation>;

// An expected row as text, compared with the brush's GetClassName and GetDisplayName. The two
// names need not resemble each other: SmoothOp3D is displayed as "ShrinkSmooth".
struct Row
{
    const char* pClass;
    const char* pDisplay;
};

struct ListCase
{
    const char* pName;
    bool bVolume;
    // Passed to the view's Initialize call. By the cases below, 1 gives the secondary list and 2
    // the mesh list, the latter for volume brushes only; other values, negative ones included,
    // give the main list.
    int nKind;
    std::vector<Row> vRows;
};

// Order matters as much as content, because tests below use the row numbers directly: 2 is Draw2,
// 5 is Pinch, 10 is BubbleSmooth, and 13 is the first row past the end. Inserting or moving an
// entry means adjusting those numbers too.
const std::vector<Row> kMainVolume = {
    {"TranslateOp3D", "Drag"},           {"DrawOp3D", "Draw"},           {"Draw2Op3D", "Draw2"},
    {"FlattenOp3D", "Flatten"},          {"InflateOp3D", "Inflate"},     {"PinchOp3D", "Pinch"},
    {"MoveOp3D", "Move"},                {"SpikesOp3D", "Spikes"},       {"PaintVertexOp3D", "PaintVertex"},
    {"AttractOp3D", "Attract"},          {"SmoothInflateOp3D", "BubbleSmooth"}, {"SmoothOp3D", "ShrinkSmooth"},
    {"RobustSmoothOp3D", "RobustSmooth"}};
// The same classes as rows 10 to 12 of the main volume list, which lets a test compare two lists
// that share a class.
const std::vector<Row> kSecondaryVolume = {
    {"SmoothInflateOp3D", "BubbleSmooth"}, {"SmoothOp3D", "ShrinkSmooth"}, {"RobustSmoothOp3D", "RobustSmooth"}};
// None of these classes occurs in the main volume list, so RefineOp3D can serve below as a brush
// that list does not hold.
const std::vector<Row> kMeshVolume = {{"RefineOp3D", "Refine"},
                                      {"ReduceOp3D", "Reduce"},
                                      {"NonUniformReduceOp3D", "AdaptiveReduce"},
                                      {"ZipperEdgeOp3D", "ZipperEdge"}};
const std::vector<Row> kMainSurface = {
    {"DrawOpUV", "Draw"},           {"Draw2OpUV", "Draw2"},           {"Draw2DisplacedLayeredOpUV", "Draw3"},
    {"Draw2DisplacedMaxOpUV", "DrawMax"}, {"InflateOpUV", "Inflate"}, {"PaintVertexOpUV", "PaintVertex"},
    {"SmoothColorOpUV", "SmoothColor"},   {"SmoothInflateOpUV", "BubbleSmooth"}, {"SmoothOpUV", "ShrinkSmooth"}};
const std::vector<Row> kSecondarySurface = {{"SmoothInflateOpUV", "BubbleSmooth"}, {"SmoothOpUV", "ShrinkSmooth"}};

class BrushTypeListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Comes before anything else because Qt widgets and pixmaps need an application object,
        // and each List builds a view.
        fc::test::LazyTestApplication("fennic_brush_list_tests");
        xgm::AbstractUI::RegisterCompiledResources();
        // Config and BrushHistory are single shared instances that outlive a test. The locale is
        // saved here and put back in TearDown, since the locale test ends on "de_DE"; the history
        // is emptied on both sides so that no entry carries over to the next test.
        m_sLocale = Config::GetInstance()->GetLocale();
        BrushHistory::GetInstance()->Clear();
    }
    void TearDown() override
    {
        Config::GetInstance()->SetLocale(m_sLocale);
        BrushHistory::GetInstance()->Clear();
    }

    // A model shown by a view, filled as the bar fills it.
    struct List
    {
        // Declared before the view so that it is destroyed after it; the view points at this model
        // throughout its life.
        BrushTypeListModel model;
        BrushTypeListView view;
        std::vector<OperationPtr> vAnnounced;
        // The model is set first because the view fills the model it shows. The signal is
        // connected before the filling, so an announcement made during initialisation would be
        // recorded too. The lambda holds the address of this object, so a List must stay where it
        // was built and not be copied.
        explicit List(bool bVolume, int nKind)
        {
            view.setModel(&model);
            view.m_BrushSelectedSignal.connect([this](OperationPtr p) { vAnnounced.push_back(p); });
            if (bVolume) {
                view.InitializeVolumeBrushes(nKind);
            } else {
                view.InitializeSurfaceBrushes(nKind);
            }
        }
        OperationPtr At(int nRow) const
        {
            // The cast throws boost::bad_any_cast if the model answers with an empty value, as it
            // does for an invalid index, so the row must exist. The result shares the row's
            // object, which makes comparing pointers a check of identity.
            return boost::any_cast<OperationPtr>(model.GetItemData(model.index(nRow, 0)));
        }
    };

    QString m_sLocale;
};

// Builds a new object on each call, so a match with a list's row can only come from the class and
// not from the pointer. Only the classes listed here are known; any other name gives null, so a
// new case with another class needs a line here first.
OperationPtr Op(const char* pClass)
{
    const std::string s = pClass;
    if (s == "DrawOp3D") return std::make_shared<xgm::DrawOp3D>();
    if (s == "InflateOp3D") return std::make_shared<xgm::InflateOp3D>();
    if (s == "FlattenOp3D") return std::make_shared<xgm::FlattenOp3D>();
    if (s == "MoveOp3D") return std::make_shared<xgm::MoveOp3D>();
    if (s == "RefineOp3D") return std::make_shared<xgm::RefineOp3D>();
    if (s == "DrawOpUV") return std::make_shared<xgm::DrawOpUV>();
    return nullptr;
}

TEST_F(BrushTypeListTest, EachListHoldsItsBrushesInOrderWithRowZeroCurrentAndNothingAnnounced)
{
    // Kind 2 appears on both sides on purpose: for volume brushes it selects the mesh list, while
    // for surface brushes it falls back to the main list.
    const std::vector<ListCase> vCases = {
        {"main volume (0)", true, 0, kMainVolume},        {"main volume (7)", true, 7, kMainVolume},
        {"main volume (-1)", true, -1, kMainVolume},      {"secondary volume", true, 1, kSecondaryVolume},
        {"mesh volume", true, 2, kMeshVolume},            {"main surface (0)", false, 0, kMainSurface},
        {"main surface (7)", false, 7, kMainSurface},     {"main surface (-1)", false, -1, kMainSurface},
        {"main surface (2)", false, 2, kMainSurface},     {"secondary surface", false, 1, kSecondarySurface},
    };
    for (const ListCase& c : vCases) {
        SCOPED_TRACE(c.pName);
        List list(c.bVolume, c.nKind);
        // An ASSERT, since the loop below asks for every expected row and At would throw on a
        // missing one.
        ASSERT_EQ(list.model.rowCount(), static_cast<int>(c.vRows.size()));
        for (size_t i = 0; i < c.vRows.size(); ++i) {
            const OperationPtr pOperation = list.At(static_cast<int>(i));
            ASSERT_NE(pOperation, nullptr);
            EXPECT_EQ(pOperation->GetClassName(), c.vRows[i].pClass) << "row " << i;
            EXPECT_EQ(pOperation->GetDisplayName(), c.vRows[i].pDisplay) << "row " << i;
            const QModelIndex index = list.model.index(static_cast<int>(i), 0);
            EXPECT_EQ(list.model.flags(index), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            EXPECT_EQ(index.data(Qt::SizeHintRole).toSize(), QSize(72, 80));
            // Exactly the two pixmaps: the normal one and the selected one.
            const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
            EXPECT_EQ(icon.availableSizes(QIcon::Normal, QIcon::Off).size(), 1) << "row " << i;
            EXPECT_EQ(icon.availableSizes(QIcon::Selected, QIcon::Off).size(), 1) << "row " << i;
            EXPECT_TRUE(icon.availableSizes(QIcon::Active, QIcon::Off).isEmpty());
            EXPECT_TRUE(icon.availableSizes(QIcon::Normal, QIcon::On).isEmpty());
            // The images are compared by content: two separately loaded pixmaps of the same
            // picture would have different cache keys and look distinct.
            EXPECT_NE(icon.pixmap(64, QIcon::Normal).toImage(), icon.pixmap(64, QIcon::Selected).toImage())
                << "row " << i << ": the selected picture is the _active one";
            // Equal cache keys mean that both roles hand out the same icon, not merely two that
            // look alike.
            EXPECT_EQ(index.data(Qt::UserRole + 1).value<QIcon>().cacheKey(), icon.cacheKey());
        }
        EXPECT_EQ(list.view.currentIndex().row(), 0);
        EXPECT_TRUE(list.vAnnounced.empty()) << "initialising announces nothing";
        // Asked with a valid row as parent, the model must answer 0, otherwise a view could take
        // its rows for a tree.
        EXPECT_EQ(list.model.rowCount(list.model.index(0, 0)), 0) << "a flat list";
    }
}

TEST_F(BrushTypeListTest, PinchIsRowFiveAndAClickAnnouncesTheRowsOwnObject)
{
    List list(true, 0);
    EXPECT_EQ(list.model.index(5, 0).data(Qt::DisplayRole).toString(), QStringLiteral("Pinch"));
    // The slot is called directly in place of a mouse click, so no window or event loop is needed.
    list.view.itemChanged(list.model.index(5, 0));
    ASSERT_EQ(list.vAnnounced.size(), 1u);
    EXPECT_EQ(list.vAnnounced[0], list.At(5)) << "the prototype itself, not a copy";
    EXPECT_EQ(list.vAnnounced[0]->GetDisplayName(), "Pinch");
    // Two lists holding the same class hold two objects.
    List secondary(true, 1);
    EXPECT_NE(secondary.At(0), list.At(10));
    EXPECT_EQ(secondary.At(0)->GetClassName(), list.At(10)->GetClassName());
    // An invalid index names no row and is ignored.
    list.view.itemChanged(QModelIndex());
    EXPECT_EQ(list.vAnnounced.size(), 1u);
}

TEST_F(BrushTypeListTest, TheDrawTwoRowsHoldTheDefaultDepth)
{
    List volume(true, 0);
    List surface(false, 0);
    // The casts double as a check of the row order: if another class stood in the row, the pointer
    // would be null and the test would stop before reading the depth.
    const auto pVolume = std::dynamic_pointer_cast<xgm::Draw2Op3D>(volume.At(2));
    const auto pSurface = std::dynamic_pointer_cast<xgm::Draw2OpUV>(surface.At(1));
    ASSERT_NE(pVolume, nullptr);
    ASSERT_NE(pSurface, nullptr);
    EXPECT_FLOAT_EQ(pVolume->GetDepthFactor(), 0.05f);
    EXPECT_FLOAT_EQ(pSurface->GetDepthFactor(), 0.05f);
}

TEST_F(BrushTypeListTest, TheJapaneseInterfaceShowsIconsWithNamesAsToolTips)
{
    struct Case
    {
        const char* pLocale;
        bool bCaption;
    };
    for (const Case& c : {Case{"ja_JP", false}, Case{"en_US", true}, Case{"zh_CN", true}, Case{"de_DE", true}}) {
        SCOPED_TRACE(c.pLocale);
        // Set before the list is built, so the case holds whether the locale is read while filling
        // the list or while answering a role.
        Config::GetInstance()->SetLocale(QLatin1String(c.pLocale));
        List list(true, 0);
        for (int i = 0; i < list.model.rowCount(); ++i) {
            const QModelIndex index = list.model.index(i, 0);
            const QString sName = QString::fromStdString(list.At(i)->GetDisplayName());
            EXPECT_EQ(index.data(Qt::ToolTipRole).toString(), sName);
            // With the caption off, an invalid QVariant and an empty string both pass, because
            // toString gives an empty string for either. The name is still available as the tool
            // tip checked above.
            EXPECT_EQ(index.data(Qt::DisplayRole).toString(), c.bCaption ? sName : QString());
        }
    }
}

TEST_F(BrushTypeListTest, AnInvalidIndexAnswersNothing)
{
    List list(true, 0);
    BrushTypeListModel other;
    other.AddVolumeBrushes();
    // Three kinds of index to refuse: the default one, one just past the 13 rows, for which the
    // list model's index() returns an invalid index, and one of another model. The last is valid
    // with row 0, so checking the row alone would accept it; the owning model has to be compared
    // as well.
    for (const QModelIndex& index : {QModelIndex(), list.model.index(13, 0), other.index(0, 0)}) {
        for (int nRole : {int(Qt::DisplayRole), int(Qt::ToolTipRole), int(Qt::DecorationRole), int(Qt::SizeHintRole), int(Qt::UserRole) + 1}) {
            EXPECT_FALSE(list.model.data(index, nRole).isValid());
        }
        EXPECT_EQ(list.model.flags(index), Qt::NoItemFlags);
        EXPECT_TRUE(list.model.GetItemData(index).empty());
    }
    // Here the index is good and the role is the one not answered.
    EXPECT_FALSE(list.model.data(list.model.index(0, 0), Qt::EditRole).isValid());
}

TEST_F(BrushTypeListTest, RowsAreFoundByClassNameNotByIdentity)
{
    List list(true, 0);
    BrushTypeListModel empty;
    EXPECT_EQ(empty.rowCount(), 0);
    EXPECT_FALSE(empty.FindBrush(Op("DrawOp3D")).isValid());
    EXPECT_FALSE(empty.FindBrushByClassName("DrawOp3D").isValid());

    // The row where the class is expected, or -1 when the list lacks it. Both searches, by object
    // and by name, must agree on it.
    struct Case
    {
        const char* pClass;
        int nRow;
    };
    for (const Case& c : {Case{"DrawOp3D", 1}, Case{"InflateOp3D", 4}, Case{"MoveOp3D", 6}, Case{"RefineOp3D", -1},
                          Case{"DrawOpUV", -1}}) {
        SCOPED_TRACE(c.pClass);
        const OperationPtr pOther = Op(c.pClass);
        const QModelIndex found = list.model.FindBrush(pOther);
        EXPECT_EQ(found.isValid() ? found.row() : -1, c.nRow);
        const QModelIndex byName = list.model.FindBrushByClassName(c.pClass);
        EXPECT_EQ(byName.isValid() ? byName.row() : -1, c.nRow);
    }
    // A null brush is a permitted argument and simply matches no row.
    EXPECT_FALSE(list.model.FindBrush(nullptr).isValid());
    EXPECT_FALSE(list.model.FindBrushByClassName("drawop3d").isValid()) << "compared byte for byte";
    EXPECT_EQ(list.model.FindBrush(list.At(3)->Clone()).row(), 3) << "a clone finds its row";
}

// Passing false makes the view step by row from its current one, stopping at both ends without
// wrapping round: from row 3 next gives 4 and previous gives 2, while next on row 12 and previous
// on row 0 do nothing.
TEST_F(BrushTypeListTest, SteppingWithoutTheHistoryFollowsTheRows)
{
    struct Case
    {
        const char* pName;
        int nSelected;  // -1: nothing selected
        bool bNext;
        int nExpected;  // -1: nothing happens
    };
    const std::vector<Case> vCases = {
        {"next, nothing selected", -1, true, 1}, {"next from row 3", 3, true, 4}, {"next on the last row", 12, true, -1},
        {"previous from row 3", 3, false, 2},    {"previous on row 0", 0, false, -1},
        {"previous, nothing selected", -1, false, -1},
    };
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.pName);
        List list(true, 0);
        list.view.SetBrushHistory(BrushHistory::GetInstance());
        // In Qt this removes the selection but keeps the current index, which initialisation put
        // on row 0. That fits the two cases with nothing selected: next goes to row 1, and
        // previous has nowhere to go.
        list.view.clearSelection();
        if (c.nSelected >= 0) {
            list.view.setCurrentIndex(list.model.index(c.nSelected, 0));
        }
        // Taken after the selection is prepared, so that a step that does nothing can be shown to
        // leave the current row alone as well.
        const QModelIndex before = list.view.currentIndex();
        if (c.bNext) {
            list.view.SelectNextBrush(false);
        } else {
            list.view.SelectPreviousBrush(false);
        }
        if (c.nExpected < 0) {
            EXPECT_TRUE(list.vAnnounced.empty());
            EXPECT_EQ(list.view.currentIndex(), before);
        } else {
            ASSERT_EQ(list.vAnnounced.size(), 1u);
            EXPECT_EQ(list.vAnnounced[0], list.At(c.nExpected));
            EXPECT_EQ(list.view.currentIndex().row(), c.nExpected);
        }
        // The view was given the shared history above, so this shows that row steps do not record
        // their choice even when a history is at hand.
        EXPECT_TRUE(BrushHistory::GetInstance()->GetOperations().empty()) << "the history is not touched";
    }
}

// ---- the history ------------------------------------------------------------------------------------

// One step of a history case: choose the brush of that class ("<" steps back, ">" forward).
std::vector<std::string> Names(const BrushHistory& history)
{
    std::vector<std::string> v;
    for (const OperationPtr& p : history.GetOperations()) {
        v.push_back(p->GetClassName());
    }
    return v;
}

// Pushing after stepping back drops the entries ahead: A, B, C stands at index 2, two steps back
// lead to 0, and D then replaces B and C, giving A, D at index 1. A repeat at the end is not
// added, so A, A, B gives A, B. After A, B and a step back, however, pushing A replaces B and
// gives A, A. Op makes new objects, so the repeat is not recognised by pointer.
TEST_F(BrushTypeListTest, TheHistoryKeepsTheChoicesAndStepsThroughThem)
{
    struct Case
    {
        const char* pName;
        std::vector<const char*> vSteps;
        std::vector<std::string> vEntries;
        unsigned nCurrent;
    };
    const char* A = "DrawOp3D";
    const char* B = "InflateOp3D";
    const char* C = "FlattenOp3D";
    const char* D = "MoveOp3D";
    const std::vector<Case> vCases = {
        {"A, A, B", {A, A, B}, {A, B}, 1},
        {"A, B, C, back twice, D", {A, B, C, "<", "<", D}, {A, D}, 1},
        {"A, B, back, A", {A, B, "<", A}, {A, A}, 1},
        {"forward at the end does nothing", {A, B, ">"}, {A, B}, 1},
        {"back at the start does nothing", {A, B, "<", "<", "<"}, {A, B}, 0},
        {"back then forward", {A, B, C, "<", "<", ">"}, {A, B, C}, 1},
        {"empty", {}, {}, 0},
        {"stepping an empty history", {"<", ">"}, {}, 0},
    };
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.pName);
        BrushHistory history;
        for (const char* pStep : c.vSteps) {
            if (std::string(pStep) == "<") {
                // A step is taken only when the history allows it, so the cases at either end and
                // on an empty history test the Can methods; StepBack and StepForward are not
                // called there.
                if (history.CanStepBack()) {
                    history.StepBack();
                }
            } else if (std::string(pStep) == ">") {
                if (history.CanStepForward()) {
                    history.StepForward();
                }
            } else {
                history.Push(Op(pStep));
            }
        }
        std::vector<std::string> vExpected(c.vEntries.begin(), c.vEntries.end());
        EXPECT_EQ(Names(history), vExpected);
        EXPECT_EQ(history.GetCurrentIndex(), c.nCurrent);
        // The index stays below the entry count except when the history is empty, where it is 0
        // and names no entry.
        EXPECT_TRUE(history.GetOperations().empty() || history.GetCurrentIndex() < history.GetOperations().size());
    }
}

TEST_F(BrushTypeListTest, TheMainListStepsThroughTheHistoryAndRecordsBrushesItDoesNotHold)
{
    List list(true, 0);
    BrushHistory* pHistory = BrushHistory::GetInstance();
    list.view.SetBrushHistory(pHistory);

    // Clicks record the rows' objects.
    list.view.itemChanged(list.model.index(1, 0));  // Draw
    list.view.itemChanged(list.model.index(4, 0));  // Inflate
    ASSERT_EQ(pHistory->GetOperations().size(), 2u);
    EXPECT_EQ(pHistory->GetOperations()[0], list.At(1));

    // A brush of another list: not found, but recorded.
    const OperationPtr pRefine = std::make_shared<xgm::RefineOp3D>();
    // False means that this list has no row for the brush. It is recorded all the same, so the
    // history now reads Draw, Inflate, Refine with Refine, index 2, as its position.
    EXPECT_FALSE(list.view.SelectBrush(pRefine));
    ASSERT_EQ(pHistory->GetOperations().size(), 3u);
    EXPECT_EQ(pHistory->GetOperations()[2], pRefine);
    // A held class: found, current, nothing recorded or announced.
    list.vAnnounced.clear();
    // Selecting a held brush moves the current row to 6 but leaves the history position on Refine,
    // which the next step depends on.
    EXPECT_TRUE(list.view.SelectBrush(Op("MoveOp3D")));
    EXPECT_EQ(list.view.currentIndex().row(), 6);
    EXPECT_EQ(pHistory->GetOperations().size(), 3u);
    EXPECT_TRUE(list.vAnnounced.empty());

    // Back from Refine to Inflate: announced with the history's own entry.
    list.view.SelectPreviousBrush(true);
    // The step follows the history and not the rows: from Refine at index 2 it goes to Inflate at
    // index 1, hence row 4, although the current row was 6 and the row before it is 5.
    ASSERT_EQ(list.vAnnounced.size(), 1u);
    EXPECT_EQ(list.vAnnounced[0], list.At(4));
    EXPECT_EQ(list.view.currentIndex().row(), 4);
    // Forward to Refine, which this list lacks: the position moves, nothing else.
    list.view.SelectNextBrush(true);
    // The position advances even without a matching row, so the history and the current row may
    // point at different brushes from here on.
    EXPECT_EQ(pHistory->GetCurrentIndex(), 2u);
    EXPECT_EQ(list.vAnnounced.size(), 1u);
    EXPECT_EQ(list.view.currentIndex().row(), 4);
    // At the end: nothing, and no fall-back to the rows.
    list.view.SelectNextBrush(true);
    EXPECT_EQ(list.vAnnounced.size(), 1u);

    // A list without a history ignores history steps.
    List plain(true, 0);
    plain.view.SelectNextBrush(true);
    plain.view.SelectPreviousBrush(true);
    EXPECT_TRUE(plain.vAnnounced.empty());
    EXPECT_FALSE(plain.view.SelectBrush(pRefine));
    EXPECT_EQ(pHistory->GetOperations().size(), 3u) << "only the list with the history records";
}

// The rows from nRow to nRow + nCount - 1 are cut down to those that exist. (-2, 3) covers -2, -1
// and 0, so only row 0 goes; (-3, 3) ends at -1 and touches nothing, which gives false. A count of
// 0 at an existing row removes nothing yet gives true, so the result does not tell whether rows
// were removed.
TEST_F(BrushTypeListTest, RemovingRowsClampsToTheList)
{
    struct Case
    {
        const char* pName;
        int nRow;
        int nCount;
        bool bResult;
        std::vector<int> vLeft;  // the remaining rows, by their first row numbers
    };
    const std::vector<Case> vCases = {
        {"(-2, 3) removes row 0", -2, 3, true, {1, 2, 3, 4}},
        {"(3, 10) removes rows 3 and 4", 3, 10, true, {0, 1, 2}},
        {"(5, 1) is past the end", 5, 1, false, {0, 1, 2, 3, 4}},
        {"(1, 2) removes rows 1 and 2", 1, 2, true, {0, 3, 4}},
        {"(-3, 3) ends at row 0", -3, 3, false, {0, 1, 2, 3, 4}},
        {"(2, 0) ends before it starts", 2, 0, true, {0, 1, 2, 3, 4}},
        {"(0, huge) removes every row", 0, 2147483647, true, {}},
        {"(-1, huge)", -1, 2147483647, true, {}},
    };
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.pName);
        BrushTypeListModel model;
        model.AddVolumeBrushes();
        // Relies on the same clamping: of the 100 rows asked for, the 8 present from row 5 on are
        // removed, which leaves five.
        model.removeRows(5, 100);  // five rows: Drag, Draw, Draw2, Flatten, Inflate
        ASSERT_EQ(model.rowCount(), 5);
        // The objects are kept so that the survivors can be checked by identity and order, not
        // just counted. For (1, 2), new row 1 must be the object that was in row 3.
        std::vector<OperationPtr> vBefore;
        for (int i = 0; i < 5; ++i) {
            vBefore.push_back(boost::any_cast<OperationPtr>(model.GetItemData(model.index(i, 0))));
        }
        EXPECT_EQ(model.removeRows(c.nRow, c.nCount), c.bResult);
        ASSERT_EQ(model.rowCount(), static_cast<int>(c.vLeft.size()));
        for (size_t i = 0; i < c.vLeft.size(); ++i) {
            EXPECT_EQ(boost::any_cast<OperationPtr>(model.GetItemData(model.index(static_cast<int>(i), 0))),
                      vBefore[static_cast<size_t>(c.vLeft[i])]);
        }
    }
    BrushTypeListModel model;
    model.AddVolumeBrushes();
    // The rows are all at the top level, so a valid parent has no children to remove and the 13
    // rows stay.
    EXPECT_FALSE(model.removeRows(0, 1, model.index(0, 0))) << "a valid parent";
    EXPECT_EQ(model.rowCount(), 13);
}

TEST_F(BrushTypeListTest, AViewOverAnotherModelIsLeftAlone)
{
    // It reports two rows so that index(0, 0) is valid; the view then has to refuse the click
    // because of the model's type and not because of a bad index.
    class OtherModel : public QAbstractListModel
    {
    public:
        int rowCount(const QModelIndex&) const override { return 2; }
        QVariant data(const QModelIndex&, int) const override { return QVariant(); }
    };
    OtherModel other;
    BrushTypeListView view;
    view.setModel(&other);
    int nAnnounced = 0;
    view.m_BrushSelectedSignal.connect([&](OperationPtr) { ++nAnnounced; });
    // With a model of another type, both initialisations leave the view without a current row,
    // where a brush list would stand on row 0. Clicking, selecting and stepping afterwards must
    // likewise announce nothing.
    view.InitializeVolumeBrushes(0);
    view.InitializeSurfaceBrushes(0);
    EXPECT_FALSE(view.currentIndex().isValid());
    view.itemChanged(other.index(0, 0));
    EXPECT_FALSE(view.SelectBrush(Op("DrawOp3D")));
    view.SelectNextBrush(false);
    EXPECT_EQ(nAnnounced, 0);
}

}  // namespace
