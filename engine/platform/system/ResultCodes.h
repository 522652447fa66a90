/*
 * Result codes as 32-bit values: zero is success and a set top bit marks failure, as Failed tests.
 */
#pragma once
// Named result codes of the display, 3-D and sound layers.
#include "engine/platform/system/DirectXCodes.h"

#include <cstdint>

namespace Jorl::Platform {

using Result = uint32_t;
inline constexpr Result DD_OK = 0;
inline constexpr Result DS_OK = 0;
inline constexpr Result D3D_OK = 0;
inline constexpr Result DDERR_GENERIC = 0x80004005u;
inline constexpr Result DDERR_OUTOFMEMORY = 0x8007000Eu;
inline constexpr Result DSERR_INVALIDPARAM = 0x80070057u;
// Expands each name-value pair of the DirectX list into one constant; undefined straight after.
#define JORL_DECLARE_RESULT_CODE(name, value) inline constexpr Result name = value;
JORL_DIRECTX_RESULT_CODES(JORL_DECLARE_RESULT_CODE)
#undef JORL_DECLARE_RESULT_CODE

inline constexpr bool Failed(Result r) { return (r & 0x80000000u) != 0; }

} // namespace Jorl::Platform
