/*
 * Builds the waypoints that report usage events: registrations, settings, tools, commands,
 * manipulators, documents, dialogs and views. A creating factory stamps a waypoint with its
 * category through Create and hangs attributes on it; a later call for the same event takes that
 * pointer and adds more or sets the duration. The code keeps no state between calls, so whatever
 * links the start of an event to its end travels in the waypoint the caller holds. Optional values
 * are tested first and left out when absent. No function here calls Facade::waypointReached;
 * handing over the finished waypoint is left to the caller.
 */
#include "Waypoints.h"

#include "Attribute.h"
#include "AttributeList.h"
#include "Metadata.h"
#include "String.h"
#include "Variant.h"
#include "Waypoint.h"

namespace Vorlog {

namespace {

using Name = Metadata::AttributeName;

String N(Name eName)
{
    return Metadata::toString(eName);
}

// The factories write to the result without testing it, so createWaypoint has to hand a waypoint
// back even before the facade is initialized.
Waypoint* Create(Metadata::WaypointCategory eCategory)
{
    return Facade::createWaypoint(Metadata::toString(eCategory));
}

// One side that is not zero is enough: 0 x 5 counts as a rectangle worth reporting, 0 x 0 does
// not, wherever it lies.
bool NotEmpty(const Rectangle& rect)
{
    return rect.width != 0 || rect.height != 0;
}

// The container of that name at the top of the waypoint, made empty when it
// has none.
Attribute* TopContainer(Waypoint* pWaypoint, Name eName)
{
    // A null list is treated like a list without the name: both lead to a new container.
    AttributeList* pList = pWaypoint->attributes();
    Attribute* pFound = pList != nullptr ? pList->find(N(eName)) : nullptr;
    return pFound != nullptr ? pFound : pWaypoint->addAttribute(N(eName), Variant());
}

// Sets the duration to the time passed since the waypoint's own stamp, so the caller must pass the
// very waypoint the start factory gave out. A second call measures again from the same stamp and
// sets the duration anew. Null passes through, which modalDialogClosed uses as its own null test.
Waypoint* Finish(Waypoint* pWaypoint)
{
    if (pWaypoint != nullptr) {
        pWaypoint->setDuration(Facade::elapsedTimeSince(pWaypoint->time()));
    }
    return pWaypoint;
}

// Shared by the tool and manipulator factories, which differ in the category and the two attribute
// names. The name is written even when empty; the id is judged by isValid, not by its value.
Waypoint* Named(Metadata::WaypointCategory eCategory, Name eName, const String& name, Name eId,
                const Variant& id)
{
    Waypoint* pWaypoint = Create(eCategory);
    pWaypoint->addAttribute(N(eName), Variant(name));
    if (id.isValid()) {
        pWaypoint->addAttribute(N(eId), id);
    }
    return pWaypoint;
}

// bPathAlways decides what happens to an empty path. With false, as for new and activated
// documents, the attribute is dropped; with true, as for open, save, revert and close, it is
// written as an empty string.
Waypoint* Document(Metadata::DocumentActionType eAction, const String& name, const String& path,
                   const Variant& thumbnail, bool bPathAlways)
{
    Waypoint* pWaypoint = Create(Metadata::CategoryFiles);
    pWaypoint->addAttribute(N(Metadata::DocumentAction), Variant(Metadata::toString(eAction)));
    pWaypoint->addAttribute(N(Metadata::DocumentName), Variant(name));
    if (bPathAlways || !path.isEmpty()) {
        pWaypoint->addAttribute(N(Metadata::DocumentPath), Variant(path));
    }
    if (thumbnail.isValid()) {
        pWaypoint->addAttribute(N(Metadata::DocumentThumbnail), thumbnail);
    }
    return pWaypoint;
}

// Serves the opening of both dialog kinds, and the item change and closing of a modeless one. The
// title is written even when empty, while a 0 x 0 rectangle or an invalid image leaves no
// attribute behind.
Waypoint* Dialog(Metadata::DialogActionType eAction, const String& title, const Rectangle& rect,
                 const Variant& image)
{
    Waypoint* pWaypoint = Create(Metadata::CategoryDialogs);
    pWaypoint->addAttribute(N(Metadata::DialogAction), Variant(Metadata::toString(eAction)));
    pWaypoint->addAttribute(N(Metadata::DialogTitle), Variant(title));
    if (NotEmpty(rect)) {
        pWaypoint->addAttribute(N(Metadata::DialogRectangle), Variant(rect));
    }
    if (image.isValid()) {
        pWaypoint->addAttribute(N(Metadata::DialogImage), image);
    }
    return pWaypoint;
}

// Calls addAttribute for a DialogItem container each time, without looking for an earlier one as
// TopContainer does, and fills it through the returned pointer. Value, previous value and
// rectangle are tested separately, so a previous value may stand without a current one. pWaypoint
// must not be null: the callers have tested or just created it.
void AddDialogItem(Waypoint* pWaypoint, const String& item, const Variant& value, const Variant& previous,
                   const Rectangle& itemRect)
{
    Attribute* pItem = pWaypoint->addAttribute(N(Metadata::DialogItem), Variant());
    pItem->addSubattribute(N(Metadata::DialogItemName), Variant(item));
    if (value.isValid()) {
        pItem->addSubattribute(N(Metadata::DialogItemValue), value);
    }
    if (previous.isValid()) {
        pItem->addSubattribute(N(Metadata::DialogItemPreviousValue), previous);
    }
    if (NotEmpty(itemRect)) {
        pItem->addSubattribute(N(Metadata::DialogItemRectangle), Variant(itemRect));
    }
}

// Names the container with each call, so no pointer to it has to be kept between the camera
// factories. cameraViewport needs one level more than this and goes through TopContainer.
void AddUnderCamera(Waypoint* pWaypoint, Name eName, const Variant& value)
{
    pWaypoint->addSubattribute(N(Metadata::Camera), N(eName), value);
}

// Packs six planes into three pairs: left -2, right 2, bottom -1, top 1, near 0.1 and far 100 give
// (-2, 2), (-1, 1) and (0.1, 100). The order within a pair is not checked, so swapped arguments
// are reported as given.
void AddClipPairs(Waypoint* pWaypoint, double dLeft, double dRight, double dBottom, double dTop, double dNear,
                  double dFar)
{
    AddUnderCamera(pWaypoint, Metadata::CameraClipLeftRight, Variant(Vector2D{dLeft, dRight}));
    AddUnderCamera(pWaypoint, Metadata::CameraClipBottomTop, Variant(Vector2D{dBottom, dTop}));
    AddUnderCamera(pWaypoint, Metadata::CameraClipNearFar, Variant(Vector2D{dNear, dFar}));
}

// Returns the container, not the waypoint, so that callers can hang a version, settings or other
// facts beside the plugin's name. pWaypoint must not be null; the public functions that receive
// one from outside test it first.
Attribute* PluginContainer(Waypoint* pWaypoint, const String& plugin)
{
    Attribute* pPlugin = pWaypoint->addAttribute(N(Metadata::Plugin), Variant());
    pPlugin->addSubattribute(N(Metadata::PluginName), Variant(plugin));
    return pPlugin;
}

}  // namespace

// Name, version and build are written even when empty; the URL is the one optional part.
Waypoint* Facade::Waypoints::registerProduct(const String& name, const String& version, const String& build,
                                             const String& url)
{
    Waypoint* pWaypoint = Create(Metadata::CategoryProducts);
    pWaypoint->addAttribute(N(Metadata::ProductName), Variant(name));
    pWaypoint->addAttribute(N(Metadata::ProductVersion), Variant(version));
    pWaypoint->addAttribute(N(Metadata::ProductBuild), Variant(build));
    if (!url.isEmpty()) {
        pWaypoint->addAttribute(N(Metadata::ProductURL), Variant(url));
    }
    return pWaypoint;
}

// Has to run before waypointReached, which takes the waypoint over; after that the pointer is no
// longer the caller's to use.
Waypoint* Facade::Waypoints::productLanguage(Waypoint* pWaypoint, const String& language)
{
    if (pWaypoint != nullptr) {
        pWaypoint->addAttribute(N(Metadata::ProductLanguage), Variant(language));
    }
    return pWaypoint;
}

// Records the path as given; the file is neither opened nor looked for here.
Waypoint* Facade::Waypoints::registerProductFromQVXConfigFile(const String& path)
{
    Waypoint* pWaypoint = Create(Metadata::CategoryProducts);
    pWaypoint->addAttribute(N(Metadata::QVXConfigFilePath), Variant(path));
    return pWaypoint;
}

// Shares the product category, but nests its facts one level down, below the Plugin container. The
// enabled flag is written for false as well as for true, so a disabled plugin is reported as such.
Waypoint* Facade::Waypoints::registerPlugin(const String& name, const String& version, const String& build,
                                            const String& url, bool bEnabled)
{
    Waypoint* pWaypoint = Create(Metadata::CategoryProducts);
    Attribute* pPlugin = PluginContainer(pWaypoint, name);
    pPlugin->addSubattribute(N(Metadata::PluginVersion), Variant(version));
    pPlugin->addSubattribute(N(Metadata::PluginBuild), Variant(build));
    if (!url.isEmpty()) {
        pPlugin->addSubattribute(N(Metadata::PluginURL), Variant(url));
    }
    pPlugin->addSubattribute(N(Metadata::PluginEnabled), Variant(bEnabled));
    return pWaypoint;
}

// The setting's own name becomes an attribute name. For a setting "Grid" changed from 5 to 10,
// ProductSettings holds Grid = 10, and Grid in turn holds SettingPreviousValue = 5.
Waypoint* Facade::Waypoints::productSettingChanged(const String& setting, const Variant& value,
                                                   const Variant& previous)
{
    Waypoint* pWaypoint = Create(Metadata::CategorySettings);
    Attribute* pSettings = pWaypoint->addAttribute(N(Metadata::ProductSettings), Variant());
    // Unlike previous, value is passed on untested, because the attribute made here is also the
    // parent of the previous value.
    Attribute* pSetting = pSettings->addSubattribute(setting, value);
    if (previous.isValid()) {
        pSetting->addSubattribute(N(Metadata::SettingPreviousValue), previous);
    }
    return pWaypoint;
}

// One level deeper than productSettingChanged: Plugin holds PluginName and PluginSettings, and the
// setting sits below the latter. The report thus names its plugin itself and needs no link to a
// registration.
Waypoint* Facade::Waypoints::pluginSettingChanged(const String& plugin, const String& setting, const Variant& value,
                                                  const Variant& previous)
{
    Waypoint* pWaypoint = Create(Metadata::CategorySettings);
    Attribute* pSettings = PluginContainer(pWaypoint, plugin)->addSubattribute(N(Metadata::PluginSettings), Variant());
    Attribute* pSetting = pSettings->addSubattribute(setting, value);
    if (previous.isValid()) {
        pSetting->addSubattribute(N(Metadata::SettingPreviousValue), previous);
    }
    return pWaypoint;
}

Waypoint* Facade::Waypoints::toolStarted(const String& name, const Variant& id)
{
    return Named(Metadata::CategoryTools, Metadata::ToolName, name, Metadata::ToolID, id);
}

// Builds exactly what toolStarted builds. Nothing marks the waypoint as a use without an end; a
// caller who skips toolFinished simply leaves the duration unset by this code.
Waypoint* Facade::Waypoints::toolUsed(const String& name, const Variant& id)
{
    return toolStarted(name, id);
}

Waypoint* Facade::Waypoints::toolFinished(Waypoint* pWaypoint)
{
    return Finish(pWaypoint);
}

// The result is the Plugin container, to which the caller can add further subattributes; the
// waypoint pointer has to be kept separately for toolFinished.
Attribute* Facade::Waypoints::toolFromPlugin(Waypoint* pWaypoint, const String& plugin)
{
    return pWaypoint != nullptr ? PluginContainer(pWaypoint, plugin) : nullptr;
}

// The parameter goes below ToolParameters under its own name. The result tells nothing about
// success, as it is the same with and without a waypoint.
Attribute* Facade::Waypoints::toolParameter(Waypoint* pWaypoint, const String& name, const Variant& value)
{
    if (pWaypoint != nullptr) {
        pWaypoint->addSubattribute(N(Metadata::ToolParameters), name, value);
    }
    return nullptr;
}

// Commands share the category of tools; what tells them apart in a report is CommandName in place
// of ToolName.
Waypoint* Facade::Waypoints::commandEntered(const String& name)
{
    Waypoint* pWaypoint = Create(Metadata::CategoryTools);
    pWaypoint->addAttribute(N(Metadata::CommandName), Variant(name));
    return pWaypoint;
}

Waypoint* Facade::Waypoints::commandCompleted(Waypoint* pWaypoint)
{
    return Finish(pWaypoint);
}

Attribute* Facade::Waypoints::commandFromPlugin(Waypoint* pWaypoint, const String& plugin)
{
    return pWaypoint != nullptr ? PluginContainer(pWaypoint, plugin) : nullptr;
}

// Works like toolParameter, but gathers the values below CommandParameters.
Attribute* Facade::Waypoints::commandParameterEntered(Waypoint* pWaypoint, const String& name, const Variant& value)
{
    if (pWaypoint != nullptr) {
        pWaypoint->addSubattribute(N(Metadata::CommandParameters), name, value);
    }
    return nullptr;
}

Waypoint* Facade::Waypoints::manipulatorStarted(const String& name, const Variant& id)
{
    return Named(Metadata::CategoryManipulators, Metadata::ManipulatorName, name, Metadata::ManipulatorID, id);
}

Waypoint* Facade::Waypoints::manipulatorUsed(const String& name, const Variant& id)
{
    return manipulatorStarted(name, id);
}

Waypoint* Facade::Waypoints::manipulatorFinished(Waypoint* pWaypoint)
{
    return Finish(pWaypoint);
}

// A document without a file can pass an empty path here, and the report then has no path
// attribute.
Waypoint* Facade::Waypoints::newDocument(const String& name, const String& path, const Variant& thumbnail)
{
    return Document(Metadata::DocumentNew, name, path, thumbnail, false);
}

Waypoint* Facade::Waypoints::currentDocument(const String& name, const String& path, const Variant& thumbnail)
{
    return Document(Metadata::DocumentActivate, name, path, thumbnail, false);
}

// From here to documentClosed the path is written even when empty.
Waypoint* Facade::Waypoints::documentOpened(const String& name, const String& path, const Variant& thumbnail)
{
    return Document(Metadata::DocumentOpen, name, path, thumbnail, true);
}

Waypoint* Facade::Waypoints::documentSaved(const String& name, const String& path, const Variant& thumbnail)
{
    return Document(Metadata::DocumentSave, name, path, thumbnail, true);
}

Waypoint* Facade::Waypoints::documentReverted(const String& name, const String& path, const Variant& thumbnail)
{
    return Document(Metadata::DocumentRevert, name, path, thumbnail, true);
}

Waypoint* Facade::Waypoints::documentClosed(const String& name, const String& path, const Variant& thumbnail)
{
    return Document(Metadata::DocumentClose, name, path, thumbnail, true);
}

Waypoint* Facade::Waypoints::modalDialogOpened(const String& title, const Rectangle& rect, const Variant& image)
{
    return Dialog(Metadata::DialogModal, title, rect, image);
}

// The changes gather on the one waypoint of the open dialog: three edits mean three AddDialogItem
// calls on it and still a single report.
Waypoint* Facade::Waypoints::modalDialogItemChanged(Waypoint* pWaypoint, const String& item, const Variant& value,
                                                    const Variant& previous, const Rectangle& itemRect)
{
    if (pWaypoint != nullptr) {
        AddDialogItem(pWaypoint, item, value, previous, itemRect);
    }
    return pWaypoint;
}

// Finish comes first because its null result guards the lines below. The rectangle and image use
// the names modalDialogOpened may have written already, so what a second value does is up to
// addAttribute.
Waypoint* Facade::Waypoints::modalDialogClosed(Waypoint* pWaypoint, const Rectangle& rect, const Variant& image)
{
    if (Finish(pWaypoint) == nullptr) {
        return nullptr;
    }
    if (NotEmpty(rect)) {
        pWaypoint->addAttribute(N(Metadata::DialogRectangle), Variant(rect));
    }
    if (image.isValid()) {
        pWaypoint->addAttribute(N(Metadata::DialogImage), image);
    }
    return pWaypoint;
}

Waypoint* Facade::Waypoints::modelessDialogOpened(const String& title, const Rectangle& rect, const Variant& image)
{
    return Dialog(Metadata::DialogModelessOpen, title, rect, image);
}

// Makes a waypoint for each change, so the dialog has to be described again: dialogRect goes to
// the top of the waypoint, itemRect into the item's container.
Waypoint* Facade::Waypoints::modelessDialogItemChanged(const String& title, const String& item, const Variant& value,
                                                       const Variant& previous, const Rectangle& dialogRect,
                                                       const Rectangle& itemRect, const Variant& image)
{
    Waypoint* pWaypoint = Dialog(Metadata::DialogModelessItemChange, title, dialogRect, image);
    AddDialogItem(pWaypoint, item, value, previous, itemRect);
    return pWaypoint;
}

Waypoint* Facade::Waypoints::modelessDialogClosed(const String& title, const Rectangle& rect, const Variant& image)
{
    return Dialog(Metadata::DialogModelessClose, title, rect, image);
}

// Starts a chain: the result can go through cameraLookAt, one of the projection functions and
// cameraViewport. With an empty name this function adds nothing below Camera, so the container is
// left to those calls.
Waypoint* Facade::Waypoints::cameraChanged(const String& name)
{
    Waypoint* pWaypoint = Create(Metadata::CategoryView);
    if (!name.isEmpty()) {
        AddUnderCamera(pWaypoint, Metadata::CameraName, Variant(name));
    }
    return pWaypoint;
}

Waypoint* Facade::Waypoints::cameraLookAt(Waypoint* pWaypoint, const Vector3D& eye, const Vector3D& center,
                                          const Vector3D& up)
{
    if (pWaypoint != nullptr) {
        AddUnderCamera(pWaypoint, Metadata::CameraEye, Variant(eye));
        AddUnderCamera(pWaypoint, Metadata::CameraCenter, Variant(center));
        AddUnderCamera(pWaypoint, Metadata::CameraUp, Variant(up));
    }
    return pWaypoint;
}

// The field of view and the aspect ratio take the place of the side planes; near and far use the
// same attribute as in AddClipPairs. The angle is passed on without conversion.
Waypoint* Facade::Waypoints::cameraPerspective(Waypoint* pWaypoint, double dFovY, double dAspect, double dNear,
                                               double dFar)
{
    if (pWaypoint != nullptr) {
        AddUnderCamera(pWaypoint, Metadata::CameraFOVY, Variant(dFovY));
        AddUnderCamera(pWaypoint, Metadata::CameraAspectRatio, Variant(dAspect));
        AddUnderCamera(pWaypoint, Metadata::CameraClipNearFar, Variant(Vector2D{dNear, dFar}));
    }
    return pWaypoint;
}

Waypoint* Facade::Waypoints::cameraFrustum(Waypoint* pWaypoint, double dLeft, double dRight, double dBottom,
                                           double dTop, double dNear, double dFar)
{
    if (pWaypoint != nullptr) {
        AddClipPairs(pWaypoint, dLeft, dRight, dBottom, dTop, dNear, dFar);
    }
    return pWaypoint;
}

// The flag is what separates this from cameraFrustum, which takes the same six planes and writes
// no flag, not even false.
Waypoint* Facade::Waypoints::cameraOrtho(Waypoint* pWaypoint, double dLeft, double dRight, double dBottom,
                                         double dTop, double dNear, double dFar)
{
    if (pWaypoint != nullptr) {
        AddUnderCamera(pWaypoint, Metadata::CameraIsOrthographic, Variant(true));
        AddClipPairs(pWaypoint, dLeft, dRight, dBottom, dTop, dNear, dFar);
    }
    return pWaypoint;
}

// The rectangle ends up as Camera, Viewport, ViewportRectangle. TopContainer reuses a Camera
// container found on the waypoint and makes one when this call comes first. A 0 x 0 rectangle is
// written too, as NotEmpty is not asked.
Waypoint* Facade::Waypoints::cameraViewport(Waypoint* pWaypoint, const Rectangle& rect)
{
    if (pWaypoint != nullptr) {
        Attribute* pCamera = TopContainer(pWaypoint, Metadata::Camera);
        Attribute* pViewport = pCamera->addSubattribute(N(Metadata::Viewport), Variant());
        pViewport->addSubattribute(N(Metadata::ViewportRectangle), Variant(rect));
    }
    return pWaypoint;
}

// Here Viewport stands at the top of the waypoint and not below Camera as in cameraViewport. The
// three rectangles are written whatever their size; the name alone may be missing.
Waypoint* Facade::Waypoints::viewport2DChanged(const Rectangle& rect, const RectangleF& viewBounds,
                                               const RectangleF& documentBounds, const String& name)
{
    Waypoint* pWaypoint = Create(Metadata::CategoryView);
    pWaypoint->addSubattribute(N(Metadata::Viewport), N(Metadata::ViewportRectangle), Variant(rect));
    pWaypoint->addSubattribute(N(Metadata::Viewport), N(Metadata::ViewportBounds), Variant(viewBounds));
    pWaypoint->addSubattribute(N(Metadata::Viewport), N(Metadata::DocumentBounds), Variant(documentBounds));
    if (!name.isEmpty()) {
        pWaypoint->addSubattribute(N(Metadata::Viewport), N(Metadata::ViewportName), Variant(name));
    }
    return pWaypoint;
}

}  // namespace Vorlog
