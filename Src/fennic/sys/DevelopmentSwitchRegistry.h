#pragma once
// Development switches: boolean flags that developers register under a name,
// so that the development menu can list and flip them at run time. A name can
// hold several flags; reading a name answers its first flag, writing it sets
// all of them. Names are kept sorted, which is the order the menu lists them.
//
// Registered flags must outlive their registration (Unregister before the
// flag goes away). UI thread only.

#include <map>
#include <string>
#include <vector>

namespace fc {

class DevelopmentSwitchRegistry
{
public:
    static DevelopmentSwitchRegistry& GetInstance();

    // Adds the flag under the name (a flag already there is not added twice).
    void Register(const std::string& sName, bool* pFlag);
    // Removes the flag; the name stays listed while it holds other flags.
    void Unregister(const std::string& sName, bool* pFlag);

    // The first flag's value; false for an unknown name or one without flags.
    bool Get(const std::string& sName) const;
    // Writes the value into every flag of the name; nothing for an unknown name.
    void Set(const std::string& sName, bool bValue);
    // The registered names, in the registry's order.
    std::vector<std::string> GetNames() const;

private:
    std::map<std::string, std::vector<bool*>> m_Switches;
};

}  // namespace fc
