/*
 * Tests a registry-like settings store of typed values under backslash-separated keys. The same
 * cases run against the in-memory store and the file-backed store through one parameterised
 * fixture. File-only tests then check that two stores on one path see each other's writes, that a
 * damaged file reads as empty and is set aside on the next write, and that a missing file is no
 * error. The last tests build file bytes by hand with Bytes, checking that ParseSettings reads
 * what SerializeSettings writes and refuses malformed input with an emptied map.
 */
#include "engine/platform/settings/SettingsStore.h"

#include "tests/engine/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <memory>
#include <string>
#include <sys/stat.h>

namespace Jorl::Platform {
namespace {

using Testing::ReadWholeFile;
using Testing::TempFolder;
using Testing::WriteWholeFile;

// Writing under this key also makes its parents exist, so KeyExists("SOFTWARE\\Company") later
// holds.
const char* const kKey = "SOFTWARE\\Company\\Game";

// The same behaviour is asked of the store in memory and the store in a file.
class SettingsStoreTest : public ::testing::TestWithParam<bool> {
protected:
    SettingsStoreTest()
    {
        // True selects the file store; its file sits two folders down inside the temporary folder,
        // which do not yet exist, so the first write must create them.
        if (GetParam())
            store = std::make_unique<FileSettingsStore>(folder / "config/jorl/settings.dat");
        else
            store = std::make_unique<MemorySettingsStore>();
    }
    // Declared before store, so the folder is built first and outlives the store that keeps a path
    // inside it.
    TempFolder folder;
    std::unique_ptr<SettingsStore> store;
};

TEST_P(SettingsStoreTest, TypedValuesRoundTrip)
{
    const uint8_t blob[] = {0, 1, 2, 0xFF, 0x80};
    ASSERT_TRUE(store->WriteDword(kKey, "MusicVolume", 85));
    ASSERT_TRUE(store->WriteString(kKey, "Test3D\\RuntimeError", "D3DERR_INVALIDCALL"));
    ASSERT_TRUE(store->WriteString("SOFTWARE\\Company\\Game\\Test3D", "RuntimeError", "device lost"));
    // The blob holds a zero and high bytes, so the round trip shows binary data is neither cut at
    // a NUL nor altered.
    ASSERT_TRUE(store->WriteValue(kKey, "Blob", REG_BINARY, blob, sizeof blob));
    ASSERT_TRUE(store->WriteString(kKey, "Empty", ""));

    uint32_t volume = 0;
    EXPECT_TRUE(store->ReadDword(kKey, "MusicVolume", volume));
    EXPECT_EQ(volume, 85u);
    std::optional<SettingValue> v = store->ReadValue(kKey, "MusicVolume");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->type, REG_DWORD);
    // A DWORD is kept as four little-endian bytes: 85 becomes {85, 0, 0, 0}.
    EXPECT_EQ(v->data, (std::vector<uint8_t>{85, 0, 0, 0}));

    std::string text;
    EXPECT_TRUE(store->ReadString(kKey, "Test3D\\RuntimeError", text));
    EXPECT_EQ(text, "D3DERR_INVALIDCALL");
    // The name with a backslash and the value in the sub-key are different values.
    EXPECT_TRUE(store->ReadString(std::string(kKey) + "\\Test3D", "RuntimeError", text));
    EXPECT_EQ(text, "device lost");

    v = store->ReadValue(kKey, "Blob");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->type, REG_BINARY);
    EXPECT_EQ(v->data, std::vector<uint8_t>(blob, blob + sizeof blob));
    v = store->ReadValue(kKey, "Empty");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->type, REG_SZ);
    // An empty string keeps no data bytes, not even a terminator.
    EXPECT_TRUE(v->data.empty());
}

