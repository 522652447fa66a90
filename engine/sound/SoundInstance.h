#pragma once
// One playing sound: its own volume, pan and pitch over a loaded sound.

namespace Jorl {

class SoundInstance {
public:
    virtual ~SoundInstance() = default;
    // Stops; the manager deletes the instance later. Do not use it after.
    virtual void Release() = 0;
    virtual void SetBaseVolume(double volume) = 0;
    virtual void SetBasePan(int pan) = 0;
    // Semitone steps from the sound's own rate.
    virtual void SetPitch(double steps) = 0;
    virtual void SetVolume(double volume) = 0;
    // -10000 (left) to 10000 (right), added to the base pan.
    virtual void SetPan(int pan) = 0;
    // Stops and rewinds, then plays; with auto-release the instance frees
    // itself once it has stopped.
    virtual bool Play(bool looping, bool autoRelease) = 0;
    virtual void Stop() = 0;
    virtual bool IsPlaying() = 0;
    virtual bool IsReleased() = 0;
    virtual double GetVolume() = 0;
};

} // namespace Jorl
