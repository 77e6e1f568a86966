// The sound device on Qt Multimedia, built as a module the program loads on the first sound
// (see CreateSoundDevice). The click comes from the program's resources, which the program
// has registered by then.
#include "platform/desktop/Sound.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QEventLoop>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <cmath>
#include <numbers>

namespace zc::platform {
namespace {

class QtSoundDevice final : public ISoundDevice {
  public:
    int OutputDeviceCount() override {
        if (count_ < 0)
            count_ = int(QMediaDevices::audioOutputs().size());
        return count_;
    }

    void Beep(int hz, int ms) override {
        if (ms <= 0)
            return;
        if (OutputDeviceCount() == 0) {
            QThread::msleep(ulong(ms));
            return;
        }
        QAudioFormat format;
        format.setSampleRate(22050);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        const int samples = format.sampleRate() * ms / 1000;
        QByteArray pcm(samples * 2, Qt::Uninitialized);
        auto* out = reinterpret_cast<qint16*>(pcm.data());
        for (int i = 0; i < samples; ++i) {
            // A few milliseconds of fade at both ends keep the tone free of clicks.
            const double fade = std::min({1.0, i / 100.0, (samples - i) / 100.0});
            out[i] = qint16(12000 * fade * std::sin(2 * std::numbers::pi * hz * i / format.sampleRate()));
        }
        QBuffer buffer(&pcm);
        buffer.open(QIODevice::ReadOnly);
        QAudioSink sink(QMediaDevices::defaultAudioOutput(), format);
        sink.start(&buffer);
        // The tone takes its time; input waits meanwhile, as during the rest of the countdown.
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        sink.stop();
    }

    void PlayClick() override {
        if (OutputDeviceCount() == 0)
            return;
        if (!click_) {
            click_ = std::make_unique<QSoundEffect>();
            click_->setSource(QUrl(QStringLiteral("qrc:/ClickX.wav")));
        }
        click_->play();
    }

  private:
    int count_ = -1;
    std::unique_ptr<QSoundEffect> click_;
};

} // namespace

} // namespace zc::platform

extern "C" Q_DECL_EXPORT zc::platform::ISoundDevice* zc_CreateSoundDevice() {
    return new zc::platform::QtSoundDevice();
}
