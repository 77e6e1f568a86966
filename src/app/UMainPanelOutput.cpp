// Where a capture goes: the Output menus, the capture sound and DPI, and the delivery of
// the finished capture (the editor window is made only for the editor destination).
#include "app/CaptureDecoration.h"
#include "app/CaptureRun.h"
#include "app/HideWatcher.h"
#include "app/PanelFiles.h"
#include "app/PanelIcons.h"
#include "app/PanelMenus.h"
#include "app/Themes.h"
#include "app/UMainPanel.h"
#include "capture/CaptureServices.h"
#include "codecs/ImageCodecs.h"
#include "editor/EditorContext.h"
#include "editor/UMainWin.h"
#include "editor/UimgFrame.h"
#include "effects/UCommentSettings.h"
#include "effects/UEdgeSettings.h"
#include "output/DeliverCapture.h"
#include "output/PrintWindowHandoff.h"
#include "output/USaveImageDialog.h"
#include "platform/desktop/DesktopNotifier.h"
#include "platform/desktop/Sound.h"
#include "platform/desktop/WindowInput.h"
#include "tools/UColorPicker.h"
#include "util/Guarded.h"
#include "util/OrvikUtils.h"
#include "util/OrvikWidgetUtils.h"
#include "view/Cursors.h"
#include "view/TextReadingWait.h"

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

bool TMainPanel::AutoFolderValid(const QString& folder) {
    return !folder.isEmpty() && QFileInfo(folder).isDir();
}

void TMainPanel::UpdateOutputMenu() {
    Guarded([&] {
        TProgramSettings& settings = *Settings();
        // An auto-save destination whose folder has gone missing falls back to the editor here, so
        // the menu never marks a destination that cannot work.
        if (Destination() == CaptureDestination::AutoSave && !AutoFolderValid(settings.AutoOutputFolder))
            settings.CaptureDestination = ToInt(CaptureDestination::Editor);
        const CaptureDestination current = Destination();
        menus_->ShowDestination(current);
        // Before ready_ the settings are not written back, so menu setup at start does not save
        // them.
        if (ready_)
            SaveSettings();
        if (QToolButton* button = Button("BntOutput")) {
            button->setIcon(PanelIcon(DestinationImage(current)));
            QString hint = QStringLiteral("输出");
            // The tooltip gets one arrow and caption for each table row that matches the
            // destination in force.
            for (const DestinationRow& d : kDestinationTable)
                if (d.destination == current)
                    hint += QStringLiteral(" -> ") + QString::fromUtf8(d.caption);
            button->setToolTip(hint);
        }
    });
}

void TMainPanel::SetDestination(CaptureDestination destination) {
    Settings()->CaptureDestination = ToInt(destination);
    UpdateOutputMenu();
}

CaptureDestination TMainPanel::Destination() const {
    return DestinationFromInt(Settings()->CaptureDestination);
}

void TMainPanel::ToAutoSaveMenuClick() {
    if (!AutoFolderValid(Settings()->AutoOutputFolder)) {
        env_.Inform(
            this,
            QStringLiteral(
                "用于“自动保存”的输出文件夹未指定或无效。\r\r请首先在“设置”中指定一个有效的输出文件夹。"));
        // Settings are opened for the user to choose a folder; auto-save is chosen only if the
        // folder is valid when they close.
        ShowSettings(true);
        if (!AutoFolderValid(Settings()->AutoOutputFolder)) {
            UpdateOutputMenu(); // the check marks return to the destination in force
            return;
        }
    }
    SetDestination(CaptureDestination::AutoSave);
}

void TMainPanel::IncludeMouseMenuClick() {
    Settings()->DisplayMouseCursor = !Settings()->DisplayMouseCursor;
}

QRect TMainPanel::PanelMonitorRect() const {
    // The monitor under the centre of the panel's frame, which dialogs and the editor are placed
    // on.
    const QPoint c = frameGeometry().center();
    return MonitorRectAtPoint(c.x(), c.y());
}

