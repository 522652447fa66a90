// The settings layer: typed values under the application's registry key in
// the settings store, each access recorded into a demo and replayed from it;
// the whole-file read; the loading progress.
#include "engine/app/AppBase.h"

#include "engine/pak/PakFile.h"
#include "engine/platform/settings/SettingsStore.h"
#include "engine/util/Path.h"
#include "engine/util/StringUtil.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace Jorl {

namespace {

// Writes the common record header, then a 0 bit and the command in 5 bits, so commands must fit 0
// to 31.
void WriteLongRecordHeader(JorlAppBase& app, int command)
{
    app.WriteDemoRecordHeader();
    app.mDemo.mBuffer.WriteBits(0, 1);
    app.mDemo.mBuffer.WriteBits(command, 5);
}

} // namespace

void JorlAppBase::SetSettingsStore(std::unique_ptr<Platform::SettingsStore> store) { mSettingsStore = std::move(store); }

// Splits the name at its last backslash. For example, key "Game" with name "Options\\Music" gives
// key path "SOFTWARE\\Game\\Options" and value name "Music". A name without a backslash keeps the
// whole name as the value name.
void JorlAppBase::SplitRegistryName(const std::string& name, std::string& keyPath, std::string& valueName) const
{
    keyPath = RemoveTrailingSlash("SOFTWARE\\" + mRegistryKey);
    valueName = name;
    size_t slash = name.rfind('\\');
    if (slash != std::string::npos) {
        keyPath += "\\" + name.substr(0, slash);
        valueName = name.substr(slash + 1);
    }
}

// An empty registry key fails without recording anything. During playback the store is never
// touched, and the recorded one-bit outcome is returned instead; once the demo is closing, the
// answer is always true.
bool JorlAppBase::RegistryWriteValue(const std::string& name, uint32_t type, const void* data, uint32_t size)
{
    if (mRegistryKey.empty())
        return false;
    if (mDemo.mPlaying) {
        if (mDemo.mClosing)
            return true;
        ReadDemoRecordHeader();
        mDemo.mNeedHeader = true;
        // The bit read here is the one written below while recording, so recording and playback
        // must make the same calls in the same order.
        return mDemo.mBuffer.ReadBits(1, false) != 0;
    }
    std::string keyPath, valueName;
    SplitRegistryName(name, keyPath, valueName);
    // The store's answer is the outcome, recorded as it was.
    bool written = GetSettingsStore()->WriteValue(keyPath, valueName, type, data, size);
    if (mDemo.mRecording) {
        WriteLongRecordHeader(*this, DEMO_REGISTRY_WRITE);
        mDemo.mBuffer.WriteBits(written ? 1 : 0, 1);
    }
    return written;
}

bool JorlAppBase::RegistryWriteString(const std::string& name, const std::string& value)
{
    return RegistryWriteValue(name, Platform::REG_SZ, value.data(), uint32_t(value.size()));
}

// The bytes are stored little-endian whatever the host order; 258 becomes 02 01 00 00.
// RegistryReadInteger reassembles them in the same order.
bool JorlAppBase::RegistryWriteInteger(const std::string& name, int value)
{
    uint8_t bytes[4];
    for (int i = 0; i < 4; ++i)
        bytes[i] = uint8_t(uint32_t(value) >> (8 * i));
    return RegistryWriteValue(name, Platform::REG_DWORD, bytes, 4);
}

bool JorlAppBase::RegistryWriteBoolean(const std::string& name, bool value)
{
    return RegistryWriteInteger(name, value ? 1 : 0);
}

// Unlike reads and writes, erasing neither records into the demo nor consults it.
void JorlAppBase::RegistryEraseValue(const std::wstring& name)
{
    if (mRegistryKey.empty())
        return;
    std::string keyPath, valueName;
    SplitRegistryName(WStringToString(name), keyPath, valueName);
    GetSettingsStore()->EraseValue(keyPath, valueName);
}