// Several values of a key in one change: all kept, or none when one is
// unusable.
TEST_P(SettingsStoreTest, ValuesWrittenTogetherAreAllKeptOrNone)
{
    ASSERT_TRUE(store->WriteValues(kKey, {{"A", {REG_DWORD, {1, 0, 0, 0}}}, {"B", {REG_SZ, {'x'}}}}));
    uint32_t a = 0;
    std::string b;
    EXPECT_TRUE(store->ReadDword(kKey, "A", a));
    EXPECT_EQ(a, 1u);
    EXPECT_TRUE(store->ReadString(kKey, "B", b));
    EXPECT_EQ(b, "x");

    const std::string tooLong(kMaxSettingNameLength + 1, 'n');
    // The second entry's name is one character over the limit, so the whole change is refused and
    // A keeps 1 rather than taking 2.
    EXPECT_FALSE(store->WriteValues(kKey, {{"A", {REG_DWORD, {2, 0, 0, 0}}}, {tooLong, {REG_SZ, {}}}}));
    EXPECT_TRUE(store->ReadDword(kKey, "A", a));
    EXPECT_EQ(a, 1u) << "nothing of a refused change is kept";
    EXPECT_FALSE(store->WriteValues("", {{"A", {REG_DWORD, {2, 0, 0, 0}}}}));
}

TEST_P(SettingsStoreTest, TypedReadsRefuseOtherTypesAndKeepTheCallersValue)
{
    store->WriteString(kKey, "ScreenMode", "1");
    store->WriteDword(kKey, "Name", 7);
    uint32_t mode = 42;
    // "1" is a string; ReadDword does not convert it and leaves mode untouched.
    EXPECT_FALSE(store->ReadDword(kKey, "ScreenMode", mode));
    EXPECT_EQ(mode, 42u);
    std::string name = "kept";
    EXPECT_FALSE(store->ReadString(kKey, "Name", name));
    EXPECT_EQ(name, "kept");
    EXPECT_FALSE(store->ReadDword(kKey, "Missing", mode));
    EXPECT_EQ(mode, 42u);
}

TEST_P(SettingsStoreTest, KeysAndNamesIgnoreCaseAndSeparatorForm)
{
    store->WriteDword("SOFTWARE\\Company\\Game", "PreferredX", 64);
    uint32_t x = 0;
    // Lower case, forward slashes, a doubled separator and a trailing slash all name the key
    // written above.
    EXPECT_TRUE(store->ReadDword("software/company//game/", "preferredx", x));
    EXPECT_EQ(x, 64u);
    // Same key and name in other case: this overwrites the one value instead of adding a second.
    store->WriteDword("Software\\COMPANY\\Game", "PREFERREDX", 65);
    EXPECT_TRUE(store->ReadDword(kKey, "PreferredX", x));
    EXPECT_EQ(x, 65u);

    EXPECT_TRUE(store->KeyExists("SOFTWARE\\Company"));
    EXPECT_TRUE(store->KeyExists("software\\company\\game"));
    // "Comp" is only the start of a key part, not a whole part, so no key matches.
    EXPECT_FALSE(store->KeyExists("SOFTWARE\\Comp"));
    EXPECT_FALSE(store->KeyExists("SOFTWARE\\Other"));

    EXPECT_TRUE(store->EraseValue(kKey, "preferredX"));
    // The value is already gone, so a second erase reports false.
    EXPECT_FALSE(store->EraseValue(kKey, "preferredX"));
    EXPECT_FALSE(store->ReadValue(kKey, "PreferredX"));
}

TEST_P(SettingsStoreTest, BufferReadsFailWhenTheValueDoesNotFit)
{
    store->WriteString(kKey, "DemoJumpTime", "1:02:03");
    char buffer[16] = {};
    uint32_t type = 0;
    uint32_t size = 4;
    // Four bytes cannot hold the 7 characters; the read fails and writes back the size needed.
    EXPECT_FALSE(store->ReadValue(kKey, "DemoJumpTime", type, buffer, size));
    EXPECT_EQ(size, 7u); // the length needed
    size = 7;
    // The size counts no terminator: exactly 7 bytes succeed.
    EXPECT_TRUE(store->ReadValue(kKey, "DemoJumpTime", type, buffer, size));
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(std::string(buffer, size), "1:02:03");
}

TEST_P(SettingsStoreTest, UnusableKeysNamesAndSizesAreRefused)
{
    std::vector<uint8_t> big(kMaxSettingDataLength + 1);
    EXPECT_FALSE(store->WriteDword("", "Value", 1));
    // Two backslashes make a key of empty parts only.
    EXPECT_FALSE(store->WriteDword("\\\\", "Value", 1));
    EXPECT_FALSE(store->WriteDword(std::string(kMaxSettingKeyLength + 1, 'k'), "Value", 1));
    EXPECT_FALSE(store->WriteDword(kKey, std::string(kMaxSettingNameLength + 1, 'n'), 1));
    // A name of three characters with a NUL in the middle.
    EXPECT_FALSE(store->WriteDword(kKey, std::string("a\0b", 3), 1));
    EXPECT_FALSE(store->WriteValue(kKey, "Big", REG_BINARY, big.data(), big.size()));
    // Data of exactly kMaxSettingDataLength bytes is accepted; one more is refused above.
    EXPECT_TRUE(store->WriteValue(kKey, "Max", REG_BINARY, big.data(), big.size() - 1));
    EXPECT_FALSE(store->ReadValue("", "Value"));
}

