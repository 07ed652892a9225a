/*
 * Checks how a DataStore is laid out in bytes, read back and protected when a read or save fails.
 * Small helpers build expected or damaged archives as byte vectors, and the tests pass these
 * through string streams or through files in a scratch folder. An archive is a four-byte document
 * length L, the XML record document, a four-byte table length T, the table, and then the blocks
 * with their own lengths; the two-file form puts everything from T onwards into a companion ".bin"
 * file. Writing changes the store, because it appends a version record, so the order of writes and
 * record look-ups matters. The last test writes fuzzer seeds, and only when an environment
 * variable names a folder.
 */
#include "base/DataStore.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "FileSizeLimit.h"
#include "ScratchFolder.h"
#include "platform/DebugOutput.h"
#include "wm4/Wm4AxisAlignedBox2.h"

using xgm::DataStore;
using xgm::SerializerRecord;
using Bytes = std::vector<unsigned char>;

namespace {

// Shifts and truncating casts give the same bytes on any host: 0xFFFFFFF0 becomes F0 FF FF FF.
Bytes LittleEndian(uint32_t n)
{
    return {static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8), static_cast<unsigned char>(n >> 16),
            static_cast<unsigned char>(n >> 24)};
}

// Appends the parts in list order, so a call reads like the archive layout it builds. An empty
// part adds nothing.
Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes v;
    for (const Bytes& part : parts) v.insert(v.end(), part.begin(), part.end());
    return v;
}

