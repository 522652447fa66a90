#include "engine/sound/MusicDecoders.h"

#include "engine/pak/PakFile.h"
#include "engine/platform/files/FileSystem.h"
#include "engine/util/DebugOutput.h"

#include <libopenmpt/libopenmpt.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace Jorl {
namespace {

// A song's file as the decoder saw it when the song was loaded. Setting the
// decoder up at the first play reads the file again, from its end back
// toward its headers, and takes the pages it read at load to be still
// there: in a file emptied, cut or overwritten since, it would search for
// them for ever. So the bytes read at load are kept and served again, the
// file keeps the length it had, and a file now shorter gives a read error
// where it ends, never a quiet end; and a file that changed is refused
// before the set-up begins.
class SongFile {
public:
    SongFile() = default;
    SongFile(const SongFile&) = delete;
    SongFile& operator=(const SongFile&) = delete;
    ~SongFile() { Close(); }

    bool Open(const std::string& path)
    {
        mFile = std::fopen(Platform::ResolveDataPath(path).c_str(), "rb");
        if (!mFile)
            return false;
        // Unbuffered: every read sees the file as it is now, never a copy
        // kept from before it changed.
        std::setvbuf(mFile, nullptr, _IONBF, 0);
        if (std::fseek(mFile, 0, SEEK_END) != 0 || (mLength = std::ftell(mFile)) < 0) {
            Close();
            return false;
        }
        return true;
    }
    void Close()
    {
        if (mFile)
            std::fclose(mFile);
        mFile = nullptr;
    }
    // The headers are read: what was read so far is kept.
    void Loaded() { mLoaded = true; }
    // Whether the file still has its length at load and begins with the
    // bytes read then.
    bool Unchanged()
    {
        mFileAt = -1;
        if (!mFile || std::fseek(mFile, 0, SEEK_END) != 0 || std::ftell(mFile) != mLength ||
            std::fseek(mFile, 0, SEEK_SET) != 0)
            return false;
        std::vector<uint8_t> now(mHead.size());
        return std::fread(now.data(), 1, now.size(), mFile) == now.size() && now == mHead;
    }

    static size_t Read(void* buffer, size_t size, size_t count, void* self)
    {
        size_t bytes;
        if (size == 0 || __builtin_mul_overflow(size, count, &bytes))
            return 0;
        return static_cast<SongFile*>(self)->Read(static_cast<uint8_t*>(buffer), bytes) / size;
    }
    static int Seek(void* self, ogg_int64_t offset, int origin)
    {
        return static_cast<SongFile*>(self)->Seek(offset, origin);
    }
    static long Tell(void* self) { return long(static_cast<SongFile*>(self)->mPosition); }

private:
    size_t Read(uint8_t* out, size_t bytes)
    {
        bytes = size_t(std::min<uint64_t>(bytes, uint64_t(mLength - mPosition)));
        size_t done = 0;
        if (mLoaded && mPosition < int64_t(mHead.size())) {
            done = std::min<size_t>(bytes, mHead.size() - size_t(mPosition));
            std::memcpy(out, mHead.data() + mPosition, done);
            mPosition += int64_t(done);
        }
        if (done == bytes)
            return done;
        if (!mFile || (mFileAt != mPosition && std::fseek(mFile, long(mPosition), SEEK_SET) != 0)) {
            mFileAt = -1;
            errno = EIO;
            return done;
        }
        const size_t got = std::fread(out + done, 1, bytes - done, mFile);
        if (!mLoaded && mPosition == int64_t(mHead.size()))
            mHead.insert(mHead.end(), out + done, out + done + got);
        mPosition += int64_t(got);
        mFileAt = mPosition;
        done += got;
        // Short of the length it had: the file was cut since.
        if (done < bytes)
            errno = EIO;
        return done;
    }
    int Seek(ogg_int64_t offset, int origin)
    {
        int64_t base;
        switch (origin) {
        case SEEK_SET: base = 0; break;
        case SEEK_CUR: base = mPosition; break;
        case SEEK_END: base = mLength; break;
        default: return -1;
        }
        int64_t target;
        if (__builtin_add_overflow(base, int64_t(offset), &target) || target < 0 || target > mLength)
            return -1;
        mPosition = target;
        return 0;
    }

