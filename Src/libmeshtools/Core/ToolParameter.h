#pragma once
// Named, typed settings of a tool, each a getter and a setter of one value.
//
// Property panels and stored command scripts read and write a tool's settings
// by name through its ToolParameterSet without knowing the tool's class. A
// parameter does not hold its value: it reads and writes the tool's own field
// through the two functions it was made with. Calling a parameter made
// without one of them throws std::bad_function_call.
//
// The six kinds and the codes their Type() answers:
//   0 ToolFloatParameter     float
//   1 ToolIntParameter       int
//   2 ToolBooleanParameter   bool
//   3 ToolVector3fParameter  Wm4::Vector3f
//   4 ToolMatrix3fParameter  Wm4::Matrix3f
//   5 ToolFrame3fParameter   xgm::Frame3f
// Code 6 (NoToolParameter) means that no parameter has a name.

#include <functional>
#include <string>
#include <utility>

#include "geometry/Frame3.h"
#include "wm4/Wm4Matrix3.h"
#include "wm4/Wm4Vector3.h"

namespace fc {

/// Type codes of tool parameters and of recorded values.
enum ToolParameterType : int
{
    FloatToolParameter = 0,
    IntToolParameter = 1,
    BooleanToolParameter = 2,
    Vector3fToolParameter = 3,
    Matrix3fToolParameter = 4,
    Frame3fToolParameter = 5,
    NoToolParameter = 6  ///< what a lookup of a name that no parameter has answers
};

/// Base of the parameter kinds: the name.
class ToolParameter
{
public:
    explicit ToolParameter(std::string sName) : m_sName(std::move(sName)) {}
    virtual ~ToolParameter() = default;

    /// The kind's ToolParameterType code.
    virtual int Type() const = 0;

    const std::string& GetName() const { return m_sName; }

private:
    std::string m_sName;
};

/// One parameter kind: a getter returning Value and a setter taking SetArg
/// (the value itself for numbers and flags, a constant reference otherwise).
template <class Value, class SetArg, int TypeCode>
class ToolValueParameter : public ToolParameter
{
public:
    typedef Value ValueType;
    typedef std::function<Value()> Getter;
    typedef std::function<void(SetArg)> Setter;

    ToolValueParameter(std::string sName, Getter getter, Setter setter)
        : ToolParameter(std::move(sName)), m_Getter(std::move(getter)), m_Setter(std::move(setter))
    {
    }

    int Type() const override { return TypeCode; }

    /// Reads the value through the getter.
    Value Get() const { return m_Getter(); }
    /// Writes the value through the setter.
    void Set(SetArg value) const { m_Setter(value); }

private:
    Getter m_Getter;
    Setter m_Setter;
};

typedef ToolValueParameter<float, float, FloatToolParameter> ToolFloatParameter;
typedef ToolValueParameter<int, int, IntToolParameter> ToolIntParameter;
typedef ToolValueParameter<bool, bool, BooleanToolParameter> ToolBooleanParameter;
typedef ToolValueParameter<Wm4::Vector3f, const Wm4::Vector3f&, Vector3fToolParameter> ToolVector3fParameter;
typedef ToolValueParameter<Wm4::Matrix3f, const Wm4::Matrix3f&, Matrix3fToolParameter> ToolMatrix3fParameter;
typedef ToolValueParameter<xgm::Frame3f, const xgm::Frame3f&, Frame3fToolParameter> ToolFrame3fParameter;

/// One recorded parameter value: the name, the type code and one slot per
/// kind, of which only the slot that eType names is meaningful.
struct ToolParameterValue
{
    std::string sName;
    int eType = NoToolParameter;
    float fValue = 0.0f;
    int nValue = 0;
    bool bValue = false;
    Wm4::Vector3f vVector3f;
    Wm4::Matrix3f mMatrix3f;
    xgm::Frame3f frame3f;
};

}  // namespace fc
