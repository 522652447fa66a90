/*
 * Holds the registered stage in one file-local pointer; a later Register replaces it.
 */
#include "game/ui/OverlayStage.h"

namespace {
OverlayStage* gStage = nullptr;
}

void OverlayStage::Register(OverlayStage* stage) { gStage = stage; }

OverlayStage* OverlayStage::Get() { return gStage; }
