#pragma once
// A stored command set: the list of scripted commands another process (or the
// program itself) composes, sends to the program as bytes, has run in order and
// reads the results of.
//
// Every command is one fixed-size record: its category (eType), the category's
// arguments (union c) and room for its results (union r, after the largest
// argument variant, so that running a command writes its results in place
// without disturbing its arguments). A record's index is its command number:
// appenders return it, getters take it.
//
// Two byte forms travel between the processes, neither with a header: the
// command form (Store / Restore: categories and arguments) and the result form
// (StoreResults / RestoreResults: categories, sub-types and results). All values
// are little-endian 32-bit ints and floats without padding; texts, names,
// matrices and lists are length-prefixed blocks (see StoredCommands.cpp for the
// entry layout of each category).
//
// A restore checks every count and length against what remains of the bytes
// and against the room of the record's field before it resizes or copies
// anything; a set whose restore fails is left as it was and the reason is kept
// for GetRestoreError.

#include <cstdint>
#include <string>
#include <vector>

#include "base/BinarySerializer.h"

namespace fc {

class StoredCommands
{
public:
    // --- value types ------------------------------------------------------------

    enum CommandType : int32_t
    {
        MouseEventCommand = 0,
        CameraControlCommand = 1,
        BeginToolCommand = 3,
        CompleteToolCommand = 4,
        ToolParameterCommand = 5,
        SceneCommand = 6,
        SelectionCommand = 7,
        BrushCommand = 8,
        PartCommand = 9,
        StampCommand = 10,
        SpatialQueryCommand = 11,
        QueryCommand = 12
    };

    enum MouseEventType : int32_t { MousePress = 0, MouseMove = 1, MouseUp = 2 };

    // Value kinds a tool-parameter command sets (c.toolParam.eType), and the
    // kinds its result reports (r.toolParam.eValueType).
    enum ToolParameterType : int32_t
    {
        SetFloat = 0, SetInt = 1, SetBool = 2, SetVector = 3, SetMatrix = 4, SetString = 5,
        GetValue = 9,
        Utility = 20, UtilityFloat = 21, UtilityInt = 22, UtilityVector = 24, UtilityMatrix = 25, UtilityString = 26
    };
    enum ToolParameterValueType : int32_t
    {
        FloatValue = 10, IntValue = 11, BoolValue = 12, VectorValue = 13, MatrixValue = 14
    };

    static constexpr int NameLength = 32;           ///< a name: at most 31 bytes and its NUL
    static constexpr int StringRoom = 4096;         ///< bytes of a StringBuffer (4,095 of text and a NUL)
    static constexpr int IntListRoom = 4096;
    static constexpr int CommandFloatListRoom = 5133;  ///< a brush command's stroke samples (4 floats each)
    static constexpr int ResultFloatListRoom = 5121;   ///< a spatial query's results

    struct Vector
    {
        float x, y, z;
    };
    // Stored in the order origin, Z, X, Y.
    struct Frame
    {
        Vector vOrigin, vZ, vX, vY;
        Frame() = default;
        Frame(const Vector& origin, const Vector& x, const Vector& y, const Vector& z)
            : vOrigin(origin), vZ(z), vX(x), vY(y) {}
    };
    struct StringBuffer
    {
        int32_t nLength;
        char pData[StringRoom];
    };
    struct IntList
    {
        int32_t nCount;
        int32_t pData[IntListRoom];
    };
    template <int Room>
    struct FloatList
    {
        int32_t nCount;
        float pData[Room];
    };

    // An int a getter may fill, with a flag saying it was.
    struct OptionalInt
    {
        int32_t nValue = 0;
        int32_t bSet = 0;
    };
    // A tool parameter's value as a getter reads it: eKind 0 float, 1 int,
    // 2 bool, 3 vector, 4 matrix; -1 until read.
    struct ToolParameterValue
    {
        int eKind = -1;
        float fValue = 0;
        int32_t nValue = 0;
        bool bValue = false;
        Vector vValue{};
        float mValue[9] = {};
    };
    // The three values after the camera's frame and target, copied as they lie.
    struct CameraViewValues
    {
        float fFieldOfView = 0;
        int32_t nViewportWidth = 0;
        int32_t nViewportHeight = 0;
    };

    // --- the record ---------------------------------------------------------------

