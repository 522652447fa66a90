#pragma once
#include <cstdint>
#include <string>

namespace Jorl {

// The symbolic name of a display, 3-D or sound result code for error texts;
// codes without a name are given as lower-case hexadecimal digits.
std::string GetDirectXErrorName(uint32_t code);

} // namespace Jorl
