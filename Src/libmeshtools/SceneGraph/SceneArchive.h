#pragma once
// The scene file archive: a data store whose version text names the format
// and its number ("fennic 3"), with the image compressor that the mesh blocks
// use for their materials' images.
//
// A new archive has version 3. Reading an archive replaces the number by the
// one its version text carries; a text without a number leaves it as it was.

#include <cstdint>
#include <memory>
#include <string>

#include "base/DataStore.h"

namespace xgm {
class ICompressor;
}

namespace fc {

class SceneArchive : public xgm::DataStore
{
public:
    /// The version new archives are written with.
    static constexpr uint32_t CurrentVersion = 3;

    /// Empty, version CurrentVersion ("fennic 3"), no compressor.
    SceneArchive();
    ~SceneArchive() override;

    /// Stores the text and takes the version number from it (ParseVersion).
    void SetVersion(const std::string& sVersion) override;
    uint32_t GetVersionNumber() const { return m_nVersion; }

    /// Replaces the compressor (may be empty).
    virtual void SetCompressor(std::shared_ptr<xgm::ICompressor> pCompressor);
    std::shared_ptr<xgm::ICompressor> GetCompressor() const { return m_pCompressor; }
    /// What surface readers and writers take: the compressor, or empty.
    std::shared_ptr<xgm::ICompressor> GetSharedResource() const { return m_pCompressor; }

    /// Reads one whitespace-separated word (the format name, not compared) and
    /// then an unsigned decimal number. False, nVersion untouched, when the
    /// text holds no such number.
    static bool ParseVersion(const std::string& sVersion, uint32_t& nVersion);

private:
    uint32_t m_nVersion = CurrentVersion;
    std::shared_ptr<xgm::ICompressor> m_pCompressor;
};

}  // namespace fc
