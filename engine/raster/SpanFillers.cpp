#include "engine/raster/SpanFillers.h"

namespace Jorl {

SpanFiller SpanFillerTable[kSpanFillerCount] = {};

void InitSpanFillers()
{
    // No filler is built yet: the entries stay null.
}

} // namespace Jorl
