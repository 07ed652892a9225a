#pragma once
// The stored settings of one tool type: a section of the settings store named
// after the tool type (Tool::TypeToString, such as "REDUCE_TOOL"), holding
// typed integer, float and bool entries.
//
// A tool UI lists its entries once, each with how to read the value from its
// tool and how to hand a stored value back, in the order it writes them:
//   - versioned (the usual form): Save writes "SettingsVersion" first, then
//     every entry, then stores the settings file; Restore reads
//     "SettingsVersion" (-1 when absent) and ignores the whole section unless
//     it equals the UI's version, so values written by another version of the
//     UI never reach the tool. An absent entry leaves the tool's value alone.
//   - single preference (NoVersion): the entries are read and written without
//     "SettingsVersion".
// Settings belong to the tool type: the last values any tool of the type used
// start the next one. The undo/redo rule is the tool UI's (ToolUI::RestoreSection).

#include <functional>
#include <string>
#include <vector>

namespace fc {

class ToolSettingsSection
{
public:
    /// The version of a section kept without "SettingsVersion".
    static constexpr int NoVersion = -1;

    ToolSettingsSection(int nToolType, int nVersion);

    void AddInt(const std::string& sKey, std::function<int()> get, std::function<void(int)> set);
    void AddFloat(const std::string& sKey, std::function<float()> get, std::function<void(float)> set);
    void AddBool(const std::string& sKey, std::function<bool()> get, std::function<void(bool)> set);

    const std::string& GetSectionName() const { return m_sSection; }
    int GetVersion() const { return m_nVersion; }
    /// The entries' keys in the order they are read and written.
    std::vector<std::string> GetKeys() const;

    /// Hands each stored entry to its setter, in the order the entries were
    /// added; nothing when the stored version differs. False when ignored.
    bool Restore() const;
    /// Writes the version (unless NoVersion) and every entry, then stores
    /// the settings file.
    void Save() const;

private:
    struct Entry
    {
        std::string sKey;
        std::function<void()> read;
        std::function<void()> write;
    };

    std::string m_sSection;
    int m_nVersion;
    std::vector<Entry> m_vEntries;
};

}  // namespace fc
