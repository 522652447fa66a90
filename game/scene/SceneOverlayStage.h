#pragma once
// The diary's, the tutorial's and the interface panel's view of the scene:
// the level manager's current scene. It keeps nothing of its own; the root widget registers it.
class OverlayStage;

OverlayStage* GetSceneOverlayStage();
