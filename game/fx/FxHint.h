#pragma once
// The answer to the hint button: smoke that gathers on the hint object's
// rectangle.
//
// The smoke comes with the effects work; until then the hint shows nothing
// and is finished at its first update.
#include "game/fx/FxBaseClass.h"

class FxHint : public FxBaseClass {
public:
    FxHint(int left, int top, int width, int height)
        : FxBaseClass(2), mLeft(left), mTop(top), mWidth(width), mHeight(height)
    {
    }
    bool IsFinished() override { return true; }

    int mLeft, mTop, mWidth, mHeight;
};
