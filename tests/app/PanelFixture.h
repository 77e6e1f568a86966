#pragma once
// A panel in a temporary configuration folder, with every outside service faked: hot keys
// in memory, recorded messages and balloon tips, a sound device and a clock that only log.
#include "app/CaptureRun.h"
#include "app/PanelFiles.h"
#include "app/PanelHotkeys.h"
#include "app/PanelMenus.h"
#include "app/UMainPanel.h"
#include "capture/UFrozenScreenForm.h"
#include "editor/UMainWin.h"
#include "platform/desktop/DesktopNotifier.h"
#include "platform/desktop/Sound.h"
#include "platform/null/FakeHotkeyService.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <vector>

namespace zc::fixtures {

struct SoundEvent {
    char kind; // 's' a pause, 'b' a beep
    int a, b;
    bool operator==(const SoundEvent&) const = default;
};

struct FakeSound : platform::ISoundDevice {
    std::vector<SoundEvent>* log;
    int devices;
    int* clicks;
    FakeSound(std::vector<SoundEvent>* l, int d, int* c) : log(l), devices(d), clicks(c) {}
    int OutputDeviceCount() override { return devices; }
    void Beep(int hz, int ms) override { log->push_back({'b', hz, ms}); }
    void PlayClick() override { ++*clicks; }
};

struct PanelFixture {
    QTemporaryDir root;
    std::vector<SoundEvent> log;
    QStringList messages;
    QStringList tips;
    int devices = 1;
    int clicks = 0;
    QSet<QPair<int, int>> taken; // combinations "another program" holds
    platform::FakeHotkeyService* keys = nullptr;
    OverlayFactory overlays;
    // Delivery: what reached the clipboard, the save dialog, the printer, the error box and
    // the file browser.
    QImage clipboard;
    int clipboardSets = 0;
    std::vector<SaveDialogRequest> saveRequests;
    std::function<bool(SaveDialogRequest&)> saveAnswer;
    std::vector<QImage> printed;
    QStringList errors;
    QStringList openedFolders;
    // The desktop notifications the panel sent.
    std::vector<DesktopNotice> notices;
    // Each capture as it ended: whether it was taken without an overlay, and its look.
    struct RunSeen {
        CaptureCommand command;
        bool direct;
        CaptureLook look;
    };
    std::vector<RunSeen> runs;

    static void EnsureApp() {
        static int argc = 1;
        static char arg0[] = "zc-test";
        static char* argv[] = {arg0, nullptr};
        if (!qApp)
            new QApplication(argc, argv);
    }
    void Store(const std::function<void(TProgramSettings&)>& change) {
        TProgramSettings s(96);
        if (change)
            change(s);
        QDir().mkpath(root.filePath("config/Zembrite/QVX"));
        WriteSettingsFile(s, root.filePath("config/Zembrite/QVX"));
    }
    PanelEnvironment Env() {
        PanelEnvironment env;
        env.ProgramFolder = root.path() + "/";
        env.AppDataFolder = root.filePath("config");
        QDir().mkpath(env.AppDataFolder);
        env.CreateHotkeys = [this](QObject*) {
            auto k = std::make_unique<platform::FakeHotkeyService>();
            k->taken = taken;
            keys = k.get();
            return k;
        };
        env.Inform = [this](QWidget*, const QString& text) { messages << text; };
        env.ShowBalloon = [this](const QString& title, const QString&) { tips << title; };
        env.CreateSound = [this] { return std::make_unique<FakeSound>(&log, devices, &clicks); };
        env.Sleep = [this](int ms) { log.push_back({'s', ms, 0}); };
        env.CreateOverlay = [this](CaptureCommand command) -> std::unique_ptr<TFrozenScreenForm> {
            return overlays ? overlays(command) : nullptr;
        };
        env.SetClipboardImage = [this](const QImage& image) {
            clipboard = image;
            ++clipboardSets;
        };
        env.SaveDialog = [this](SaveDialogRequest& r) {
            saveRequests.push_back(r);
            return saveAnswer ? saveAnswer(r) : false;
        };
        env.Print = [this](const QImage& image) { printed.push_back(image); };
        env.ShowError = [this](QWidget*, const QString& text) { errors << text; };
        env.OpenFolder = [this](const QString& folder) { openedFolders << folder; };
        env.Notify = [this](const DesktopNotice& notice) { notices.push_back(notice); };
        env.CaptureEnded = [this](const CaptureRun& run) {
            runs.push_back({run.Command(), run.Direct(), run.Look()});
        };
        return env;
    }
    // Stores the settings (defaults with `change` applied) and starts a panel on them.
    std::unique_ptr<TMainPanel> Make(const std::function<void(TProgramSettings&)>& change = {}) {
        EnsureApp();
        Store(change);
        return std::make_unique<TMainPanel>(Env());
    }
    std::unique_ptr<TProgramSettings> Stored() {
        QFile f(root.filePath("config/Zembrite/QVX/qvx.db"));
        if (!f.open(QIODevice::ReadOnly))
            return nullptr;
        return TProgramSettings::FromStream(f.readAll(), 96);
    }
};

} // namespace zc::fixtures
