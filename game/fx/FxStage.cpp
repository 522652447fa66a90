/*
 * Holds a single registered stage; Register replaces it and Get returns it, or null.
 */
#include "game/fx/FxStage.h"

namespace {
FxStage* gStage = nullptr;
}

void FxStage::Register(FxStage* stage) { gStage = stage; }

FxStage* FxStage::Get() { return gStage; }
