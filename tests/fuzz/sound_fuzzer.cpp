// Feeds arbitrary bytes to one sound file reader (chosen at build time),
// then plays whatever it accepted through a mixer so that every sample it
// claims to hold is read.
#include "FuzzInputFile.h"

#include "engine/pak/PakFile.h"
#include "engine/platform/audio/Mixer.h"
#include "engine/platform/audio/NullAudioOutput.h"
#include "engine/platform/audio/PcmBuffer.h"
#include "engine/sound/SoundFiles.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = FuzzInput::Write("input.dat", data, size);
    PakFile* file = PakFOpen(path, "rb");
    if (!file)
        std::abort();
    Jorl::SoundFiles::DecodedSound sound;
    std::string error;
#if defined(SOUND_FUZZ_WAV)
    bool ok = Jorl::SoundFiles::ReadWav(file, sound, error);
#elif defined(SOUND_FUZZ_AU)
    bool ok = Jorl::SoundFiles::ReadAu(file, sound, error);
#else
    bool ok = Jorl::SoundFiles::ReadOgg(file, sound, error);
#endif
    PakFClose(file);
    if (!ok) {
        if (error.empty())
            std::abort(); // a refusal always says why
        return 0;
    }
    auto buffer = Jorl::Platform::PcmBuffer::Make(sound.format, std::move(sound.bytes));
    if (!buffer)
        std::abort(); // the reader let through a format the mixer cannot play
    auto mixer = std::make_shared<Jorl::Platform::Mixer>();
    Jorl::Platform::NullAudioOutput output(*mixer);
    Jorl::Platform::Voice voice = mixer->CreateVoice(buffer);
    voice.SetFrequency(Jorl::Platform::PcmBuffer::kMaxRate);
    voice.Play(false);
    std::vector<int16_t> out(1024 * 2);
    // At the highest rate a render of 1024 frames passes about 4600 of the
    // sound's; enough renders to pass every frame once.
    for (size_t done = 0; done <= buffer->Frames() && voice.IsPlaying(); done += 4000)
        output.Pull(out.data(), 1024);
    return 0;
}
