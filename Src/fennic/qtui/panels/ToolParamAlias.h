#pragma once
// Value aliases and label sources of tool property panels.
//
// An alias stands between a panel row and the tool: the row reads and writes
// its value through the alias instead of the parameter named by the row's key
// (the key is still passed, and an alias may ignore it). A GetValue that has
// nothing to report leaves the value untouched. A label source gives a row a
// caption that follows the tool's state. Made with new and shared by the specs
// that hold them. UI thread only.

#include <memory>
#include <string>

namespace fc {
class Tool;
}

class SimpleFloatParamAlias
{
public:
    virtual ~SimpleFloatParamAlias() = default;
    virtual void SetValue(std::shared_ptr<fc::Tool> pTool, const std::string& sKey, float fValue) = 0;
    virtual void GetValue(std::shared_ptr<fc::Tool> pTool, const std::string& sKey, float& fValue) = 0;
};

class SimpleBooleanParamAlias
{
public:
    virtual ~SimpleBooleanParamAlias() = default;
    virtual void SetValue(std::shared_ptr<fc::Tool> pTool, const std::string& sKey, bool bValue) = 0;
    virtual void GetValue(std::shared_ptr<fc::Tool> pTool, const std::string& sKey, bool& bValue) = 0;
};

class ParamDynamicLabelSource
{
public:
    virtual ~ParamDynamicLabelSource() = default;
    virtual void GetLabel(std::shared_ptr<fc::Tool> pTool, std::string& sText) = 0;
};

/// One bound of the mesh query's colour range. The parameter follows the
/// tool's integer parameter "colorMode": 3 (internal angle) edits
/// "colorMinInteriorAngle" or "colorMaxInteriorAngle", 4 and 5 (curvatures)
/// "colorMinCurvature" or "colorMaxCurvature", any other mode
/// "colorInvalidRange". A nonzero selector picks the minimum. Reads and writes
/// nothing while the tool is inactive.
class MeshQueryTool_MinMaxParamAlias : public SimpleFloatParamAlias
{
public:
    /// The key of the two range rows; never read, the alias picks the parameter.
    static constexpr const char* kRowKey = "x";

    explicit MeshQueryTool_MinMaxParamAlias(int nMinimum) : m_nMinimum(nMinimum) {}
    void SetValue(std::shared_ptr<fc::Tool> pTool, const std::string& sKey, float fValue) override;
    void GetValue(std::shared_ptr<fc::Tool> pTool, const std::string& sKey, float& fValue) override;

private:
    int m_nMinimum;
};

/// The caption of a mesh query range bound, from the same colour mode: "Min
/// Angle" / "Max Angle" for mode 3, "Max Radius" / "Min Radius" for modes 4
/// and 5 (a minimum curvature is a maximum radius), " -- " otherwise.
class MeshQueryTool_MinMaxParamLabelSource : public ParamDynamicLabelSource
{
public:
    explicit MeshQueryTool_MinMaxParamLabelSource(int nMinimum) : m_nMinimum(nMinimum) {}
    void GetLabel(std::shared_ptr<fc::Tool> pTool, std::string& sText) override;

private:
    int m_nMinimum;
};
