#include "game/scene/AmbientTrack.h"

void AmbientTrack::Load(const std::string&) {}
void AmbientTrack::Update() {}