// size is the buffer's capacity on entry and the value's length on return. During playback, a
// recorded value longer than the capacity is skipped to keep the stream aligned. The call then
// fails with size set to the length needed.
bool JorlAppBase::RegistryReadValue(const std::string& name, uint32_t& type, void* data, uint32_t& size)
{
    if (mRegistryKey.empty())
        return false;
    if (mDemo.mPlaying) {
        if (mDemo.mClosing)
            return false;
        ReadDemoRecordHeader();
        mDemo.mNeedHeader = true;
        if (mDemo.mBuffer.ReadBits(1, false) == 0)
            return false;
        uint32_t recordedType = uint32_t(mDemo.mBuffer.ReadLong());
        uint32_t recordedLength = uint32_t(mDemo.mBuffer.ReadLong());
        bool fits = recordedLength <= size;
        size = recordedLength;
        if (!fits) {
            SkipDemoBytes(mDemo.mBuffer, recordedLength);
            return false;
        }
        type = recordedType;
        std::vector<uint8_t> bytes = ReadDemoBytes(mDemo.mBuffer, recordedLength);
        if (!bytes.empty())
            std::memcpy(data, bytes.data(), bytes.size());
        return true;
    }

    std::string keyPath, valueName;
    SplitRegistryName(name, keyPath, valueName);
    bool read = GetSettingsStore()->ReadValue(keyPath, valueName, type, data, size);
    if (mDemo.mRecording) {
        WriteLongRecordHeader(*this, DEMO_REGISTRY_READ);
        mDemo.mBuffer.WriteBits(read ? 1 : 0, 1);
        // Type, length and bytes are recorded only after a successful read, matching what playback
        // expects after a 1 bit.
        if (read) {
            mDemo.mBuffer.WriteLong(int32_t(type));
            mDemo.mBuffer.WriteLong(int32_t(size));
            mDemo.mBuffer.WriteBytes(data, int(size));
        }
    }
    return read;
}

bool JorlAppBase::RegistryRead(const std::string& name, uint32_t& type, void* data, uint32_t& size)
{
    return RegistryReadValue(name, type, data, size);
}

bool JorlAppBase::RegistryReadInteger(const std::string& name, int& value)
{
    uint8_t bytes[4] = {};
    uint32_t type = 0;
    uint32_t size = sizeof(bytes);
    // Fails on anything stored with a type other than REG_DWORD, leaving value untouched.
    if (!RegistryRead(name, type, bytes, size) || type != Platform::REG_DWORD)
        return false;
    value = int(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24);
    return true;
}

bool JorlAppBase::RegistryReadBoolean(const std::string& name, bool& value)
{
    int number = 0;
    if (!RegistryReadInteger(name, number))
        return false;
    value = number != 0;
    return true;
}

void JorlAppBase::WriteSettings()
{
    // Volumes are saved as truncated percentages: 0.755 becomes 75.
    RegistryWriteInteger("MusicVolume", int(mMusicVolume * 100));
    RegistryWriteInteger("SfxVolume", int(mSfxVolume * 100));
    // Only mutes beyond the automatic ones count as the user's mute.
    RegistryWriteInteger("Muted", mMuteCount - mAutoMuteCount > 0 ? 1 : 0);
    RegistryWriteInteger("ScreenMode", mWindowed ? 0 : 1);
    RegistryWriteInteger("PreferredX", mPreferredX);
    RegistryWriteInteger("PreferredY", mPreferredY);
    RegistryWriteInteger("CustomCursors", mCustomCursors ? 1 : 0);
    // A 0 here marks a finished run, undoing the 1 that ReadSettings writes.
    RegistryWriteInteger("InProgress", 0);
    RegistryWriteBoolean("WaitForVSync", mWaitForVSync);
}

