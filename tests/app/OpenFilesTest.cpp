// Opening files from the panel: the open command, the drop target's rules, the in-memory
// copy of a freshly written file and the messages for what cannot be read.
#include "app/PanelFixture.h"
#include "codecs/ImageCodecs.h"
#include "editor/UimgFrame.h"
#include "util/OrvikUtils.h"
#include "view/ImageView.h"

#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QProgressDialog>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

using namespace zc;
using namespace zc::fixtures;

namespace {

// Writes a solid dark-cyan PNG of the given size into the temporary folder and returns its path; a
// failed save is only an EXPECT, so the test goes on with a path that may hold nothing.
QString WriteImage(const QTemporaryDir& dir, const QString& name, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString path = dir.filePath(name);
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
}

// Records the size of the picture the editor shows once it appears, then closes it.
void CloseEditorWhenShown(QSize* shown) {
    // A zero-delay shot fires only while an event loop runs, and each caller checks `shown` as
    // soon as its open call returns, so that call must process events until the editor has been
    // shown and closed here.
    QTimer::singleShot(0, [shown] {
        if (TMainWin* w = TMainWin::EditorWindow(); w && w->isVisible()) {
            *shown = w->Frame->ImageEn->Bitmap().size();
            w->close();
        } else {
            // Not visible yet: schedule another zero-delay check instead of blocking, so the
            // opening code keeps running between polls.
            CloseEditorWhenShown(shown);
        }
    });
}

// Sends a synthetic drag-enter carrying the paths as local file URLs straight to the widget and
// reports whether its handler accepted it.
bool DragAccepted(QWidget* target, const QStringList& paths) {
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& p : paths)
        urls << QUrl::fromLocalFile(p);
    data.setUrls(urls);
    QDragEnterEvent event(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    // Starts refused so that only the target's own handler can turn it into an acceptance;
    // sendEvent delivers synchronously, so the answer is ready on return.
    event.setAccepted(false);
    QCoreApplication::sendEvent(target, &event);
    return event.isAccepted();
}

TEST(OpenFiles, OnlyTheFirstDroppedFileCountsAndFoldersAreRefused) {
    PanelFixture f;
    auto panel = f.Make();
    const QString a = WriteImage(f.root, "a.png", {3, 2});
    const QString b = WriteImage(f.root, "b.png", {5, 5});
    // Accepted although a second file rides along with the first.
    EXPECT_TRUE(DragAccepted(panel.get(), {a, b}));
    EXPECT_FALSE(DragAccepted(panel.get(), {f.root.path(), a})); // a folder first
    // A path that does not exist is refused just like a folder.
    EXPECT_FALSE(DragAccepted(panel.get(), {f.root.filePath("missing.png")}));

    // Dropping the refused list directly records no file and leaves the preview timer idle.
    panel->Files().DropFileTargetDrop({f.root.path(), a});
    EXPECT_FALSE(panel->Files().FullPreviewTimer()->isActive());
    EXPECT_TRUE(panel->Files().DroppedFile().isEmpty());

    // From the two paths only `a` is taken, and opening waits for the preview timer.
    panel->Files().DropFileTargetDrop({a, b});
    EXPECT_EQ(panel->Files().DroppedFile(), a);
    EXPECT_TRUE(panel->Files().FullPreviewTimer()->isActive());
    QSize shown;
    CloseEditorWhenShown(&shown);
    // Calling the timer's handler by hand opens the file now instead of after its interval; the 3
    // by 2 size shows it was `a`, not the 5 by 5 `b`.
    panel->Files().FullPreviewTimerTimer();
    EXPECT_EQ(shown, QSize(3, 2));
    EXPECT_FALSE(panel->IsBusy());
    EXPECT_EQ(panel->OpenEditor(), nullptr);
    EXPECT_TRUE(panel->Files().DroppedFileData().isNull()); // the copy lives only until the file opened
    EXPECT_TRUE(f.messages.isEmpty());
}

TEST(OpenFiles, AFreshFileDeletedAfterTheDropOpensFromMemory) {
    PanelFixture f;
    auto panel = f.Make();
    // Written just now, so the drop treats it as fresh and keeps its bytes and modification time
    // in memory.
    const QString path = WriteImage(f.root, "download.png", {7, 4});
    panel->Files().DropFileTargetDrop({path});
    ASSERT_FALSE(panel->Files().DroppedFileData().isNull());
    EXPECT_EQ(panel->Files().DroppedFileDate(), GetFileDateTime(path));
    ASSERT_TRUE(QFile::remove(path)); // the browser takes its temporary file back
    QSize shown;
    CloseEditorWhenShown(&shown);
    // Opens although the file is gone: the 7 by 4 picture can only have come from the copy.
    panel->Files().FullPreviewTimerTimer();
    EXPECT_EQ(shown, QSize(7, 4));
    EXPECT_TRUE(f.messages.isEmpty());
}

TEST(OpenFiles, AnOldFileIsOpenedByNameWithoutACopy) {
    PanelFixture f;
    auto panel = f.Make();
    const QString path = WriteImage(f.root, "old.png", {2, 2});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Backdating the file by an hour makes it no longer fresh, so the drop keeps only its name.
    ASSERT_TRUE(
        file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    file.close();
    panel->Files().DropFileTargetDrop({path});
    EXPECT_TRUE(panel->Files().DroppedFileData().isNull());
    QFile::remove(path); // gone before the timer: nothing opens, nothing is said
    // Counting created editor windows shows that no editor was even constructed for the vanished
    // file.
    const int before = TMainWin::CreatedCount();
    panel->Files().FullPreviewTimerTimer();
    EXPECT_EQ(TMainWin::CreatedCount(), before);
    EXPECT_TRUE(f.messages.isEmpty());
}

TEST(OpenFiles, AHugeFreshFileIsNotCopiedIntoMemory) {
    PanelFixture f;
    auto panel = f.Make();
    QFile big(f.root.filePath("recording.png"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize((1LL << 30) + 1)); // sparse: costs no disk
    big.close();
    // At 2^30 + 1 = 1,073,741,825 bytes, one byte past a gibibyte, the fresh file is still
    // recorded by name but its bytes are not read into memory.
    panel->Files().DropFileTargetDrop({big.fileName()});
    EXPECT_EQ(panel->Files().DroppedFile(), big.fileName());
    EXPECT_TRUE(panel->Files().DroppedFileData().isNull());
    // Stopped by hand, as this test never opens the file, whose contents are all zero bytes.
    panel->Files().FullPreviewTimer()->stop();
}

TEST(OpenFiles, UnreadableFilesGetTheirMessage) {
    // Each case gets its own fixture and panel; the second turns on the drop-to-viewer setting,
    // whose message adds a second line after a carriage return.
    const struct {
        bool viewer;
        const char* message;
    } cases[] = {
        {false, "无法识别的格式!"},
        {true, "无法识别的格式!\r如果此图象是从  Web 浏览器中拖入的，请确定下载进程是已完成的。"},
    };
    for (const auto& c : cases) {
        PanelFixture f;
        PanelFixture::EnsureApp();
        auto env = f.Env();
        int viewerShown = 0;
        // The viewer is injected through the environment, which is why the panel is built from Env
        // directly instead of through Make.
        env.FullScreenViewer = [&](QWidget*, const QRect&, const ViewedFile&) { ++viewerShown; };
        f.Store([&](TProgramSettings& s) { s.DropToFullScreenViewer = c.viewer; });
        TMainPanel panel(env);
        // Plain text under a .png name, so the extension alone cannot make it readable.
        QFile text(f.root.filePath("notes.png"));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("not a picture at all\n");
        text.close();
        panel.Files().DropFileTargetDrop({text.fileName()});
        panel.Files().FullPreviewTimerTimer();
        // Exactly one message, and neither the viewer nor an editor opens, in either mode.
        EXPECT_EQ(f.messages, QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(viewerShown, 0);
        EXPECT_EQ(panel.OpenEditor(), nullptr);
        EXPECT_FALSE(panel.IsBusy());
    }
}

TEST(OpenFiles, TheViewerOptionShowsTheDroppedPictureFullScreen) {
    PanelFixture f;
    PanelFixture::EnsureApp();
    auto env = f.Env();
    ViewedFile seen;
    // Keeps a copy of the description handed to the viewer so every field can be checked after the
    // call.
    env.FullScreenViewer = [&](QWidget*, const QRect&, const ViewedFile& file) { seen = file; };
    f.Store([](TProgramSettings& s) { s.DropToFullScreenViewer = true; });
    TMainPanel panel(env);
    const QString path = WriteImage(f.root, "view.png", {9, 3});
    panel.Files().DropFileTargetDrop({path});
    // The copy taken at the drop is what the viewer describes, even once the file is gone.
    const qint64 bytes = QFileInfo(path).size();
    const QDateTime date = QFileInfo(path).lastModified();
    ASSERT_TRUE(QFile::remove(path));
    panel.Files().FullPreviewTimerTimer();
    EXPECT_EQ(seen.image.size(), QSize(9, 3));
    EXPECT_EQ(seen.fileName, path);
    EXPECT_EQ(seen.params.formatName, "PNG");
    EXPECT_EQ(seen.fileBytes, bytes);
    // Dates are compared to the second, so finer precision in either value does not matter.
    EXPECT_EQ(seen.fileDate.toSecsSinceEpoch(), date.toSecsSinceEpoch());
    // The viewer receives the panel's own settings and a non-empty openSettings.
    EXPECT_EQ(seen.settings, panel.Settings());
    EXPECT_TRUE(bool(seen.openSettings));
}

TEST(OpenFiles, ATruncatedPictureForTheViewerGetsOneAnswer) {
    PanelFixture f;
    PanelFixture::EnsureApp();
    auto env = f.Env();
    int viewerShown = 0;
    env.FullScreenViewer = [&](QWidget*, const QRect&, const ViewedFile& file) {
        ++viewerShown;
        EXPECT_FALSE(file.image.isNull());
    };
    f.Store([](TProgramSettings& s) { s.DropToFullScreenViewer = true; });
    TMainPanel panel(env);
    // A 300 by 200 JPEG is encoded in memory and then cut to 2 bytes, 200 bytes and half its
    // length, three depths of damage.
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(Qt::darkMagenta);
    QByteArray jpeg;
    ASSERT_TRUE(codecs::WriteImage(picture, &jpeg, codecs::FileType::Jpeg, codecs::ImageParams{}));
    for (const qsizetype keep : {qsizetype(2), qsizetype(200), jpeg.size() / 2}) {
        // The same file name and panel serve every round, so the message list and viewer count are
        // reset before each drop.
        QFile cut(f.root.filePath("cut.jpg"));
        ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
        cut.write(jpeg.left(keep));
        cut.close();
        f.messages.clear();
        viewerShown = 0;
        panel.Files().DropFileTargetDrop({cut.fileName()});
        panel.Files().FullPreviewTimerTimer();
        // Either the message or the viewer with what could be read, never both or neither.
        EXPECT_EQ(f.messages.size() + viewerShown, 1) << keep;
        // Busy is cleared whichever of the two outcomes happened.
        EXPECT_FALSE(panel.IsBusy());
    }
}

TEST(OpenFiles, TheOpenCommandShowsTheEditorOnlyForAChosenPicture) {
    PanelFixture f;
    PanelFixture::EnsureApp();
    auto env = f.Env();
    QString answer;
    // The answer is read at call time, so changing `answer` later turns the second call from a
    // cancel into a chosen file.
    env.OpenDialog = [&](const OpenDialogRequest&) { return answer; };
    f.Store({});
    TMainPanel panel(env);
    const int before = TMainWin::CreatedCount();
    panel.Files().OpenFileMenuClick(); // cancelled
    // Even a cancelled open constructs exactly one editor window, yet none stays open and Busy is
    // cleared.
    EXPECT_EQ(TMainWin::CreatedCount() - before, 1);
    EXPECT_EQ(panel.OpenEditor(), nullptr);
    EXPECT_FALSE(panel.IsBusy());

    // A 6 by 1 picture, so the shown size confirms the editor opened this very file.
    answer = WriteImage(f.root, "open.png", {6, 1});
    QSize shown;
    CloseEditorWhenShown(&shown);
    panel.Files().OpenFileMenuClick();
    EXPECT_EQ(shown, QSize(6, 1));
    EXPECT_FALSE(panel.IsBusy());
}

// A metafile that keeps its player busy for its whole time limit: two thousand polygons far
// larger than the page.
QString WriteSlowMetafile(const QTemporaryDir& dir) {
    // Records are built first because the header needs their total length in 16-bit words.
    QByteArray records;
    // Appends the low 16 bits of a value as two little-endian bytes: -32000 becomes 0x00 then
    // 0x83.
    const auto le16 = [](QByteArray& b, int v) {
        b.append(char(v & 0xFF));
        b.append(char((v >> 8) & 0xFF));
    };
    // Each record starts with its length in words, 3 header words plus its parameters, as a low
    // half and a zero high half, followed by the function number and the parameters; a record with
    // 9 parameters has length 12.
    const auto record = [&](int function, std::initializer_list<int> words) {
        le16(records, 3 + int(words.size()));
        le16(records, 0);
        le16(records, function);
        for (int w : words)
            le16(records, w);
    };
    record(0x020B, {0, 0});
    record(0x020C, {100, 200});
    record(0x02FC, {0, 0x7F00, 0, 0});
    record(0x012D, {0});
    for (int i = 0; i < 2000; ++i)
        record(0x0324, {4, -32000, -32000, 32000, -32000, 32000, 32000, -32000, 32000});
    record(0x0000, {});
    QByteArray file;
    // Nine header words: three fixed words, the total length split into low and high halves, then
    // four more fixed words.
    for (int w : {1, 9, 0x0300})
        le16(file, w);
    // The record words add up to 5 + 5 + 7 + 4 + 2000 × 12 + 3 = 24024; with the 9 header words
    // the total is 24033, whose high half is 0.
    const int words = 9 + int(records.size() / 2);
    le16(file, words & 0xFFFF);
    le16(file, words >> 16);
    le16(file, 4);
    le16(file, 64);
    le16(file, 0);
    le16(file, 0);
    const QString path = dir.filePath("slow.wmf");
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(file + records);
    return path;
}

TEST(OpenFiles, ASlowFileKeepsThePanelAnsweringAndCancelLeavesAllAsItWas) {
    PanelFixture f;
    PanelFixture::EnsureApp();
    auto env = f.Env();
    QString answer = WriteSlowMetafile(f.root);
    env.OpenDialog = [&](const OpenDialogRequest&) { return answer; };
    f.Store({});
    TMainPanel panel(env);
    int ticks = 0;
    bool cancelled = false;
    QTimer watcher; // fires only while the event loop runs during the read
    // On the first visible progress window, presses Escape once; `cancelled` keeps later ticks
    // from pressing again.
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        ++ticks;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<QProgressDialog*>(w); p && p->isVisible() && !cancelled) {
                cancelled = true;
                QTest::keyClick(p, Qt::Key_Escape);
            }
    });
    watcher.start(20);
    panel.Files().OpenFileMenuClick();
    watcher.stop();
    EXPECT_TRUE(cancelled) << "the progress window appeared";
    // More than one tick shows the event loop kept running during the read, not only once at its
    // end.
    EXPECT_GT(ticks, 1);
    EXPECT_EQ(panel.OpenEditor(), nullptr);
    EXPECT_FALSE(panel.IsBusy());
    EXPECT_TRUE(f.messages.isEmpty()) << "a cancel is not a failure: " << f.messages.join("|").toStdString();
    // No wait cursor is left behind after the cancel.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
