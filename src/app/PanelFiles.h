#pragma once
// Opening image files from the panel: the open command and files dropped on the panel.
// Only the first of the dropped files counts; a freshly written one (a browser's download,
// which the browser may delete once the drag ends) is copied into memory at the drop, and
// the file opens 50 ms later, once the program it came from has been released.
#include "app/BusyFlag.h"
#include "viewers/ViewedFile.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QImage;
class QTimer;
class QWidget;

namespace zc {

class TimgFrame;

class PanelFiles : public QObject {
    Q_OBJECT
  public:
    struct Services {
        std::function<BusyFlag::Hold()> HoldBusy;
        std::function<bool()> PanelVisible;
        std::function<void()> HidePanel;
        std::function<void()> ShowPanel;
        // A blocking pause, and one turn of the event loop.
        std::function<void(int ms)> Pause;
        std::function<void()> ProcessPending;
        std::function<void(QWidget* parent, const QString& text)> Inform;
        // Makes an editor, lets `load` fill its frame and, when the frame then holds a
        // picture, shows it modally until it closes; false when nothing was loaded.
        std::function<bool(const std::function<void(TimgFrame&)>& load)> RunNewEditor;
        // Shows the viewer modally; the panel adds the settings and the monitor.
        std::function<void(const ViewedFile& file)> FullScreenViewer;
        // Whether dropped files go to the full-screen viewer instead of the editor.
        std::function<bool()> DropToViewer;
        // What every command of the panel does when it ends (cursors, memory trim).
        std::function<void()> AfterCommand;
        std::function<QDateTime()> Now;
    };

    explicit PanelFiles(Services services, QObject* parent = nullptr);

    void OpenFileMenuClick();
    // From the tray: the menu closes first.
    void OpenFile1Click();
    void DropFileTargetDrop(const QStringList& files);
    void FullPreviewTimerTimer();
    QTimer* FullPreviewTimer() const { return fullPreviewTimer_; }

    // Whether a drag brings a file the panel takes (the first item must be a file).
    static bool Acceptable(const QStringList& names);

    // The dropped file, and its bytes while a copy waits to be opened (null otherwise).
    const QString& DroppedFile() const { return droppedFile_; }
    const QByteArray& DroppedFileData() const { return droppedData_; }
    const QDateTime& DroppedFileDate() const { return droppedDate_; }
    // The in-memory copy of the dropped file when `path` names it; null otherwise.
    const QByteArray* DroppedBytesFor(const QString& path) const;

  private:
    void OpenDroppedFileInEditor();
    void ShowFullScreenViewer(const QString& fileName);

    Services sv_;
    QString droppedFile_;
    QByteArray droppedData_;
    QDateTime droppedDate_;
    QTimer* fullPreviewTimer_ = nullptr;
};

} // namespace zc
