// The colour swatch and the colour wheel: the wheel's geometry on the
// brush bar's 114 x 114 picker, the hue picked on the ring (with its 3.14
// half turn), the saturation and value picked on the diamond, drags that stay
// with the part they began on, the hue marker's colour; swatches that emit on
// a click but not on a drop.

#include <gtest/gtest.h>

#include <ostream>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>

#include <cmath>
#include <QSignalSpy>
#include <QTest>

#include "WidgetTestApplication.h"
#include "qtui/widgets/ColorPicker.h"
#include "qtui/widgets/QColorLabel.h"

namespace {

using fc::test::TestApplication;

// A pointer move with the left button held (or not), straight to the widget.
void Move(QWidget& widget, const QPoint& p, bool bHeld = true)
{
    QMouseEvent move(QEvent::MouseMove, p, Qt::NoButton,
                     bHeld ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &move);
}

// The brush bar's picker: 114 x 114, ring 20, margin 5, no gap.
class BrushBarPicker
{
public:
    BrushBarPicker() : picker(nullptr, 114, 114, 20, 5, 0)
    {
        picker.resize(114, 114);
        picker.show();
    }
    ColorPicker picker;
};

TEST(ColorPicker, TheBrushBarPickerHasItsRingAndDiamondWhereTheyBelong)
{
    TestApplication();
    BrushBarPicker fixture;
    ColorPicker& picker = fixture.picker;
    EXPECT_EQ(picker.GetImage().size(), QSize(114, 114));
    EXPECT_EQ(picker.GetImage().format(), QImage::Format_ARGB32_Premultiplied);
    // The ring spans the radii 32 to 52 around (57, 57).
    EXPECT_TRUE(picker.GetRingRegion().contains(QPoint(57, 57 - 42)));
    EXPECT_TRUE(picker.GetRingRegion().contains(QPoint(57 + 50, 57)));
    EXPECT_FALSE(picker.GetRingRegion().contains(QPoint(57, 57 - 30)));
    EXPECT_FALSE(picker.GetRingRegion().contains(QPoint(57, 57 + 54)));
    EXPECT_NEAR(picker.GetDiamondSide(), 45.25, 0.01);
    EXPECT_EQ(picker.GetDiamondPictureWidth(), 45);
    EXPECT_EQ(picker.GetDiamondLeftCorner(), QPointF(25, 57));
    // Towards the diamond's right corner the pure hue (red at the start),
    // towards its bottom corner white; outside the ring nothing.
    const QColor right = picker.GetImage().pixelColor(80, 50);
    EXPECT_GT(right.red(), 150);
    EXPECT_LT(right.green(), 60);
    const QColor bottom = picker.GetImage().pixelColor(57, 86);
    EXPECT_GT(bottom.lightness(), 220);
    EXPECT_EQ(picker.GetImage().pixelColor(0, 0).alpha(), 0);
}

struct RingCase
{
    const char* pName;
    QPoint press;
    int nHue;  // -1: nothing changes
};

void PrintTo(const RingCase& c, std::ostream* pStream) { *pStream << c.pName; }

class ColorPickerRingTest : public ::testing::TestWithParam<RingCase>
{
};

TEST_P(ColorPickerRingTest, APressOnTheRingPicksTheHueAtItsAngle)
{
    TestApplication();
    const RingCase& c = GetParam();
    BrushBarPicker fixture;
    ColorPicker& picker = fixture.picker;
    // Start from a colour whose saturation and value the hue pick keeps.
    picker.colorChangedFromTxtBox(QColor::fromHsv(30, 200, 180));
    QSignalSpy changes(&picker, &ColorPicker::colorChange);
    QTest::mousePress(&picker, Qt::LeftButton, Qt::NoModifier, c.press);
    QTest::mouseRelease(&picker, Qt::LeftButton, Qt::NoModifier, c.press);
    if (c.nHue < 0) {
        EXPECT_EQ(changes.count(), 0);
        EXPECT_EQ(picker.GetColor().hsvHue(), 30);
        return;
    }
    ASSERT_EQ(changes.count(), 1);
    const QColor emitted = changes.at(0).at(0).value<QColor>();
    EXPECT_EQ(emitted.hsvHue(), c.nHue);
    EXPECT_EQ(emitted.hsvSaturation(), 200);
    EXPECT_EQ(emitted.value(), 180);
    EXPECT_EQ(picker.GetColor().hsvHue(), c.nHue);
}

INSTANTIATE_TEST_SUITE_P(
    Presses, ColorPickerRingTest,
    ::testing::Values(RingCase{"above", QPoint(57, 15), 90}, RingCase{"below", QPoint(57, 99), 270},
                      // 270 - 90.05: the half turn is 3.14, not pi.
                      RingCase{"left", QPoint(15, 57), 179},
                      // Computes 360: ignored.
                      RingCase{"right", QPoint(99, 57), -1},
                      RingCase{"upper right", QPoint(57 + 30, 57 - 30), 44},
                      RingCase{"lower left", QPoint(57 - 30, 57 + 30), 224},
                      RingCase{"between ring and diamond", QPoint(77, 37), -1}, RingCase{"corner", QPoint(1, 1), -1}),
    [](const ::testing::TestParamInfo<RingCase>& info) {
        std::string sName = info.param.pName;
        for (char& ch : sName) {
            ch = ch == ' ' ? '_' : ch;
        }
        return sName;
    });

TEST(ColorPicker, APressOnTheDiamondPicksSaturationAndValue)
{
    TestApplication();
    BrushBarPicker fixture;
    ColorPicker& picker = fixture.picker;
    picker.hueChanged(120);
    QSignalSpy changes(&picker, &ColorPicker::colorChange);
    // The middle: about one half each.
    QTest::mousePress(&picker, Qt::LeftButton, Qt::NoModifier, QPoint(57, 57));
    QTest::mouseRelease(&picker, Qt::LeftButton, Qt::NoModifier, QPoint(57, 57));
    ASSERT_EQ(changes.count(), 1);
    const QColor middle = picker.GetColor();
    EXPECT_EQ(middle.hsvHue(), 120);
    EXPECT_NEAR(middle.hsvSaturationF(), 0.5, 0.05);
    EXPECT_NEAR(middle.valueF(), 0.5, 0.05);
    // Nearer the bottom corner: paler; nearer the right corner: more saturated
    // and brighter.
    QTest::mousePress(&picker, Qt::LeftButton, Qt::NoModifier, QPoint(57, 80));
    QTest::mouseRelease(&picker, Qt::LeftButton, Qt::NoModifier, QPoint(57, 80));
    EXPECT_LT(picker.GetColor().hsvSaturationF(), middle.hsvSaturationF());
    EXPECT_GT(picker.GetColor().valueF(), middle.valueF());
    QTest::mousePress(&picker, Qt::LeftButton, Qt::NoModifier, QPoint(80, 57));
    QTest::mouseRelease(&picker, Qt::LeftButton, Qt::NoModifier, QPoint(80, 57));
    EXPECT_GT(picker.GetColor().hsvSaturationF(), middle.hsvSaturationF());
    EXPECT_GT(picker.GetColor().valueF(), middle.valueF());
    EXPECT_EQ(picker.GetColor().hsvHue(), 120);
}

TEST(ColorPicker, ADragStaysWithThePartItBeganOn)
{
    TestApplication();
    BrushBarPicker fixture;
    ColorPicker& picker = fixture.picker;
    QSignalSpy changes(&picker, &ColorPicker::colorChange);
    // Begun outside both: entering the ring or the diamond changes nothing.
    QTest::mousePress(&picker, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    Move(picker, QPoint(57, 15));
    Move(picker, QPoint(57, 57));
    QTest::mouseRelease(&picker, Qt::LeftButton, Qt::NoModifier, QPoint(57, 57));
    EXPECT_EQ(changes.count(), 0);
    // Begun on the ring: moving over the diamond changes nothing, moving
    // along the ring follows.
    QTest::mousePress(&picker, Qt::LeftButton, Qt::NoModifier, QPoint(57, 15));
    Move(picker, QPoint(57, 57));
    EXPECT_EQ(changes.count(), 1);
    Move(picker, QPoint(57, 99));
    QTest::mouseRelease(&picker, Qt::LeftButton, Qt::NoModifier, QPoint(57, 99));
    ASSERT_EQ(changes.count(), 2);
    EXPECT_EQ(picker.GetColor().hsvHue(), 270);
    // After the release a move changes nothing.
    Move(picker, QPoint(15, 57), false);
    EXPECT_EQ(changes.count(), 2);
}

TEST(ColorPicker, ATextBoxColourMovesTheMarkerWithoutEmitting)
{
    TestApplication();
    BrushBarPicker fixture;
    ColorPicker& picker = fixture.picker;
    QSignalSpy changes(&picker, &ColorPicker::colorChange);
    picker.colorChangedFromTxtBox(QColor(Qt::blue));
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(picker.GetColor().hsvHue(), 240);
    // The marker sits on the middle of the ring at 240 degrees, drawn white
    // there (hues outside 21..199); at 90 degrees it is black.
    auto markerPixel = [&picker](int nHue) {
        const double dAngle = nHue * M_PI / 180.0;
        const QPointF centre(57 + 42 * std::cos(dAngle), 57 - 42 * std::sin(dAngle));
        return picker.GetImage().pixelColor(static_cast<int>(centre.x() + 4.0), static_cast<int>(centre.y()));
    };
    EXPECT_GT(markerPixel(240).lightness(), 230);
    picker.hueChanged(90);
    EXPECT_LT(markerPixel(90).lightness(), 40);
    // A negative hue is ignored.
    const int nBefore = changes.count();
    picker.hueChanged(-1);
    EXPECT_EQ(changes.count(), nBefore);
    EXPECT_EQ(picker.GetColor().hsvHue(), 90);
}

TEST(ColorLabel, AClickEmitsTheColourAndADropOnlyStoresIt)
{
    TestApplication();
    QColorLabel target(QColor(Qt::red), false, true);
    target.resize(20, 20);
    target.show();
    EXPECT_TRUE(target.acceptDrops());
    EXPECT_EQ(target.styleSheet(), QStringLiteral("QPushButton { background-color : #ff0000; border : none} "
                                                  "QPushButton:pressed { background-color : #ff0000; border : none}"));
    QSignalSpy selected(&target, &QColorLabel::colorSelected);
    QTest::mouseClick(&target, Qt::LeftButton);
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.at(0).at(0).value<QColor>(), QColor(Qt::red));

    QMimeData data;
    data.setText(QStringLiteral("#00ff00"));
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &drop);
    EXPECT_EQ(target.getColor(), QColor(Qt::green));
    EXPECT_TRUE(target.styleSheet().contains(QStringLiteral("#00ff00")));
    EXPECT_EQ(selected.count(), 1);

    // A name that is no colour leaves the swatch as it was.
    data.setText(QStringLiteral("not a colour"));
    QDropEvent badDrop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &badDrop);
    EXPECT_EQ(target.getColor(), QColor(Qt::green));

    // A swatch that can be dragged from still selects on a plain click: its
    // drag waits for the held pointer to move.
    for (const bool bDropTarget : {false, true}) {
        QColorLabel source(QColor(Qt::blue), true, bDropTarget);
        source.resize(20, 20);
        source.show();
        QSignalSpy picked(&source, &QColorLabel::colorSelected);
        QTest::mouseClick(&source, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        ASSERT_EQ(picked.count(), 1);
        EXPECT_EQ(picked.at(0).at(0).value<QColor>(), QColor(Qt::blue));
    }

    // A swatch that is no drop target takes nothing.
    QColorLabel plain(QColor(Qt::blue), false, false);
    EXPECT_FALSE(plain.acceptDrops());
    data.setText(QStringLiteral("#00ff00"));
    QDropEvent ignored(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&plain, &ignored);
    EXPECT_EQ(plain.getColor(), QColor(Qt::blue));
}

}  // namespace