void JorlAppBase::ReadSettings()
{
    // The flag is set even when no registry key is configured and nothing is read.
    mSettingsRead = true;
    mRegistryKey = WStringToString(GetString("RegistryKey", StringToWString(mRegistryKey)));
    if (mRegistryKey.empty())
        return;

    // Each setting changes only when its read succeeds, so missing values keep their current
    // defaults.
    int value = 0;
    if (RegistryReadInteger("MusicVolume", value))
        mMusicVolume = value / 100.0;
    if (RegistryReadInteger("SfxVolume", value))
        mSfxVolume = value / 100.0;
    if (RegistryReadInteger("Muted", value))
        mMuteCount = value;
    if (RegistryReadInteger("ScreenMode", value))
        mWindowed = value == 0;
    if (RegistryReadInteger("PreferredX", value))
        mPreferredX = value;
    if (RegistryReadInteger("PreferredY", value))
        mPreferredY = value;
    if (RegistryReadInteger("CustomCursors", value))
        EnableCustomCursors(value != 0);
    RegistryReadBoolean("WaitForVSync", mWaitForVSync);
    // InProgress is read before it is set to 1. A 1 still there means an earlier run never reached
    // WriteSettings.
    if (RegistryReadInteger("InProgress", value))
        mPreviousRunUnfinished = value != 0;

    if (!mScreenSaverMode)
        RegistryWriteInteger("InProgress", 1);
}

bool JorlAppBase::ReadBufferFromFile(const std::string& path, Buffer& buffer, bool noDemoSync)
{
    // Only the main thread records and plays back: a read elsewhere (the
    // crash upload, a loading thread) goes to the file itself.
    bool sync = !noDemoSync && (mMainThreadId == 0 || IsMainThread());
    if (sync && mDemo.mPlaying) {
        if (mDemo.mClosing)
            return false;
        ReadDemoRecordHeader();
        mDemo.mNeedHeader = true;
        if (mDemo.mBuffer.ReadBits(1, false) == 0)
            return false;
        // Playback gives back the recorded bytes without opening the file. A recorded 0 bit means
        // the file was missing.
        std::vector<uint8_t> bytes = ReadDemoBytes(mDemo.mBuffer, uint32_t(mDemo.mBuffer.ReadLong()));
        buffer.Clear();
        buffer.WriteBytes(bytes.data(), int(bytes.size()));
        return true;
    }

    PakFile* file = PakFOpen(path, "rb");
    if (!file) {
        if (sync && mDemo.mRecording) {
            WriteLongRecordHeader(*this, DEMO_FILE_READ);
            mDemo.mBuffer.WriteBits(0, 1);
        }
        return false;
    }
    PakFSeek(file, 0, SEEK_END);
    long length = PakFTell(file);
    PakFSeek(file, 0, SEEK_SET);
    // A zero or negative length from PakFTell gives an empty buffer, and the call still succeeds.
    // Only the bytes actually read go into the buffer and the demo.
    std::vector<uint8_t> bytes(length > 0 ? size_t(length) : 0);
    size_t read = bytes.empty() ? 0 : PakFRead(bytes.data(), 1, bytes.size(), file);
    PakFClose(file);
    buffer.Clear();
    buffer.SetData(bytes.data(), int(read));
    if (sync && mDemo.mRecording) {
        WriteLongRecordHeader(*this, DEMO_FILE_READ);
        mDemo.mBuffer.WriteBits(1, 1);
        mDemo.mBuffer.WriteLong(int32_t(read));
        mDemo.mBuffer.WriteBytes(bytes.data(), int(read));
    }
    return true;
}

// For example, 30 of 120 loaded gives 0.25. A zero total gives 0 without dividing, and the result
// is capped at 1.0.
double JorlAppBase::GetLoadingProgress()
{
    if (mLoadingCompleted)
        return 1.0;
    if (!mLoadingThreadStarted || mLoadingTotal == 0)
        return 0.0;
    double progress = double(mLoadingProgress) / double(mLoadingTotal);
    return progress >= 1.0 ? 1.0 : progress;
}

} // namespace Jorl
