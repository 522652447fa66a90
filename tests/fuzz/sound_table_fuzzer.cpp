// The sound bank's table over arbitrary bytes, then every entry asked about
// and played (without a sound manager nothing sounds, but every look-up
// runs).
#include "FuzzInputFile.h"

#include "game/audio/SoundBank.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = FuzzInput::Write("input.xml", data, size);
    SoundBank* bank = SoundBank::GetInstance();
    bank->Reset();
    bank->ReadSoundTable(path);
    std::vector<std::wstring> names;
    for (const auto& [name, entry] : bank->mEntries) {
        if (name != entry.name || entry.variantCount < 0 || entry.variantCount > 1)
            std::abort();
        names.push_back(name);
    }
    for (const std::wstring& name : names) {
        if (!bank->HasSound(name) || bank->IsSoundLoaded(name))
            std::abort();
        if (bank->PlaySound(name, 1.0f, 0.0f, false) != -1)
            std::abort();
        bank->UnloadSound(name);
    }
    bank->Update();
    return 0;
}
