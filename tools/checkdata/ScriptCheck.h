#pragma once
// The data check of the scene scripts: what the game would read without a
// word but run other than its writer meant. Unknown commands and
// conditions, an `if` that is not followed by its `then` and `else`, an
// `if` or a logical condition with the wrong number of elements, and object,
// state, scene and procedure names that match nothing.
#include <string>
#include <vector>

namespace Jorl::DataCheck {

// Every problem of the scene files directly in the data folder (the XML
// files whose root is `level`), each "file:line: text", in file order.
std::vector<std::string> CheckScripts(const std::string& dataFolder);

} // namespace Jorl::DataCheck
