// libFuzzer target over every reader of xgm::BinarySerializer.
//
// Input layout:
//   byte 0              number of read steps k
//   next 2 k bytes      steps: (operation, argument) pairs
//   the rest            the serializer's buffer
//
// The same steps run twice over the same buffer: once in break mode 0, where a
// failed read reports and returns false, and once in break mode 1, where it
// throws xgm::BreakToDebugger. After every step the harness checks that the
// cursor stays inside the buffer, that a failed read leaves the cursor where it
// was, that a successful read moves it by exactly the stored size, and that
// both modes agree step by step.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "base/BinarySerializer.h"
#include "wm4/Wm4Vector2.h"
#include "wm4/Wm4Vector3.h"
#include "wm4/Wm4Vector4.h"

namespace {

struct Record
{
    float afFrame[12];
};

const char* const kTags[] = {"", "FCGS", "GSurf 01.01", "VFMesh 1.3", "MeshPolygons 1.0", "abc"};

enum Operation
{
    OpBool,
    OpInt,
    OpUInt,
    OpFloat,
    OpVector2f,
    OpVector3f,
    OpVector4f,
    OpRecord,
    OpStringPointer,
    OpString,
    OpUIntArray,
    OpByteArray,
    OpVector3fArray,
    OpUIntVector,
    OpIntVector,
    OpFloatVector,
    OpByteVector,
    OpIsNextString,
    OpSetCursor,
    OpRewind,
    OpCount
};

// The uint32 at an offset, or false when fewer than four bytes are there.
bool StoredLength(const std::vector<unsigned char>& vBuffer, uint32_t nAt, uint32_t& nLength)
{
    if (uint64_t(nAt) + 4 > vBuffer.size()) {
        return false;
    }
    std::memcpy(&nLength, vBuffer.data() + nAt, 4);
    return true;
}

// Bytes a successful block read must have consumed.
uint64_t BlockSize(const xgm::BinarySerializer& s, uint32_t nStart)
{
    uint32_t nLength = 0;
    FUZZ_CHECK(StoredLength(s.GetBuffer(), nStart, nLength));
    return 4 + uint64_t(nLength);
}

// A read of a fixed size: true when it succeeded, with the bytes it must
// have moved.
bool ReadFixed(xgm::BinarySerializer& s, int nOperation, uint64_t& nExpectedMove)
{
    bool bOK = false;
    switch (nOperation) {
    case OpBool: {
        bool b = false;
        bOK = s.ReadBool(b);
        nExpectedMove = 1;
        break;
    }
    case OpInt: {
        int32_t n = 0;
        bOK = s.ReadInt(n);
        nExpectedMove = 4;
        break;
    }
    case OpUInt: {
        uint32_t n = 0;
        bOK = s.ReadUInt(n);
        nExpectedMove = 4;
        break;
    }
    case OpFloat: {
        float f = 0;
        bOK = s.ReadFloat(f);
        nExpectedMove = 4;
        break;
    }
    case OpVector2f: {
        Wm4::Vector2f v;
        bOK = s.ReadVector2f(v);
        nExpectedMove = 8;
        break;
    }
    case OpVector3f: {
        Wm4::Vector3f v;
        bOK = s.ReadVector3f(v);
        nExpectedMove = 12;
        break;
    }
    case OpVector4f: {
        Wm4::Vector4f v;
        bOK = s.ReadVector4f(v);
        nExpectedMove = 16;
        break;
    }
    case OpRecord: {
        Record r;
        bOK = s.Read(r);
        nExpectedMove = sizeof(Record);
        break;
    }
    }
    return bOK;
}

// A read of a length-prefixed block (a string, an array, a vector): true
// when it succeeded, with the bytes it must have moved; what it read is
// checked against the block.
bool ReadBlock(xgm::BinarySerializer& s, int nOperation, uint8_t nArgument, uint32_t nStart, uint64_t nSize,
               uint64_t& nExpectedMove)
{
    bool bOK = false;
    switch (nOperation) {
    case OpStringPointer: {
        const char* p = nullptr;
        uint32_t n = 0;
        bOK = s.ReadString(p, n);
        if (bOK) {
            nExpectedMove = BlockSize(s, nStart);
            FUZZ_CHECK(n == nExpectedMove - 4);
            FUZZ_CHECK((n == 0) == (p == nullptr));
            if (n > 0) {
                const char* pBegin = reinterpret_cast<const char*>(s.GetBuffer().data());
                FUZZ_CHECK(p == pBegin + nStart + 4);
                FUZZ_CHECK(uint64_t(p - pBegin) + n <= nSize);
            }
        }
        break;
    }
    case OpString: {
        std::string text = "unchanged";
        bOK = s.ReadString(text);
        if (bOK) {
            nExpectedMove = BlockSize(s, nStart);
            FUZZ_CHECK(text.size() <= nExpectedMove - 4);
            FUZZ_CHECK(text.find('\0') == std::string::npos);
        } else {
            FUZZ_CHECK(text == "unchanged");
        }
        break;
    }
    case OpUIntArray: {
        uint32_t a[8];
        bOK = s.ReadArray(a, nArgument % 9);
        if (bOK) {
            nExpectedMove = BlockSize(s, nStart);
            FUZZ_CHECK(nExpectedMove == 4 + 4 * uint64_t(nArgument % 9));
        }
        break;
    }
    case OpByteArray: {
        unsigned char a[255];
        bOK = s.ReadArray(a, nArgument);
        if (bOK) {
            nExpectedMove = BlockSize(s, nStart);
            FUZZ_CHECK(nExpectedMove == 4 + uint64_t(nArgument));
        }
        break;
    }
    case OpVector3fArray: {
        Wm4::Vector3f a[4];
        bOK = s.ReadArray(a, nArgument % 5);
        if (bOK) {
            nExpectedMove = BlockSize(s, nStart);
            FUZZ_CHECK(nExpectedMove == 4 + 12 * uint64_t(nArgument % 5));
        }
        break;
    }
    case OpUIntVector: {
        std::vector<uint32_t> v(3, 7);
        bOK = s.ReadVector(v);
        if (bOK) {
            nExpectedMove = BlockSize(s, nStart);
            FUZZ_CHECK(4 + 4 * uint64_t(v.size()) == nExpectedMove);
        } else {
            FUZZ_CHECK(v.size() == 3 && v[0] == 7);
        }
        break;
    }
    case OpIntVector: {
        std::vector<int32_t> v;
        bOK = s.ReadVector(v);
        if (bOK) {
            nExpectedMove = BlockSize(s, nStart);
            FUZZ_CHECK(4 + 4 * uint64_t(v.size()) == nExpectedMove);
        }
        break;
    }
    case OpFloatVector: {
        std::vector<float> v;
        bOK = s.ReadVector(v);
        if (bOK) {
            nExpectedMove = BlockSize(s, nStart);
            FUZZ_CHECK(4 + 4 * uint64_t(v.size()) == nExpectedMove);
        }
        break;
    }
    case OpByteVector: {
        std::vector<unsigned char> v;
        bOK = s.ReadVector(v);
        if (bOK) {
            nExpectedMove = BlockSize(s, nStart);
            FUZZ_CHECK(4 + uint64_t(v.size()) == nExpectedMove);
            FUZZ_CHECK(v.empty() || std::memcmp(v.data(), s.GetBuffer().data() + nStart + 4, v.size()) == 0);
        }
        break;
    }
    }
    return bOK;
}

// A probe or a move of the cursor, which never fails as a read does.
void RunCursorStep(xgm::BinarySerializer& s, int nOperation, uint8_t nArgument, uint32_t nStart, uint64_t nSize)
{
    switch (nOperation) {
    case OpIsNextString: {
        // A probe never fails or moves; when it matches, reading the string
        // must give the probed text.
        const std::string tag = kTags[nArgument % (sizeof(kTags) / sizeof(kTags[0]))];
        const bool bMatch = s.IsNextString(tag);
        FUZZ_CHECK(s.GetCursor() == nStart);
        if (bMatch) {
            std::string text;
            FUZZ_CHECK(s.ReadString(text));
            FUZZ_CHECK(text == tag);
            FUZZ_CHECK(s.SetCursor(nStart));
        }
        return;
    }
    case OpSetCursor: {
        const uint32_t nTarget = static_cast<uint32_t>((nSize + 2) * nArgument / 255);
        const bool bOK = s.SetCursor(nTarget);
        FUZZ_CHECK(bOK == (nTarget <= nSize));
        FUZZ_CHECK(s.GetCursor() == (bOK ? nTarget : nStart));
        return;
    }
    case OpRewind:
        s.Rewind();
        FUZZ_CHECK(s.GetCursor() == 0);
        return;
    }
}

// Runs one step. Returns true when the read succeeded; a failure is either a
// false return or a BreakToDebugger, which the caller distinguishes by mode.
bool RunStep(xgm::BinarySerializer& s, uint8_t nOperation, uint8_t nArgument)
{
    const uint32_t nStart = s.GetCursor();
    const uint64_t nSize = s.GetSize();
    const int nOp = nOperation % OpCount;
    if (nOp >= OpIsNextString) {
        RunCursorStep(s, nOp, nArgument, nStart, nSize);
        return true;
    }
    uint64_t nExpectedMove = 0;  // checked for reads that succeed
    const bool bOK = nOp < OpStringPointer ? ReadFixed(s, nOp, nExpectedMove)
                                           : ReadBlock(s, nOp, nArgument, nStart, nSize, nExpectedMove);
    FUZZ_CHECK(s.GetCursor() <= nSize);
    if (bOK) {
        FUZZ_CHECK(uint64_t(s.GetCursor()) == nStart + nExpectedMove);
    } else {
        FUZZ_CHECK(s.GetCursor() == nStart);
    }
    return bOK;
}

struct StepResult
{
    bool bOK;
    uint32_t nCursor;
};

std::vector<StepResult> RunScript(const uint8_t* pSteps, size_t nSteps, const uint8_t* pBuffer, size_t nBuffer,
                                  int nBreakMode)
{
    lgSetBreakMode(nBreakMode);
    xgm::BinarySerializer s;
    FUZZ_CHECK(s.SetBuffer(pBuffer, nBuffer));
    std::vector<StepResult> vResults;
    for (size_t i = 0; i < nSteps; ++i) {
        const uint32_t nStart = s.GetCursor();
        bool bOK = false;
        bool bThrown = false;
        try {
            bOK = RunStep(s, pSteps[2 * i], pSteps[2 * i + 1]);
        } catch (const xgm::BreakToDebugger&) {
            bThrown = true;
        }
        // Only strict mode throws, and a throw leaves the cursor where it was.
        FUZZ_CHECK(!bThrown || nBreakMode == 1);
        FUZZ_CHECK(!bThrown || s.GetCursor() == nStart);
        // In strict mode every failed read throws; none returns false.
        FUZZ_CHECK(bOK || bThrown || nBreakMode != 1);
        FUZZ_CHECK(s.GetCursor() <= s.GetSize());
        vResults.push_back({bOK, s.GetCursor()});
    }
    return vResults;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    if (nSize == 0) {
        return 0;
    }
    const size_t nSteps = std::min<size_t>(pData[0], (nSize - 1) / 2);
    const uint8_t* pSteps = pData + 1;
    const uint8_t* pBuffer = pSteps + 2 * nSteps;
    const size_t nBuffer = nSize - 1 - 2 * nSteps;

    const std::vector<StepResult> vDefault = RunScript(pSteps, nSteps, pBuffer, nBuffer, 0);
    const std::vector<StepResult> vStrict = RunScript(pSteps, nSteps, pBuffer, nBuffer, 1);
    lgSetBreakMode(0);

    // Throwing instead of returning false changes nothing else.
    FUZZ_CHECK(vDefault.size() == vStrict.size());
    for (size_t i = 0; i < vDefault.size(); ++i) {
        FUZZ_CHECK(vDefault[i].bOK == vStrict[i].bOK);
        FUZZ_CHECK(vDefault[i].nCursor == vStrict[i].nCursor);
    }
    return 0;
}
