#pragma once
// The factory of the effects a script starts by name.
#include <string>

class FxBaseClass;

// A new effect that the caller owns, or null for a name the factory does
// not know. A non-empty args text goes to the effect's SetParams.
//
// The effect classes come with the effects work; until then no name is
// known.
FxBaseClass* CreateEffect(std::wstring name, std::wstring args);
