#pragma once
// Glowing motes that drift over part of a scene: one every 0.11 s for three
// seconds, each living 2.5 to 4 s. The three scenes that have them differ
// only in where a mote may appear.
#include "game/fx/FxBaseClass.h"

#include <vector>

class FxMotes : public FxBaseClass {
public:
    enum class Area {
        L05Hollow, // the hollow's band, x 315 to 666
        L09Chest,  // the triangle of the upper left corner
        L10S01,    // a strip along the left edge and a triangle under the top
    };
    // Kinds of the three classes.
    static constexpr int kL10S01Kind = 5;
    static constexpr int kL09ChestKind = 21;
    static constexpr int kL05HollowKind = 24;

    struct Mote {
        float mX, mY;
        float mAge;
        float mLife;
        float mDx, mDy;
        float mSize;
    };

    explicit FxMotes(Area area);
    void Draw(Jorl::Graphics* g) override;
    void Update() override;
    bool IsFinished() override { return mStopped && mMotes.empty(); }

    // Draws a spawn point of the area: tried again until it lies inside.
    static void SpawnPoint(Area area, float& x, float& y);

    Area mArea;
    bool mStopped = false;
    float mTime = 0;
    float mSpawnTimer = 0;
    std::vector<Mote> mMotes;
};
