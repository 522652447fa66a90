#include "game/scene/Procedure.h"

#include "engine/xml/XMLParser.h"
#include "game/scene/SceneFile.h"

void Procedure::Read(Jorl::XMLParser* parser, const Jorl::XMLToken* start)
{
    if (!parser || !start)
        return;
    static const wchar_t* const kEventTags[] = {L"on_down", L"on_end",  L"on_hint", L"on_enter",
                                                L"on_leave", L"then", L"else",    L"on_complete"};
    bool event = false;
    for (const wchar_t* tag : kEventTags)
        event = event || start->mValue == tag;
    if (event)
        mName = L"__unnamed__";
    else if (Jorl::HasAttribute(start, L"name"))
        mName = AttributeOf(*start, L"name");
    SkipToEndTag(*parser, start->mValue);
}

void Procedure::Run() { ++mRunCount; }