void TMainPanel::EffectsMenuClick() {
    // The busy hold lasts while the dialog is open, so hot key captures are refused meanwhile.
    const BusyFlag::Hold busy = busy_.Raise();
    Guarded(
        [&] { ShowEdgeSettings(DialogOwner(), *Settings(), false, PanelMonitorRect(), ProgramFolder()); });
}

void TMainPanel::CaptionMenuClick() {
    const BusyFlag::Hold busy = busy_.Raise();
    Guarded([&] { ShowCommentSettings(DialogOwner(), *Settings(), false, PanelMonitorRect()); });
}

int TMainPanel::OutputDPI() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Falls back to 96 when there is no primary screen.
    const int screenDpi = screen ? qRound(screen->logicalDotsPerInch()) : 96;
    TProgramSettings& settings = *Settings();
    if (settings.UseScreenDPI)
        return screenDpi;
    // A stored DPI outside 10..5000 is replaced by the screen's and kept: a stored 0 on a 96 DPI
    // screen becomes 96 and is returned from then on. UseScreenDPI returns the screen's value
    // without touching the stored one.
    if (settings.DPI < 10 || settings.DPI > 5000)
        settings.DPI = screenDpi;
    return settings.DPI;
}

platform::ISoundDevice& TMainPanel::Sound() {
    // The device is made on first use only, from the environment's factory when one is given.
    if (!sound_)
        sound_ = env_.CreateSound ? env_.CreateSound() : platform::CreateSoundDevice();
    return *sound_;
}

void TMainPanel::PlayCaptureSound() {
    Guarded([&] {
        if (Settings()->AudioNotification && Sound().OutputDeviceCount() > 0)
            Sound().PlayClick();
    });
}

void TMainPanel::FinishCapture(CaptureRun& run) {
    // Read before delivery, since Deliver takes the picture out of the run and HasPicture is false
    // afterwards.
    const bool delivered = run.HasPicture();
    if (delivered)
        Guarded([&] { Deliver(run); });
    else
        run.Answer(ExitCode::Cancelled, QStringLiteral("已取消"));
    // Whatever went wrong on the way, whoever waits hears of it.
    run.Answer(ExitCode::Failed, QStringLiteral("未能送达"));
    // Whatever happened above, the capture is done with.
    run.TakePicture();
    Guarded([&] {
        if (run.PanelWasVisible())
            ShowPanel();
    });
    Guarded([&] { LoadCursors(); });
    // Only a delivered capture hands the foreground back, and only when the destination did not
    // ask to keep it.
    if (delivered)
        Guarded([&] {
            if (!run.KeepForeground)
                RestoreForeground(run);
        });
    Guarded([&] { ScheduleTrim(); });
}

// Every caption and shape callback holds look by reference, so look must outlive the editor.
// RunEditor blocks until the editor is deleted, which keeps that true for the run's look in
// ShowEditor and for the local one in RunNewEditor.
EditorContext TMainPanel::MakeEditorContext(CaptureLook& look) {
    EditorContext ctx;
    ctx.Settings = Settings();
    ctx.PanelMonitor = [this] { return PanelMonitorRect(); };
    ctx.LoadCursors = [] { zc::LoadCursors(); };
    // The outline of the capture the editor shows, while the picture keeps its size.
    ctx.ShapedCaptureMatches = [&look](QSize size) { return look.Shape.Fits(size); };
    ctx.ShapedCaptureRegion = [&look] { return look.Shape.Region; };
    ctx.ClearCaptureShaped = [&look] { look.Shape.Shaped = false; };
    ctx.ProgramFolder = ProgramFolder();
    ctx.DataFolder = DataFolder();
    ctx.ShowSettings = [this] { ShowSettings(false); };
    ctx.ShowHelp = [this] { MenuHelpClick(); };
    ctx.ShowTutorial = [this] { MenuTutorialClick(); };
    ctx.ShowAbout = [this] { AboutMenuClick(); };
    ctx.Inform = [this](const QString& text) { env_.Inform(editor_, text); };
    // A shared hold: the panel stays busy as long as the editor keeps any copy of the returned
    // pointer.
    ctx.HoldPanelBusy = [this] { return std::make_shared<BusyFlag::Hold>(busy_.Raise()); };
    ctx.AskCaptionText = [this, &look] { decoration_->AskCaptionText(look, false, true); };
    ctx.CaptionText = [&look] { return look.CaptionText; };
    ctx.ApplyCaption = [this, &look](QImage& picture) { decoration_->ApplyCaption(look, picture, true); };
    ctx.Now = [this] { return Now(); };
    // A dropped file's bytes, copied at the drop, stand in for the file itself.
    ctx.DroppedFileData = [this](const QString& path) { return files_->DroppedBytesFor(path); };
    // The screen colour picker is offered to the editor only when the colour picker command is
    // available.
    if (env_.OpenDialog)
        ctx.OpenDialog = env_.OpenDialog;
    // The canvas dialog's screen picker, without the result dialog.
    if (CommandAvailable(CaptureCommand::ColorPicker))
        ctx.PickScreenColour = [this] { return PickScreenColour(Grabber(), ToolServices()); };
    return ctx;
}

