// Any text as a source file holding marked constants, and as the text after
// a mark's parenthesis: the scan and the value parsers stay inside the text.
#include "engine/app/ModVal.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::vector<std::unique_ptr<Jorl::ModValBlock>>* blocks = [] {
        auto* made = new std::vector<std::unique_ptr<Jorl::ModValBlock>>();
        // Two uses on each of the first lines.
        for (int i = 0; i < 32; ++i)
            made->push_back(std::make_unique<Jorl::ModValBlock>("fuzz.cpp" + std::to_string(i) + "," +
                                                               std::to_string(i / 2 + 1)));
        return made;
    }();
    (void)blocks;
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    Jorl::ParseModValSource("fuzz.cpp", text, Jorl::GetModValFiles()["fuzz.cpp"], error);

    std::string s;
    int32_t i = 0;
    double d = 0;
    Jorl::ParseModValString(text, s);
    Jorl::ParseModValInt(text, i);
    Jorl::ParseModValDouble(text, d);
    std::string tag = text;
    int sequence = 0;
    int line = 0;
    Jorl::SplitModValTag(tag, &sequence, &line);
    return 0;
}
