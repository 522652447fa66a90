#pragma once
// The factory of the effects a script starts by name.
#include <string>
#include <vector>

class FxBaseClass;

// A new effect that the caller owns, or null for a name the factory does
// not know; names are matched exactly. A non-empty args text goes to the
// effect's SetParams.
FxBaseClass* CreateEffect(std::wstring name, std::wstring args);

// The names the factory knows, in the order they are tried.
std::vector<std::wstring> EffectNames();
