// The help window (tips picture, remembered place, help page) and the about window (version,
// links).
#include "codecs/ImageCodecs.h"
#include "dialogs/UAbout.h"
#include "dialogs/UTips.h"
#include "settings/UProgramSettings.h"
#include "view/ImageView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>

using namespace zc;

namespace {

// A tips window whose message boxes and "open" calls are recorded.
struct Tips {
    // The tips window under test; the constructor swaps its ShowError and OpenUrl hooks for
    // recorders, so no message box or outside program opens.
    TTipOfDay window;
    // Texts handed to ShowError, in order; tests compare the whole list, so a repeated message
    // fails them just as a missing one does.
    QStringList errors;
    QList<QUrl> opened;
    // The folder is taken as given and tests always pass it with a trailing slash. Both hooks hold
    // this, so they record into this object only.
    Tips(TProgramSettings& s, const QString& folder) : window(s, folder, nullptr) {
        window.ShowError = [this](QWidget*, const QString& text) { errors << text; };
        // Reports every open as done and records the URL.
        window.OpenUrl = [this](const QUrl& url) {
            opened << url;
            return true;
        };
    }
    // Waits for exposure because the tests read sizes and scroll places straight after; a timeout
    // gives false, which callers assert on.
    bool Show() {
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }
};

// A tall picture with a GIF's few colours.
bool WriteTips(const QString& path, int height = 3000) {
    // 782 wide to match the window's client width checked below. A black dot every 40 rows gives
    // the picture some content, so with the default 3000 rows there are 75 of them.
    QImage image(782, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < height; y += 40)
        image.setPixel(10, y, qRgb(0, 0, 0));
    // One 4-bit sample per pixel: at most 16 levels, as in a GIF palette.
    codecs::ImageParams params;
    params.bitsPerSample = 4;
    params.samplesPerPixel = 1;
    return codecs::WriteImage(image, path, codecs::FileType::Gif, params);
}

// The settings start 500 rows down and not maximised; the test expects that place back on show and
// the new place written on close.
TEST(TipOfDay, ShowsThePictureWhereItWasLeftAndRemembersTheNewPlace) {
    QTemporaryDir dir;
    ASSERT_TRUE(WriteTips(dir.filePath("Tips.db")));
    TProgramSettings s;
    s.TipWinViewY = 500;
    s.TipWinMaximized = false;
    Tips t(s, dir.path() + "/");
    ASSERT_TRUE(t.Show());
    EXPECT_TRUE(t.errors.isEmpty()) << t.errors.join(' ').toStdString();
    ASSERT_TRUE(t.window.TipsLoaded());
    ImageView* view = t.window.ImageEnView1;
    EXPECT_EQ(view->Bitmap().size(), QSize(782, 3000));
    EXPECT_EQ(view->ViewY(), 500);

    // Client area 782 wide, 0.8 of the monitor high; the view and buttons follow the size.
    const int monitorHeight = QGuiApplication::primaryScreen()->geometry().height();
    // The height is 0.8 of the primary screen, rounded to nearest: a 1080-high screen gives 864.
    EXPECT_EQ(t.window.size(), QSize(782, int(std::lrint(0.8 * monitorHeight))));
    const QSize c = t.window.size();
    // A 5-pixel margin around the view with 40 rows left below for the buttons; for 782×864 the
    // view is 772×824 and both buttons sit at y 836.
    EXPECT_EQ(view->geometry(), QRect(5, 5, c.width() - 10, c.height() - 40));
    EXPECT_EQ(t.window.BntDoc->pos(), QPoint(5, c.height() - 28));
    EXPECT_EQ(t.window.BntCancel->pos(), QPoint(c.width() - 80, c.height() - 28));

    // One wheel notch down, a line down, then to the end.
    QWheelEvent wheel(QPointF(50, 50), view->mapToGlobal(QPointF(50, 50)), {}, QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // The wheel event goes to the viewport, where a scroll area takes it; a delta of −120 is one
    // notch down.
    QApplication::sendEvent(view->viewport(), &wheel);
    const int afterWheel = view->ViewY();
    EXPECT_GT(afterWheel, 500);
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_GT(view->ViewY(), afterWheel);
    QTest::keyClick(view, Qt::Key_End);
    const int end = view->ViewY();
    EXPECT_EQ(end, view->MaxViewY());
    // Holds while the shown part of the 3000-row picture is under 1000 rows high.
    EXPECT_GT(end, 2000);

    QTest::keyClick(view, Qt::Key_Escape); // closes, as the button does
    EXPECT_FALSE(t.window.isVisible());
    // The place saved on close is the end reached by the keys, and the picture is released.
    EXPECT_EQ(s.TipWinViewY, end);
    EXPECT_FALSE(s.TipWinMaximized);
    EXPECT_TRUE(view->Bitmap().isNull() || view->IsEmpty()) << "the picture is let go on close";
}

// A maximised window still gets its saved row, and closing it with Cancel keeps both values.
TEST(TipOfDay, OpensMaximisedWhenItWasLeftSo) {
    QTemporaryDir dir;
    ASSERT_TRUE(WriteTips(dir.filePath("Tips.db")));
    TProgramSettings s;
    s.TipWinMaximized = true;
    s.TipWinViewY = 40;
    Tips t(s, dir.path() + "/");
    ASSERT_TRUE(t.Show());
    EXPECT_TRUE(t.window.isMaximized());
    EXPECT_EQ(t.window.ImageEnView1->ViewY(), 40);
    t.window.BntCancel->click();
    EXPECT_TRUE(s.TipWinMaximized);
    EXPECT_EQ(s.TipWinViewY, 40);
}

// The test expects one message per case, no picture, a window that stays open, and the saved place
// of 700 untouched on close.
TEST(TipOfDay, MissingOrDamagedFilesGiveAMessageAndKeepThePlace) {
    struct Case {
        const char* name;
        QByteArray tips; // empty: no file
        const char* message;
    } cases[] = {
        {"missing", {}, "未找到 Tips.db!"},
        {"damaged", QByteArray("GIF89a\x10\x00\x10\x00garbage", 17), "无法读取 Tips.db!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        // The missing case writes nothing; the damaged one writes 17 bytes with a GIF header and a
        // body that cannot be read.
        if (!c.tips.isEmpty()) {
            QFile f(dir.filePath("Tips.db"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.tips);
        }
        TProgramSettings s;
        s.TipWinViewY = 700;
        Tips t(s, dir.path() + "/");
        ASSERT_TRUE(t.Show());
        EXPECT_EQ(t.errors, QStringList{QString::fromUtf8(c.message)});
        EXPECT_FALSE(t.window.TipsLoaded());
        EXPECT_TRUE(t.window.isVisible()) << "the window stays usable";
        t.window.BntCancel->click();
        EXPECT_EQ(s.TipWinViewY, 700);
    }
}

// The command is called on a window that was never shown. The first call finds no help page and
// opens nothing; an empty file is then enough to be opened.
TEST(TipOfDay, MoreInformationOpensTheHelpPageBesideTheProgram) {
    QTemporaryDir dir;
    TProgramSettings s;
    Tips t(s, dir.path() + "/");
    t.window.BntDocClick();
    EXPECT_EQ(t.errors, QStringList{"未找到 GrabletHelp.html!"});
    EXPECT_TRUE(t.opened.isEmpty());

    QFile help(dir.filePath("GrabletHelp.html"));
    ASSERT_TRUE(help.open(QIODevice::WriteOnly));
    help.close();
    t.errors.clear();
    // A mouse click takes the button's route to the same command.
    QTest::mouseClick(t.window.BntDoc, Qt::LeftButton);
    EXPECT_TRUE(t.errors.isEmpty());
    EXPECT_EQ(t.opened, QList<QUrl>{QUrl::fromLocalFile(dir.filePath("GrabletHelp.html"))});
}

// The folder passed is bin/, yet the test expects both the 400-row picture and the help page to be
// found in the share folder beside it.
TEST(TipOfDay, AnInstalledProgramFindsThePictureAndTheHelpPageInItsDataFolder) {
    // PREFIX/bin/zembrite-capture with its data in PREFIX/share/zembrite-capture.
    QTemporaryDir prefix;
    QDir().mkpath(prefix.filePath("bin"));
    QDir().mkpath(prefix.filePath("share/zembrite-capture"));
    ASSERT_TRUE(WriteTips(prefix.filePath("share/zembrite-capture/Tips.db"), 400));
    const QString help = prefix.filePath("share/zembrite-capture/GrabletHelp.html");
    QFile page(help);
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();
    TProgramSettings s;
    Tips t(s, prefix.filePath("bin") + "/");
    ASSERT_TRUE(t.Show());
    EXPECT_TRUE(t.errors.isEmpty()) << t.errors.join(' ').toStdString();
    EXPECT_TRUE(t.window.TipsLoaded());
    t.window.BntDocClick();
    EXPECT_EQ(t.opened, QList<QUrl>{QUrl::fromLocalFile(help)});
}

TEST(AboutWindow, ShowsTheVersionAndOpensTheLinks) {
    TAboutWindow w(nullptr);
    QList<QUrl> opened;
    // Records by reference into the local list, which outlives the window.
    w.OpenUrl = [&](const QUrl& url) {
        opened << url;
        return true;
    };
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(w.VersionLabel->text(), "版本 5.2");
    EXPECT_EQ(w.size(), QSize(324, 256));

    // Each link label is expected to turn its WindowText blue on Enter and back to black on Leave.
    for (QLabel* link : {w.LblWebsite, w.LblEmail}) {
        auto colour = [&] { return link->palette().color(QPalette::WindowText); };
        EXPECT_EQ(colour(), QColor(Qt::black));
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(link, &enter);
        EXPECT_EQ(colour(), QColor(Qt::blue)) << link->objectName().toStdString();
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(link, &leave);
        EXPECT_EQ(colour(), QColor(Qt::black));
    }

    QTest::mouseClick(w.LblWebsite, Qt::LeftButton);
    QTest::mouseClick(w.BntHome, Qt::LeftButton);
    QTest::mouseClick(w.LblEmail, Qt::LeftButton);
    QTest::mouseClick(w.LblEmail, Qt::RightButton); // not a link click
    // The label and the button both open the site, then the e-mail label opens the mail link; the
    // right click adds nothing, so there are exactly three entries and the window stays open.
    EXPECT_EQ(opened, (QList<QUrl>{QUrl("https://zembrite.example/"), QUrl("https://zembrite.example/"),
                                   QUrl("mailto:support@zembrite.example")}));
    EXPECT_TRUE(w.isVisible());
}

TEST(AboutWindow, EnterAndEscapeClose) {
    // A fresh window for each key, so one closing cannot affect the next.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        TAboutWindow w(nullptr);
        int opened = 0;
        // Always returns true; only the count matters, and it must stay 0 because Enter on the
        // focused button closes without opening the link.
        w.OpenUrl = [&](const QUrl&) { return ++opened > 0; };
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        w.BntHome->setFocus(); // Enter closes even with the focus on the other button
        QTest::keyClick(w.BntHome, key);
        EXPECT_FALSE(w.isVisible()) << key;
        EXPECT_EQ(opened, 0);
    }
}

} // namespace