void TMainPanel::ShowEditor(QImage capture, CaptureLook& look) {
    // Owned here; a QPointer, as the window may go with the application while it is open.
    QPointer<TMainWin> editor = new TMainWin(MakeEditorContext(look));
    // If the picture cannot be loaded, the window is deleted and the capture is dropped with it.
    if (!editor->Frame->LoadCaptureImage(capture, OutputDPI())) {
        delete editor.data();
        return;
    }
    capture = QImage(); // the editor holds the picture now
    RunEditor(editor);
}

bool TMainPanel::RunNewEditor(const std::function<void(TimgFrame&)>& load) {
    // A file has no capture of its own: its caption lives as long as its editor.
    CaptureLook look;
    QPointer<TMainWin> editor = new TMainWin(MakeEditorContext(look));
    // Set before loading, so messages raised while the file loads are parented to this editor.
    editor_ = editor;
    editor->Frame->ImageEn->Clear();
    load(*editor->Frame);
    if (editor && !editor->Frame->ImageEn->IsEmpty()) {
        RunEditor(editor);
        return true;
    }
    delete editor.data();
    editor_ = nullptr;
    return false;
}

// Blocks until the editor is hidden. HideWatcher ends the local loop, and the window is modal to
// the whole application meanwhile. The editor gets its own theme for as long as it is open, and
// the panel's skin comes back after.
void TMainPanel::RunEditor(QPointer<TMainWin> editor) {
    editor_ = editor;
    ApplyTheme(QStringLiteral("Dream"));
    QEventLoop loop;
    HideWatcher watcher(loop);
    editor->installEventFilter(&watcher);
    editor->setWindowModality(Qt::ApplicationModal);
    editor->show();
    ForceForegroundWindow(editor);
    // If the window was already gone or never became visible, the loop is skipped, since nothing
    // would end it.
    if (editor && editor->isVisible())
        loop.exec();
    if (editor) {
        editor->removeEventFilter(&watcher);
        // Deleted here only if still alive; editor_ is cleared after, so later messages no longer
        // go to it.
        delete editor.data();
    }
    editor_ = nullptr;
    ApplySkin();
}

