/*
 * Turns a result code into its symbolic name, falling back to hexadecimal digits.
 */
#include "engine/util/DirectXErrors.h"

#include "engine/platform/system/DirectXCodes.h"
#include "engine/util/Format.h"

namespace Jorl {

std::string GetDirectXErrorName(uint32_t code)
{
    switch (code) {
#define JORL_NAME_CASE(name, value) \
    case value:                     \
        return #name;
        // Expands each name-value pair of the code list into a case returning the name as text.
        JORL_DIRECTX_RESULT_CODES(JORL_NAME_CASE)
#undef JORL_NAME_CASE
    default:
        // Unlisted codes come out as bare digits: 255 gives "ff".
        return FormatString("%x", code);
    }
}

} // namespace Jorl
