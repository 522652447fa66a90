#include "game/sprite/ExtSprite.h"

#include "engine/image/Graphics.h"
#include "engine/image/Image.h"
#include "game/sprite/ExtSpriteActions.h"

#include <algorithm>

ExtSprite::~ExtSprite()
{
    for (ExtSprite* child : mChildren)
        delete child;
    if (mOwnsImage)
        delete mImage;
    delete mAction;
}

void ExtSprite::Update()
{
    mTransform.Reset();
    mCombinedColor = Jorl::Color(255, 255, 255, 255);

    // The context draws a source rectangle centred on the transform's
    // origin: this puts the cell's top-left corner at -anchor.
    mTransform.Translate(-mAnchorX, -mAnchorY);
    if (mImage) {
        const int cellWidth = mImage->GetWidth() / CellCount();
        mTransform.Translate(float(cellWidth) * 0.5f, float(mImage->GetHeight()) * 0.5f);
    }

    // Own operations first, then each ancestor's. A turn of 0 and a scale
    // of 1 change nothing, and leaving them out keeps a node that is only
    // moved on the plain blit instead of a matrix.
    int alpha = 255;
    for (const ExtSprite* node = this; node; node = node->mParent) {
        if (node->mRotation != 0.0f)
            mTransform.RotateDegrees(node->mRotation);
        if (node->mScaleX != 1.0f || node->mScaleY != 1.0f)
            mTransform.Scale(node->mScaleX, node->mScaleY);
        mTransform.Translate(node->mX, node->mY);
        alpha = int(float(alpha) * (float(node->mColor.mAlpha) / 255.0f));
    }
    // Only alpha folds along the chain; the tint is the node's own.
    mCombinedColor = Jorl::Color(mColor.mRed, mColor.mGreen, mColor.mBlue, alpha);

    for (ExtSprite* child : mChildren)
        if (child)
            child->Update();

    if (mAction && !mActionPaused)
        mAction->Update(this);
}

void ExtSprite::Draw(Jorl::Graphics* g)
{
    if (mImage) {
        const bool tint = g->GetTintImages();
        const int drawMode = g->GetDrawMode();
        g->SetTintImages(true);
        g->SetColor(mCombinedColor);
        if (mAdditive)
            g->SetDrawMode(Jorl::DRAWMODE_ADDITIVE);
        Jorl::Rect source(0, 0, mImage->GetWidth(), mImage->GetHeight());
        if (mCells > 1) {
            const int cellWidth = mImage->GetWidth() / mCells;
            source = Jorl::Rect(cellWidth * mCell, 0, cellWidth, mImage->GetHeight());
        }
        // The context builds any matrix on its own copy of the transform.
        // A clear sprite changes no pixel: a burst of spent puffs costs
        // nothing to draw.
        if (mCombinedColor.mAlpha > 0)
            g->DrawImagePartTransformed(mImage, mTransform, source, 0, 0);
        g->SetDrawMode(drawMode);
        g->SetTintImages(tint);
    }
    for (ExtSprite* child : mChildren)
        if (child)
            child->Draw(g);
}

void ExtSprite::AddChild(ExtSprite* child)
{
    mChildren.push_back(child);
    child->mParent = this;
}

void ExtSprite::RemoveChild(ExtSprite* child)
{
    auto it = std::find(mChildren.begin(), mChildren.end(), child);
    if (it == mChildren.end())
        return;
    delete *it;
    mChildren.erase(it);
}

void ExtSprite::SetAction(ExtSprite_Action* action)
{
    delete mAction;
    mAction = action;
}

void ExtSprite::ClearAction()
{
    delete mAction;
    mAction = nullptr;
}

int ExtSprite::CellAt(float position) const
{
    const int cells = CellCount();
    // Compared before converting, so that no float outside int's range is
    // truncated; NaN lands on the first cell.
    if (!(position >= 0.0f))
        return 0;
    if (position >= float(cells))
        return cells - 1;
    return int(position);
}

void ExtSprite::SetCellFraction(float fraction)
{
    mCell = CellAt(float(CellCount()) * fraction);
}
