#include "platform/desktop/Sound.h"

#include "util/ProgramFiles.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QLoggingCategory>
#include <QThread>

inline void InitZcSoundResources() {
    Q_INIT_RESOURCE(resources);
}

namespace zc::platform {
namespace {

Q_LOGGING_CATEGORY(lcSound, "zc.sound")

// Stands in when the sound module cannot be loaded: the same waits, no sound.
class SilentSoundDevice final : public ISoundDevice {
  public:
    int OutputDeviceCount() override { return 0; }
    void Beep(int, int ms) override {
        if (ms > 0)
            QThread::msleep(ulong(ms));
    }
    void PlayClick() override {}
};

} // namespace

std::unique_ptr<ISoundDevice> CreateSoundDevice() {
    // Qt Multimedia and the audio libraries under it live in a module of their own, so a tray
    // that never plays a sound neither maps them nor pays for their relocations at start.
    // The module stays loaded for the rest of the run.
    QString file = FindProgramFile(QLatin1String(kSoundModuleFileName), ProgramFileKind::Module);
    if (file.isEmpty()) // then the loader's message names the place beside the program
        file = QCoreApplication::applicationDirPath() + QStringLiteral("/") +
               QLatin1String(kSoundModuleFileName);
    QLibrary module(file);
    using Factory = ISoundDevice* (*)();
    if (auto create = reinterpret_cast<Factory>(module.resolve("zc_CreateSoundDevice"))) {
        InitZcSoundResources(); // the click is in the program's resources
        if (ISoundDevice* device = create())
            return std::unique_ptr<ISoundDevice>(device);
    }
    qCWarning(lcSound, "no sound: %s", qUtf8Printable(module.errorString()));
    return std::make_unique<SilentSoundDevice>();
}

} // namespace zc::platform