    struct MouseArgs
    {
        int32_t eType;
        uint8_t bLeftButton, bRightButton, bMiddleButton;
        float fX, fY;
        uint8_t bAbsolute;
    };
    struct CameraArgs
    {
        int32_t eType;
        float fArg1, fArg2;
        Vector vEye, vTarget, vUp;
        uint8_t bArg;
        int32_t nArg1, nArg2;
    };
    struct ToolArgs
    {
        char sName[NameLength];
    };
    struct ToolParamArgs
    {
        char sName[NameLength];
        int32_t eType;
        union {
            float fValue;
            int32_t nValue;
            int32_t bValue;
            Vector vValue;
            float mValue[9];
            StringBuffer sValue;
        };
    };
    struct SceneArgs
    {
        int32_t eType;
        StringBuffer sString;
        IntList vIntList;
        Frame fFrame;
    };
    struct SelectArgs
    {
        int32_t eType;
        float fArgs[7];
        int32_t nArg;
        char sName[NameLength];
        IntList vIntList;
    };
    struct BrushArgs
    {
        int32_t eType;
        FloatList<CommandFloatListRoom> vPoints;
    };
    struct PartArgs
    {
        int32_t eType;
        StringBuffer sString;
        Frame fFrame;
        float fValue;
        uint8_t bFlag;
    };
    struct StampArgs
    {
        int32_t eType;
        float fArgs[4];
    };
    struct SpatialArgs
    {
        int32_t eType;
        float fArgs[6];
    };
    struct QueryArgs
    {
        int32_t eType;
        int32_t nArg;
        Vector vPoint;
        StringBuffer sString;
    };

    struct CameraResult
    {
        Frame fFrame;
        Vector vTarget;
        float fFieldOfView;
        int32_t nViewportWidth, nViewportHeight;
    };
    struct ToolParamResult
    {
        int32_t bOK;
        char sName[NameLength];
        int32_t eValueType;
        union {
            float fValue;
            int32_t nValue;
            int32_t bValue;
            Vector vValue;
            float mValue[9];
        };
    };
    struct SceneResult
    {
        int32_t bOK;
        StringBuffer sString;
        IntList vIntList;
    };
    struct ListResult  // selection and part results
    {
        int32_t bOK;
        IntList vIntList;
    };
    struct StampResult
    {
        int32_t bOK;
        int32_t nValue;
    };
    struct SpatialResult
    {
        int32_t bOK;
        FloatList<ResultFloatListRoom> vFloatList;
    };
    struct QueryResult
    {
        int32_t bOK;
        Vector vPoint;
        IntList vIntList;
    };

    struct Command
    {
        int32_t eType;
        union Args {
            MouseArgs mouse;
            CameraArgs camera;
            ToolArgs tool;
            ToolParamArgs toolParam;
            SceneArgs scene;
            SelectArgs select;
            BrushArgs brush;
            PartArgs part;
            StampArgs stamp;
            SpatialArgs spatial;
            QueryArgs query;
            Args() {}
        } c;
        union Results {
            CameraResult camera;
            ToolParamResult toolParam;
            SceneResult scene;
            ListResult select;
            ListResult part;
            StampResult stamp;
            SpatialResult spatial;
            QueryResult query;
            Results() {}
        } r;

        // Every field zero (the category too): every length, count and bOK of
        // every variant.
        Command();
    };

    // --- the set ------------------------------------------------------------------

    StoredCommands() = default;

    size_t Count() const { return m_vCommands.size(); }
    const Command& At(size_t i) const { return m_vCommands[i]; }
    Command& At(size_t i) { return m_vCommands[i]; }
    void Clear() { m_vCommands.clear(); }

    // --- byte forms (StoredCommands.cpp) ---------------------------------------------

    // Append the command form of the whole set to the serializer's bytes.
    void Store(xgm::BinarySerializer& s) const;
    // Empty the set's own serializer and store into it; the size and bytes of
    // that form.
    void StoreToBuffer();
    uint32_t GetStoredSize() const { return m_Serializer.GetSize(); }
    // Copies at most the stored size.
    void CopyStoredBytes(void* pDest, uint32_t nBytes) const;
    // Read the command form from the start of the serializer's bytes. False,
    // leaving the set as it was, for bytes that are not a whole command form.
    bool Restore(xgm::BinarySerializer& s);
    bool RestoreFromBuffer(const void* pBytes, size_t nBytes);

    void StoreResults(xgm::BinarySerializer& s) const;
    bool RestoreResults(xgm::BinarySerializer& s);
    bool RestoreResultsFromBuffer(const void* pBytes, size_t nBytes);

