#pragma once
// The system fonts the toolkit's widgets make for themselves when they are
// given none.
#include <string>

namespace Jorl {

class Font;

inline constexpr int kAnsiCharset = 0;
inline constexpr int kDefaultCharset = 1;

// A new system font owned by the caller; "Arial Unicode MS" is the face
// every widget asks for.
Font* MakeSystemFont(const std::string& face, int pointSize, int charSet);

} // namespace Jorl
