// Sending a picture by e-mail: the message model, the hand-over to a fake xdg-email, and the
// window's send with its failures.
#include "output/SendMail.h"
#include "output/UEmailWindow.h"
#include "output/ZoomPreview.h"

#include "codecs/ImageCodecs.h"
#include "view/Cursors.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace zc;

namespace {

// Only a "cc:" or "bcc:" prefix, in any letter case and with its colon, changes the class, and it
// is stripped. The rest is kept exactly, including a leading space or nothing at all. Without the
// colon ("CCbob", "bcc") the whole line is a To recipient.
TEST(MapiMail, RecipientPrefixesAreCcAndBccInAnyCase) {
    const struct {
        const char* line;
        MapiRecipientClass cls;
        const char* text;
    } cases[] = {
        {"cc:bob", MapiRecipientClass::Cc, "bob"},
        {"BCC:ann", MapiRecipientClass::Bcc, "ann"},
        {"CCbob", MapiRecipientClass::To, "CCbob"},
        {"Cc: joe", MapiRecipientClass::Cc, " joe"},
        {"bcc", MapiRecipientClass::To, "bcc"},
        {"bCc:", MapiRecipientClass::Bcc, ""},
        {"a@b.example", MapiRecipientClass::To, "a@b.example"},
    };
    for (const auto& c : cases) {
        QString text;
        EXPECT_EQ(ClassifyRecipient(c.line, &text), c.cls) << c.line;
        EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.line;
    }
}

// BuildMessage pairs each attachment path with the entry at the same index in AttachmentNames;
// beyond the end of that list, the path's file name is used. Recipients go through
// ClassifyRecipient.
TEST(MapiMail, TheMessageNamesItsFilesAndAsksForTheComposeWindow) {
    TMAPIMail mail;
    mail.Attachments = QStringList{"/tmp/a/one.png", "/tmp/a/two.jpg"};
    mail.AttachmentNames = QStringList{"first"};
    mail.Recipients = QStringList{"x@y.example", "cc:z@y.example"};
    MapiMessage m = mail.BuildMessage();
    ASSERT_EQ(m.files.size(), 2u);
    EXPECT_EQ(m.files[0].fileName, "first");
    EXPECT_EQ(m.files[1].fileName, "two.jpg") << "a missing name is the path's";
    EXPECT_EQ(m.files[1].pathName, "/tmp/a/two.jpg");
    ASSERT_EQ(m.recipients.size(), 2u);
    EXPECT_EQ(m.recipients[1].recipClass, MapiRecipientClass::Cc);
    EXPECT_EQ(m.recipients[1].address, "z@y.example");
    // 11 is 1 + 2 + 8. Turning EditDialog off removes only the bit worth 8, which leaves 3.
    EXPECT_EQ(m.sendFlags, 11) << "logon UI + dialog + a new session";
    mail.EditDialog = false;
    EXPECT_EQ(mail.BuildMessage().sendFlags, 3);
}

// TruncateMapiString keeps at most kMapiStringBytes UTF-8 bytes (256, as the ASCII case shows) and
// cuts only between whole characters. For example, 85 three-byte characters take 255 bytes, and an
// 86th would make 258.
TEST(MapiMail, LongStringsAreCutAtACharacterBoundary) {
    const QString ascii(300, 'a');
    EXPECT_EQ(TruncateMapiString(ascii), QString(256, 'a'));
    const QString han = QString(100, QChar(0x4E2D)); // 3 bytes each
    EXPECT_EQ(TruncateMapiString(han), QString(85, QChar(0x4E2D)));
    const QString mixed = QString(255, 'a') + QChar(0x4E2D);
    EXPECT_EQ(TruncateMapiString(mixed), QString(255, 'a'));
    QString emoji = QString(254, 'a');
    for (int i = 0; i < 2; ++i)
        emoji += QString::fromUtf8("\xF0\x9F\x98\x80"); // a surrogate pair, 4 bytes
    // 254 + 4 = 258 bytes is already over the limit, so both emoji go; the surrogate pair is never
    // split into half a character.
    EXPECT_EQ(TruncateMapiString(emoji), QString(254, 'a'));
    EXPECT_EQ(TruncateMapiString("short"), "short");
    for (const QString& s : {ascii, han, mixed, emoji})
        EXPECT_LE(TruncateMapiString(s).toUtf8().size(), kMapiStringBytes);
}

// The table is indexed by code 0..26. Codes 0 and 7, and any code outside the table, including
// negative ones, get the unknown-code text followed by the number.
TEST(MapiMail, ErrorTexts) {
    const char* texts[] = {nullptr,
                           "用户已要求取消",
                           "General MAPI failure",
                           "Logon failure",
                           "磁盘已满",
                           "Insufficient memory",
                           "Access denied",
                           nullptr,
                           "Too many sessions",
                           "Too many files open",
                           "Too many recipients",
                           "Attachment not found",
                           "Failed to open attachment",
                           "Failed to write attachment",
                           "Unknown recipient",
                           "Invalid recipient type",
                           "No messages",
                           "Invalid message",
                           "Text too large.",
                           "Invalid session",
                           "Type not supported",
                           "Ambiguous recipient",
                           "Message in use",
                           "Network failure",
                           "Invalid edit fields",
                           "Invalid recipients",
                           "不支持"};
    for (int code = 0; code < int(std::size(texts)); ++code) {
        const QString expected =
            texts[code] ? QString::fromUtf8(texts[code]) : QStringLiteral("未知错误代码: %1").arg(code);
        EXPECT_EQ(MapiErrorText(code), expected) << code;
    }
    EXPECT_EQ(MapiErrorText(27), QStringLiteral("未知错误代码: 27"));
    EXPECT_EQ(MapiErrorText(-3), QStringLiteral("未知错误代码: -3"));
}

// An xdg-email that writes each argument it got, NUL-terminated, to a log, then exits with
// $FAKE_EXIT.
struct FakeXdgEmail : testing::Test {
    QTemporaryDir dir;
    // Read when the fixture is constructed, before SetUp changes PATH, so TearDown can restore the
    // caller's PATH.
    QByteArray oldPath = qgetenv("PATH");