void TMainPanel::Deliver(CaptureRun& run) {
    TProgramSettings& settings = *Settings();
    const CaptureRequest* request = run.Request();
    // A request's own destination leaves the program's choice as it is.
    if (!request && Destination() == CaptureDestination::AutoSave &&
        !AutoFolderValid(settings.AutoOutputFolder))
        SetDestination(CaptureDestination::Editor);
    // A request's destination is resolved against the program's choice, which the line above may
    // just have reset from auto-save to the editor.
    const CaptureDestination destination =
        request ? RequestedDestination(*request, Destination()) : Destination();
    // For a direct run, every destination except the editor and the clipboard first has the panel
    // brought to the foreground.
    if (run.Direct() && destination != CaptureDestination::Editor &&
        destination != CaptureDestination::Clipboard)
        ForceForegroundWindow(this);

    DeliveryServices sv;
    sv.ShowInEditor = [this, &run](QImage picture) { ShowEditor(std::move(picture), run.Look()); };
    // Environment hooks replace each default; without one, the system clipboard, the save dialog,
    // the print window, a message box or the desktop's URL handler is used.
    sv.SetClipboardImage = env_.SetClipboardImage ? env_.SetClipboardImage : [](const QImage& image) {
        if (QClipboard* cb = QGuiApplication::clipboard())
            cb->setImage(image);
    };
    sv.SaveDialog = env_.SaveDialog ? env_.SaveDialog
                                    : [this](SaveDialogRequest& r) { return ShowSaveImageDialog(this, r); };
    sv.Print = [this](const QImage& image) {
        if (!env_.Print)
            return ShowPrintWindow(image, *Settings(), true, this);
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
    sv.RecognizeText = [this](const QImage& picture) { return ReadCaptureText(picture); };
    sv.SetClipboardText = env_.SetClipboardText ? env_.SetClipboardText : [](const QString& text) {
        if (QClipboard* cb = QGuiApplication::clipboard())
            cb->setText(text);
    };
    sv.Names = DefaultFileNameEnvironment();
    sv.Names.Now = env_.Now;
    // Used when no other folder is found for a file name.
    sv.Names.FallbackFolder = QDir::homePath();
    sv.ImageExtensions = codecs::ImageExtensions();

    // Where the picture goes out of sight, a notification says it arrived. Shares the pixels.
    const QImage shown =
        settings.ShowNotification && (destination != CaptureDestination::Editor ||
                                      (request && request->Destination == RequestDestination::File))
            ? run.PeekPicture()
            : QImage();
    // A request carries its own answer callback; the plain path delivers to the destination chosen
    // above. Both take the picture out of the run, so the notification copy above must be made
    // first.
    const DeliveryOutcome outcome =
        request ? DeliverRequested(run.TakePicture(), *request, Destination(), settings, std::move(sv),
                                   [&run](ExitCode code, const QString& text) { run.Answer(code, text); })
                : DeliverCapture(run.TakePicture(), destination, settings, sv);
    // Makes FinishCapture skip handing the foreground back to the earlier window.
    if (outcome.KeepForeground)
        run.KeepForeground = true;
    // No notification when the picture ended up shown in the editor anyway.
    if (!shown.isNull() && !outcome.ShownInEditor)
        Guarded([&] { NotifyDelivered(outcome, shown); });
}

// The capture's text, read off the GUI thread; the panel answers while it is read, and the
// progress window's "取消" ends the wait (the capture then goes to the editor).
TextReading TMainPanel::ReadCaptureText(const QImage& picture) {
    return ToTextReading(ReadTextResponsively(this, picture));
}

// The first fact in the outcome picks the notice, in this order: copied image, copied text, saved
// file, printed. An outcome with none of them means cancelled, and nothing is shown.
void TMainPanel::NotifyDelivered(const DeliveryOutcome& outcome, const QImage& picture) {
    DesktopNotice notice;
    notice.picture = picture;
    const QString size = QStringLiteral("%1 × %2").arg(picture.width()).arg(picture.height());
    if (outcome.Copied) {
        notice.summary = QStringLiteral("已复制到剪贴板");
        notice.body = size;
    } else if (!outcome.CopiedText.isEmpty()) {
        constexpr int kShown = 120;
        notice.summary = QStringLiteral("文字已复制到剪贴板");
        // Long recognised text is cut for the notice: 300 characters show as the first 120
        // followed by an ellipsis.
        notice.body = outcome.CopiedText.size() > kShown ? outcome.CopiedText.left(kShown) + QChar(0x2026)
                                                         : outcome.CopiedText;
    } else if (!outcome.SavedFile.isEmpty()) {
        const QFileInfo file(outcome.SavedFile);
        notice.summary = QStringLiteral("已保存");
        notice.body = file.fileName() + QLatin1Char('\n') + size;
        // The saved file's absolute path and folder go with the notice.
        notice.file = file.absoluteFilePath();
        notice.folder = file.absolutePath();
    } else if (outcome.Printed) {
        notice.summary = QStringLiteral("已发送到打印机");
        notice.body = size;
    } else {
        return; // cancelled: nothing arrived anywhere
    }
    if (env_.Notify)
        env_.Notify(notice);
    else
        DesktopNotifier::Instance().Show(notice);
}

} // namespace zc