    std::FILE* mFile = nullptr;
    // The file's first bytes, as the reading of the headers saw them.
    std::vector<uint8_t> mHead;
    bool mLoaded = false;
    int64_t mLength = 0;
    int64_t mPosition = 0;
    // Where the file's own position is; -1 when unknown.
    int64_t mFileAt = -1;
};

class OggMusic final : public MusicDecoder {
public:
    ~OggMusic() override { ov_clear(&mVorbis); }

    bool Open(const std::string& path, std::string& error)
    {
        if (!mFile.Open(path)) {
            error = "the file cannot be opened";
            return false;
        }
        // The file stays the song's own: no close callback.
        ov_callbacks callbacks{&SongFile::Read, &SongFile::Seek, nullptr, &SongFile::Tell};
        // The headers alone: the decoder is set up when the song first
        // plays (see Ready), so a song that never plays costs little.
        if (ov_test_callbacks(&mFile, &mVorbis, nullptr, 0, callbacks) < 0) {
            std::memset(&mVorbis, 0, sizeof mVorbis);
            error = "not an Ogg Vorbis stream";
            return false;
        }
        mFile.Loaded();
        const vorbis_info* info = ov_info(&mVorbis, -1);
        if (!info || info->channels < 1 || info->channels > 2 || info->rate < long(Platform::PcmBuffer::kMinRate) ||
            info->rate > long(Platform::PcmBuffer::kMaxRate)) {
            error = "the stream has neither one nor two channels at a usable rate";
            return false;
        }
        mChannels = info->channels;
        mRate = uint32_t(info->rate);
        mPath = path;
        return true;
    }

    uint32_t Rate() const override { return mRate; }
    int FileChannels() const override { return mChannels; }
    void Seek(uint64_t frame) override
    {
        if (!Ready())
            return;
        // Past the end: nothing more to play.
        if (ov_pcm_seek(&mVorbis, ogg_int64_t(frame)) != 0)
            ov_pcm_seek(&mVorbis, ov_pcm_total(&mVorbis, -1));
    }
    size_t Decode(int16_t* out, size_t frames) override
    {
        if (!Ready())
            return 0;
        size_t done = 0;
        while (done < frames) {
            const size_t want = (frames - done) * size_t(mChannels);
            if (mChannels == 2) {
                int link = 0;
                long got = ov_read(&mVorbis, reinterpret_cast<char*>(out + done * 2), int(want * 2), 0, 2, 1, &link);
                if (got <= 0 || !SameFormat(link))
                    break;
                done += size_t(got) / 4;
            } else {
                // Mono is read into the second half, then spread to both sides.
                int16_t* mono = out + done * 2 + (frames - done);
                int link = 0;
                long got = ov_read(&mVorbis, reinterpret_cast<char*>(mono), int(want * 2), 0, 2, 1, &link);
                if (got <= 0 || !SameFormat(link))
                    break;
                size_t count = size_t(got) / 2;
                for (size_t i = 0; i < count; ++i) {
                    int16_t v = mono[i];
                    out[(done + i) * 2] = v;
                    out[(done + i) * 2 + 1] = v;
                }
                done += count;
            }
        }
        return done;
    }

private:
    // Finishes the opening on the streaming worker, once; a file whose
    // stream cannot be set up plays as silence, and the log says why, as
    // it does for a song that cannot be loaded.
    bool Ready()
    {
        if (mState == State::Tested) {
            std::string why;
            if (!mFile.Unchanged())
                why = "its file changed since it was loaded";
            else if (const int result = ov_test_open(&mVorbis); result != 0)
                why = "its stream cannot be set up (error " + std::to_string(result) + ")";
            mState = why.empty() ? State::Open : State::Failed;
            if (!why.empty()) {
                ov_clear(&mVorbis);
                mFile.Close();
                OutputDebugString("Music \"" + mPath + "\" not played: " + why + "\n");
            }
        }
        return mState == State::Open;
    }

    // A chained stream that changes its format part way ends there.
    bool SameFormat(int link)
    {
        const vorbis_info* info = ov_info(&mVorbis, link);
        return info && info->channels == mChannels && uint32_t(info->rate) == mRate;
    }

