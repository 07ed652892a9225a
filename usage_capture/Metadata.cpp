#include "Metadata.h"

namespace Vorlog {

const wchar_t* const Metadata::_waypointCategories[7] = {
    L"Dialogs",
    L"Files",
    L"Manipulators",
    L"Products",
    L"Settings",
    L"Tools",
    L"View",
};

const wchar_t* const Metadata::_dialogActions[4] = {
    L"Modal",
    L"ModelessOpen",
    L"ModelessItemChange",
    L"ModelessClose",
};

const wchar_t* const Metadata::_documentActions[6] = {
    L"New",
    L"Activate",
    L"Open",
    L"Save",
    L"Revert",
    L"Close",
};

const wchar_t* const Metadata::_attributeNames[84] = {
    L"Camera",
    L"CameraAspectRatio",
    L"CameraCenter",
    L"CameraClipBottomTop",
    L"CameraClipLeftRight",
    L"CameraClipNearFar",
    L"CameraEye",
    L"CameraFOVY",
    L"CameraName",
    L"CameraIsOrthographic",
    L"CameraUp",
    L"CommandCategory",
    L"CommandInvokedByScript",
    L"CommandName",
    L"CommandParameters",
    L"DialogAction",
    L"DialogImage",
    L"DialogItem",
    L"DialogItemName",
    L"DialogItemPreviousValue",
    L"DialogItemRectangle",
    L"DialogItemValue",
    L"DialogRectangle",
    L"DialogTitle",
    L"DocumentAction",
    L"DocumentBounds",
    L"DocumentChangeRegion",
    L"DocumentHasUnsavedChanges",
    L"DocumentName",
    L"DocumentPath",
    L"DocumentSettings",
    L"DocumentThumbnail",
    L"DocumentURL",
    L"ManipulatorID",
    L"ManipulatorName",
    L"Plugin",
    L"PluginBuild",
    L"PluginEnabled",
    L"PluginName",
    L"PluginPath",
    L"PluginSettings",
    L"PluginURL",
    L"PluginVersion",
    L"ProductBuild",
    L"ProductLanguage",
    L"ProductLicense",
    L"ProductLine",
    L"ProductMaster",
    L"ProductName",
    L"ProductRelease",
    L"ProductSettings",
    L"ProductURL",
    L"ProductVersion",
    L"ScriptName",
    L"ScriptParameters",
    L"ScriptPath",
    L"ScriptSettings",
    L"SettingPreviousValue",
    L"SystemGraphics",
    L"SystemLanguage",
    L"SystemMemory",
    L"SystemOS",
    L"SystemVariables",
    L"ToolCategory",
    L"ToolIcon",
    L"ToolID",
    L"ToolInvokedByScript",
    L"ToolName",
    L"ToolParameters",
    L"ToolSettings",
    L"TooltipID",
    L"TooltipImage",
    L"TooltipName",
    L"TooltipText",
    L"QVXConfigFilePath",
    L"User",
    L"UserEmail",
    L"UserID",
    L"UserName",
    L"UserURL",
    L"Viewport",
    L"ViewportBounds",
    L"ViewportName",
    L"ViewportRectangle",
};

namespace {

template <std::size_t N>
String Entry(const wchar_t* const (&vTable)[N], int nIndex)
{
    return nIndex >= 0 && static_cast<std::size_t>(nIndex) < N ? String(vTable[nIndex]) : String();
}

}  // namespace

String Metadata::toString(WaypointCategory eCategory) { return Entry(_waypointCategories, eCategory); }
String Metadata::toString(DialogActionType eAction) { return Entry(_dialogActions, eAction); }
String Metadata::toString(DocumentActionType eAction) { return Entry(_documentActions, eAction); }
String Metadata::toString(AttributeName eName) { return Entry(_attributeNames, eName); }

bool Metadata::hasImageValue(const String& name)
{
    return name == L"DialogImage" || name == L"DocumentThumbnail" || name == L"ToolIcon" || name == L"TooltipImage";
}

}  // namespace Vorlog