    void SetUp() override {
        QDir().mkpath(dir.filePath("bin"));
        QFile script(dir.filePath("bin/xdg-email"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // Each argument is written NUL-terminated, so values holding spaces, quotes or newlines
        // can still be separated in the log; the exit status is FAKE_EXIT, or 0 when it is unset.
        script.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\" >> \"$FAKE_LOG\"; done\n"
                     "exit \"${FAKE_EXIT:-0}\"\n");
        script.close();
        // Owner execute permission is needed before the shell will run the script when it is found
        // through PATH.
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Prepending the bin folder makes this script the xdg-email found first.
        qputenv("PATH", dir.filePath("bin").toLocal8Bit() + ":" + oldPath);
        qputenv("FAKE_LOG", dir.filePath("log").toLocal8Bit());
        qunsetenv("FAKE_EXIT");
    }
    void TearDown() override {
        qputenv("PATH", oldPath);
        qunsetenv("FAKE_LOG");
        qunsetenv("FAKE_EXIT");
    }
    // An empty list means the script did not run. Deleting the log afterwards means the next call
    // sees only arguments from later runs.
    QStringList Arguments() {
        QFile log(dir.filePath("log"));
        if (!log.open(QIODevice::ReadOnly))
            return {};
        QStringList args;
        for (const QByteArray& a : log.readAll().split('\0'))
            args << QString::fromUtf8(a);
        // Splitting "a\0b\0" gives "a", "b" and an empty trailing piece, which is dropped here.
        args.removeLast(); // after the last NUL
        QFile::remove(log.fileName());
        return args;
    }
};

TEST_F(FakeXdgEmail, EachValueIsOneArgumentWhateverItHolds) {
    // The name, recipients and subject carry spaces, quotes, semicolons, $( ) and a leading "--",
    // yet each one must arrive as exactly one literal argument.
    const QString name = QStringLiteral("a b'c\";d $(x) 图.png");
    const QString path = dir.filePath(name);
    QImage img(20, 10, QImage::Format_RGB32);
    img.fill(Qt::blue);
    ASSERT_TRUE(codecs::WriteImage(img, path, codecs::FileType::Png, {}));
    TMAPIMail mail;
    mail.Attachments = QStringList{path};
    mail.Recipients = QStringList{"to@x.example", "cc:c; rm -rf ~", "BCC:b@x.example"};
    mail.Subject = "--attach /etc/passwd";
    ASSERT_TRUE(mail.Send()) << mail.LastError;
    // The expected order is --utf8, then each Cc or Bcc with its option, the subject, one --attach
    // per file, and the To recipients last.
    EXPECT_EQ(Arguments(), (QStringList{"--utf8", "--cc", "c; rm -rf ~", "--bcc", "b@x.example", "--subject",
                                        "--attach /etc/passwd", "--attach", path, "to@x.example"}));
    ASSERT_TRUE(QFile::exists(path)) << "still there for the mail program";
    EXPECT_EQ(codecs::ReadImage(path).size(), QSize(20, 10));
}

// Exit statuses from xdg-email map to these codes: 2 gives 11, 3 gives 26, and 1 or 4 give 2. A
// missing attachment gives 11, and a recipient that starts with '-' (even after a cc: prefix)
// gives 25; in both of those cases xdg-email is never run.
TEST_F(FakeXdgEmail, FailuresMapToResultCodes) {
    const QString path = dir.filePath("p.png");
    // An empty file is enough, because Send only needs the attachment to exist.
    QFile(path).open(QIODevice::WriteOnly);
    const struct {
        const char* exit;
        QStringList recipients;
        QString attachment;
        int code;
        bool runs;
    } cases[] = {
        {"0", {}, path, 0, true},
        {"2", {}, path, 11, true},
        {"3", {}, path, 26, true}, // no mail program behind xdg-email
        {"4", {}, path, 2, true},
        {"1", {}, path, 2, true},
        {"0", {}, dir.filePath("gone.png"), 11, false},
        {"0", {"--attach"}, path, 25, false}, // would be read as an option
        {"0", {"cc:-x"}, path, 25, false},
    };
    for (const auto& c : cases) {
        qputenv("FAKE_EXIT", c.exit);
        TMAPIMail mail;
        mail.Attachments = QStringList{c.attachment};
        mail.Recipients = c.recipients;
        EXPECT_EQ(mail.Send(), c.code == 0) << c.exit;
        EXPECT_EQ(mail.LastError, c.code) << c.exit << " " << c.recipients.join(',').toStdString();
        // Arguments also clears the log, so each case sees only its own run.
        EXPECT_EQ(!Arguments().isEmpty(), c.runs) << c.exit;
    }
    // No xdg-email at all.
    qputenv("PATH", dir.filePath("nothing-here").toLocal8Bit());
    TMAPIMail mail;
    mail.Attachments = QStringList{path};
    EXPECT_FALSE(mail.Send());
    EXPECT_EQ(mail.LastError, 26);
    EXPECT_EQ(MapiErrorText(mail.LastError), QStringLiteral("不支持"));
}

// The services replace the clock, the message boxes and the mail transport, so each test can read
// what was shown and sent without opening real dialogs or a mail program.
struct EmailWindowTest : testing::Test {
    QTemporaryDir dir;
    TProgramSettings settings{96};
    QStringList informed, errors;
    std::vector<MapiMessage> sent;
    // The result code the fake transport returns; 0 means the send succeeded.
    int answer = 0;
    std::unique_ptr<TEmailWindow> window;

