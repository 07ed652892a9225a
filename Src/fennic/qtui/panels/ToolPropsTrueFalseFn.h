#pragma once
// Predicates of tool property panels: each answers true or false for a tool,
// and a panel asks it at every refresh whether a row is enabled. Made with
// new and shared by the specs that hold them. UI thread only.

#include <memory>
#include <string>

namespace fc {
class Tool;
}

class ToolPropsTrueFalseFn
{
public:
    virtual ~ToolPropsTrueFalseFn() = default;
    virtual bool Evaluate(std::shared_ptr<fc::Tool> pTool) = 0;
};

/// Always the value it was made with; the tool is not looked at.
class ConstantBoolParamTrueFalseFn : public ToolPropsTrueFalseFn
{
public:
    explicit ConstantBoolParamTrueFalseFn(bool bValue) : m_bValue(bValue) {}
    bool Evaluate(std::shared_ptr<fc::Tool> pTool) override;

private:
    bool m_bValue;
};

/// Whether the tool's boolean parameter sKey equals bExpected; false when the
/// tool has no boolean parameter of that key.
class SimpleBoolParamTrueFalseFn : public ToolPropsTrueFalseFn
{
public:
    SimpleBoolParamTrueFalseFn(std::string sKey, bool bExpected);
    bool Evaluate(std::shared_ptr<fc::Tool> pTool) override;

private:
    std::string m_sKey;
    bool m_bExpected;
};

/// Whether the tool's integer parameter sKey is one of four values (callers
/// repeat a value to fill unused places), negated when bInvert. False, with
/// or without bInvert, when the tool has no such parameter.
class SimpleIntParamTrueFalseFn : public ToolPropsTrueFalseFn
{
public:
    SimpleIntParamTrueFalseFn(std::string sKey, int nValue0, int nValue1, int nValue2, int nValue3, bool bInvert);
    bool Evaluate(std::shared_ptr<fc::Tool> pTool) override;

private:
    std::string m_sKey;
    int m_anValues[4];
    bool m_bInvert;
};

/// Whether the tool is an interior-surface tool with a valid selected pair of
/// face groups whose mode is 1 (fill); false for any other tool.
class ValidSelectionAndModeIsFillCheck : public ToolPropsTrueFalseFn
{
public:
    bool Evaluate(std::shared_ptr<fc::Tool> pTool) override;
};

/// The same as ValidSelectionAndModeIsFillCheck with mode 2 or 3 (offset).
class ValidSelectionAndModeIsOffsetCheck : public ToolPropsTrueFalseFn
{
public:
    bool Evaluate(std::shared_ptr<fc::Tool> pTool) override;
};