Bytes TextBytes(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

// A file that cannot be opened gives an empty vector, the same as an empty file. Tests that depend
// on the file being there must check for content or compare with known bytes.
Bytes ReadFile(const std::string& sPath)
{
    std::ifstream in(sPath, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Binary mode keeps the bytes free of newline translation, and truncation drops what an existing
// file held.
void WriteFile(const std::string& sPath, const Bytes& v)
{
    std::ofstream out(sPath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(v.data()), static_cast<std::streamsize>(v.size()));
}

// The store is taken by non-const reference because a write adds a version record to it. EXPECT is
// used since gtest's ASSERT macros return without a value and cannot stand in a function that
// returns one; after a failure the bytes written so far are still returned.
Bytes WriteToBytes(DataStore& store)
{
    std::ostringstream out;
    EXPECT_TRUE(store.WriteSingleFileStream(out));
    const std::string s = out.str();
    return Bytes(s.begin(), s.end());
}

// Hands the result back instead of asserting on it, so that both the round trips and the damage
// tests can use it.
bool ReadFromBytes(DataStore& store, const Bytes& v)
{
    std::istringstream in(std::string(v.begin(), v.end()));
    return store.ReadSingleFileStream(in);
}

void SetBytes(DataStore::DataBlock* pBlock, const Bytes& v)
{
    pBlock->GetSerializer().SetBuffer(v);
}

// A missing block and an empty block both come back as empty bytes, so a test that must tell them
// apart also checks GetDataBlock. The static vector keeps the returned reference valid after the
// call when there is no block.
const Bytes& BlockBytes(const DataStore& store, uint32_t nID)
{
    static const Bytes none;
    const DataStore::DataBlock* pBlock = store.GetDataBlock(nID);
    return pBlock != nullptr ? pBlock->GetSerializer().GetBuffer() : none;
}

// A store with records and three blocks, as a scene would write it.
void Fill(DataStore& store)
{
    // The ampersand in the name below makes the document need XML escaping, and the block ID 2
    // refers to the block that is left empty.
    SerializerRecord* pRecord = store.GetSerializer().AddRecord("MeshObject", "MeshSO");
    pRecord->SetUInt("MeshBlockID", 2);
    pRecord->SetString("Name", "bunny & friends");
    // In a store without blocks these three get the IDs 1, 2 and 3, which the tests rely on.
    SetBytes(store.NewDataBlock(), {1, 2, 3});
    // A block of length zero must still get its table entry and its length field.
    SetBytes(store.NewDataBlock(), {});
    // 300 does not fit in one byte: its size is stored as 2C 01 00 00, so a reader that drops the
    // higher bytes would be noticed.
    SetBytes(store.NewDataBlock(), Bytes(300, 0xAB));
}

// A fresh folder under the temporary folder, removed with its files.
class TempFolder : public testsupport::ScratchFolder
{
public:
    TempFolder() : ScratchFolder("xgm_datastore") {}
};

TEST(DataStoreLayout, EmptyStoreHoldsTheVersionRecordAndAnEmptyTable)
{
    DataStore store("DefaultVersion");
    // The write must come before the look-up, since it is the write that adds the version record.
    // Its ID is then taken from the store for the expected text instead of being assumed.
    const Bytes v = WriteToBytes(store);
    const SerializerRecord* pVersion = store.GetSerializer().FindRecord("DataStoreVersion");
    ASSERT_NE(pVersion, nullptr);
    const std::string sDocument = "<?xml version=\"1.0\"?>\n"
                                  "<DataStoreVersion>\n"
                                  "\t<RecordID>" +
                                  std::to_string(pVersion->GetID()) +
                                  "</RecordID>\n"
                                  "\t<RecordType>DataStoreVersion</RecordType>\n"
                                  "\t<Values>\n"
                                  "\t\t<Version>DefaultVersion</Version>\n"
                                  "\t</Values>\n"
                                  "\t<SubRecords />\n"
                                  "</DataStoreVersion>\n";
    // The last eight bytes are T = 4 and a block count of 0. T counts the bytes of the count and
    // the entries but not its own four bytes.
    EXPECT_EQ(v, Concat({LittleEndian(static_cast<uint32_t>(sDocument.size())), TextBytes(sDocument),
                         {0x04, 0, 0, 0, 0, 0, 0, 0}}));
}

TEST(DataStoreLayout, OneBlockOfThreeBytes)
{
    TempFolder folder;
    DataStore store("V");
    DataStore::DataBlock* pBlock = store.NewDataBlock();
    EXPECT_EQ(pBlock->GetID(), 1u);
    SetBytes(pBlock, {0xA1, 0xB2, 0xC3});
    const std::string sPath = folder.File("store.xml");
    // The returned path is not needed, because Write forms the companion name itself by adding
    // ".bin" to the document path.
    folder.File("store.xml.bin");
    ASSERT_TRUE(store.Write(sPath));
    // The companion starts at T, without L or the document. T is 0x0C = 4 for the count + 8 for
    // one entry; then come count 1, the entry (ID 1, size 3), the block's own length 3 and its
    // three bytes, 23 bytes in all.
    EXPECT_EQ(ReadFile(sPath + ".bin"),
              (Bytes{0x0C, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 3, 0, 0, 0, 0xA1, 0xB2, 0xC3}));
}

TEST(DataStoreRoundTrip, OneFileForm)
{
    TempFolder folder;
    const std::string sPath = folder.File("scene.fnx");
    DataStore written("Scene 3");
    Fill(written);
    ASSERT_TRUE(written.WriteSingleFile(sPath));

    // The starting version differs from the written one, so a match below can only come from the
    // archive.
    DataStore read("Unset");
    ASSERT_TRUE(read.ReadSingleFile(sPath));
    EXPECT_EQ(read.GetVersion(), "Scene 3");
    for (uint32_t nID = 1; nID <= 3; ++nID) {
        const DataStore::DataBlock* pBlock = read.GetDataBlock(nID);
        // Needed besides the byte comparison: block 2 is empty, and BlockBytes would give the same
        // result if it were missing.
        ASSERT_NE(pBlock, nullptr) << nID;
        EXPECT_EQ(pBlock->GetID(), nID);
        // The cursor stands at the start, so whoever takes a block's content after a load begins
        // at its first byte.
        EXPECT_EQ(pBlock->GetSerializer().GetCursor(), 0u);
        EXPECT_EQ(BlockBytes(read, nID), BlockBytes(written, nID));
    }
    // IDs run from 1 to 3 here; 0 and the first number past the end must give null, not a
    // neighbouring block.
    EXPECT_EQ(read.GetDataBlock(4), nullptr);
    EXPECT_EQ(read.GetDataBlock(0), nullptr);
    const SerializerRecord* pMesh = read.GetSerializer().FindRecord("MeshObject");
    ASSERT_NE(pMesh, nullptr);
    uint32_t nBlockID = 0;
    EXPECT_TRUE(pMesh->GetUInt("MeshBlockID", nBlockID, 0));
    EXPECT_EQ(nBlockID, 2u);
}

TEST(DataStoreRoundTrip, TwoFileForm)
{
    TempFolder folder;
    const std::string sPath = folder.File("a.xml");
    folder.File("a.xml.bin");
    DataStore written("Two files");
    Fill(written);
    ASSERT_TRUE(written.Write(sPath));
    EXPECT_FALSE(ReadFile(sPath).empty());
    // T and the count take 4 bytes each, three entries 8 each, three length fields 4 each, and the
    // contents 3, 0 and 300: 4 + 4 + 24 + 12 + 303 = 347.
    EXPECT_EQ(ReadFile(sPath + ".bin").size(), 4 + 4 + 3 * 8 + 3 * 4 + 3 + 0 + 300u);

    DataStore read("Unset");
    ASSERT_TRUE(read.Read(sPath));
    EXPECT_EQ(read.GetVersion(), "Two files");
    EXPECT_EQ(BlockBytes(read, 3), Bytes(300, 0xAB));

    // Without the companion file the read fails and adds nothing.
    std::remove((sPath + ".bin").c_str());
    DataStore withoutBin("Unset");
    EXPECT_FALSE(withoutBin.Read(sPath));
    // The document is still there and holds two records, the mesh and the version, yet none may
    // reach the store. Both files have to be readable before anything is taken over.
    EXPECT_EQ(withoutBin.GetSerializer().GetRecordCount(), 0u);
    EXPECT_EQ(withoutBin.GetVersion(), "Unset");
}

TEST(DataStoreRoundTrip, EveryWriteAppendsAVersionRecord)
{
    DataStore store("V1");
    WriteToBytes(store);
    // Changing the version does not touch the record from the first write. The second write adds
    // another one, so the document then holds V1 followed by V2.
    store.SetVersion("V2");
    const Bytes v = WriteToBytes(store);
    std::vector<SerializerRecord*> vVersions;
    EXPECT_EQ(store.GetSerializer().FindRecords("DataStoreVersion", vVersions), 2u);

    // Reading takes the first.
    DataStore read("Unset");
    ASSERT_TRUE(ReadFromBytes(read, v));
    EXPECT_EQ(read.GetVersion(), "V1");
}

// Archives made by hand: the document text and the blocks section given.
Bytes OneFile(const std::string& sDocument, const Bytes& blocks = {0x04, 0, 0, 0, 0, 0, 0, 0})
{
    // The length prefix is computed from the text, so it is right for whatever document is given.
    // The default blocks section is T = 4 with count 0, which lets a test vary the document alone.
    return Concat({LittleEndian(static_cast<uint32_t>(sDocument.size())), TextBytes(sDocument), blocks});
}

TEST(DataStoreVersion, MissingRecordOrValueGivesDefaultVersion)
{
    DataStore noRecord("Unset");
    ASSERT_TRUE(ReadFromBytes(noRecord, OneFile("<Other><RecordID>1</RecordID></Other>")));
    EXPECT_EQ(noRecord.GetVersion(), "DefaultVersion");

    // Capturing begins after the first read, so the text checked below comes from the record that
    // exists but has no value.
    xgm::DebugOutputCapture capture;
    DataStore noValue("Unset");
    ASSERT_TRUE(ReadFromBytes(noValue, OneFile("<DataStoreVersion><RecordID>1</RecordID></DataStoreVersion>")));
    EXPECT_EQ(noValue.GetVersion(), "DefaultVersion");
    // The file and line between the two checked pieces belong to the library source, so they are
    // left out of the comparison.
    EXPECT_NE(capture.Text().find("lgASSERT FAILED - ["), std::string::npos);
    EXPECT_NE(capture.Text().find("] - false\n"), std::string::npos);
}

// Stands for a store type that reacts to its version. It logs the values that SetVersion receives,
// which shows whether reading goes through the virtual call.
class NumberedArchive : public DataStore
{
public:
    NumberedArchive() : DataStore("Archive 1") {}
    void SetVersion(const std::string& sVersion) override
    {
        // The base call keeps GetVersion working; without it the override would log the version
        // but never store it.
        DataStore::SetVersion(sVersion);
        m_vSeen.push_back(sVersion);
    }
    std::vector<std::string> m_vSeen;
};

TEST(DataStoreVersion, DerivedSetVersionRunsOnRead)
{
    NumberedArchive written;
    const Bytes v = WriteToBytes(written);
    NumberedArchive read;
    ASSERT_TRUE(ReadFromBytes(read, v));
    // Both archives are built with the same version, so GetVersion alone would prove nothing. The
    // log does: it holds one entry, which means that the read called the override exactly once and
    // construction did not.
    EXPECT_EQ(read.m_vSeen, (std::vector<std::string>{"Archive 1"}));
    EXPECT_EQ(read.GetVersion(), "Archive 1");
}

TEST(DataStoreBlocks, NewBlocksNeverReplaceReadBlocks)
{
    DataStore written("V");
    Fill(written);
    const Bytes v = WriteToBytes(written);

    DataStore store("V");
    // Takes ID 1, which the archive also uses for its first block, so the read has to deal with a
    // clash.
    DataStore::DataBlock* pOwn = store.NewDataBlock();
    SetBytes(pOwn, {9});
    ASSERT_TRUE(ReadFromBytes(store, v));
    // A read block replaces the one with its ID in place.
    EXPECT_EQ(store.GetDataBlock(1), pOwn);
    // The pointer obtained before the read still refers to the block with ID 1, now with the
    // archive's three bytes in place of the 9.
    EXPECT_EQ(pOwn->GetSerializer().GetBuffer(), (Bytes{1, 2, 3}));
    // The next new block passes over the IDs that were read.
    EXPECT_EQ(store.NewDataBlock()->GetID(), 4u);
    // Had the new block been given ID 2 or 3, it would have displaced content that was just read.
    EXPECT_EQ(BlockBytes(store, 3), Bytes(300, 0xAB));
}

// Reads that must fail, leaving a store with content exactly as it was.
void ExpectRejected(const Bytes& v, const std::string& sWhat)
{
    // The store gets a version, a record and a block 1 of its own. Archives made by Fill would
    // replace or add to all three, so a reader that commits before it has checked everything is
    // caught.
    DataStore store("Before");
    store.GetSerializer().AddRecord("Kept", "T");
    SetBytes(store.NewDataBlock(), {42});
    EXPECT_FALSE(ReadFromBytes(store, v)) << sWhat;
    EXPECT_EQ(store.GetVersion(), "Before") << sWhat;
    EXPECT_EQ(store.GetSerializer().GetRecordCount(), 1u) << sWhat;
    EXPECT_EQ(BlockBytes(store, 1), Bytes{42}) << sWhat;
    // Looks for a second block, which a read that stopped half-way could have left behind.
    EXPECT_EQ(store.GetDataBlock(2), nullptr) << sWhat;
}

TEST(DataStoreDamage, ChangedSizeEntryInTheTable)
{
    DataStore written("V");
    Fill(written);
    Bytes v = WriteToBytes(written);
    // Decodes L from the first four bytes. A document of 300 bytes starts with 2C 01 00 00, giving
    // 0x2C + 0x100 = 300.
    const uint32_t nDocument = v[0] | v[1] << 8 | v[2] << 16 | v[3] << 24;
    // The table starts after L, the document and T; entry i holds (ID, size).
    const size_t nFirstSize = 4 + nDocument + 4 + 4 + 4;
    // Confirms the offset before the byte is changed: the first block made by Fill has three
    // bytes.
    ASSERT_EQ(v[nFirstSize], 3);
    // The block's own length field still says 3, so the table and the block now disagree, and the
    // reader has to compare the two.
    v[nFirstSize] = 4;
    ExpectRejected(v, "size entry 3 -> 4");
}

TEST(DataStoreDamage, EveryTruncationFails)
{
    DataStore written("V");
    Fill(written);
    const Bytes v = WriteToBytes(written);
    // Runs from an empty archive up to one that lacks only its last byte, so the cuts fall inside
    // every field and every block. The label carries n, which tells which length was accepted.
    for (size_t n = 0; n < v.size(); ++n) {
        ExpectRejected(Bytes(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(n)), "cut to " + std::to_string(n));
    }
}

// One damaged archive and the label that a failed expectation prints for it.
struct DamageCase
{
    const char* pName;
    Bytes v;
};

TEST(DataStoreDamage, LengthsBeyondTheFile)
{
    const std::string sDocument = "<R><RecordID>1</RecordID></R>";
    // T = 12, count 1, then the entry (ID 1, size 3). It is correct in itself; the cases that use
    // it go wrong in what follows the table.
    const Bytes oneBlockTable = Concat({LittleEndian(12), LittleEndian(1), LittleEndian(1), LittleEndian(3)});
    // T must equal 4 + 8 * count: a count of 2 needs 20 bytes, not 4, and a count of 0 needs 4,
    // not 12. The huge count must be refused without making room for that many entries; in 32 bits
    // its table size would wrap to 0xFFFFFFFC. Block lengths have to fit the remaining bytes and
    // match their entries.
    const DamageCase cases[] = {
        {"document longer than the file", Concat({LittleEndian(0xFFFFFFF0u), TextBytes(sDocument)})},
        {"table longer than the file", OneFile(sDocument, Concat({LittleEndian(0xFFFFFFF0u), LittleEndian(0)}))},
        {"table shorter than its count", OneFile(sDocument, Concat({LittleEndian(4), LittleEndian(2)}))},
        {"table too short for a count", OneFile(sDocument, Concat({LittleEndian(2), {0, 0}}))},
        {"table longer than its count",
         OneFile(sDocument, Concat({LittleEndian(12), LittleEndian(0), LittleEndian(0), LittleEndian(0)}))},
        {"huge count", OneFile(sDocument, Concat({LittleEndian(4), LittleEndian(0xFFFFFFFFu)}))},
        {"block length beyond the file",
         OneFile(sDocument, Concat({oneBlockTable, LittleEndian(0xFFFFFFFFu), {1, 2, 3}}))},
        {"block length differs from its entry", OneFile(sDocument, Concat({oneBlockTable, LittleEndian(2), {1, 2}}))},
        {"block missing", OneFile(sDocument, oneBlockTable)},
        {"document does not parse", OneFile("<R><RecordID>1</RecordID>")},
    };
    for (const DamageCase& c : cases) ExpectRejected(c.v, c.pName);

    // The same archive undamaged reads, trailing bytes after the section ignored.
    DataStore store("V");
    // The control case: the same table with a matching length and three bytes of content. It shows
    // that the rejections above come from the damage and not from the hand-made framing.
    EXPECT_TRUE(ReadFromBytes(store, OneFile(sDocument, Concat({oneBlockTable, LittleEndian(3), {1, 2, 3}, {7}}))));
    EXPECT_EQ(BlockBytes(store, 1), (Bytes{1, 2, 3}));
}

TEST(DataStoreFiles, FailuresToOpen)
{
    TempFolder folder;
    DataStore store("V");
    EXPECT_FALSE(store.WriteSingleFile("/nonexistent-folder/x.fnx"));
    EXPECT_FALSE(store.Write("/nonexistent-folder/x.xml"));
    EXPECT_FALSE(store.ReadSingleFile(folder.File("missing.fnx")));
    EXPECT_FALSE(store.Read(folder.File("missing.xml")));

    // A failed document write leaves an existing companion file alone.
    const std::string sPath = folder.File("dir.xml");
    // A directory at the document's path makes the document write fail even though the folder
    // itself can be written to.
    ASSERT_EQ(mkdir(sPath.c_str(), 0700), 0);
    const std::string sBin = folder.File("dir.xml.bin");
    WriteFile(sBin, {'k', 'e', 'e', 'p'});
    EXPECT_FALSE(store.Write(sPath));
    EXPECT_EQ(ReadFile(sBin), (Bytes{'k', 'e', 'e', 'p'}));
    std::remove(sBin.c_str());
    rmdir(sPath.c_str());
}

// Counts entries of any kind directly inside the folder, so a temporary or backup file left by a
// save changes the number.
size_t FilesIn(const std::string& sFolder)
{
    size_t n = 0;
    for (auto it = std::filesystem::directory_iterator(sFolder); it != std::filesystem::directory_iterator(); ++it) {
        ++n;
    }
    return n;
}

// A save that fails part-way (here: a full disk) keeps the files that were
// there, in every stored form, and leaves nothing beside them; a save that
// succeeds replaces them.
TEST(DataStoreFiles, FailedSavesKeepTheOldFiles)
{
    // The two stored forms go through the same steps; bTwoFiles selects the matching read and
    // write calls.
    struct Form
    {
        const char* pName;
        bool bTwoFiles;
    };
    for (const Form form : {Form{"one.fnx", false}, Form{"two.xml", true}}) {
        SCOPED_TRACE(form.pName);
        TempFolder folder;
        const std::string sPath = folder.File(form.pName);
        DataStore small("Old");
        ASSERT_TRUE(form.bTwoFiles ? small.Write(sPath) : small.WriteSingleFile(sPath));
        // The old contents are kept in memory as the reference for the check after the failed
        // save.
        const Bytes oldDocument = ReadFile(sPath);
        const Bytes oldBlocks = form.bTwoFiles ? ReadFile(sPath + ".bin") : Bytes();
        // One entry in the one-file form, two with the companion.
        const size_t nFiles = FilesIn(folder.Path());

        DataStore big("New");
        Fill(big);
        // Becomes block 4. Its 100000 bytes are far above the 4096-byte limit set below, whichever
        // file receives them.
        SetBytes(big.NewDataBlock(), Bytes(100000, 0x5A));
        {
            // The inner scope ends the limit before the second save, which could not succeed under
            // it.
            const testsupport::FileSizeLimit limit(4096);
            EXPECT_FALSE(form.bTwoFiles ? big.Write(sPath) : big.WriteSingleFile(sPath));
        }
        EXPECT_EQ(ReadFile(sPath), oldDocument);
        if (form.bTwoFiles) {
            EXPECT_EQ(ReadFile(sPath + ".bin"), oldBlocks);
        }
        EXPECT_EQ(FilesIn(folder.Path()), nFiles);

        // The same store saves again after its failure, so a failed attempt must leave the store
        // usable as well as the files.
        ASSERT_TRUE(form.bTwoFiles ? big.Write(sPath) : big.WriteSingleFile(sPath));
        DataStore read("Unset");
        ASSERT_TRUE(form.bTwoFiles ? read.Read(sPath) : read.ReadSingleFile(sPath));
        EXPECT_EQ(read.GetVersion(), "New");
        EXPECT_EQ(BlockBytes(read, 4), Bytes(100000, 0x5A));
        // The new files take the place of the old ones, so the number of entries stays the same
        // after a success too.
        EXPECT_EQ(FilesIn(folder.Path()), nFiles);
    }
}

// A pipe where a store or a document is expected is refused at once; reading
// it would wait for a writer forever.
TEST(DataStoreFiles, SpecialFilesAreNotRead)
{
    TempFolder folder;
    const std::string sPipe = folder.File("pipe.xml");
    ASSERT_EQ(mkfifo(sPipe.c_str(), 0600), 0);
    // The companion is a pipe as well, so neither path of the two-file form leads to a regular
    // file.
    ASSERT_EQ(mkfifo((sPipe + ".bin").c_str(), 0600), 0);
    DataStore store("Unset");
    EXPECT_FALSE(store.ReadSingleFile(sPipe));
    EXPECT_FALSE(store.Read(sPipe));
    // This device never reports an end, so reading it until the end would not finish.
    EXPECT_FALSE(store.ReadSingleFile("/dev/zero"));
    xgm::Serializer document;
    EXPECT_FALSE(document.Read(sPipe));
    // Widening character by character is enough for a path of plain ASCII; it reaches the overload
    // for wide paths.
    EXPECT_FALSE(document.Read(std::wstring(sPipe.begin(), sPipe.end())));
    EXPECT_FALSE(document.Read(folder.Path()));
    EXPECT_EQ(document.GetRecordCount(), 0u);

    // A pipe is not replaced by a write either.
    EXPECT_FALSE(store.WriteSingleFile(sPipe));
    // The plain record document follows the same rule as the store, here checked through the
    // narrow path overload.
    EXPECT_FALSE(document.Write(sPipe));
}

// A record document that cannot be written whole keeps the old one.
TEST(SerializerFiles, FailedWriteKeepsTheOldDocument)
{
    TempFolder folder;
    const std::string sPath = folder.File("doc.xml");
    WriteFile(sPath, TextBytes("<old/>"));
    xgm::Serializer document;
    // 200 names of 100 characters are at least 20000 bytes before any tags, so the document cannot
    // fit under the 4096-byte limit.
    for (int i = 0; i < 200; ++i) {
        document.AddRecord("Part" + std::to_string(i), "PartInfo")->SetString("Name", std::string(100, 'x'));
    }
    {
        // Both path overloads have to fail under the limit; the scope then ends so that the later
        // write can succeed.
        const testsupport::FileSizeLimit limit(4096);
        EXPECT_FALSE(document.Write(sPath));
        EXPECT_FALSE(document.Write(std::wstring(sPath.begin(), sPath.end())));
    }
    EXPECT_EQ(ReadFile(sPath), TextBytes("<old/>"));
    // The old document is the single entry left, so neither failed attempt has left a partial file
    // beside it.
    EXPECT_EQ(FilesIn(folder.Path()), 1u);
    ASSERT_TRUE(document.Write(sPath));
    xgm::Serializer read;
    ASSERT_TRUE(read.Read(sPath));
    EXPECT_EQ(read.GetRecordCount(), 200u);
}

// Writes the seed inputs of the data store fuzzer when asked:
//   XGM_WRITE_FUZZ_SEEDS=<corpus folder> xgm_records_tests --gtest_filter='DataStoreFuzzSeeds.*'
TEST(DataStoreFuzzSeeds, Write)
{
    const char* pFolder = std::getenv("XGM_WRITE_FUZZ_SEEDS");
    if (pFolder == nullptr) GTEST_SKIP() << "set XGM_WRITE_FUZZ_SEEDS to a folder to write the seeds";
    const std::string sFolder(pFolder);

    // The smallest valid archive: a version record and an empty block table.
    DataStore empty("DefaultVersion");
    WriteFile(sFolder + "/empty_store.fnx", WriteToBytes(empty));

    DataStore filled("Scene 3");
    // Covers more value kinds than Fill does: a number, a float vector, and an integer vector
    // inside a sub-record.
    SerializerRecord* pRecord = filled.GetSerializer().AddRecord("MeshObject", "MeshSO");
    pRecord->SetUInt("MeshBlockID", 1);
    pRecord->SetFloatVector("Weights", {0.5f, 0.25f});
    filled.GetSerializer().AddSubRecord(pRecord, "Boundary")->SetUIntVector("Loop", {1, 2, 3});
    SetBytes(filled.NewDataBlock(), {1, 2, 3, 4});
    // The empty second block gives the fuzzer an archive with a zero length field to start from.
    SetBytes(filled.NewDataBlock(), {});
    WriteFile(sFolder + "/two_blocks.fnx", WriteToBytes(filled));

    xgm::Serializer document;
    SerializerRecord* pInfo = document.AddRecord("PartInfo", "PartInfo");
    pInfo->SetString("Name", "a & b");
    pInfo->SetAxisAlignedBox2f("Bounds", Wm4::AxisAlignedBox2f(0, 1, 0, 2));
    std::ostringstream text;
    // Goes out as plain XML, without the length prefix or the block table of the two archives
    // above.
    document.Write(text);
    WriteFile(sFolder + "/part_document.xml", TextBytes(text.str()));
}

}  // namespace