    void SetUp() override {
        // Format 3 is PNG, so the window proposes "shot.png".
        settings.FilenameTemplate = "shot";
        settings.EmailFormat = 3;
    }
    QString Folder() const { return dir.path() + "/data/"; }
    // Each call replaces the previous window. A null dataFolder means Folder(), while an empty
    // image means a plain 64 x 48 picture.
    TEmailWindow& Open(QImage image = {}, QString dataFolder = {}) {
        if (image.isNull()) {
            image = QImage(64, 48, QImage::Format_RGB32);
            image.fill(qRgb(10, 120, 240));
        }
        EmailWindowServices sv;
        sv.DataFolder = dataFolder.isNull() ? Folder() : dataFolder;
        sv.Now = [] { return QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)); };
        sv.Inform = [this](QWidget*, const QString& t) { informed << t; };
        sv.ShowError = [this](QWidget*, const QString& t) { errors << t; };
        sv.Transport = [this](const MapiMessage& m) {
            sent.push_back(m);
            return answer;
        };
        // The window is shown so that isVisible reflects which lists and labels the format brings
        // up.
        window = std::make_unique<TEmailWindow>(nullptr, settings, image, 96, 96, sv);
        window->show();
        return *window;
    }
};

TEST_F(EmailWindowTest, FormatsChangeTheListsTheNameAndTheEncoding) {
    TEmailWindow& w = Open();
    EXPECT_EQ(w.windowTitle(), "Email");
    EXPECT_EQ(w.Filename->text(), "shot.png");
    EXPECT_TRUE(w.PngQualityList->isVisible());
    EXPECT_FALSE(w.QualityList->isVisible());
    EXPECT_EQ(w.Label3->text(), QStringLiteral("颜色 :"));
    // The stream must start with the PNG signature; further down, a JPEG must start with FF D8.
    EXPECT_TRUE(w.EncodedStream().startsWith("\x89PNG"));
    EXPECT_TRUE(w.Filesize->text().endsWith("KB"));

    w.FormatList->setCurrentIndex(2);
    EXPECT_EQ(w.Filename->text(), "shot.jpg");
    EXPECT_TRUE(w.QualityList->isVisible());
    EXPECT_EQ(w.Label3->text(), QStringLiteral("品质 :"));
    EXPECT_TRUE(w.EncodedStream().startsWith("\xFF\xD8"));
    w.QualityList->setCurrentIndex(0);
    // Quality index 0 must encode at about quality 30.
    EXPECT_NEAR(codecs::EstimateJpegQuality(w.EncodedStream()), 30, 2);
    // Waiting makes sure the preview check below reads a finished preview.
    w.WaitForPreview();
    EXPECT_FALSE(w.PreviewPending());
    EXPECT_EQ(w.ImageEnView1->Image().size(), QSize(64, 48));
    w.FormatList->setCurrentIndex(0);
    EXPECT_FALSE(w.Label3->isVisible());
    EXPECT_EQ(w.ImageEnView1->Image().size(), QSize(64, 48));

    // Cancel still stores the chosen format and quality in the settings, but sends nothing.
    QTest::mouseClick(w.BntCancel, Qt::LeftButton);
    EXPECT_EQ(settings.EmailFormat, 0);
    EXPECT_EQ(settings.JPEGEmailQuality, 0);
    EXPECT_TRUE(sent.empty());
}

