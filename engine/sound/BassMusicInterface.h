#pragma once
// The music interface the game uses, over the project's mixer. Until the
// mixer exists it behaves as the silent base.
#include "engine/platform/window/Messages.h"
#include "engine/sound/MusicInterface.h"

namespace Jorl {

class BassMusicInterface : public MusicInterface {
public:
    explicit BassMusicInterface(Platform::WindowHandle window);
};

} // namespace Jorl