    // Why the last restore failed (empty after a restore that succeeded).
    const std::string& GetRestoreError() const { return m_sRestoreError; }

    // --- appenders (StoredCommandsAppend.cpp) ---------------------------------------------
    // Each adds one record; those returning an index return the number of
    // records before the call. Names longer than 31 bytes and texts longer than
    // 4,095 bytes are cut to the room; lists longer than their room too.

    void AppendMousePress(bool bLeft, bool bMiddle, bool bRight, float fX, float fY, bool bAbsolute);
    void AppendMouseMove(float fX, float fY, bool bAbsolute);
    void AppendMouseUp(bool bLeft, bool bMiddle, bool bRight, float fX, float fY, bool bAbsolute);

    void AppendCameraAnimationOn();
    void AppendCameraAnimationOff();
    void AppendEnableSnapRotate();
    void AppendDisableSnapRotate();
    void AppendCameraOrbit(float fDegreesAboutUp, float fDegreesAboutRight);
    void AppendCameraTurntable(float fAzimuthDegrees, float fElevationDegrees);
    void AppendCameraPan(float fRight, float fUp);
    void AppendCameraDolly(float fDistance);
    void AppendRecenterView();
    void AppendRecenterViewAtCursor();
    void AppendSetCameraLookAt(const Vector& vEye, const Vector& vTarget, const Vector& vUp);
    unsigned int AppendGetCameraState();
    unsigned int AppendGetPixelRay(int nX, int nY);
    void AppendSetMeshNormalMode(int nMode);
    void AppendSetMeshColorMode(int nMode);
    void AppendEnableOrthoCamera();
    void AppendDisableOrthoCamera();
    void AppendShowWireframe(bool bOn);
    void AppendShowBoundaries(bool bOn);
    void AppendShowGrid(bool bOn);
    void AppendShowPrintBed(bool bOn);
    void AppendTransparentRenderTarget(bool bOn);
    void AppendUsePhongShader();
    void AppendUseXRayShader();
    void AppendUseTexturedShader();
    void AppendUseUVCheckerShader();
    void AppendUseOverhangShader();
    void AppendShowObjectBrowser();
    void AppendHideObjectBrowser();
    void AppendBringToFront();

    void AppendBeginTool(const std::string& sToolName);
    void AppendCompleteTool(const std::string& sAcceptOrCancel);
    void AppendSetToolParameter(const std::string& sName, float fValue);
    void AppendSetToolParameter(const std::string& sName, int nValue);
    void AppendSetToolParameter(const std::string& sName, bool bValue);
    void AppendSetToolParameter(const std::string& sName, const Vector& vValue);
    void AppendSetToolParameter(const std::string& sName, float m00, float m01, float m02, float m10, float m11,
                                float m12, float m20, float m21, float m22);
    unsigned int AppendGetToolParameter(const std::string& sName);
    void AppendToolUtility(const std::string& sUtility);
    void AppendToolUtilityInt(const std::string& sUtility, int nValue);
    void AppendToolUtilityMatrix(const std::string& sUtility, const Vector& vA, const Vector& vB, float c, float d);
    void AppendToolUtilityString(const std::string& sUtility, const std::string& sValue);

    unsigned int AppendBrushStrokePoint(const Vector& p);
    // Samples of four floats each (x, y, z, pressure), copied in order.
    unsigned int AppendBrushStroke(const std::vector<float>& vSamples);
    // n samples (at least 2) evenly from A to B, pressure 1.
    unsigned int AppendBrushStrokeLine(const Vector& vA, const Vector& vB, int nSamples);
    unsigned int AppendInsertPart(const std::string& sPartName, const Frame& frame, float fRadius, bool bFlag);
    unsigned int AppendMovePart(const Frame& frame, float fRadius, bool bFlag);
    unsigned int AppendAcceptPart();
    unsigned int AppendInsertPolygonStamp(float x, float y, float z, float fDrag);

