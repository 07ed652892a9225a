// The waypoint factories: for each, the category and the attribute tree it
// builds (names in the order added, containers with their children), the
// conditions under which an attribute is left out, and the null and
// not-initialized cases.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "Attribute.h"
#include "AttributeList.h"
#include "Facade.h"
#include "String.h"
#include "Variant.h"
#include "Waypoint.h"
#include "Waypoints.h"

namespace {

using Vorlog::Attribute;
using Vorlog::AttributeList;
using Vorlog::Rectangle;
using Vorlog::RectangleF;
using Vorlog::String;
using Vorlog::Variant;
using Vorlog::Vector3D;
using Vorlog::Waypoint;
using W = Vorlog::Facade::Waypoints;

struct WaypointDeleter
{
    // Accepts null as well, though unique_ptr itself never passes one.
    void operator()(Waypoint* pWaypoint) const
    {
        if (pWaypoint != nullptr) {
            pWaypoint->destroy();
        }
    }
};
using WaypointPtr = std::unique_ptr<Waypoint, WaypointDeleter>;

// Walks the 16-bit units up to the terminating zero and keeps the low eight bits of each. That is
// enough for the ASCII names used here; other characters would come out changed.
std::string Narrow(const String& text)
{
    std::string sText;
    for (const unsigned short* p = text; *p != 0; ++p) {
        sText += static_cast<char>(*p);
    }
    return sText;
}

// "Name" for a valued attribute, "Name(child child)" for one with children,
// "Name()" for an empty container.
std::string Tree(const AttributeList* pList)
{
    std::string sText;
    // Testing pList in the loop condition makes a missing list print like an empty one, so Tree
    // can be called on the result of attributes() or subattributes() without a check.
    for (unsigned int i = 0; pList != nullptr && i < pList->count(); ++i) {
        const Attribute* pAttribute = pList->at(i);
        sText += (i == 0 ? "" : " ") + Narrow(pAttribute->name());
        // The brackets tell whether the attribute has a value: round ones mean it has none, square
        // ones that it has both a value and children.
        // "ProductSettings(Units[SettingPreviousValue])" is thus a container holding a valued
        // Units, which itself has one child. An attribute added with an invalid Variant would
        // print as "Name()", so an optional value that should have been left out shows up in the
        // comparison.
        if (!pAttribute->value().isValid()) {
            sText += "(" + Tree(pAttribute->subattributes()) + ")";
        } else if (pAttribute->hasSubattributes()) {
            sText += "[" + Tree(pAttribute->subattributes()) + "]";
        }
    }
    return sText;
}

// The waypoint must not be null. Without attributes the result still ends in the colon and a
// space, which is why one case below expects "View: ".
std::string Described(const Waypoint* pWaypoint)
{
    return Narrow(pWaypoint->category()) + ": " + Tree(pWaypoint->attributes());
}

// Stands for "no rectangle given": the dialog factories leave their rectangle attribute out for
// it, while the viewport ones still record it.
const Rectangle kNoRect{0, 0, 0, 0};
// Zero width but a height of 5. Dialogs still record this one, so a single zero side does not make
// a rectangle count as absent.
const Rectangle kTallRect{1, 2, 0, 5};
const String kEmpty;

// One row of the table. make is a function so that the waypoint is built when its test runs and
// not while the table is being registered; the caller then owns the result. pName becomes part of
// the test's name, so it has to be unique and made of letters, digits or underscores. pExpected is
// compared with the output of Described, spaces included.
struct FactoryCase
{
    const char* pName;
    std::function<Waypoint*()> make;
    const char* pExpected;
};

class WaypointFactories : public ::testing::TestWithParam<FactoryCase>
{
};

TEST_P(WaypointFactories, BuildTheirCategoryAndTree)
{
    // Ownership is taken at once, so the waypoint is destroyed however the test ends. The null
    // check has to stop the test, since Described dereferences the pointer.
    WaypointPtr pWaypoint(GetParam().make());
    ASSERT_NE(pWaypoint, nullptr);
    EXPECT_EQ(Described(pWaypoint.get()), GetParam().pExpected);
}

const String kName(L"n");
// An invalid Variant, which the factories take as "not given": the tool ID, previous value,
// thumbnail or dialog image is then left out.
const Variant kNone;
const Variant kOne(1);

// Rows often come in pairs that differ in one optional argument, to show when an attribute is
// dropped. The rule is not the same everywhere: an empty path is left out by newDocument but kept
// as an empty DocumentPath by documentOpened and documentSaved. Order matters too, because the
// trees are compared as text, so a factory that adds the same attributes in another order fails.
INSTANTIATE_TEST_SUITE_P(
    Factories, WaypointFactories,
    ::testing::Values(
        FactoryCase{"ProductWithUrl", [] { return W::productLanguage(W::registerProduct(kName, kName, kName, String(L"u")), kName); },
                    "Products: ProductName ProductVersion ProductBuild ProductURL ProductLanguage"},
        FactoryCase{"ProductWithoutUrl", [] { return W::registerProduct(kName, kName, kName, kEmpty); },
                    "Products: ProductName ProductVersion ProductBuild"},
        FactoryCase{"QvxConfig", [] { return W::registerProductFromQVXConfigFile(kName); }, "Products: QVXConfigFilePath"},
        FactoryCase{"Plugin", [] { return W::registerPlugin(kName, kName, kName, kEmpty, true); },
                    "Products: Plugin(PluginName PluginVersion PluginBuild PluginEnabled)"},
        FactoryCase{"ProductSettingWithPrevious", [] { return W::productSettingChanged(String(L"Units"), kOne, kOne); },
                    "Settings: ProductSettings(Units[SettingPreviousValue])"},
        FactoryCase{"ProductSettingWithoutPrevious", [] { return W::productSettingChanged(String(L"Units"), kOne, kNone); },
                    "Settings: ProductSettings(Units)"},
        FactoryCase{"PluginSetting", [] { return W::pluginSettingChanged(kName, String(L"Mode"), kOne, kOne); },
                    "Settings: Plugin(PluginName PluginSettings(Mode[SettingPreviousValue]))"},
        FactoryCase{"ToolWithId", [] { return W::toolStarted(kName, kOne); }, "Tools: ToolName ToolID"},
        FactoryCase{"ToolWithoutId", [] { return W::toolUsed(kName, kNone); }, "Tools: ToolName"},
        FactoryCase{"ToolParameters",
                    [] {
                        // The pointer is kept because toolParameter answers null even on success;
                        // returning its result would lose the waypoint.
                        Waypoint* p = W::toolStarted(kName, kNone);
                        W::toolParameter(p, String(L"Size"), kOne);
                        // The second parameter joins the container made for the first, giving
                        // ToolParameters(Size Depth) and not two containers.
                        W::toolParameter(p, String(L"Depth"), kOne);
                        W::toolFromPlugin(p, kName);
                        return p;
                    },
                    "Tools: ToolName ToolParameters(Size Depth) Plugin(PluginName)"},
        FactoryCase{"Command",
                    [] {
                        Waypoint* p = W::commandEntered(kName);
                        W::commandParameterEntered(p, String(L"Axis"), kOne);
                        W::commandFromPlugin(p, kName);
                        // Unlike the parameter call, this one gives back the waypoint it was
                        // passed, so its result can be returned directly.
                        return W::commandCompleted(p);
                    },
                    "Tools: CommandName CommandParameters(Axis) Plugin(PluginName)"},
        FactoryCase{"Manipulator", [] { return W::manipulatorFinished(W::manipulatorStarted(kName, kOne)); },
                    "Manipulators: ManipulatorName ManipulatorID"},
        FactoryCase{"NewDocumentWithoutPath", [] { return W::newDocument(kName, kEmpty, kNone); },
                    "Files: DocumentAction DocumentName"},
        FactoryCase{"CurrentDocumentWithPath", [] { return W::currentDocument(kName, kName, kNone); },
                    "Files: DocumentAction DocumentName DocumentPath"},
        FactoryCase{"OpenedDocumentWithoutPath", [] { return W::documentOpened(kName, kEmpty, kNone); },
                    "Files: DocumentAction DocumentName DocumentPath"},
        FactoryCase{"SavedDocumentWithThumbnail", [] { return W::documentSaved(kName, kEmpty, Variant(L"t.png")); },
                    "Files: DocumentAction DocumentName DocumentPath DocumentThumbnail"},
        FactoryCase{"ModalWithoutRectangle", [] { return W::modalDialogOpened(kName, kNoRect, kNone); },
                    "Dialogs: DialogAction DialogTitle"},
        FactoryCase{"ModalWithATallRectangle", [] { return W::modalDialogOpened(kName, kTallRect, kNone); },
                    "Dialogs: DialogAction DialogTitle DialogRectangle"},
        FactoryCase{"ModalItemAndClose",
                    [] {
                        // Opened without a rectangle, so the one given on closing is the first to
                        // be recorded. It is appended at the end, which puts DialogRectangle after
                        // DialogItem in the expected text.
                        Waypoint* p = W::modalDialogOpened(kName, kNoRect, kNone);
                        // The two Variants are the new and the previous value. The previous one is
                        // not given here, so the item has a DialogItemValue but no
                        // DialogItemPreviousValue.
                        W::modalDialogItemChanged(p, kName, kOne, kNone, kTallRect);
                        return W::modalDialogClosed(p, kTallRect, kNone);
                    },
                    "Dialogs: DialogAction DialogTitle DialogItem(DialogItemName DialogItemValue DialogItemRectangle) "
                    "DialogRectangle"},
        FactoryCase{"ModelessItem", [] { return W::modelessDialogItemChanged(kName, kName, kNone, kOne, kTallRect, kNoRect, kNone); },
                    "Dialogs: DialogAction DialogTitle DialogRectangle DialogItem(DialogItemName DialogItemPreviousValue)"},
        FactoryCase{"ModelessOpenAndClose", [] { return W::modelessDialogClosed(kName, kNoRect, kOne); },
                    "Dialogs: DialogAction DialogTitle DialogImage"},
        FactoryCase{"CameraWithoutName", [] { return W::cameraChanged(kEmpty); }, "View: "},
        FactoryCase{"CameraLookedAtTwice",
                    [] {
                        Waypoint* p = W::cameraChanged(kName);
                        W::cameraLookAt(p, Vector3D{0, 0, 1}, Vector3D{0, 0, 0}, Vector3D{0, 1, 0});
                        // A second look-at appends three more entries to the same Camera and does
                        // not replace the first three. A lookup by name that stops at the first
                        // match would therefore find the older eye position.
                        return W::cameraLookAt(p, Vector3D{0, 0, 2}, Vector3D{0, 0, 0}, Vector3D{0, 1, 0});
                    },
                    "View: Camera(CameraName CameraEye CameraCenter CameraUp CameraEye CameraCenter CameraUp)"},
        FactoryCase{"CameraPerspectiveAndViewport",
                    [] {
                        // cameraChanged with an empty name adds no Camera at all, so the container
                        // in the expected tree is made by this call. The last two arguments, 0.1
                        // and 100, end up together in the single CameraClipNearFar.
                        Waypoint* p = W::cameraPerspective(W::cameraChanged(kEmpty), 45, 1.5, 0.1, 100);
                        // Nests its Viewport inside the Camera already there, whereas
                        // viewport2DChanged puts one at the top level.
                        return W::cameraViewport(p, kNoRect);
                    },
                    "View: Camera(CameraFOVY CameraAspectRatio CameraClipNearFar Viewport(ViewportRectangle))"},
        FactoryCase{"CameraOrtho", [] { return W::cameraOrtho(W::cameraChanged(kEmpty), -1, 1, -1, 1, 0, 10); },
                    "View: Camera(CameraIsOrthographic CameraClipLeftRight CameraClipBottomTop CameraClipNearFar)"},
        FactoryCase{"CameraFrustum", [] { return W::cameraFrustum(W::cameraChanged(kEmpty), -1, 1, -1, 1, 0, 10); },
                    "View: Camera(CameraClipLeftRight CameraClipBottomTop CameraClipNearFar)"},
        FactoryCase{"Viewport2D", [] { return W::viewport2DChanged(kNoRect, RectangleF{}, RectangleF{}, kName); },
                    "View: Viewport(ViewportRectangle ViewportBounds DocumentBounds ViewportName)"}),
    [](const ::testing::TestParamInfo<FactoryCase>& info) { return std::string(info.param.pName); });

// The table above compares names and nesting only; here the stored kinds and values are checked as
// well.
TEST(WaypointFactoryValues, KeepTheirKindsAndActionNames)
{
    WaypointPtr pDocument(W::documentOpened(String(L"part.stl"), kEmpty, kNone));
    const AttributeList* pList = pDocument->attributes();
    EXPECT_EQ(Narrow(pList->at(0)->value().toString()), "Open");
    // Index 2 is DocumentPath. The empty path must be stored as a valid, empty string: an invalid
    // value would make the attribute look like a container.
    EXPECT_EQ(pList->at(2)->value().type(), Variant::TypeString);
    EXPECT_TRUE(pList->at(2)->value().toString().isEmpty());

    WaypointPtr pDialog(W::modelessDialogOpened(kName, kNoRect, kNone));
    EXPECT_EQ(Narrow(pDialog->attributes()->at(0)->value().toString()), "ModelessOpen");

    WaypointPtr pCamera(W::cameraPerspective(W::cameraChanged(kEmpty), 45, 1.5, 0.1, 100));
    // Camera is the only top-level attribute, so index 0 is certain. The list belongs to pCamera
    // and must not be used after it is gone.
    const AttributeList* pCameraList = pCamera->attributes()->at(0)->subattributes();
    // The field of view was passed as the integer 45 and has to arrive as a double.
    EXPECT_EQ(pCameraList->at(0)->value().type(), Variant::TypeDouble);
    EXPECT_EQ(pCameraList->at(2)->value().type(), Variant::TypeVector2D);
    // Near goes into x and far into y, so y is 100 for the arguments 0.1 and 100.
    EXPECT_DOUBLE_EQ(pCameraList->at(2)->value().toVector2D().y, 100.0);

    WaypointPtr pOrtho(W::cameraOrtho(W::cameraChanged(kEmpty), -1, 1, -2, 2, 0, 10));
    // The first child is CameraIsOrthographic. cameraFrustum takes the same arguments but adds no
    // such attribute, so this flag is what distinguishes the two projections in a recorded tree.
    EXPECT_TRUE(pOrtho->attributes()->at(0)->subattributes()->at(0)->value().toBool());
}

// Calls can be nested, as in cameraViewport(cameraPerspective(...)), so each step has to pass a
// null on instead of dereferencing it.
TEST(WaypointFactoryNulls, DecoratingAndFinishingANullWaypointGiveNull)
{
    // Not empty, so a null result comes from the missing waypoint and not from a rectangle that
    // counts as absent.
    const Rectangle rect{0, 0, 4, 4};
    EXPECT_EQ(W::productLanguage(nullptr, kName), nullptr);
    EXPECT_EQ(W::toolFinished(nullptr), nullptr);
    EXPECT_EQ(W::toolFromPlugin(nullptr, kName), nullptr);
    EXPECT_EQ(W::toolParameter(nullptr, kName, kOne), nullptr);
    EXPECT_EQ(W::commandCompleted(nullptr), nullptr);
    EXPECT_EQ(W::commandFromPlugin(nullptr, kName), nullptr);
    EXPECT_EQ(W::commandParameterEntered(nullptr, kName, kOne), nullptr);
    EXPECT_EQ(W::manipulatorFinished(nullptr), nullptr);
    EXPECT_EQ(W::modalDialogItemChanged(nullptr, kName, kOne, kOne, rect), nullptr);
    EXPECT_EQ(W::modalDialogClosed(nullptr, rect, kOne), nullptr);
    EXPECT_EQ(W::cameraLookAt(nullptr, Vector3D{}, Vector3D{}, Vector3D{}), nullptr);
    EXPECT_EQ(W::cameraPerspective(nullptr, 1, 1, 1, 1), nullptr);
    EXPECT_EQ(W::cameraFrustum(nullptr, 1, 1, 1, 1, 1, 1), nullptr);
    EXPECT_EQ(W::cameraOrtho(nullptr, 1, 1, 1, 1, 1, 1), nullptr);
    EXPECT_EQ(W::cameraViewport(nullptr, rect), nullptr);

    // The parameter factories answer null even when they added something;
    // not initialized, finishing sets no duration.
    WaypointPtr pTool(W::toolStarted(kName, kNone));
    // A null result does not mean failure, as the tree checked next shows: the parameter "n" was
    // added. The waypoint still belongs to pTool.
    EXPECT_EQ(W::toolParameter(pTool.get(), kName, kOne), nullptr);
    EXPECT_EQ(Tree(pTool->attributes()), "ToolName ToolParameters(n)");
    // The same pointer comes back, not a second waypoint. Putting the result into another
    // WaypointPtr would destroy it twice.
    EXPECT_EQ(W::toolFinished(pTool.get()), pTool.get());
    EXPECT_EQ(pTool->duration(), 0u);
}

}  // namespace
