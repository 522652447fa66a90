#pragma once
// The diary's and the tutorial's view of the scene: the level manager's
// current scene. It keeps nothing of its own; the root widget registers it.
class OverlayStage;

OverlayStage* GetSceneOverlayStage();
