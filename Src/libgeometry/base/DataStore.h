#pragma once
// An archive of records and numbered binary blocks: a Serializer for
// everything that is text, and blocks (each a BinarySerializer) for bulk data
// such as meshes. The scene archive derives from it.
//
// Two stored forms, all numbers unsigned 32-bit little-endian:
//
//   two files   path        the record document
//               path.bin    the blocks section
//   one file    L, then the L bytes of the record document, then the blocks
//               section
//
//   blocks section: T = 4 + 8N, the table (N, then the ID and byte size of
//   each block in ascending ID order), then for each block its byte size and
//   its bytes. A store without blocks writes 04 00 00 00 00 00 00 00.
//
// Every write first appends a version record ("DataStoreVersion", key
// "Version"); every successful read sets the version from the first such
// record, or to "DefaultVersion" when there is none.
//
// Reading is all or nothing: every length is checked against the bytes the
// file still holds and against the block table before anything is allocated,
// and the records and blocks read are added to the store only when the whole
// archive was read. A failed read leaves the store as it was. Only regular
// files are read (a pipe or a device is refused before it is opened).
//
// Writing never costs the old files: everything is written beside the
// targets first and renamed over them only after complete, flushed writes
// (AtomicFileWriter); the two-file form finishes both files before it puts
// the first one in place.
//
// Paths are UTF-8.

#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>

#include "base/BinarySerializer.h"
#include "base/Serializer.h"

namespace xgm {

class DataStore
{
public:
    class DataBlock
    {
    public:
        explicit DataBlock(uint32_t nID) : m_nID(nID) {}

        uint32_t GetID() const { return m_nID; }
        // The block's bytes and read cursor (at 0 for a new or freshly read block).
        BinarySerializer& GetSerializer() { return m_Serializer; }
        const BinarySerializer& GetSerializer() const { return m_Serializer; }

    private:
        uint32_t m_nID;
        BinarySerializer m_Serializer;
    };

    // Empty serializer, no blocks, next block ID 1.
    explicit DataStore(const std::string& sVersion);
    virtual ~DataStore();

    DataStore(const DataStore&) = delete;
    DataStore& operator=(const DataStore&) = delete;

    // Called when a version record is read, so a derived archive can take more
    // from the text.
    virtual void SetVersion(const std::string& sVersion);
    virtual const std::string& GetVersion() const;

    // Two-file form: the document to sPath, the blocks to sPath + ".bin".
    virtual bool Write(const std::string& sPath);
    virtual bool Read(const std::string& sPath);
    // One-file form.
    virtual bool WriteSingleFile(const std::string& sPath);
    virtual bool ReadSingleFile(const std::string& sPath);

    // The one-file form on an open binary stream. Reading needs a seekable
    // stream (its remaining length bounds every length in it).
    bool WriteSingleFileStream(std::ostream& stream);
    bool ReadSingleFileStream(std::istream& stream);

    // A new empty block owned by the store. Its ID is the next block ID, passing
    // over IDs that blocks read from an archive already use.
    DataBlock* NewDataBlock();
    // The block with that ID, or null.
    DataBlock* GetDataBlock(uint32_t nID);
    const DataBlock* GetDataBlock(uint32_t nID) const;

    Serializer& GetSerializer() { return m_Serializer; }
    const Serializer& GetSerializer() const { return m_Serializer; }

    // A part whose data could not be stored marks the store (the first reason
    // is kept). A marked store is never written: every Write form returns
    // false, so that no file holds a part that would not read again.
    void SetStoreFailure(const std::string& sReason);
    bool HasStoreFailure() const { return !m_sStoreFailure.empty(); }
    const std::string& GetStoreFailure() const { return m_sStoreFailure; }

private:
    typedef std::map<uint32_t, DataBlock> BlockMap;

    void WriteVersionRecord();
    void ReadVersionRecord();
    // WriteVersionRecord, then the document as text.
    std::string PrepareDocument();
    bool WriteSingleFileBody(std::ostream& stream, const std::string& sDocument) const;
    bool WriteDataBlocks(std::ostream& stream) const;
    // Moves blocks read from an archive into the store, replacing blocks with
    // the same IDs (the objects stay where they are).
    void AddReadBlocks(BlockMap& blocks);

    std::string m_sVersion;
    Serializer m_Serializer;
    BlockMap m_mBlocks;
    uint32_t m_nNextBlockID;
    std::string m_sStoreFailure;
};

}  // namespace xgm