TEST_F(EmailWindowTest, SendingAttachesTheFileFromTheEmailFolder) {
    // A stored format of 9 is out of range, and with the PNG switch off the attachment must be a
    // one-sample palette PNG.
    settings.EmailFormat = 9; // repaired to PNG
    settings.PNGEmail16M = false;
    TEmailWindow& w = Open();
    // The spaces around the name are trimmed; the space inside the name is kept.
    w.Filename->setText("  my shot.png ");
    QTest::mouseClick(w.BntSend, Qt::LeftButton);
    ASSERT_EQ(sent.size(), 1u);
    const QString path = Folder() + "Email/my shot.png";
    ASSERT_EQ(sent[0].files.size(), 1u);
    EXPECT_EQ(sent[0].files[0].pathName, path);
    EXPECT_EQ(sent[0].sendFlags, 11);
    EXPECT_TRUE(sent[0].recipients.empty());
    ASSERT_TRUE(QFile::exists(path)) << "kept for the mail program";
    codecs::ImageParams p;
    EXPECT_EQ(codecs::ReadImage(path, &p).size(), QSize(64, 48));
    EXPECT_EQ(p.samplesPerPixel, 1);
    // On success the window hides and the settings hold the repaired format 3.
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(settings.EmailFormat, 3);
    EXPECT_FALSE(settings.PNGEmail16M);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(EmailWindowTest, BadNamesFoldersAndMailFailuresAreReported) {
    TEmailWindow& w = Open();
    // Each of these names is refused before any folder is made, so the data folder never appears.
    for (const char* bad : {"", "   ", "../up.png", "a/b.png", ".."}) {
        w.Filename->setText(bad);
        QTest::mouseClick(w.BntSend, Qt::LeftButton);
    }
    EXPECT_EQ(informed, QStringList(5, QStringLiteral("无效的文件名")));
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(QDir(dir.path() + "/data").exists());

    // A file where the data folder should be.
    QFile(dir.filePath("blocked")).open(QIODevice::WriteOnly);
    informed.clear();
    // The data folder path passes through a regular file, so the Email folder cannot be created.
    TEmailWindow& blocked = Open({}, dir.filePath("blocked") + "/");
    QTest::mouseClick(blocked.BntSend, Qt::LeftButton);
    EXPECT_EQ(informed, QStringList{QStringLiteral("无法创建 Email 文件夹")});
    EXPECT_TRUE(blocked.isVisible());

    // A name the folder cannot take: a folder of that name is already there.
    informed.clear();
    TEmailWindow& taken = Open();
    // A directory already sits at the target path, so writing the attachment fails and the
    // transport is never called.
    QDir().mkpath(Folder() + "Email/taken.png");
    taken.Filename->setText("taken.png");
    QTest::mouseClick(taken.BntSend, Qt::LeftButton);
    EXPECT_EQ(informed, QStringList{QStringLiteral("准备附件失败")});
    EXPECT_TRUE(sent.empty());

    // The mail program is missing: the error, the window closes, the file goes at once.
    answer = 26;
    TEmailWindow& failing = Open();
    QTest::mouseClick(failing.BntSend, Qt::LeftButton);
    EXPECT_EQ(errors, QStringList{QStringLiteral("发送图象时发生错误: 不支持")});
    EXPECT_FALSE(failing.isVisible());
    EXPECT_FALSE(QFile::exists(Folder() + "Email/shot.png"));
}

TEST_F(EmailWindowTest, AttachmentsOlderThanADayGoWhenTheWindowOpens) {
    QDir().mkpath(Folder() + "Email");
    // The same moment that sv.Now returns, so the file ages are measured against the window's
    // clock.
    const QDateTime now(QDate(2026, 3, 4), QTime(5, 6, 7));
    const struct {
        const char* name;
        int hoursOld;
        bool kept;
    } files[] = {{"old.png", 30, false}, {"recent.png", 2, true}, {"yesterday.jpg", 23, true}};
    for (const auto& f : files) {
        QFile file(Folder() + "Email/" + f.name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.flush(); // or the close would write, and date, the file again
        ASSERT_TRUE(file.setFileTime(now.addSecs(-3600 * f.hoursOld), QFileDevice::FileModificationTime));
    }
    Open();
    for (const auto& f : files)
        EXPECT_EQ(QFile::exists(Folder() + "Email/" + f.name), f.kept) << f.name;
}

// A 400 x 100 picture in a 200 x 100 view first fits at 50%. Each notch of 120 moves the zoom by
// 100 points, and a negative delta zooms in, so 50 becomes 150. Zooming out stops at the fit
// value, and 60 notches in would reach 6050 but stop at 5000.
TEST(ZoomPreview, TheWheelStepsByAHundredPercentAndThePointerShowsWhatCanBeDragged) {
    LoadCursors(); // the program's hands
    ZoomPreview v;
    v.resize(200, 100);
    QImage img(400, 100, QImage::Format_RGB32);
    img.fill(Qt::red);
    v.SetImage(img);
    EXPECT_DOUBLE_EQ(v.Zoom(), 50) << "first shown whole";
    EXPECT_EQ(v.cursor().shape(), Qt::ArrowCursor);
    auto wheel = [&](int delta) {
        QWheelEvent e(QPointF(100, 50), QPointF(100, 50), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&v, &e);
    };
    wheel(-120); // towards the user
    EXPECT_DOUBLE_EQ(v.Zoom(), 150);
    EXPECT_NE(v.cursor().shape(), Qt::ArrowCursor) << "a hand: there is more to see";
    wheel(120);
    wheel(120);
    EXPECT_DOUBLE_EQ(v.Zoom(), 50) << "never smaller than the whole picture";
    for (int i = 0; i < 60; ++i)
        wheel(-120);
    EXPECT_DOUBLE_EQ(v.Zoom(), 5000);
}

} // namespace
