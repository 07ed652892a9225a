#include "prx/services/IniReader.h"

#include <fstream>
#include <set>

#include <boost/property_tree/ini_parser.hpp>
#include <boost/property_tree/ptree.hpp>

namespace prx2 {
namespace {

using boost::property_tree::ini_parser::ini_parser_error;
using boost::property_tree::ptree;

std::string Trimmed(const std::string& sText)
{
    const char* kBlank = " \t\r\n\f\v";
    const size_t nFirst = sText.find_first_not_of(kBlank);
    if (nFirst == std::string::npos) {
        return std::string();
    }
    return sText.substr(nFirst, sText.find_last_not_of(kBlank) - nFirst + 1);
}

bool EndsWithBackslash(const std::string& sText)
{
    return !sText.empty() && sText.back() == '\\';
}

// Reads lines and counts them, continuation lines included.
class LineSource
{
public:
    LineSource(std::istream& stream, const std::string& sFileName) : m_Stream(stream), m_sFileName(sFileName) {}

    bool Next(std::string& sLine)
    {
        if (!std::getline(m_Stream, sLine)) {
            if (m_Stream.bad()) {
                Fail("read error");
            }
            return false;
        }
        ++m_nLine;
        return true;
    }

    [[noreturn]] void Fail(const char* pMessage) const { throw ini_parser_error(pMessage, m_sFileName, m_nLine); }

private:
    std::istream& m_Stream;
    const std::string& m_sFileName;
    unsigned long m_nLine = 0;
};

}  // namespace

void read_ini(std::istream& stream, ptree& tree, const std::string& sFileName)
{
    ptree result;
    ptree* pSection = &result;
    ptree openSection;
    std::string sSectionName;
    bool bInSection = false;
    std::set<std::string> seenSections;
    auto closeSection = [&] {
        if (bInSection && !openSection.empty()) {
            result.push_back(ptree::value_type(sSectionName, openSection));
        }
        openSection.clear();
    };

    LineSource lines(stream, sFileName);
    std::string sRaw;
    while (lines.Next(sRaw)) {
        const std::string sLine = Trimmed(sRaw);
        if (sLine.empty() || sLine[0] == ';' || sLine[0] == '#') {
            continue;
        }
        if (sLine[0] == '[') {
            const size_t nEnd = sLine.find(']');
            if (nEnd == std::string::npos) {
                lines.Fail("unmatched '['");
            }
            const std::string sName = Trimmed(sLine.substr(1, nEnd - 1));
            if (!seenSections.insert(sName).second) {
                lines.Fail("duplicate section name");
            }
            closeSection();
            sSectionName = sName;
            bInSection = true;
            pSection = &openSection;
            continue;
        }
        const size_t nEquals = sLine.find('=');
        if (nEquals == std::string::npos) {
            lines.Fail("'=' character not found in line");
        }
        if (nEquals == 0) {
            lines.Fail("key expected");
        }
        const std::string sKey = Trimmed(sLine.substr(0, nEquals));
        if (pSection->find(sKey) != pSection->not_found()) {
            lines.Fail("duplicate key name");
        }
        std::string sValue = Trimmed(sLine.substr(nEquals + 1));
        std::string sNext;
        while (EndsWithBackslash(sValue) && lines.Next(sNext)) {
            sValue.pop_back();
            sValue = Trimmed(sValue);
            sNext = Trimmed(sNext);
            sValue += '\n';
            sValue += sNext;
            if (sNext.empty()) {
                break;
            }
        }
        pSection->push_back(ptree::value_type(sKey, ptree(sValue)));
    }
    closeSection();
    tree.swap(result);
}

void read_ini(const std::string& sFileName, ptree& tree)
{
    std::ifstream stream(sFileName, std::ios::in | std::ios::binary);
    if (!stream) {
        throw ini_parser_error("cannot open file", sFileName, 0);
    }
    read_ini(stream, tree, sFileName);
}

}  // namespace prx2
