#pragma once
// The user's settings as typed values under key paths, standing in for the
// registry: the type codes are the registry's, because demos record them.
// Key paths use '\' between their parts; keys and value names are compared
// without regard to ASCII case and keep the case they were written with.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Jorl::Platform {

inline constexpr uint32_t REG_NONE = 0;
inline constexpr uint32_t REG_SZ = 1;
inline constexpr uint32_t REG_EXPAND_SZ = 2;
inline constexpr uint32_t REG_BINARY = 3;
inline constexpr uint32_t REG_DWORD = 4;

struct SettingValue {
    uint32_t type = REG_NONE;
    std::vector<uint8_t> data;
    bool operator==(const SettingValue&) const = default;
};

// Limits that keep a settings file small enough to read whole.
inline constexpr size_t kMaxSettingKeyLength = 1024;
inline constexpr size_t kMaxSettingNameLength = 1024;
inline constexpr size_t kMaxSettingDataLength = 1 << 20;
inline constexpr size_t kMaxSettingCount = 65536;

// Folds '/' into '\', drops empty parts; empty when the path is unusable
// (no parts, too long, or holding a NUL).
std::string NormaliseSettingKey(std::string_view keyPath);

// Every value of a store, ordered by key then name, case ignored.
class SettingsMap {
public:
    struct Id {
        std::string key;
        std::string name;
    };
    struct NoCaseLess {
        bool operator()(const Id& a, const Id& b) const;
    };
    using Values = std::map<Id, SettingValue, NoCaseLess>;

    const SettingValue* Find(const std::string& key, std::string_view name) const;
    void Set(const std::string& key, std::string_view name, SettingValue value);
    bool Erase(const std::string& key, std::string_view name);
    // Any value in the key or below it.
    bool HasKey(const std::string& key) const;
    const Values& All() const { return mValues; }
    size_t Size() const { return mValues.size(); }

private:
    Values mValues;
};

// The settings file: "JSTG", u32 version 1, u32 count, then per value
// u16 key length, key, u16 name length, name, u32 type, u32 data length,
// data; all little-endian, nothing after the last value.
std::string SerializeSettings(const SettingsMap& settings);
// False with the reason for anything else: a wrong header, a length past the
// end or over its limit, an unusable key, the same value twice, bytes left over.
bool ParseSettings(const uint8_t* data, size_t size, SettingsMap& out, std::string& error);

class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    // Creates the key when missing. False when the key or name is unusable,
    // the data is too long, or the store cannot be written.
    bool WriteValue(std::string_view keyPath, std::string_view name, uint32_t type, const void* data, size_t size);
    // Several values of one key in one change: all are kept or none, and a
    // file store is written once.
    struct NamedValue {
        std::string name;
        SettingValue value;
    };
    bool WriteValues(std::string_view keyPath, const std::vector<NamedValue>& values);
    std::optional<SettingValue> ReadValue(std::string_view keyPath, std::string_view name);
    // Reads into the caller's buffer: false (with `size` set to the length
    // needed) when the value is missing or does not fit.
    bool ReadValue(std::string_view keyPath, std::string_view name, uint32_t& type, void* buffer, uint32_t& size);
    bool EraseValue(std::string_view keyPath, std::string_view name);
    bool KeyExists(std::string_view keyPath);

    bool WriteString(std::string_view keyPath, std::string_view name, std::string_view text);
    bool WriteDword(std::string_view keyPath, std::string_view name, uint32_t value);
    // True only for a REG_DWORD value; `value` is left alone otherwise.
    bool ReadDword(std::string_view keyPath, std::string_view name, uint32_t& value);
    // True only for a REG_SZ value.
    bool ReadString(std::string_view keyPath, std::string_view name, std::string& text);

protected:
    // The values as they stand now.
    virtual SettingsMap Load() = 0;
    // Applies a change to the values and keeps the result; false when the
    // change declines (returns false) or the result cannot be kept.
    virtual bool Update(const std::function<bool(SettingsMap&)>& change) = 0;
};

// Values in memory only: tests, and runs that must not touch the user's files.
class MemorySettingsStore : public SettingsStore {
protected:
    SettingsMap Load() override;
    bool Update(const std::function<bool(SettingsMap&)>& change) override;

private:
    std::mutex mMutex;
    SettingsMap mValues;
};

// Values in one file, read afresh for every access so that other copies of
// the program see each other's changes. Writes hold a lock file beside it
// and replace the file atomically. A damaged file reads as empty; the next
// write first moves it aside to "<file>.damaged" so nothing is lost.
class FileSettingsStore : public SettingsStore {
public:
    explicit FileSettingsStore(std::string path) : mPath(std::move(path)) {}
    const std::string& Path() const { return mPath; }
    // Why the file was last found unreadable; empty when it was fine.
    std::string LastError() const;

protected:
    SettingsMap Load() override;
    bool Update(const std::function<bool(SettingsMap&)>& change) override;

private:
    bool Read(SettingsMap& out, bool& damaged);

    std::string mPath;
    mutable std::mutex mMutex;
    std::string mLastError;
};

// The user's settings file: "<config home>/jorl/settings.dat"; empty when
// there is no home folder.
std::string DefaultSettingsFile();

} // namespace Jorl::Platform
