/*
 * Builds a system font with the given face, size and character set, with every style flag off.
 */
#include "engine/widget/SystemFonts.h"

#include "engine/font/SysFont.h"

namespace Jorl {

Font* MakeSystemFont(const std::string& face, int pointSize, int charSet)
{
    return new SysFont(nullptr, face, pointSize, charSet, false, false, false);
}

} // namespace Jorl