// false runs as "Memory", true as "File".
INSTANTIATE_TEST_SUITE_P(Stores, SettingsStoreTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "File" : "Memory"; });

TEST(FileSettingsStore, WritesWholeFilesAndSharesThemBetweenStores)
{
    TempFolder folder;
    std::string path = folder / "config/jorl/settings.dat";
    FileSettingsStore a(path);
    FileSettingsStore b(path);
    ASSERT_TRUE(a.WriteDword(kKey, "Is3D", 1));
    uint32_t is3D = 0;
    EXPECT_TRUE(b.ReadDword(kKey, "Is3D", is3D));
    EXPECT_EQ(is3D, 1u);
    ASSERT_TRUE(b.WriteDword(kKey, "InProgress", 1));
    // b's write kept a's Is3D, so a store's write does not drop values it did not itself write.
    EXPECT_TRUE(a.ReadDword(kKey, "Is3D", is3D)); // b kept a's value

    std::string bytes = ReadWholeFile(path);
    EXPECT_EQ(bytes.substr(0, 4), "JSTG");
    // The folder was made private, and nothing but the file and its lock is left.
    struct stat st{};
    ASSERT_EQ(stat((folder / "config/jorl").c_str(), &st), 0);
    // Only the owner may read, write or enter the folder.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    std::vector<std::string> names;
    if (DIR* d = opendir((folder / "config/jorl").c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.')
                names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    // No temporary file is left beside the settings file and its lock.
    EXPECT_EQ(names, (std::vector<std::string>{"settings.dat", "settings.dat.lock"}));
    EXPECT_TRUE(a.LastError().empty());
}

TEST(FileSettingsStore, DamagedFileReadsEmptyAndIsKeptAsideOnWrite)
{
    TempFolder folder;
    std::string path = folder / "settings.dat";
    // Magic, version 1 and a count of 5, followed by seven bytes that cannot hold five values.
    const std::string damaged = "JSTG\x01\x00\x00\x00\x05\x00\x00\x00garbage";
    WriteWholeFile(path, damaged);
    FileSettingsStore store(path);
    uint32_t v = 9;
    EXPECT_FALSE(store.ReadDword(kKey, "MusicVolume", v));
    EXPECT_EQ(v, 9u);
    EXPECT_FALSE(store.LastError().empty());

    ASSERT_TRUE(store.WriteDword(kKey, "MusicVolume", 50));
    // Before writing afresh, the store keeps the damaged bytes unchanged under the ".damaged"
    // name.
    EXPECT_EQ(ReadWholeFile(path + ".damaged"), damaged);
    EXPECT_TRUE(store.ReadDword(kKey, "MusicVolume", v));
    EXPECT_EQ(v, 50u);
    // A successful write clears the error the damaged read left.
    EXPECT_TRUE(store.LastError().empty());
}

TEST(FileSettingsStore, MissingFileIsEmptyNotAnError)
{
    TempFolder folder;
    // The "none" folder does not exist; reading finds nothing and sets no error.
    FileSettingsStore store(folder / "none/settings.dat");
    EXPECT_FALSE(store.ReadValue(kKey, "Anything"));
    EXPECT_TRUE(store.LastError().empty());
    EXPECT_FALSE(store.KeyExists(kKey));
}

// Builds settings-file bytes by hand.
struct Bytes {
    // The bytes built so far; each call appends and returns the builder for chaining.
    std::string s;
    Bytes& Raw(const std::string& r)
    {
        s += r;
        return *this;
    }
    // Low byte first: 0x0102 appends 0x02 then 0x01.
    Bytes& U16(uint32_t v)
    {
        s += char(v & 0xFF);
        s += char((v >> 8) & 0xFF);
        return *this;
    }
    Bytes& U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            s += char((v >> (8 * i)) & 0xFF);
        return *this;
    }
    // A 16-bit length then the raw characters, with no terminator.
    Bytes& Str(const std::string& t) { return U16(uint32_t(t.size())).Raw(t); }
    // One value record: key, name, 32-bit type, 32-bit data length, then the data.
    Bytes& Value(const std::string& key, const std::string& name, uint32_t type, const std::string& data)
    {
        return Str(key).Str(name).U32(type).U32(uint32_t(data.size())).Raw(data);
    }
};

// File start: magic "JSTG", version 1 and the number of records that follow.
Bytes Header(uint32_t count) { return Bytes().Raw("JSTG").U32(1).U32(count); }

TEST(SettingsFile, ParsesWhatItWrites)
{
    SettingsMap map;
    map.Set("SOFTWARE\\A", "One", {REG_DWORD, {1, 0, 0, 0}});
    // An empty value name is allowed.
    map.Set("SOFTWARE\\A\\B", "", {REG_SZ, {'x'}});
    // Same key as the first one when case is ignored, so it joins that key while keeping its own
    // spelling.
    map.Set("SOFTWARE\\a", "two", {REG_BINARY, {}});
    std::string bytes = SerializeSettings(map);
    SettingsMap back;
    std::string error;
    ASSERT_TRUE(ParseSettings(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), back, error)) << error;
    EXPECT_EQ(back.Size(), 3u);
    // Writing what was read gives the same bytes again.
    EXPECT_EQ(SerializeSettings(back), bytes);
    // The order is not insertion order: A's One and a's two, whose keys match without case, come
    // before A\\B.
    EXPECT_EQ(bytes, Header(3)
                         .Value("SOFTWARE\\A", "One", REG_DWORD, std::string("\x01\0\0\0", 4))
                         .Value("SOFTWARE\\a", "two", REG_BINARY, "")
                         .Value("SOFTWARE\\A\\B", "", REG_SZ, "x")
                         .s);
}