    void AppendClearScene();
    unsigned int AppendAppendMeshFile(const std::string& sPath);
    unsigned int AppendOpenScene(const std::string& sPath);
    unsigned int AppendSaveScene(const std::string& sPath);
    unsigned int AppendExportSelected(const std::string& sPath);
    unsigned int AppendListObjects();
    unsigned int AppendListSelectedObjects();
    unsigned int AppendSelectObjects(const std::vector<int>& vObjectIDs);
    unsigned int AppendSetTargetSurface();
    unsigned int AppendClearTargetSurface();
    unsigned int AppendDeleteSelectedObjects();
    unsigned int AppendGetObjectName(int nObjectID);
    unsigned int AppendSetObjectName(int nObjectID, const std::string& sName);
    unsigned int AppendFindObjectByName(const std::string& sName);
    unsigned int AppendSaveScreenshot(const std::string& sPath);
    unsigned int AppendShowObject(int nObjectID);
    unsigned int AppendHideObject(int nObjectID);
    unsigned int AppendShowAllObjects();
    unsigned int AppendImportReference(const std::string& sPath);
    unsigned int AppendCreatePivot(const Frame& frame);
    unsigned int AppendLinkPivot(int nPivotID, int nParentID);
    unsigned int AppendUnlinkPivot(int nPivotID);
    unsigned int AppendAppendPackedMeshFile(const std::string& sPath);
    unsigned int AppendWritePackedMeshFile(const std::string& sPath, int nObjectID);
    unsigned int AppendOpenLiveMeshPort(const std::string& sPortName);
    unsigned int AppendLockLiveMeshPort(const std::string& sPortName);
    unsigned int AppendUnlockLiveMeshPort(const std::string& sPortName);
    unsigned int AppendReadLiveMeshPort(const std::string& sPortName);
    // Sub-type 27: a live-mesh port by name, or the object and port number.
    unsigned int AppendWriteLiveMeshPort(const std::string& sPortName);
    unsigned int AppendWriteLiveMeshPort(int nObjectID, int nPortNumber);

    void AppendSelectAll();
    unsigned int AppendSelectNearestComponent(const Vector& p);
    unsigned int AppendSelectEnclosingComponent(const Vector& p);
    unsigned int AppendSelectHitComponent(const Vector& vOrigin, const Vector& vDirection);
    unsigned int AppendSelectHitComponents(const Vector& vOrigin, const Vector& vDirection);
    unsigned int AppendSelectNearestTriangle(const Vector& p);
    unsigned int AppendSelectHitTriangle(const Vector& vOrigin, const Vector& vDirection);
    unsigned int AppendSelectHitTriangles(const Vector& vOrigin, const Vector& vDirection);
    unsigned int AppendSelectInCube(const Vector& p, float fHalfSize);
    unsigned int AppendSelectInBox(float xMin, float xMax, float yMin, float yMax, float zMin, float zMax);
    unsigned int AppendSelectGroups(const std::vector<int>& vGroupIDs);
    unsigned int AppendGetSelectedGroups();
    void AppendSelectionOperation(const std::string& sOperation);
    void AppendSelectionOperationWithArg(const std::string& sOperation, int nArg);
    unsigned int AppendSelectCovered(int nObjectID, int nMode);

    unsigned int AppendGetSelectedObjectsBounds();
    unsigned int AppendProjectToSelectedObject(float x, float y, float z);
    unsigned int AppendProjectToSelectedObject(const Vector& p);
    unsigned int AppendFindRayIntersection(float ox, float oy, float oz, float dx, float dy, float dz);
    unsigned int AppendFindRayIntersection(const Vector& vOrigin, const Vector& vDirection);
    unsigned int AppendGetFaceSelectionBounds();
    unsigned int AppendGetFaceSelectionCentroid();
    unsigned int AppendGetObjectBounds(int nObjectID);
    unsigned int AppendGetObjectFrame(int nObjectID);
    unsigned int AppendFindAllRayHits(const Vector& vOrigin, const Vector& vDirection);
    unsigned int AppendFindNearestObject(const Vector& p);
    unsigned int AppendSortObjectsByDistance(const Vector& p, float fUnused = 0);
    unsigned int AppendIsInsideAnyObject(const Vector& p);
    unsigned int AppendTestObjectsIntersect(int nObjectA, int nObjectB);
    unsigned int AppendFindIntersectingObjects(int nObjectID);
    unsigned int AppendSetQueryFilterMask(int nMask);
    unsigned int AppendResetQueryFilterMask();

    unsigned int AppendGetNewGroups();
    unsigned int AppendSceneToWorldLength(float fLength);
    unsigned int AppendWorldToSceneLength(float fLength);
    unsigned int AppendSceneToWorldPoint(const Vector& p);
    unsigned int AppendWorldToScenePoint(const Vector& p);
    unsigned int AppendGetNewObjects();

