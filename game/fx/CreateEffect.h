#pragma once
// The factory of the effects a script starts by name.
#include <string>

class FxBaseClass;

// A new effect that the caller owns, or null for a name the factory does
// not know; names are matched exactly. A non-empty args text goes to the
// effect's SetParams.
FxBaseClass* CreateEffect(std::wstring name, std::wstring args);
