/*
 * Builds zc::EditorContext objects whose hooks are lambdas over this struct's fields. A test sets
 * fields such as the clipboard, the queued answers, the dialog answer or the monitors before an
 * action and reads the recorded lists after it. Every hook captures `this`, so the struct must
 * outlive each context and frame made from it. Screens, the clock and the folders are fixed
 * values, so results do not depend on the machine.
 */
#pragma once
// A frame or editor window with fixed screens, its own settings, a private clipboard and
// message boxes that record instead of blocking.
#include "editor/EditorContext.h"

#include <QMessageBox>
#include <QStringList>

#include <deque>
#include <vector>

struct EditorTestContext {
    zc::TProgramSettings settings;
    QStringList informed;
    QStringList asked;
    // AskYesNoCancel consumes these front first and answers Cancel once the queue is empty.
    std::deque<QMessageBox::StandardButton> answers;
    QImage clipboard;
    // Set when the frame calls ClearCaptureShaped and never reset by the fixture.
    bool shapedCleared = false;
    // DroppedFileData hands out `dropped` only for a path equal to droppedPath. Any other path
    // gets null, so the frame falls back to the disk.
    QByteArray dropped;
    QString droppedPath;
    QRect primary{0, 0, 1920, 1080};
    QRect panelMonitor{0, 0, 1920, 1080};
    // VirtualDesktop is the union of these rectangles. MonitorAt returns the monitor containing
    // the point, or the first one when no monitor contains it.
    QList<QRect> monitors{QRect(0, 0, 1920, 1080)};
    // Save and open dialogs: answered by these (Cancel when empty); every request is kept.
    std::function<bool(zc::SaveDialogRequest&)> saveDialog;
    // Each request is copied here before saveDialog may change it, so the record shows what the
    // frame asked for.
    std::vector<zc::SaveDialogRequest> saveRequests;
    QString openAnswer;
    std::vector<zc::OpenDialogRequest> openRequests;
    QStringList errors;
    // True while a handle returned by HoldPanelBusy is alive. The shared_ptr's deleter clears it
    // when the last copy goes, even though the pointer held is null.
    bool busy = false;
    int settingsShown = 0;
    QDateTime now{QDate(2006, 6, 18), QTime(19, 3, 26)};
    QString fallbackFolder = "/nonexistent-home";
    // Pictures handed to the print and e-mail windows.
    std::vector<QImage> printed, mailed;

    // Every frame made from this context starts with settings.Maximized off.
    EditorTestContext() { settings.Maximized = false; }

    // Each call makes a new context, but all of them read and write the same fields.
    zc::EditorContext Make() {
        zc::EditorContext c;
        c.Settings = &settings;
        c.PrimaryScreen = [this] { return primary; };
        c.PanelMonitor = [this] { return panelMonitor; };
        c.VirtualDesktop = [this] {
            QRect r;
            for (const QRect& m : monitors)
                r |= m;
            return r;
        };
        c.MonitorAt = [this](QPoint p) {
            for (const QRect& m : monitors)
                if (m.contains(p))
                    return m;
            return monitors.front();
        };
        c.LoadCursors = [] {};
        c.ClipboardHasImage = [this] { return !clipboard.isNull(); };
        c.ClipboardImage = [this] { return clipboard; };
        c.SetClipboardImage = [this](const QImage& img) { clipboard = img; };
        c.Inform = [this](const QString& t) { informed << t; };
        c.AskYesNoCancel = [this](const QString& t) {
            asked << t;
            if (answers.empty())
                return QMessageBox::Cancel;
            const auto a = answers.front();
            answers.pop_front();
            return a;
        };
        c.ClearCaptureShaped = [this] { shapedCleared = true; };
        c.DroppedFileData = [this](const QString& path) -> const QByteArray* {
            return path == droppedPath ? &dropped : nullptr;
        };
        c.ShowError = [this](const QString& t) { errors << t; };
        c.SaveDialog = [this](zc::SaveDialogRequest& r) {
            saveRequests.push_back(r);
            return saveDialog ? saveDialog(r) : false;
        };
        c.OpenDialog = [this](const zc::OpenDialogRequest& r) {
            openRequests.push_back(r);
            return openAnswer;
        };
        c.HoldPanelBusy = [this] {
            busy = true;
            return std::shared_ptr<void>(nullptr, [this](void*) { busy = false; });
        };
        c.ShowSettings = [this] { ++settingsShown; };
        c.Now = [this] { return now; };
        // Copied by value here, so changing fallbackFolder after Make does not reach a context
        // that was already made.
        c.FallbackFolder = fallbackFolder;
        c.PrintPicture = [this](const QImage& img, QWidget*) {
            printed.push_back(img);
            // Printing always reports success, and the picture is recorded.
            return zc::PrintOutcome::Printed;
        };
        c.EmailPicture = [this](const QImage& img, QWidget*) { mailed.push_back(img); };
        return c;
    }
};
