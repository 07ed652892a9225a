#pragma once
// The start of a builder panel row's description in the panel tests' golden
// tables, "Slider key \"Label\"", made from the key constant the tool's
// interface gives, so that a table names each key as the panel does; the
// rest of the row (range, value type, units, ...) follows as the test's own
// text: row::Slider(fc::IBrush::kStrength, "Strength") + " 0..1 type 0".
// A panel's description starts the same way with its title and the
// parameter group the builder names: row::Panel("Align",
// fc::IAlign::GetParameterGroupName()) + " unframed settings ...".

#include <string>

namespace fc {
namespace test {
namespace row {

/// "Kind key \"Label\"".
inline std::string Head(const char* pKind, const char* pKey, const std::string& sLabel)
{
    return std::string(pKind) + ' ' + pKey + " \"" + sLabel + '"';
}

inline std::string Slider(const char* pKey, const std::string& sLabel)
{
    return Head("Slider", pKey, sLabel);
}
inline std::string Toggle(const char* pKey, const std::string& sLabel)
{
    return Head("Toggle", pKey, sLabel);
}
inline std::string Mode(const char* pKey, const std::string& sLabel)
{
    return Head("Mode", pKey, sLabel);
}
inline std::string Text(const char* pKey, const std::string& sLabel)
{
    return Head("Text", pKey, sLabel);
}

/// "Title group".
inline std::string Panel(const std::string& sTitle, const char* pGroup)
{
    return sTitle + ' ' + pGroup;
}

/// "checkpoint group": the log line of a checkpoint of the group's values
/// (fc::test::PanelKeyValues).
inline std::string Checkpoint(const char* pGroup)
{
    return std::string("checkpoint ") + pGroup;
}

}  // namespace row
}  // namespace test
}  // namespace fc
