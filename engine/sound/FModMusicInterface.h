#pragma once
// The alternative music interface, built only when the use-FMOD setting is
// on (this game never sets it). Silent until the mixer exists.
#include "engine/platform/window/Messages.h"
#include "engine/sound/MusicInterface.h"

namespace Jorl {

class FModMusicInterface : public MusicInterface {
public:
    explicit FModMusicInterface(Platform::WindowHandle window);
};

} // namespace Jorl
