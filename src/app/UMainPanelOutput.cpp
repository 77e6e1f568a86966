// Where a capture goes: the Output menus, the capture sound and DPI, and the delivery of
// the finished capture (the editor window is made only for the editor destination).
#include "app/PanelIcons.h"
#include "app/Themes.h"
#include "app/UMainPanel.h"
#include "codecs/ImageCodecs.h"
#include "editor/EditorContext.h"
#include "editor/UMainWin.h"
#include "editor/UimgFrame.h"
#include "effects/UCaptionBar.h"
#include "effects/UCommentSettings.h"
#include "effects/UEdgeEffects.h"
#include "effects/UEdgeSettings.h"
#include "effects/UMultilineInput.h"
#include "output/DeliverCapture.h"
#include "output/PrintWindowHandoff.h"
#include "output/USaveImageDialog.h"
#include "platform/desktop/Sound.h"
#include "util/Guarded.h"
#include "util/OrvikUtils.h"
#include "util/OrvikWidgetUtils.h"
#include "view/Cursors.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QToolButton>
#include <QUrl>

namespace zc {
namespace {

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
        for (const DestinationRow& d : kDestinationTable) {
            QAction* a =
                menu->addAction(PanelIcon(imgOutput + ToInt(d.destination)), QString::fromUtf8(d.caption));
            a->setObjectName(QLatin1String(panel ? d.panelItem : d.trayItem));
            a->setCheckable(true);
            const CaptureDestination destination = d.destination;
            connect(a, &QAction::triggered, this, [this, destination] {
                Guarded([&] {
                    if (destination == CaptureDestination::AutoSave)
                        ToAutoSaveMenuClick();
                    else
                        SetDestination(destination);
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
        if (Destination() == CaptureDestination::AutoSave && !AutoFolderValid(Settings->AutoOutputFolder))
            Settings->CaptureDestination = ToInt(CaptureDestination::Editor);
        const CaptureDestination current = Destination();
        for (const DestinationRow& d : kDestinationTable) {
            const bool checked = d.destination == current;
            const int image = imgOutput + ToInt(d.destination);
            for (QAction* a : {outputList_->findChild<QAction*>(QLatin1String(d.panelItem)),
                               trayOutput_->findChild<QAction*>(QLatin1String(d.trayItem))}) {
                if (!a)
                    continue;
                a->setChecked(checked);
                // The style shows a checked item with an icon only by a faint frame.
                a->setIcon(checked ? CheckedPanelIcon(image) : PanelIcon(image));
            }
        }
        QToolButton* button = Button("BntOutput");
        if (button)
            button->setIcon(PanelIcon(imgOutput + ToInt(current)));
        if (PanelReady)
            SaveSettings();
        if (button) {
            QString hint = QStringLiteral("输出");
            for (const DestinationRow& d : kDestinationTable) {
                QAction* a = outputList_->findChild<QAction*>(QLatin1String(d.panelItem));
                if (a && a->isChecked()) {
                    hint += QStringLiteral(" -> ") + QString::fromUtf8(d.caption);
                    break;
                }
            }
            button->setToolTip(hint);
        }
    });
}

void TMainPanel::SetDestination(CaptureDestination destination) {
    Settings->CaptureDestination = ToInt(destination);
    UpdateOutputMenu();
}

CaptureDestination TMainPanel::Destination() const {
    return DestinationFromInt(Settings ? Settings->CaptureDestination : 0);
}

void TMainPanel::ToAutoSaveMenuClick() {
    if (!AutoFolderValid(Settings->AutoOutputFolder)) {
        env_.Inform(
            this,
            QStringLiteral(
                "用于“自动保存”的输出文件夹未指定或无效。\r\r请首先在“设置”中指定一个有效的输出文件夹。"));
        ShowSettings(true);
        if (!AutoFolderValid(Settings->AutoOutputFolder)) {
            UpdateOutputMenu(); // the check marks return to the destination in force
            return;
        }
    }
    SetDestination(CaptureDestination::AutoSave);
}

void TMainPanel::IncludeMouseMenuClick() {
    Settings->DisplayMouseCursor = !Settings->DisplayMouseCursor;
}

QRect TMainPanel::PanelMonitorRect() const {
    const QPoint c = frameGeometry().center();
    return MonitorRectAtPoint(c.x(), c.y());
}

void TMainPanel::EffectsMenuClick() {
    const bool wasBusy = Busy;
    Busy = true;
    Guarded([&] { ShowEdgeSettings(DialogOwner(), *Settings, false, PanelMonitorRect(), ProgramFolder); });
    Busy = wasBusy;
}

void TMainPanel::CaptionMenuClick() {
    const bool wasBusy = Busy;
    Busy = true;
    Guarded([&] { ShowCommentSettings(DialogOwner(), *Settings, false, PanelMonitorRect()); });
    Busy = wasBusy;
}

void TMainPanel::AskCaptionText(bool appWindow, bool force) {
    CaptionText.clear();
    if (!Settings->UseCaption && !force)
        return;
    Guarded([&] {
        if (env_.CaptionPrompt) {
            CaptionText = env_.CaptionPrompt(this, appWindow);
            return;
        }
        TMyMultilineInput prompt(appWindow ? nullptr : QApplication::activeWindow());
        if (appWindow) {
            prompt.setWindowFlag(Qt::Dialog, true); // a window of its own in the taskbar
            // Asked while a capture overlay may still cover the screen.
            prompt.setWindowFlag(Qt::WindowStaysOnTopHint, true);
        }
        prompt.setWindowModality(Qt::ApplicationModal);
        prompt.ShowOptions = [this](QWidget* owner) {
            ShowCommentSettings(owner, *Settings, true, PanelMonitorRect());
        };
        prompt.exec();
        if (prompt.Accepted)
            CaptionText = prompt.CaptionValue();
    });
}

void TMainPanel::ApplyEdgeEffects(QImage& bitmap, bool force) {
    Guarded([&] {
        if (!EdgeEffectsWanted(*Settings, force))
            return;
        // CaptureBackColor is kept as stored colours are: 0x00BBGGRR.
        const QRgb key =
            qRgb(CaptureBackColor & 0xff, (CaptureBackColor >> 8) & 0xff, (CaptureBackColor >> 16) & 0xff);
        DrawEdgeEffects(bitmap, EdgeEffectsFromSettings(
                                    *Settings, key, [](const QString& f) { return QFileInfo(f).isFile(); }));
    });
}

void TMainPanel::ApplyCaption(QImage& bitmap, bool force) {
    Guarded([&] {
        if ((!Settings->UseCaption && !force) || CaptionText.isEmpty())
            return;
        if (CaptionText == QLatin1String("~"))
            CaptionText.clear();
        // Each line was stored ended by CR LF; the last break closes the text, it adds no line.
        QString text = CaptionText;
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        if (text.endsWith(QLatin1Char('\n')))
            text.chop(1);
        if (bitmap.format() != QImage::Format_RGB32)
            bitmap = bitmap.convertToFormat(QImage::Format_RGB32);
        const TProgramSettings& s = *Settings;
        const QString info = CaptionInfoLine(s.CaptionComputerName, s.CaptionUsername, s.CaptionDateTime,
                                             GetComputerNameText(), GetUserNameText(), Now());
        DrawCaptionBar(bitmap, info, text, CaptionStyleFromSettings(s));
    });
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
    if (HasCapture()) {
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

EditorContext TMainPanel::MakeEditorContext() {
    EditorContext ctx;
    ctx.Settings = Settings.get();
    ctx.PanelMonitor = [this] { return PanelMonitorRect(); };
    ctx.LoadCursors = [] { zc::LoadCursors(); };
    // The region's right and bottom edges are the picture's size: it starts at the picture's origin.
    ctx.ShapedCaptureMatches = [this](QSize size) {
        const QRect b = CaptureRegionBounds;
        return CaptureShaped && HasCaptureRegion && QSize(b.x() + b.width(), b.y() + b.height()) == size;
    };
    ctx.ShapedCaptureRegion = [this] { return HasCaptureRegion ? CaptureRegion : QRegion(); };
    ctx.ClearCaptureShaped = [this] { CaptureShaped = false; };
    ctx.ProgramFolder = ProgramFolder;
    ctx.DataFolder = DataFolder;
    ctx.ShowSettings = [this] { ShowSettings(false); };
    ctx.ShowHelp = [this] { MenuHelpClick(); };
    ctx.ShowTutorial = [this] { MenuTutorialClick(); };
    ctx.ShowAbout = [this] { AboutMenuClick(); };
    ctx.Inform = [this](const QString& text) { env_.Inform(Editor, text); };
    ctx.PanelBusy = [this] { return Busy; };
    ctx.SetPanelBusy = [this](bool busy) { Busy = busy; };
    ctx.AskCaptionText = [this] { AskCaptionText(false, true); };
    ctx.CaptionText = [this] { return CaptionText; };
    ctx.ApplyCaption = [this](QImage& picture) { ApplyCaption(picture, true); };
    ctx.Now = [this] { return Now(); };
    // A dropped file's bytes, copied at the drop, stand in for the file itself.
    ctx.DroppedFileData = [this](const QString& path) { return DroppedBytesFor(path); };
    if (env_.OpenDialog)
        ctx.OpenDialog = env_.OpenDialog;
    return ctx;
}

void TMainPanel::ShowEditor(QImage capture) {
    // Owned here; a QPointer, as the window may go with the application while it is open.
    QPointer<TMainWin> editor = new TMainWin(MakeEditorContext());
    if (!editor->Frame->LoadCaptureImage(capture, OutputDPI())) {
        delete editor.data();
        return;
    }
    capture = QImage(); // the editor holds the picture now
    RunEditor(editor);
}

void TMainPanel::RunEditor(QPointer<TMainWin> editor) {
    Editor = editor;
    ApplyTheme(QStringLiteral("Dream"));
    QEventLoop loop;
    HideWatcher watcher(loop);
    editor->installEventFilter(&watcher);
    editor->setWindowModality(Qt::ApplicationModal);
    editor->show();
    ForceForegroundWindow(editor);
    if (editor && editor->isVisible())
        loop.exec();
    if (editor) {
        editor->removeEventFilter(&watcher);
        delete editor.data();
    }
    Editor = nullptr;
    ApplySkin();
}

void TMainPanel::Deliver() {
    if (Destination() == CaptureDestination::AutoSave && !AutoFolderValid(Settings->AutoOutputFolder))
        SetDestination(CaptureDestination::Editor);
    const CaptureDestination destination = Destination();
    if (DirectCapture && destination != CaptureDestination::Editor &&
        destination != CaptureDestination::Clipboard)
        ForceForegroundWindow(this);

    DeliveryServices sv;
    sv.ShowInEditor = [this](QImage picture) { ShowEditor(std::move(picture)); };
    sv.SetClipboardImage = env_.SetClipboardImage ? env_.SetClipboardImage : [](const QImage& image) {
        if (QClipboard* cb = QGuiApplication::clipboard())
            cb->setImage(image);
    };
    sv.SaveDialog = env_.SaveDialog ? env_.SaveDialog
                                    : [this](SaveDialogRequest& r) { return ShowSaveImageDialog(this, r); };
    sv.Print = [this](const QImage& image) {
        if (!env_.Print)
            return ShowPrintWindow(image, *Settings, true, this);
        env_.Print(image);
        return PrintOutcome::Printed;
    };
    sv.Inform = [this](const QString& text) { env_.Inform(this, text); };
    sv.ShowError = [this](const QString& text) {
        if (env_.ShowError)
            env_.ShowError(this, text);
        else
            QMessageBox::critical(this, QStringLiteral("Zembrite Capture"), text);
    };
    sv.ShowSettings = [this] { ShowSettings(true); };
    sv.OpenFolder = env_.OpenFolder ? env_.OpenFolder : [](const QString& folder) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    };
    sv.Names = DefaultFileNameEnvironment();
    sv.Names.Now = env_.Now;
    sv.Names.FallbackFolder = QDir::homePath();
    sv.ImageExtensions = codecs::ImageExtensions();

    QImage capture = std::move(capture_);
    capture_ = QImage();
    const DeliveryOutcome outcome = DeliverCapture(std::move(capture), destination, *Settings, sv);
    if (outcome.KeepForeground)
        KeepForeground = true;
}

void TMainPanel::EditorTimerTimer() {
    if (!HasCapture())
        return;
    KeepForeground = false;
    if (editorTimerTag_ != 1) {
        editorTimerTag_ = 1;
        Guarded([&] { Deliver(); });
        editorTimerTag_ = 0;
    }
    // Whatever happened above, the capture is done with.
    capture_ = QImage();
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
