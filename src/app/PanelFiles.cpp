#include "app/PanelFiles.h"

#include "editor/EditorImageLoader.h"
#include "editor/UimgFrame.h"
#include "util/Guarded.h"
#include "util/OrvikUtils.h"
#include "view/ResponsiveWait.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QThread>
#include <QTimer>

#include <cstdlib>
#include <memory>

namespace zc {

namespace {

constexpr const char* kUnknownFormat = "无法识别的格式!";
constexpr const char* kUnknownFormatFromBrowser =
    "无法识别的格式!\r如果此图象是从  Web 浏览器中拖入的，请确定下载进程是已完成的。";
// A file written this recently may be a browser's temporary copy that goes with the drag.
constexpr qint64 kFreshFileSeconds = 60;
// No picture the editor can hold comes near this; a larger fresh file (a video being
// written, say) is opened by name rather than read into memory whole.
constexpr qint64 kMaxDropCopyBytes = 1LL << 30;

} // namespace

PanelFiles::PanelFiles(Services services, QObject* parent) : QObject(parent), sv_(std::move(services)) {
    fullPreviewTimer_ = new QTimer(this);
    fullPreviewTimer_->setSingleShot(true);
    fullPreviewTimer_->setInterval(50);
    connect(fullPreviewTimer_, &QTimer::timeout, this, [this] { Guarded([&] { FullPreviewTimerTimer(); }); });
}

bool PanelFiles::Acceptable(const QStringList& names) {
    return !names.isEmpty() && QFileInfo(names.first()).isFile();
}

const QByteArray* PanelFiles::DroppedBytesFor(const QString& path) const {
    return !droppedData_.isNull() && path == droppedFile_ ? &droppedData_ : nullptr;
}

void PanelFiles::OpenFileMenuClick() {
    {
        const BusyFlag::Hold busy = sv_.HoldBusy();
        const bool wasVisible = sv_.PanelVisible();
        Guarded([&] {
            sv_.RunNewEditor([](TimgFrame& frame) { frame.BntOpenClick(); });
            if (wasVisible)
                sv_.ShowPanel();
        });
    }
    Guarded([&] { sv_.AfterCommand(); });
}

void PanelFiles::OpenFile1Click() {
    sv_.ProcessPending();
    sv_.Pause(150);
    sv_.ProcessPending();
    sv_.ProcessPending();
    OpenFileMenuClick();
}

void PanelFiles::DropFileTargetDrop(const QStringList& files) {
    if (!Acceptable(files))
        return;
    droppedFile_ = files.first();
    droppedData_ = QByteArray();
    droppedDate_ = QDateTime();
    const QDateTime modified = GetFileDateTime(droppedFile_);
    if (modified.isValid() && std::abs(modified.secsTo(sv_.Now())) < kFreshFileSeconds &&
        GetFileSizeByName(droppedFile_) <= kMaxDropCopyBytes) {
        // The wait for the writer to let go and the read itself (up to a gigabyte) run on a
        // worker; the copy must be whole before the drop returns and the browser deletes it.
        struct Copy {
            QByteArray bytes;
            bool whole = false;
        };
        auto copy = std::make_shared<Copy>();
        const QString path = droppedFile_;
        const bool finished = WaitResponsive(nullptr, QStringLiteral("正在读取拖入的文件……"), [copy, path] {
            WaitWhileFileLocked(path, [](int ms) { QThread::msleep(ulong(ms)); });
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                return;
            QByteArray bytes = file.readAll();
            if (file.error() == QFileDevice::NoError && bytes.size() == file.size()) {
                // An empty file still counts as a copy: it is what was dropped.
                copy->bytes = bytes.isNull() ? QByteArray("", 0) : std::move(bytes);
                copy->whole = true;
            }
        });
        if (!finished) { // the user gave up on this drop
            droppedFile_.clear();
            return;
        }
        if (copy->whole) {
            droppedData_ = std::move(copy->bytes);
            droppedDate_ = modified;
        }
    }
    fullPreviewTimer_->start();
}

void PanelFiles::FullPreviewTimerTimer() {
    fullPreviewTimer_->stop();
    {
        const BusyFlag::Hold busy = sv_.HoldBusy();
        const bool wasVisible = sv_.PanelVisible();
        Guarded([&] {
            if (wasVisible)
                sv_.HidePanel();
            sv_.Pause(100);
            if (QFileInfo(droppedFile_).isFile() || !droppedData_.isNull()) {
                if (sv_.DropToViewer())
                    ShowFullScreenViewer(droppedFile_);
                else
                    OpenDroppedFileInEditor();
            }
        });
        droppedData_ = QByteArray();
        droppedDate_ = QDateTime();
        if (wasVisible)
            Guarded([&] { sv_.ShowPanel(); });
    }
    Guarded([&] { sv_.AfterCommand(); });
}

void PanelFiles::OpenDroppedFileInEditor() {
    const QString file = droppedFile_;
    bool cancelled = false;
    if (!sv_.RunNewEditor([&file, &cancelled](TimgFrame& frame) {
            frame.OpenImageFile(file);
            cancelled = frame.LastOpenCancelled;
        }) &&
        !cancelled)
        sv_.Inform(nullptr, QString::fromUtf8(kUnknownFormat));
}

void PanelFiles::ShowFullScreenViewer(const QString& fileName) {
    Guarded([&] {
        const QByteArray* bytes = DroppedBytesFor(fileName);
        // Decoded on a worker, which may outlive a cancel: it owns what it reads and writes.
        auto loaded = std::make_shared<ViewedFile>();
        const QByteArray copy = bytes ? *bytes : QByteArray();
        const bool fromMemory = bytes != nullptr;
        if (!WaitResponsive(nullptr, QStringLiteral("正在打开“%1”……").arg(QFileInfo(fileName).fileName()),
                            [loaded, fileName, copy, fromMemory] {
                                QString error;
                                loaded->image = LoadImageForEditor(
                                    fileName, &error, fromMemory ? &copy : nullptr, &loaded->params);
                            }))
            return; // the user gave up: nothing to say
        ViewedFile file = std::move(*loaded);
        if (file.image.isNull()) {
            sv_.Inform(nullptr, QString::fromUtf8(kUnknownFormatFromBrowser));
            return;
        }
        file.fileName = fileName;
        // What was read: the copy taken at the drop, or the file as it is now.
        file.fileBytes = bytes ? bytes->size() : GetFileSizeByName(fileName);
        file.fileDate = bytes ? droppedDate_ : GetFileDateTime(fileName);
        if (sv_.FullScreenViewer)
            sv_.FullScreenViewer(file);
    });
}

} // namespace zc