TEST(SettingsFile, MalformedFilesAreRefused)
{
    // One DWORD record with the four data bytes "abcd"; each bad case below is a change to a file
    // like this.
    const std::string good = Header(1).Value("K", "N", REG_DWORD, "abcd").s;
    struct {
        const char* why;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"wrong magic", Bytes().Raw("JSTX").U32(1).U32(0).s},
        {"wrong version", Bytes().Raw("JSTG").U32(2).U32(0).s},
        {"count without values", Header(1).s},
        {"count over the limit", Header(uint32_t(kMaxSettingCount) + 1).s},
        {"key cut short", Header(1).U16(10).Raw("abc").s},
        {"data cut short", Header(1).Str("K").Str("N").U32(REG_SZ).U32(100).Raw("x").s},
        {"data over the limit", Header(1).Str("K").Str("N").U32(REG_BINARY).U32(uint32_t(kMaxSettingDataLength) + 1).s},
        {"key over the limit", Header(1).Str(std::string(kMaxSettingKeyLength + 1, 'k')).Str("N").U32(1).U32(0).s},
        {"empty key", Header(1).Value("", "N", REG_SZ, "").s},
        {"key with an empty part", Header(1).Value("A\\\\B", "N", REG_SZ, "").s},
        {"key with a slash", Header(1).Value("A/B", "N", REG_SZ, "").s},
        {"name with a NUL", Header(1).Value("K", std::string("a\0b", 3), REG_SZ, "").s},
        {"same value twice", Header(2).Value("K", "N", REG_SZ, "").Value("k", "n", REG_SZ, "").s},
        {"bytes after the end", good + "!"},
        {"truncated good file", good.substr(0, good.size() - 1)},
    };
    SettingsMap ok;
    std::string error;
    // The good file parses, so each refusal below comes from its own change.
    ASSERT_TRUE(ParseSettings(reinterpret_cast<const uint8_t*>(good.data()), good.size(), ok, error));
    for (const auto& c : cases) {
        SettingsMap out;
        // Filled beforehand so that a size of zero shows a failed parse empties the map.
        out.Set("X", "Y", {REG_SZ, {}});
        error.clear();
        EXPECT_FALSE(ParseSettings(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), out, error))
            << c.why;
        EXPECT_FALSE(error.empty()) << c.why;
        EXPECT_EQ(out.Size(), 0u) << c.why;
    }
}

} // namespace
} // namespace Jorl::Platform
