// Any bytes as a resource list: every section is read into a group of its
// own name; reading fails with an error text or succeeds, never a crash.
// Nothing is loaded (there is no application).
#include "FuzzInputFile.h"

#include "engine/app/ResourceManager.h"
#include "engine/util/StringUtil.h"
#include "engine/xml/XMLParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = FuzzInput::Write("input.xml", data, size);
    Jorl::XMLParser parser;
    if (!parser.Open(path))
        return 0;
    Jorl::ResourceManager manager(nullptr);
    manager.mParser = &parser;
    Jorl::XMLToken token;
    int sections = 0;
    while (sections < 64 && parser.NextToken(&token)) {
        if (token.mType != Jorl::XMLToken::TYPE_START)
            continue;
        manager.StartLoadingGroup(Jorl::WStringToString(token.mValue));
        if (!manager.ReadSection() && manager.HadError() && manager.GetErrorText().empty())
            std::abort();
        ++sections;
    }
    manager.mParser = nullptr;
    // Nothing to load without an application: each step fails with an error.
    manager.StartLoadingGroup("");
    manager.LoadNextResource();
    return 0;
}
