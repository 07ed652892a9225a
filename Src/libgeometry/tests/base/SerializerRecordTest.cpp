#include "base/SerializerRecord.h"

#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <locale>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "geometry/Frame3.h"
#include "geometry/XForm3.h"
#include "wm4/Wm4AxisAlignedBox2.h"
#include "wm4/Wm4Matrix3.h"
#include "wm4/Wm4Vector2.h"
#include "wm4/Wm4Vector3.h"

using xgm::SerializerRecord;

namespace {

// Taken during static initialisation, before any test creates a record.
const int g_nFirstRecordID = SerializerRecord::NextRecordID();

std::string Text(const SerializerRecord& record, const std::string& sKey)
{
    std::string sText = "<missing>";
    record.GetString(sKey, sText);
    return sText;
}

TEST(SerializerRecordIDs, CounterStartsAt100AndAdvancesByOne)
{
    EXPECT_EQ(g_nFirstRecordID, 100);
    SerializerRecord first("T");
    SerializerRecord explicitID(7, "T");
    SerializerRecord second("T");
    EXPECT_GT(first.GetID(), 100);
    EXPECT_EQ(second.GetID(), first.GetID() + 1);
    EXPECT_EQ(explicitID.GetID(), 7);
    EXPECT_EQ(first.GetName(), "Record");
    EXPECT_FALSE(first.IsNamed());
    EXPECT_EQ(first.GetType(), "T");
}

TEST(SerializerRecordIDs, CounterNeverRepeatsAcrossThreads)
{
    const int nThreads = 4, nPerThread = 2000;
    std::vector<std::vector<int>> vIDs(nThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < nThreads; ++t) {
        threads.emplace_back([&vIDs, t] {
            for (int i = 0; i < nPerThread; ++i) vIDs[t].push_back(SerializerRecord("T").GetID());
        });
    }
    for (std::thread& thread : threads) thread.join();
    std::set<int> unique;
    for (const std::vector<int>& v : vIDs) unique.insert(v.begin(), v.end());
    EXPECT_EQ(unique.size(), size_t(nThreads * nPerThread));
}

struct NameCase
{
    const char* pInput;
    const char* pExpected;
};

TEST(SerializerRecordNames, MakeKeyKeepsLettersAndDigits)
{
    const NameCase cases[] = {
        {"Scene Transform", "Scene_Transform"},
        {"Scene.Transform", "Scene_Transform"},
        {"abcXYZ019", "abcXYZ019"},
        {"a-b:c", "a_b_c"},
        {"Gr\xC3\xB6\xC3\x9F" "e", "Gr____e"},
        // Not valid element names as they stand: given a leading '_'.
        {"3D Model", "_3D_Model"},
        {"", "_"},
        {"_x", "_x"},
    };
    for (const NameCase& c : cases) EXPECT_EQ(SerializerRecord::MakeKey(c.pInput), c.pExpected) << c.pInput;
}

TEST(SerializerRecordNames, MakeNameMapsOnlyInvalidNames)
{
    const NameCase cases[] = {
        {"Record", "Record"},
        {"DataStoreVersion", "DataStoreVersion"},
        {"part.info-2", "part.info-2"},
        {"ns:name", "ns:name"},
        {"Gr\xC3\xB6\xC3\x9F" "e", "Gr\xC3\xB6\xC3\x9F" "e"},
        {"_hidden", "_hidden"},
        {"My Part", "My_Part"},
        {"a<b>&\"c", "a_b___c"},
        {"3D", "_3D"},
        {"-x", "_-x"},
        {".x", "_.x"},
        {"", "_"},
    };
    for (const NameCase& c : cases) EXPECT_EQ(SerializerRecord::MakeName(c.pInput), c.pExpected) << c.pInput;

    SerializerRecord record("T");
    record.SetName("My Part");
    EXPECT_EQ(record.GetName(), "My_Part");
    EXPECT_TRUE(record.IsNamed());
}

TEST(SerializerRecordValues, KeysAreNormalisedOnSetAndGet)
{
    SerializerRecord record("T");
    record.SetString("Mesh Name", "bunny");
    EXPECT_EQ(Text(record, "Mesh_Name"), "bunny");
    EXPECT_EQ(Text(record, "Mesh.Name"), "bunny");
    record.SetString("Other_Key", "x");
    EXPECT_EQ(Text(record, "Other Key"), "x");
    record.SetInt("2nd", 5);
    int32_t n = 0;
    EXPECT_TRUE(record.GetInt("2nd", n, -1));
    EXPECT_EQ(n, 5);
}

TEST(SerializerRecordValues, GetKeysIsSortedAndAppends)
{
    SerializerRecord record("T");
    record.SetString("B", "1");
    record.SetString("A", "2");
    record.SetString("B", "3");
    std::vector<std::string> vKeys = {"existing"};
    record.GetKeys(vKeys);
    EXPECT_EQ(vKeys, (std::vector<std::string>{"existing", "A", "B"}));
    EXPECT_EQ(Text(record, "B"), "3");
}

struct FormatCase
{
    const char* pName;
    std::function<void(SerializerRecord&)> set;
    const char* pExpected;
};

std::vector<FormatCase> FormatCases()
{
    xgm::Frame3f frame(Wm4::Vector3f(1, 2, 3));
    frame.SetRotation(Wm4::Matrix3f(0, 1, 0, 0, 0, 1, 1, 0, 0));
    xgm::XForm3d xform;
    xform.SetCenter(Wm4::Vector3d(7, 8, 9));
    xform.SetTranslation(Wm4::Vector3d(-1, 0.5, 0));
    xform.SetScale(Wm4::Vector3d(2, 2, 2));
    xform.SetTranslateFirst(true);
    return {
        {"float widened", [](SerializerRecord& r) { r.SetFloat("k", 0.1f); }, "0.1000000014901161"},
        {"double 16 digits", [](SerializerRecord& r) { r.SetDouble("k", 1.0 / 3.0); }, "0.3333333333333333"},
        {"double small", [](SerializerRecord& r) { r.SetDouble("k", 1e-5); }, "1e-05"},
        {"double large", [](SerializerRecord& r) { r.SetDouble("k", 1e16); }, "1e+16"},
        {"double integral", [](SerializerRecord& r) { r.SetDouble("k", 1234567.0); }, "1234567"},
        {"int", [](SerializerRecord& r) { r.SetInt("k", -1234567); }, "-1234567"},
        {"uint", [](SerializerRecord& r) { r.SetUInt("k", 4294967295u); }, "4294967295"},
        {"vector2", [](SerializerRecord& r) { r.SetVector2f("k", Wm4::Vector2f(1, 0.5f)); }, "1 0.5 "},
        {"vector3", [](SerializerRecord& r) { r.SetVector3f("k", Wm4::Vector3f(-1, 0, 2.5f)); }, "-1 0 2.5 "},
        {"matrix", [](SerializerRecord& r) { r.SetMatrix3f("k", Wm4::Matrix3f(1, 2, 3, 4, 5, 6, 7, 8, 9)); },
         "1 2 3 4 5 6 7 8 9 "},
        {"box, 6 digits, x range first",
         [](SerializerRecord& r) {
             r.SetAxisAlignedBox2f("k", Wm4::AxisAlignedBox2f(0.123456789f, 1, 2, 3));
         },
         "0.123457 1 2 3"},
        {"frame: rotation, axes, origin", [frame](SerializerRecord& r) { r.SetFrame3f("k", frame); },
         "0 0 1 1 0 0 0 1 0 0 1 0 0 0 1 1 0 0 1 2 3 "},
        {"xform: rotation, translation, scale, flag, centre",
         [xform](SerializerRecord& r) { r.SetXForm3d("k", xform); },
         "1 0 0 0 1 0 0 0 1 -1 0.5 0 2 2 2 1 7 8 9 "},
        {"uint list", [](SerializerRecord& r) { r.SetUIntVector("k", {1, 2, 4000000000u}); }, "3 1 2 4000000000 "},
        {"empty list", [](SerializerRecord& r) { r.SetUIntVector("k", {}); }, "0 "},
        {"float list", [](SerializerRecord& r) { r.SetFloatVector("k", {0.5f, -2}); }, "2 0.5 -2 "},
        {"vector2 list", [](SerializerRecord& r) { r.SetVector2fVector("k", {Wm4::Vector2f(1, 2)}); }, "1 1 2 "},
        {"vector3 list",
         [](SerializerRecord& r) { r.SetVector3fVector("k", {Wm4::Vector3f(1, 2, 3), Wm4::Vector3f(4, 5, 6)}); },
         "2 1 2 3 4 5 6 "},
        {"string as is", [](SerializerRecord& r) { r.SetString("k", " a,b \n"); }, " a,b \n"},
    };
}

TEST(SerializerRecordValues, TextOfEveryValueType)
{
    for (const FormatCase& c : FormatCases()) {
        SerializerRecord record("T");
        c.set(record);
        EXPECT_EQ(Text(record, "k"), c.pExpected) << c.pName;
    }
}

// A numeric punctuation that would turn 1234.5 into "1.234,5".
class CommaPunct : public std::numpunct<char>
{
protected:
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

// Installs a global locale for one scope; the C locale follows when the named
// locale exists on this system.
class GlobalLocaleScope
{
public:
    explicit GlobalLocaleScope(const std::locale& locale, const char* pCName)
        : m_previous(std::locale::global(locale)), m_sPreviousC(std::setlocale(LC_ALL, nullptr))
    {
        if (pCName != nullptr) std::setlocale(LC_ALL, pCName);
    }
    ~GlobalLocaleScope()
    {
        std::locale::global(m_previous);
        std::setlocale(LC_ALL, m_sPreviousC.c_str());
    }

private:
    std::locale m_previous;
    std::string m_sPreviousC;
};

void ExpectCLocaleText()
{
    for (const FormatCase& c : FormatCases()) {
        SerializerRecord record("T");
        c.set(record);
        EXPECT_EQ(Text(record, "k"), c.pExpected) << c.pName;
    }
    SerializerRecord record("T");
    record.SetString("k", "1234.5 6789");
    double f = 0;
    EXPECT_TRUE(record.GetDouble("k", f, 0));
    EXPECT_EQ(f, 1234.5);
    uint32_t n = 0;
    record.SetString("k", "1234567");
    EXPECT_TRUE(record.GetUInt("k", n, 0));
    EXPECT_EQ(n, 1234567u);
}

TEST(SerializerRecordValues, NumbersIgnoreACommaDecimalLocale)
{
    GlobalLocaleScope scope(std::locale(std::locale::classic(), new CommaPunct), nullptr);
    ExpectCLocaleText();
}

TEST(SerializerRecordValues, NumbersIgnoreTheGermanLocale)
{
    std::unique_ptr<std::locale> pGerman;
    try {
        pGerman.reset(new std::locale("de_DE.UTF-8"));
    } catch (const std::runtime_error&) {
        GTEST_SKIP() << "de_DE.UTF-8 is not installed (the comma-decimal facet test covers the C++ side)";
    }
    GlobalLocaleScope scope(*pGerman, "de_DE.UTF-8");
    ExpectCLocaleText();
}

TEST(SerializerRecordValues, ScalarGetters)
{
    SerializerRecord record("T");
    record.SetFloat("f", 0.1f);
    float f = 0;
    EXPECT_TRUE(record.GetFloat("f", f, 9));
    EXPECT_EQ(f, 0.1f);

    int32_t n = 0;
    record.SetString("s", "12abc");
    EXPECT_TRUE(record.GetInt("s", n, -1));
    EXPECT_EQ(n, 12);
    record.SetString("s", "  -7");
    EXPECT_TRUE(record.GetInt("s", n, -1));
    EXPECT_EQ(n, -7);
    record.SetString("s", "abc");
    EXPECT_FALSE(record.GetInt("s", n, -1));
    record.SetString("s", "99999999999");
    EXPECT_FALSE(record.GetInt("s", n, -1));

    EXPECT_FALSE(record.GetInt("missing", n, 42));
    EXPECT_EQ(n, 42);
    double d = 0;
    EXPECT_FALSE(record.GetDouble("missing", d, 2.5));
    EXPECT_EQ(d, 2.5);
    std::string s = "untouched";
    EXPECT_FALSE(record.GetString("missing", s));
    EXPECT_EQ(s, "untouched");
}

TEST(SerializerRecordValues, FixedSizeValuesRoundTrip)
{
    SerializerRecord record("T");
    const Wm4::Vector2f v2(0.1f, -3e-7f);
    const Wm4::Vector3f v3(1e10f, 0.2f, -0.3f);
    const Wm4::Matrix3f m(Wm4::Vector3f(0.6f, 0.8f, 0), 0.3f);
    record.SetVector2f("v2", v2);
    record.SetVector3f("v3", v3);
    record.SetMatrix3f("m", m);
    Wm4::Vector2f v2Out;
    Wm4::Vector3f v3Out;
    Wm4::Matrix3f mOut;
    EXPECT_TRUE(record.GetVector2f("v2", v2Out, Wm4::Vector2f::ZERO));
    EXPECT_TRUE(record.GetVector3f("v3", v3Out, Wm4::Vector3f::ZERO));
    EXPECT_TRUE(record.GetMatrix3f("m", mOut, Wm4::Matrix3f::ZERO));
    EXPECT_EQ(v2Out, v2);
    EXPECT_EQ(v3Out, v3);
    EXPECT_EQ(mOut, m);

    EXPECT_FALSE(record.GetVector3f("missing", v3Out, Wm4::Vector3f::ONE));
    EXPECT_EQ(v3Out, Wm4::Vector3f::ONE);
    record.SetString("short", "1 2");
    EXPECT_FALSE(record.GetVector3f("short", v3Out, Wm4::Vector3f::ONE));
}

TEST(SerializerRecordValues, BoxGetter)
{
    SerializerRecord record("T");
    record.SetAxisAlignedBox2f("b", Wm4::AxisAlignedBox2f(0.123456789f, 1, 2, 3));
    const Wm4::AxisAlignedBox2f fallback(-1, -2, -3, -4);
    Wm4::AxisAlignedBox2f box(0, 0, 0, 0);
    EXPECT_TRUE(record.GetAxisAlignedBox2f("b", box, fallback));
    EXPECT_EQ(box.Min[0], 0.123457f);
    EXPECT_EQ(box.Max[0], 1.0f);
    EXPECT_EQ(box.Min[1], 2.0f);
    EXPECT_EQ(box.Max[1], 3.0f);

    record.SetString("b", "1 2 x 4");
    EXPECT_FALSE(record.GetAxisAlignedBox2f("b", box, fallback));
    EXPECT_EQ(box.Min[0], -1.0f);
    EXPECT_EQ(box.Max[1], -4.0f);
}

TEST(SerializerRecordValues, FrameGetterTakesScaleFromDefault)
{
    xgm::Frame3f frame(Wm4::Vector3f(1, -2, 3.5f));
    frame.Rotate(Wm4::Matrix3f(Wm4::Vector3f(0, 0.6f, 0.8f), 1.1f), true);
    frame.SetScale(Wm4::Vector3f(5, 5, 5));
    SerializerRecord record("T");
    record.SetFrame3f("f", frame);

    xgm::Frame3f fallback;
    fallback.SetScale(Wm4::Vector3f(2, 3, 4));
    xgm::Frame3f out;
    EXPECT_TRUE(record.GetFrame3f("f", out, fallback));
    EXPECT_EQ(out.GetOrigin(), frame.GetOrigin());
    EXPECT_EQ(out.GetRotation(), frame.GetRotation());
    for (int k = 0; k < 3; ++k) EXPECT_EQ(out.GetAxis(k), frame.GetAxis(k));
    EXPECT_EQ(out.GetScale(), Wm4::Vector3f(2, 3, 4));

    // 20 numbers: the whole default.
    record.SetString("f", "1 0 0 0 1 0 0 0 1 1 0 0 0 1 0 0 0 1 0 0");
    EXPECT_FALSE(record.GetFrame3f("f", out, fallback));
    EXPECT_EQ(out.GetOrigin(), fallback.GetOrigin());
    EXPECT_EQ(out.GetScale(), fallback.GetScale());
}

TEST(SerializerRecordValues, XFormGetter)
{
    xgm::XForm3d xform;
    xform.SetCenter(Wm4::Vector3d(0.1, 0.2, 0.3));
    xform.SetRotation(Wm4::Matrix3d(Wm4::Vector3d(0, 0, 1), 0.5));
    xform.SetScale(Wm4::Vector3d(1, 2, 3));
    xform.SetTranslation(Wm4::Vector3d(-5, 0.25, 1e-3));
    xform.SetTranslateFirst(true);
    SerializerRecord record("T");
    record.SetXForm3d("x", xform);

    xgm::XForm3d out;
    EXPECT_TRUE(record.GetXForm3d("x", out, xgm::XForm3d()));
    EXPECT_TRUE(out.GetTranslateFirst());
    EXPECT_EQ(out.GetCenter(), xform.GetCenter());
    EXPECT_EQ(out.GetScale(), xform.GetScale());
    EXPECT_EQ(out.GetTranslation(), xform.GetTranslation());
    for (int i = 0; i < 9; ++i) {
        EXPECT_NEAR(static_cast<const double*>(out.GetRotation())[i],
                    static_cast<const double*>(xform.GetRotation())[i], 1e-15);
    }

    // Without the centre: true, and the output keeps the centre it had.
    record.SetString("x", "1 0 0 0 1 0 0 0 1 4 5 6 2 2 2 0");
    xgm::XForm3d kept;
    kept.SetCenter(Wm4::Vector3d(9, 9, 9));
    EXPECT_TRUE(record.GetXForm3d("x", kept, xgm::XForm3d()));
    EXPECT_EQ(kept.GetCenter(), Wm4::Vector3d(9, 9, 9));
    EXPECT_EQ(kept.GetTranslation(), Wm4::Vector3d(4, 5, 6));
    EXPECT_FALSE(kept.GetTranslateFirst());

    // A flag other than 0 or 1 fails and gives the default.
    record.SetString("x", "1 0 0 0 1 0 0 0 1 4 5 6 2 2 2 2 0 0 0");
    xgm::XForm3d fallback;
    fallback.SetTranslation(Wm4::Vector3d(-1, -1, -1));
    EXPECT_FALSE(record.GetXForm3d("x", kept, fallback));
    EXPECT_EQ(kept.GetTranslation(), Wm4::Vector3d(-1, -1, -1));
    EXPECT_EQ(kept.GetCenter(), Wm4::Vector3d::ZERO);
}

TEST(SerializerRecordValues, ListGettersNeedCapacityForTheStoredCount)
{
    SerializerRecord record("T");
    record.SetUIntVector("u", {5, 6, 7});

    std::vector<uint32_t> v;
    v.shrink_to_fit();
    uint32_t nCount = 99;
    EXPECT_FALSE(record.GetUIntVector("u", v, nCount));
    EXPECT_EQ(nCount, 3u);
    EXPECT_TRUE(v.empty());

    v.reserve(3);
    EXPECT_TRUE(record.GetUIntVector("u", v, nCount));
    EXPECT_EQ(v, (std::vector<uint32_t>{5, 6, 7}));

    std::vector<uint32_t> resized(3, 0);
    EXPECT_TRUE(record.GetUIntVector("u", resized, nCount));
    EXPECT_EQ(resized, (std::vector<uint32_t>{5, 6, 7}));

    record.SetUIntVector("empty", {});
    std::vector<uint32_t> none;
    EXPECT_TRUE(record.GetUIntVector("empty", none, nCount));
    EXPECT_EQ(nCount, 0u);

    // A damaged count cannot make the getter allocate.
    record.SetString("u", "4000000000 1 2");
    EXPECT_FALSE(record.GetUIntVector("u", v, nCount));
    EXPECT_EQ(nCount, 4000000000u);
    EXPECT_LT(v.capacity(), 100u);

    // Missing: list and count untouched.
    nCount = 77;
    EXPECT_FALSE(record.GetUIntVector("missing", v, nCount));
    EXPECT_EQ(nCount, 77u);

    // Fewer elements than the count.
    record.SetString("u", "3 1 2");
    EXPECT_FALSE(record.GetUIntVector("u", resized, nCount));
}

TEST(SerializerRecordValues, OtherListGettersRoundTrip)
{
    SerializerRecord record("T");
    const std::vector<float> vFloats = {0.1f, -2, 3e8f};
    const std::vector<Wm4::Vector2f> v2 = {Wm4::Vector2f(1, 2), Wm4::Vector2f(0.1f, 0.2f)};
    const std::vector<Wm4::Vector3f> v3 = {Wm4::Vector3f(1, 2, 3)};
    record.SetFloatVector("f", vFloats);
    record.SetVector2fVector("v2", v2);
    record.SetVector3fVector("v3", v3);

    std::vector<float> vFloatsOut(8);
    std::vector<Wm4::Vector2f> v2Out(8);
    std::vector<Wm4::Vector3f> v3Out(8);
    uint32_t nCount = 0;
    EXPECT_TRUE(record.GetFloatVector("f", vFloatsOut, nCount));
    EXPECT_EQ(vFloatsOut, vFloats);
    EXPECT_TRUE(record.GetVector2fVector("v2", v2Out, nCount));
    EXPECT_EQ(v2Out, v2);
    EXPECT_TRUE(record.GetVector3fVector("v3", v3Out, nCount));
    EXPECT_EQ(v3Out, v3);
}

TEST(SerializerRecordValues, GetCString)
{
    SerializerRecord record("T");
    record.SetString("s", "hello");
    char acBuffer[8] = "xxxxxxx";
    uint32_t nSize = 5;
    EXPECT_FALSE(record.GetCString("s", acBuffer, nSize));
    EXPECT_EQ(nSize, 5u);
    nSize = 6;
    EXPECT_TRUE(record.GetCString("s", acBuffer, nSize));
    EXPECT_STREQ(acBuffer, "hello");
    EXPECT_EQ(nSize, 6u);
    nSize = sizeof(acBuffer);
    EXPECT_FALSE(record.GetCString("missing", acBuffer, nSize));
}

TEST(SerializerRecordSubRecords, FindByName)
{
    SerializerRecord parent("T");
    const char* names[] = {"Loop", "Other", "Loop", "Loop", "Loop", "Loop"};
    std::vector<SerializerRecord*> vCreated;
    for (const char* pName : names) {
        SerializerRecord* pChild = new SerializerRecord("Child");
        pChild->SetName(pName);
        parent.AppendSubRecord(pChild);
        vCreated.push_back(pChild);
    }
    EXPECT_EQ(parent.GetSubRecordCount(), 6u);
    EXPECT_EQ(parent.FindSubRecord("Loop"), vCreated[0]);
    EXPECT_EQ(parent.FindSubRecord("Other"), vCreated[1]);
    EXPECT_EQ(parent.FindSubRecord("None"), nullptr);

    std::vector<SerializerRecord*> vSlots(2, nullptr);
    EXPECT_EQ(parent.FindSubRecords("Loop", vSlots), 5u);
    ASSERT_EQ(vSlots.size(), 2u);
    EXPECT_EQ(vSlots[0], vCreated[0]);
    EXPECT_EQ(vSlots[1], vCreated[2]);

    std::vector<SerializerRecord*> vNoSlots;
    EXPECT_EQ(parent.FindSubRecords("Loop", vNoSlots), 5u);
    EXPECT_TRUE(vNoSlots.empty());
}

}  // namespace
