// Where a capture goes: the Output menus, the capture sound and DPI, and the delivery of
// the image held in the hidden editor window.
#include "app/Cursors.h"
#include "app/Guarded.h"
#include "app/PanelIcons.h"
#include "app/Themes.h"
#include "app/UMainPanel.h"
#include "editor/UMainWin.h"
#include "editor/UimgFrame.h"
#include "platform/desktop/Sound.h"
#include "platform/view/ImageView.h"
#include "util/OrvikWidgetUtils.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QFileInfo>
#include <QMenu>
#include <QScreen>
#include <QToolButton>

namespace zc {
namespace {

struct Destination {
    const char* panelItem;
    const char* trayItem;
    const char* caption;
};

constexpr Destination kDestinations[] = {
    {"ToEditorMenu", "ToEditorPopup", "到编辑器"},
    {"ToClipboardMenu", "ToClipboardPopup", "到剪贴板"},
    {"ToSaveAsMenu", "ToSaveAsPopup", "到文件"},
    {"ToAutoSaveMenu", "ToAutoSavePopup", "到文件 (自动保存)"},
    {"ToPrinterMenu", "ToPrinterPopup", "到打印机"},
};

struct Switch {
    const char* panelItem;
    const char* trayItem;
    const char* caption;
};

constexpr Switch kSwitches[] = {
    {"EffectsMenu", "EffectsPopup", "边缘 / 水印"},
    {"CaptionMenu", "CaptionPopup", "题注"},
    {"IncludeMouseMenu", "IncludeMousePopup", "包括鼠标"},
};

// Hides itself on Hide and ends a local loop: the editor's modal session.
class HideWatcher : public QObject {
public:
    explicit HideWatcher(QEventLoop& loop) : loop_(loop) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Hide || e->type() == QEvent::Destroy)
            loop_.quit();
        return false;
    }

private:
    QEventLoop& loop_;
};

} // namespace

bool TMainPanel::AutoFolderValid(const QString& folder) {
    return !folder.isEmpty() && QFileInfo(folder).isDir();
}

void TMainPanel::BuildOutputMenus() {
    for (QMenu* menu : {outputList_, trayOutput_}) {
        const bool panel = menu == outputList_;
        for (int code = 0; code < 5; ++code) {
            const Destination& d = kDestinations[code];
            QAction* a = menu->addAction(PanelIcon(imgOutput + code), QString::fromUtf8(d.caption));
            a->setObjectName(QLatin1String(panel ? d.panelItem : d.trayItem));
            a->setCheckable(true);
            connect(a, &QAction::triggered, this, [this, code] {
                Guarded([&] {
                    if (code == 3)
                        ToAutoSaveMenuClick();
                    else
                        SetDestination(code);
                });
            });
        }
        menu->addSeparator();
        for (const Switch& sw : kSwitches) {
            QAction* a = menu->addAction(QString::fromUtf8(sw.caption));
            a->setObjectName(QLatin1String(panel ? sw.panelItem : sw.trayItem));
            a->setCheckable(true);
            const std::string which = sw.panelItem;
            connect(a, &QAction::triggered, this, [this, which] {
                Guarded([&] {
                    if (which == "EffectsMenu")
                        EffectsMenuClick();
                    else if (which == "CaptionMenu")
                        CaptionMenuClick();
                    else
                        IncludeMouseMenuClick();
                });
            });
        }
        // The switches show the settings as they are when the menu opens.
        connect(menu, &QMenu::aboutToShow, this, [this, menu, panel] {
            Guarded([&] {
                const TProgramSettings& s = *Settings;
                const bool effects = s.UseEffects && (s.UseDropShadow || s.UseTornEdge || s.UseWatermark);
                const bool values[] = {effects, s.UseCaption, s.DisplayMouseCursor};
                for (int i = 0; i < 3; ++i)
                    if (QAction* a = menu->findChild<QAction*>(
                            QLatin1String(panel ? kSwitches[i].panelItem : kSwitches[i].trayItem)))
                        a->setChecked(values[i]);
            });
        });
    }
}

void TMainPanel::UpdateOutputMenu() {
    Guarded([&] {
        if (!Settings || !outputList_)
            return;
        if (Settings->CaptureDestination == 3 && !AutoFolderValid(Settings->AutoOutputFolder))
            Settings->CaptureDestination = 0;
        const int code = Settings->CaptureDestination;
        for (int i = 0; i < 5; ++i) {
            if (QAction* a = outputList_->findChild<QAction*>(QLatin1String(kDestinations[i].panelItem)))
                a->setChecked(i == code);
            if (QAction* a = trayOutput_->findChild<QAction*>(QLatin1String(kDestinations[i].trayItem)))
                a->setChecked(i == code);
        }
        QToolButton* button = Button("BntOutput");
        if (button)
            button->setIcon(PanelIcon(imgOutput + std::clamp(code, 0, 4)));
        if (PanelReady)
            SaveSettings();
        if (button) {
            QString hint = QStringLiteral("输出");
            for (int i = 0; i < 5; ++i) {
                QAction* a = outputList_->findChild<QAction*>(QLatin1String(kDestinations[i].panelItem));
                if (a && a->isChecked()) {
                    hint += QStringLiteral(" -> ") + QString::fromUtf8(kDestinations[i].caption);
                    break;
                }
            }
            button->setToolTip(hint);
        }
    });
}

