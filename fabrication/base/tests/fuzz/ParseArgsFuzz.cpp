// Argument lists are outside input: the fuzz input, cut at NUL bytes, is the
// list handed to parse_args on a manager with a property of every type. Beyond
// not crashing, whatever was set must list, split and parse back to the same
// line.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "fab/common/prop_manager.h"

namespace {

using Vec2 = quill::Vector<double, 2>;
using Vec3 = quill::Vector<double, 3>;

void Declare(quillfab::prop_manager& m)
{
    m.add_prop<std::string>("program_name", "fuzz", false);
    m.add_prop<bool>("b", false, true);
    m.add_prop<int>("i", 1, true)->set_min(-5)->set_max(1000);
    m.add_prop<double>("d", 0.5, false)->is_auto = true;
    m.add_prop<std::string>("s", "", true);
    m.add_prop<Vec2>("v2", Vec2(1, 2), false);
    m.add_prop<Vec3>("v3", Vec3(1, 2, 3), false);
    m.add_prop<std::vector<double>>("dl", {1}, false);
    m.add_prop<std::vector<Vec2>>("vl", {}, false);
    m.add_prop<std::vector<int>>("il", {2}, false);
    m.add_prop<std::vector<std::pair<std::string, double>>>("pl", {}, false);
    m.add_prop<std::vector<std::string>>("sl", {}, false);
    m.add_enum_prop("e", {"a", "b"}, "a", true);
}

/// Splits a listed line as a POSIX shell would; the listing writes only bare
/// words, '...' quoted words and "'" inside them.
std::vector<std::string> SplitListedLine(const std::string& line)
{
    std::vector<std::string> words;
    std::string word;
    bool in_word = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == ' ') {
            if (in_word) words.push_back(word);
            word.clear();
            in_word = false;
        } else if (c == '\'' || c == '"') {
            const size_t close = line.find(c, i + 1);
            if (close == std::string::npos) abort();  // the listing left a quote open
            word += line.substr(i + 1, close - i - 1);
            i = close;
            in_word = true;
        } else {
            word += c;
            in_word = true;
        }
    }
    if (in_word) words.push_back(word);
    return words;
}

std::string ParseAndList(quillfab::prop_manager& m, std::vector<const char*>& args)
{
    auto begin = args.begin();
    try {
        m.parse_args(begin, args.end());
    } catch (const std::exception&) {
    }
    if (begin < args.begin() || begin > args.end()) abort();
    m.set_props_auto(3.0);
    m.get_props_as_string(false);
    return m.get_props_as_string(true);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        std::cout.rdbuf(nullptr);  // the parser's messages are not the point here
        return true;
    }();
    (void)quiet;

    std::vector<std::string> texts(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            texts.emplace_back();
        else
            texts.back() += static_cast<char>(data[i]);
    }
    std::vector<const char*> args;
    for (const std::string& t : texts) args.push_back(t.c_str());

    quillfab::prop_manager first;
    Declare(first);
    std::string line;
    try {
        line = ParseAndList(first, args);
    } catch (const std::runtime_error&) {
        return 0;  // a pair text holding a comma is refused by the listing
    }

    std::vector<std::string> words = SplitListedLine(line);
    std::vector<const char*> again;
    for (size_t i = 1; i < words.size(); ++i) again.push_back(words[i].c_str());
    quillfab::prop_manager second;
    Declare(second);
    auto begin = again.begin();
    second.parse_args(begin, again.end());  // must not throw: the line came from the listing
    if (second.get_props_as_string(true) != line) abort();
    return 0;
}
