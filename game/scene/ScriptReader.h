#pragma once
// The token source of the script readers: the scene file's parser with room
// to hand one token back. A reader that meets an end tag where it expects an
// element leaves it to the element that owns it; only the owner's reader
// takes it. Text between script elements means nothing and is passed over.
#include "engine/xml/XMLParser.h"

#include <optional>

class ScriptReader {
public:
    // Deeper script elements than this are passed over unread, so that
    // reading, running and freeing a block never run out of stack.
    static constexpr int kMaxDepth = 64;

    explicit ScriptReader(Jorl::XMLParser& parser) : mParser(parser) {}

    // The next start or end tag; false at the end of the input or on an error.
    bool Next(Jorl::XMLToken& token)
    {
        if (mPending) {
            token = std::move(*mPending);
            mPending.reset();
            return true;
        }
        while (mParser.NextToken(&token)) {
            if (token.mType == Jorl::XMLToken::TYPE_START || token.mType == Jorl::XMLToken::TYPE_END)
                return true;
        }
        return false;
    }

    void GiveBack(Jorl::XMLToken token) { mPending = std::move(token); }

    // The next element's start tag; false at the end of the input, and when
    // the next tag ends an element, which is given back to its owner.
    bool NextElement(Jorl::XMLToken& token)
    {
        if (!Next(token))
            return false;
        if (token.mType == Jorl::XMLToken::TYPE_START)
            return true;
        GiveBack(std::move(token));
        return false;
    }

    // Reads the rest of the element just started, up to and including its
    // own end tag. An end tag of another name at the element's own level
    // belongs to an enclosing element and is given back.
    void FinishElement(const std::wstring& name)
    {
        Jorl::XMLToken token;
        int depth = 0;
        while (Next(token)) {
            if (token.mType == Jorl::XMLToken::TYPE_START) {
                ++depth;
            } else if (depth > 0) {
                --depth;
            } else {
                if (token.mValue != name)
                    GiveBack(std::move(token));
                return;
            }
        }
    }

    // Nesting of the element being read, counted by the readers.
    int mDepth = 0;

private:
    Jorl::XMLParser& mParser;
    std::optional<Jorl::XMLToken> mPending;
};