    // Nine floats of a 3 by 3 matrix, row by row, and back.
    static std::vector<float> MakeMatrix(float m00, float m01, float m02, float m10, float m11, float m12, float m20,
                                         float m21, float m22);
    static std::vector<int> ToInts(const IntList& list);
    template <int Room>
    static std::vector<int> ToInts(const FloatList<Room>& list)
    {
        std::vector<int> v;
        for (int i = 0; i < list.nCount; ++i)
            v.push_back(static_cast<int>(list.pData[i]));
        return v;
    }

    // --- result getters (StoredCommandsResults.cpp) ---------------------------------------
    // All false for an index at or beyond the number of records; those that
    // check bOK also false, writing nothing, when it is 0 (unless said).

    bool GetCameraStateResult(unsigned int i, Frame& frame, Vector& vTarget, CameraViewValues& values) const;
    bool GetPixelRayResult(unsigned int i, Vector& vOrigin, Vector& vDirection) const;

    bool GetToolParameterValue(unsigned int i, ToolParameterValue& value) const;
    bool GetToolParameterFloat(unsigned int i, float& fValue) const;
    bool GetToolParameterInt(unsigned int i, int& nValue) const;
    bool GetToolParameterBool(unsigned int i, bool& bValue) const;
    bool GetToolParameterVector(unsigned int i, Vector& vValue) const;
    bool GetToolParameterMatrix(unsigned int i, std::vector<float>& vMatrix) const;

    bool IsResultOK(unsigned int i) const;

    bool GetSceneResultIDs(unsigned int i, std::vector<int>& vIDs) const;
    // Fills the list whatever bOK says, then returns bOK.
    bool GetSceneResultIDsAlways(unsigned int i, std::vector<int>& vIDs) const;
    bool GetSceneResultID(unsigned int i, int& nID) const;
    // Writes the value, leaving the flag.
    bool GetSceneResultID(unsigned int i, OptionalInt& id, bool bSetFlag) const;
    bool GetSceneResultString(unsigned int i, std::string& s) const;
    // The text as NUL-terminated chars; filled (empty on failure) in either case.
    bool GetSceneResultString(unsigned int i, std::vector<char>& vChars) const;
    bool GetSceneResultStringAndID(unsigned int i, std::string& s, OptionalInt& id) const;

    // Selection and part results: replacing the list, or appending to it.
    bool GetResultIDs(unsigned int i, std::vector<int>& vIDs) const;
    bool AppendResultIDs(unsigned int i, std::vector<int>& vIDs) const;

    bool GetResultValue(unsigned int i, int& nValue) const;
    // Writes the value even when bOK is 0, and returns bOK.
    bool GetResultValueAlways(unsigned int i, int& nValue) const;

    // Query results do not check bOK for the identifiers; the point is written
    // and bOK returned.
    bool GetQueryResultPoint(unsigned int i, Vector& p) const;
    bool GetQueryResultIDs(unsigned int i, std::vector<int>& vIDs) const;

    bool GetSpatialResultInts(unsigned int i, std::vector<int>& vValues) const;
    bool GetSpatialResultInt(unsigned int i, int& nValue) const;
    // Writes the value without setting the flag.
    bool GetSpatialResultInt(unsigned int i, OptionalInt& value) const;
    bool GetSpatialResultPoint(unsigned int i, Vector& p) const;
    bool GetSpatialResultPointPair(unsigned int i, Vector& a, Vector& b) const;
    bool GetSpatialResultFrame(unsigned int i, Frame& frame) const;
    // Floats 0-11 read as origin, X, Y, Z (the order of an object's frame query).
    bool GetSpatialResultFrameReordered(unsigned int i, Frame& frame) const;

private:
    Command& AppendCommand(int32_t eType);
    unsigned int LastIndex() const { return static_cast<unsigned int>(m_vCommands.size() - 1); }
    Command& AppendCamera(int32_t eSubType);
    Command& AppendScene(int32_t eSubType);
    Command& AppendSelect(int32_t eSubType);
    Command& AppendSpatial(int32_t eSubType);
    Command& AppendQuery(int32_t eSubType);
    void AppendToolParameter(const std::string& sName, int32_t eType, Command*& pOut);
    const Command* RecordAt(unsigned int i) const { return i < m_vCommands.size() ? &m_vCommands[i] : nullptr; }

    bool RestoreForm(xgm::BinarySerializer& s, bool bResults);

    std::vector<Command> m_vCommands;
    xgm::BinarySerializer m_Serializer;
    std::string m_sRestoreError;
};

}  // namespace fc
