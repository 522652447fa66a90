#pragma once
// Receives an edit field's events and may refuse its input; every call
// passes the field's id first. The defaults accept everything.
#include <cstdint>
#include <string>

namespace Jorl {

class EditListener {
public:
    // Enter was pressed.
    virtual void TextEntered(int id, const std::wstring& text)
    {
        (void)id;
        (void)text;
    }
    virtual bool AllowKey(int id, int key)
    {
        (void)id;
        (void)key;
        return true;
    }
    virtual bool AllowChar(int id, uint16_t character)
    {
        (void)id;
        (void)character;
        return true;
    }
    // False puts the text, cursor and selection back as they were.
    virtual bool AllowText(int id, const std::wstring& text)
    {
        (void)id;
        (void)text;
        return true;
    }

protected:
    ~EditListener() = default;
};

} // namespace Jorl
