// The drop-down box on a shown main window: the pop-up is a child of the main
// window sized from the item texts, the drop arrow toggles it, choosing a row
// shows it and reports it, and indexes outside the list are ignored.

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

#include "WindowTestSupport.h"
#include "qtui/widgets/QCustomCombobox.h"

namespace {

using namespace fc;

// Adds nothing to the base fixture; the empty class only gives these tests their own suite name.
class CustomComboboxTest : public test::WindowTest
{
};

TEST_F(CustomComboboxTest, ThePopupIsAChildOfTheMainWindowSizedFromTheTexts)
{
    REQUIRE_DISPLAY();
    // The main window must be shown first: isVisible() on a child widget is true only while its
    // ancestors are visible too.
    ShowAndActivate();
    struct Case
    {
        int nItems;
        const char* pText;
        int nHeight;
    };
    // The expected heights follow 18 pixels a row plus 2, capped at 300: 3 rows give 56, 2 give
    // 38, none gives 2, and 20 rows would give 362 but stop at 300.
    for (const Case& c : {Case{0, "", 2}, Case{3, "Short", 56}, Case{20, "Item", 300},
                          Case{2, "A mode whose caption is much wider than the box", 38}}) {
        // The item count differs in every case, so it is enough to tell which one failed.
        SCOPED_TRACE(c.nItems);
        QCustomCombobox box(Window());
        box.setGeometry(10, 10, 130, 24);
        for (int i = 0; i < c.nItems; ++i) {
            box.addItem(QString::fromUtf8(c.pText));
        }
        box.show();
        box.showPopup();
        QListWidget* pList = box.list();
        EXPECT_EQ(pList->parentWidget(), Window());
        EXPECT_FALSE(pList->isWindow());
        EXPECT_TRUE(pList->isVisible());
        EXPECT_EQ(pList->height(), c.nHeight);
        const int nTextWidth = QFontMetrics(box.findChild<QLabel*>()->font()).horizontalAdvance(c.pText);
        // The text width plus 20 counts only once it exceeds the box's 130; the empty list
        // therefore falls back to 130.
        EXPECT_EQ(pList->width(), std::max(nTextWidth + 20, box.width()));
    }
}

TEST_F(CustomComboboxTest, TheDropArrowTogglesThePopup)
{
    REQUIRE_DISPLAY();
    ShowAndActivate();
    QCustomCombobox box(Window());
    box.setGeometry(10, 10, 130, 24);
    box.addItem(QStringLiteral("One"));
    box.show();
    QTest::mousePress(box.arrowButton(), Qt::LeftButton);
    QTest::mouseRelease(box.arrowButton(), Qt::LeftButton);
    EXPECT_TRUE(box.list()->isVisible());
    QTest::mousePress(box.arrowButton(), Qt::LeftButton);
    QTest::mouseRelease(box.arrowButton(), Qt::LeftButton);
    EXPECT_FALSE(box.list()->isVisible());
    // The wait runs the event loop, so a delayed action that reopened the list would show in the
    // second check.
    QTest::qWait(50);  // past the close delay of a list that lost the focus
    EXPECT_FALSE(box.list()->isVisible());
}

TEST_F(CustomComboboxTest, ChoosingInsertingAndIndexesOutsideTheList)
{
    REQUIRE_DISPLAY();
    QCustomCombobox box(Window());
    box.addItem(QStringLiteral("Zero"));
    box.addItem(QStringLiteral("Two"));
    // Row 1 pushes "Two" down to row 2, the row chosen below.
    box.insertItem(QStringLiteral("One"), 1);
    box.insertItem(QStringLiteral("Last"), 10);  // past the end: appended
    ASSERT_EQ(box.count(), 4);
    EXPECT_EQ(box.item(1)->text(), QStringLiteral("One"));
    EXPECT_EQ(box.item(3)->text(), QStringLiteral("Last"));

    QSignalSpy changed(&box, &QCustomCombobox::currentIndexChanged);
    box.setCurrentIndex(2);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 2);
    EXPECT_EQ(box.text(), QStringLiteral("Two"));
    // With four rows, -1 and 4 lie just outside 0 to 3, and 2 is already current, so none of them
    // may signal.
    for (int nIndex : {-1, 4, 2}) {
        box.setCurrentIndex(nIndex);
    }
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(box.currentIndex(), 2);

    // Free text replaces the shown caption without signalling; the count goes from 1 to 2 only
    // with the next call.
    box.setText(QStringLiteral("Choose"));
    EXPECT_EQ(box.text(), QStringLiteral("Choose"));
    box.setCurrentIndex(2);  // the former row is a change again
    EXPECT_EQ(changed.count(), 2);

    // The new item becomes row 4, the index ignored above while there were four rows.
    QListWidgetItem* pWithIcon = new QListWidgetItem(QIcon(QPixmap(8, 8)), QStringLiteral("Icon"));
    box.addListItem(pWithIcon);
    box.setCurrentIndex(4);
    // isHidden() is used because this test never shows the box, so isVisible() would be false
    // either way.
    EXPECT_FALSE(box.iconButton()->isHidden());
    box.setCurrentIndex(0);
    EXPECT_TRUE(box.iconButton()->isHidden());

    // Row 0 is current here, so its caption has to go together with the rows.
    box.clear();
    EXPECT_EQ(box.count(), 0);
    EXPECT_TRUE(box.text().isEmpty());
}

}  // namespace
