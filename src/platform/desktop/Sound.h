#pragma once
// Sound output: the capture click and the countdown beeps. Without an output device
// everything here is silent and returns at once.
#include <memory>

namespace zc::platform {

class ISoundDevice {
  public:
    virtual ~ISoundDevice() = default;
    // How many audio outputs the system has (0: stay silent).
    virtual int OutputDeviceCount() = 0;
    // A sine tone; blocks for its duration (the caller's wait relies on it).
    virtual void Beep(int hz, int ms) = 0;
    // The capture click, played without waiting for it.
    virtual void PlayClick() = 0;
};

// Qt Multimedia behind it, in the module zembrite-sound.so (beside the program, else in
// the installed module folder), loaded by the first call; without the module, a silent
// device that keeps the waits.
std::unique_ptr<ISoundDevice> CreateSoundDevice();

} // namespace zc::platform
