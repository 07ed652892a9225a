#pragma once
// The parameters of the fake tools that the panel builders' tests build
// panels on: a set of typed keys in groups, each value held in a map, with
// checkpoint and reset handlers for every group; every setter and handler
// call is logged ("flip=1", "checkpoint IAlign"), so that a test can tell
// that building or refreshing a panel wrote nothing.

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Core/ToolParameterSet.h"

namespace fc {
namespace test {

/// A parameter of a fake tool: its type ('f' float, 'i' integer, 'b'
/// boolean) and key.
struct PanelKey
{
    char cType;
    std::string sKey;
};
inline PanelKey FloatKey(const char* pKey)
{
    return {'f', pKey};
}
inline PanelKey IntKey(const char* pKey)
{
    return {'i', pKey};
}
inline PanelKey BoolKey(const char* pKey)
{
    return {'b', pKey};
}

/// The groups and keys a fake tool registers.
struct PanelKeySet
{
    std::vector<std::string> vGroups;
    std::vector<PanelKey> vKeys;
};

/// A fake tool's values and its log; the tool registers them on its
/// parameter set once, when it is made (the handlers keep this object's
/// address).
class PanelKeyValues
{
public:
    using Calls = std::vector<std::string>;

    void RegisterKeys(ToolParameterSet& set, const PanelKeySet& keys)
    {
        for (const PanelKey& key : keys.vKeys) {
            const std::string sName = key.sKey;
            if (key.cType == 'f') {
                float& fField = m_Floats[sName];
                set.AddFloatParameter(ToolFloatParameter(
                    sName, [&fField] { return fField; },
                    [this, sName, &fField](float f) {
                        Log(sName, f);
                        fField = f;
                    }));
            } else if (key.cType == 'i') {
                int& nField = m_Ints[sName];
                set.AddIntParameter(ToolIntParameter(
                    sName, [&nField] { return nField; },
                    [this, sName, &nField](int n) {
                        Log(sName, n);
                        nField = n;
                    }));
            } else {
                bool& bField = m_Bools[sName];
                set.AddBooleanParameter(ToolBooleanParameter(
                    sName, [&bField] { return bField; },
                    [this, sName, &bField](bool b) {
                        Log(sName, b);
                        bField = b;
                    }));
            }
        }
        for (const std::string& sGroup : keys.vGroups) {
            set.AddGroup(sGroup);
            set.SetGroupHandlers(
                sGroup, [this, sGroup] { m_vCalls.push_back("checkpoint " + sGroup); },
                [this, sGroup] { m_vCalls.push_back("reset " + sGroup); });
        }
    }

    /// The calls logged since the last take.
    Calls TakeCalls()
    {
        Calls vCalls;
        vCalls.swap(m_vCalls);
        return vCalls;
    }

    std::map<std::string, float> m_Floats;
    std::map<std::string, int> m_Ints;
    std::map<std::string, bool> m_Bools;
    Calls m_vCalls;

private:
    template <class T>
    void Log(const std::string& sName, T value)
    {
        std::ostringstream text;
        text << sName << '=' << value;
        m_vCalls.push_back(text.str());
    }
};

}  // namespace test
}  // namespace fc
