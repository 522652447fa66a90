#include "game/ui/Tutorial.h"

#include "engine/xml/XMLParser.h"
#include "engine/xml/XMLWriter.h"

Tutorial* Tutorial::GetInstance()
{
    static Tutorial* instance = new Tutorial();
    return instance;
}

void Tutorial::Draw(Jorl::Graphics*) {}
void Tutorial::ShowTip(const std::wstring&) {}

void Tutorial::Save(Jorl::XMLWriter& writer) const
{
    if (!mEnabled && mTipName != L"FIRST_QUESTION")
        return;
    writer.Write("<tutorial enabled=\"" + std::string(mEnabled ? "true" : "false") + "\" tip_name=\"" +
                 Jorl::XMLEscape(mTipName) + "\" prev_tip=\"" + std::to_string(mPrevTip) + "\" />\n\n");
}

void Tutorial::Load(const Jorl::XMLToken& start)
{
    mPrevTip = Jorl::AttributeInt(start, L"prev_tip");
    mEnabled = Jorl::AttributeText(start, L"enabled") == L"true";
    const std::wstring name = Jorl::AttributeText(start, L"tip_name");
    if (!mEnabled && name != L"FIRST_QUESTION")
        return;
    mTipName = name;
    if (!name.empty())
        ShowTip(name);
}

void Tutorial::Reset()
{
    mEnabled = false;
    mTip = 0;
    mWindowState = 0;
    mTipName.clear();
    mPrevTip = 0;
}
