#include "game/fx/CreateEffect.h"

#include "game/fx/FxBaseClass.h"

FxBaseClass* CreateEffect(std::wstring, std::wstring) { return nullptr; }
