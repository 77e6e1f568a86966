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

// Qt Multimedia behind it; nothing of it is loaded before the first use.
std::unique_ptr<ISoundDevice> CreateSoundDevice();

} // namespace zc::platform