    // Declared before the decoder, which reads it until it is cleared.
    SongFile mFile;
    OggVorbis_File mVorbis{};
    enum class State { Tested, Open, Failed } mState = State::Tested;
    std::string mPath;
    int mChannels = 2;
    uint32_t mRate = 44100;
};

class ModuleMusic final : public MusicDecoder {
public:
    ~ModuleMusic() override
    {
        if (mModule)
            openmpt_module_destroy(mModule);
    }

    bool Open(const std::string& path, std::string& error)
    {
        PakFile* file = PakFOpen(path, "rb");
        if (!file) {
            error = "the file cannot be opened";
            return false;
        }
        std::vector<uint8_t> bytes;
        uint8_t chunk[65536];
        size_t got;
        while ((got = PakFRead(chunk, 1, sizeof chunk, file)) > 0 && bytes.size() < kMaxModuleBytes)
            bytes.insert(bytes.end(), chunk, chunk + got);
        PakFClose(file);
        if (bytes.size() >= kMaxModuleBytes) {
            error = "the module is too large";
            return false;
        }
        int code = 0;
        const char* message = nullptr;
        mModule = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), nullptr, nullptr, nullptr, nullptr,
                                                     &code, &message, nullptr);
        if (!mModule) {
            error = message ? message : "not a tracker module";
            openmpt_free_string(message);
            return false;
        }
        openmpt_free_string(message);
        return true;
    }

    uint32_t Rate() const override { return kRate; }
    int FileChannels() const override { return 2; }
    void Seek(uint64_t order) override
    {
        openmpt_module_set_position_order_row(mModule, int32_t(std::min<uint64_t>(order, INT32_MAX)), 0);
    }
    size_t Decode(int16_t* out, size_t frames) override
    {
        const int amplification = mAmplification.load(std::memory_order_relaxed);
        if (amplification != mAppliedAmplification) {
            mAppliedAmplification = amplification;
            // 50 plays the module as made; each doubling is 6 dB.
            double gain = amplification <= 0 ? -10000.0 : 2000.0 * std::log10(amplification / 50.0);
            openmpt_module_set_render_param(mModule, OPENMPT_MODULE_RENDER_MASTERGAIN_MILLIBEL, int32_t(gain));
        }
        return openmpt_module_read_interleaved_stereo(mModule, int32_t(kRate), frames, out);
    }

private:
    static constexpr uint32_t kRate = 44100;
    static constexpr size_t kMaxModuleBytes = size_t(64) << 20;
    openmpt_module* mModule = nullptr;
    int mAppliedAmplification = 50;
};

class PcmMusic final : public MusicDecoder {
public:
    explicit PcmMusic(std::shared_ptr<const Platform::PcmBuffer> sound) : mSound(std::move(sound)) {}
    uint32_t Rate() const override { return mSound->Format().rate; }
    int FileChannels() const override { return mSound->Format().channels; }
    void Seek(uint64_t frame) override { mPosition = std::min<uint64_t>(frame, mSound->Frames()); }
    size_t Decode(int16_t* out, size_t frames) override
    {
        size_t count = std::min<uint64_t>(frames, mSound->Frames() - mPosition);
        const int last = mSound->Format().channels - 1;
        for (size_t i = 0; i < count; ++i) {
            out[i * 2] = int16_t(mSound->Sample(mPosition + i, 0));
            out[i * 2 + 1] = int16_t(mSound->Sample(mPosition + i, last));
        }
        mPosition += count;
        return count;
    }

private:
    std::shared_ptr<const Platform::PcmBuffer> mSound;
    uint64_t mPosition = 0;
};

} // namespace

std::unique_ptr<MusicDecoder> OpenOggMusic(const std::string& path, std::string& error)
{
    auto decoder = std::make_unique<OggMusic>();
    if (!decoder->Open(path, error))
        return nullptr;
    return decoder;
}

std::unique_ptr<MusicDecoder> OpenModuleMusic(const std::string& path, std::string& error)
{
    auto decoder = std::make_unique<ModuleMusic>();
    if (!decoder->Open(path, error))
        return nullptr;
    return decoder;
}

std::unique_ptr<MusicDecoder> OpenPcmMusic(std::shared_ptr<const Platform::PcmBuffer> sound)
{
    if (!sound)
        return nullptr;
    return std::make_unique<PcmMusic>(std::move(sound));
}

} // namespace Jorl
