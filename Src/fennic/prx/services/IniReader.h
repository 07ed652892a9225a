#pragma once
// The slicer profiles' INI reader: sections and keys into a property tree
// (every value text), in their order of appearance. Lines are trimmed; empty
// lines and lines led by ";" or "#" are skipped; "[name]" starts a section
// (a section without keys is dropped); "key = value" lines hold the keys,
// those before the first section at the top level. A value ending in "\"
// goes on over the next lines, joined by line feeds, for as long as each
// appended line ends in "\" (an empty one ends it); continuation lines are
// plain text. Errors are property-tree INI errors with the message, the file
// name and the line number (continuation lines counted).

#include <iosfwd>
#include <string>

#include <boost/property_tree/ptree_fwd.hpp>

namespace prx2 {

void read_ini(const std::string& sFileName, boost::property_tree::ptree& tree);
void read_ini(std::istream& stream, boost::property_tree::ptree& tree, const std::string& sFileName = std::string());

}  // namespace prx2
