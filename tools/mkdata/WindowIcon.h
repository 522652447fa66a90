#pragma once
// The sample game's window icon: a magnifying glass over a dusk-violet
// badge, with a glint of something found.
#include "tools/mkdata/Canvas.h"

namespace MkData {

inline constexpr int kWindowIconSize = 64;
// The file the program looks for beside itself.
inline constexpr const char* kWindowIconFile = "icon.png";

// Draws the icon onto a transparent canvas of kWindowIconSize square.
void DrawWindowIcon(Canvas& canvas);

} // namespace MkData