void TMainPanel::SetDestination(int code) {
    Settings->CaptureDestination = code;
    UpdateOutputMenu();
}

void TMainPanel::ToAutoSaveMenuClick() {
    if (!AutoFolderValid(Settings->AutoOutputFolder)) {
        env_.Inform(this, QStringLiteral("用于“自动保存”的输出文件夹未指定或无效。\r\r请首先在“设置”中指定一个有效的输出文件夹。"));
        ShowSettings(true);
        if (!AutoFolderValid(Settings->AutoOutputFolder)) {
            UpdateOutputMenu(); // the check marks return to the destination in force
            return;
        }
    }
    SetDestination(3);
}

void TMainPanel::IncludeMouseMenuClick() { Settings->DisplayMouseCursor = !Settings->DisplayMouseCursor; }

void TMainPanel::EffectsMenuClick() {
    // Stub: the edge-effects dialog (settings mode) comes with the effects work.
}

void TMainPanel::CaptionMenuClick() {
    // Stub: the caption dialog (settings mode) comes with the effects work.
}

void TMainPanel::AskCaptionText(bool /*appWindow*/, bool /*force*/) {
    // Stub: the caption question comes with the caption-bar work; no caption until then.
    CaptionText.clear();
}

void TMainPanel::ApplyEdgeEffects(QImage& /*bitmap*/, bool /*force*/) {
    // Stub: drop shadow, torn edge and watermark come with the effects work.
}

void TMainPanel::ApplyCaption(QImage& /*bitmap*/, bool /*force*/) {
    // Stub: the caption bar comes with the caption-bar work.
}

int TMainPanel::OutputDPI() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int screenDpi = screen ? qRound(screen->logicalDotsPerInch()) : 96;
    if (Settings->UseScreenDPI)
        return screenDpi;
    if (Settings->DPI < 10 || Settings->DPI > 5000)
        Settings->DPI = screenDpi;
    return Settings->DPI;
}

platform::ISoundDevice& TMainPanel::Sound() {
    if (!sound_)
        sound_ = env_.CreateSound ? env_.CreateSound() : platform::CreateSoundDevice();
    return *sound_;
}

void TMainPanel::PlayCaptureSound() {
    Guarded([&] {
        if (Settings->AudioNotification && Sound().OutputDeviceCount() > 0)
            Sound().PlayClick();
    });
}

void TMainPanel::FinishCapture() {
    if (Editor) {
        // Our windows may come to the front after a capture without an overlay; the
        // desktop here honours focus requests, so nothing more is needed for that.
        EditorTimerTimer();
        return;
    }
    Guarded([&] {
        if (PanelWasVisible)
            ShowPanel();
    });
    Busy = false;
    Guarded([&] { LoadCursors(); });
    Guarded([&] { ScheduleTrim(); });
}

void TMainPanel::ShowEditor() {
    TMainWin* editor = Editor;
    ApplyTheme(QStringLiteral("Dream"));
    QEventLoop loop;
    HideWatcher watcher(loop);
    editor->installEventFilter(&watcher);
    editor->setWindowModality(Qt::ApplicationModal);
    editor->show();
    ForceForegroundWindow(editor);
    if (editor->isVisible())
        loop.exec();
    if (Editor)
        Editor->removeEventFilter(&watcher);
    ApplySkin();
}

void TMainPanel::EditorTimerTimer() {
    if (!Editor)
        return;
    KeepForeground = false;
    if (editorTimerTag_ != 1) {
        editorTimerTag_ = 1;
        Guarded([&] {
            if (Settings->CaptureDestination == 3 && !AutoFolderValid(Settings->AutoOutputFolder))
                SetDestination(0);
            switch (Settings->CaptureDestination) {
            case 0:
                ShowEditor();
                break;
            case 1:
                if (QClipboard* cb = QGuiApplication::clipboard())
                    cb->setImage(Editor->Frame->ImageEn->Bitmap());
                break;
            case 2:
            case 3:
                if (DirectCapture)
                    ForceForegroundWindow(this);
                Editor->Frame->BntSaveClick(this);
                break;
            case 4:
                if (DirectCapture)
                    ForceForegroundWindow(this);
                Editor->Frame->BntPrintClick(this);
                break;
            default:
                break;
            }
        });
        editorTimerTag_ = 0;
    }
    Guarded([&] {
        if (Editor)
            delete Editor.data();
        Editor = nullptr;
    });
    Guarded([&] {
        if (PanelWasVisible)
            ShowPanel();
    });
    Busy = false;
    Guarded([&] { LoadCursors(); });
    Guarded([&] {
        if (!KeepForeground)
            RestoreForeground();
    });
    Guarded([&] { ScheduleTrim(); });
}

} // namespace zc
