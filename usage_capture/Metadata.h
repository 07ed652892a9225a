#pragma once
// The fixed vocabulary the recorder understands: waypoint categories, dialog
// and document actions and attribute names, each enumeration indexing its
// table of names.

#include "Export.h"
#include "String.h"

namespace Vorlog {

class VORLOG_EXPORT Metadata
{
public:
    enum WaypointCategory : int
    {
        CategoryDialogs = 0,
        CategoryFiles = 1,
        CategoryManipulators = 2,
        CategoryProducts = 3,
        CategorySettings = 4,
        CategoryTools = 5,
        CategoryView = 6
    };

    enum DialogActionType : int
    {
        DialogModal = 0,
        DialogModelessOpen = 1,
        DialogModelessItemChange = 2,
        DialogModelessClose = 3
    };

    enum DocumentActionType : int
    {
        DocumentNew = 0,
        DocumentActivate = 1,
        DocumentOpen = 2,
        DocumentSave = 3,
        DocumentRevert = 4,
        DocumentClose = 5
    };

    enum AttributeName : int
    {
        Camera = 0,
        CameraAspectRatio = 1,
        CameraCenter = 2,
        CameraClipBottomTop = 3,
        CameraClipLeftRight = 4,
        CameraClipNearFar = 5,
        CameraEye = 6,
        CameraFOVY = 7,
        CameraName = 8,
        CameraIsOrthographic = 9,
        CameraUp = 10,
        CommandCategory = 11,
        CommandInvokedByScript = 12,
        CommandName = 13,
        CommandParameters = 14,
        DialogAction = 15,
        DialogImage = 16,
        DialogItem = 17,
        DialogItemName = 18,
        DialogItemPreviousValue = 19,
        DialogItemRectangle = 20,
        DialogItemValue = 21,
        DialogRectangle = 22,
        DialogTitle = 23,
        DocumentAction = 24,
        DocumentBounds = 25,
        DocumentChangeRegion = 26,
        DocumentHasUnsavedChanges = 27,
        DocumentName = 28,
        DocumentPath = 29,
        DocumentSettings = 30,
        DocumentThumbnail = 31,
        DocumentURL = 32,
        ManipulatorID = 33,
        ManipulatorName = 34,
        Plugin = 35,
        PluginBuild = 36,
        PluginEnabled = 37,
        PluginName = 38,
        PluginPath = 39,
        PluginSettings = 40,
        PluginURL = 41,
        PluginVersion = 42,
        ProductBuild = 43,
        ProductLanguage = 44,
        ProductLicense = 45,
        ProductLine = 46,
        ProductMaster = 47,
        ProductName = 48,
        ProductRelease = 49,
        ProductSettings = 50,
        ProductURL = 51,
        ProductVersion = 52,
        ScriptName = 53,
        ScriptParameters = 54,
        ScriptPath = 55,
        ScriptSettings = 56,
        SettingPreviousValue = 57,
        SystemGraphics = 58,
        SystemLanguage = 59,
        SystemMemory = 60,
        SystemOS = 61,
        SystemVariables = 62,
        ToolCategory = 63,
        ToolIcon = 64,
        ToolID = 65,
        ToolInvokedByScript = 66,
        ToolName = 67,
        ToolParameters = 68,
        ToolSettings = 69,
        TooltipID = 70,
        TooltipImage = 71,
        TooltipName = 72,
        TooltipText = 73,
        QVXConfigFilePath = 74,
        User = 75,
        UserEmail = 76,
        UserID = 77,
        UserName = 78,
        UserURL = 79,
        Viewport = 80,
        ViewportBounds = 81,
        ViewportName = 82,
        ViewportRectangle = 83
    };

    static const wchar_t* const _waypointCategories[7];
    static const wchar_t* const _dialogActions[4];
    static const wchar_t* const _documentActions[6];
    static const wchar_t* const _attributeNames[84];

    // The table entry; a value at or past the end of its table gives "".
    static String toString(WaypointCategory eCategory);
    static String toString(DialogActionType eAction);
    static String toString(DocumentActionType eAction);
    static String toString(AttributeName eName);
    // The attributes written as pictures: "DialogImage", "DocumentThumbnail",
    // "ToolIcon" and "TooltipImage".
    static bool hasImageValue(const String& name);

    Metadata& operator=(const Metadata&) { return *this; }
};

}  // namespace Vorlog
