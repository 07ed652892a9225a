#include "SceneGraph/SceneArchive.h"

#include <cctype>
#include <limits>

#include "image/ICompressor.h"

namespace fc {

namespace {

std::string VersionText(uint32_t nVersion) { return "fennic " + std::to_string(nVersion); }

}  // namespace

SceneArchive::SceneArchive() : xgm::DataStore(VersionText(CurrentVersion)) {}

SceneArchive::~SceneArchive() = default;

void SceneArchive::SetVersion(const std::string& sVersion)
{
    xgm::DataStore::SetVersion(sVersion);
    ParseVersion(sVersion, m_nVersion);
}

void SceneArchive::SetCompressor(std::shared_ptr<xgm::ICompressor> pCompressor)
{
    m_pCompressor = std::move(pCompressor);
}

// Parsed by hand rather than with a stream so that the user's locale and
// stream state play no part; a number too large for 32 bits is no number.
bool SceneArchive::ParseVersion(const std::string& sVersion, uint32_t& nVersion)
{
    size_t i = 0;
    const size_t n = sVersion.size();
    auto IsSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (i < n && IsSpace(sVersion[i])) {
        ++i;
    }
    if (i == n) {
        return false;
    }
    while (i < n && !IsSpace(sVersion[i])) {
        ++i;
    }
    while (i < n && IsSpace(sVersion[i])) {
        ++i;
    }
    if (i < n && sVersion[i] == '+') {
        ++i;
    }
    uint64_t nValue = 0;
    size_t nDigits = 0;
    for (; i < n && sVersion[i] >= '0' && sVersion[i] <= '9'; ++i, ++nDigits) {
        nValue = nValue * 10 + static_cast<uint64_t>(sVersion[i] - '0');
        if (nValue > std::numeric_limits<uint32_t>::max()) {
            return false;
        }
    }
    if (nDigits == 0) {
        return false;
    }
    nVersion = static_cast<uint32_t>(nValue);
    return true;
}

}  // namespace fc
