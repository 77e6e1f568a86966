/*
 * Runs the modal e-mail dialog: the constructor builds the widgets and restores the list choices
 * from the settings, the first show encodes the picture, and every later change of format or
 * quality encodes it again. The bytes in encoded_ are what Send writes into the data folder's
 * Email folder and hands to the mail transport; done stores the list indexes back into the
 * settings. Lossy previews are decoded on worker threads kept in decoders_, and generation_ lets
 * only the newest encoding replace the shown picture.
 */
#include "output/UEmailWindow.h"

#include "output/UFileTemplate.h"
#include "output/ZoomPreview.h"
#include "util/Guarded.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QThread>
#include <QVBoxLayout>

#include <memory>

namespace zc {
namespace {

QString T(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The colour is stored with red in the low byte and blue in bits 16..23: 0x804020 gives red 0x20,
// green 0x40, blue 0x80.
QColor FromTColor(int bgr) {
    return QColor(bgr & 0xff, (bgr >> 8) & 0xff, (bgr >> 16) & 0xff);
}

// A name that stays inside the attachment folder.
bool UsableFileName(const QString& name) {
    // Same rules as IsPlainFileName: not empty, not "." or "..", and no "/" or NUL anywhere in it.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

} // namespace

void DeleteOldAttachments(const QString& folder, const QDateTime& now) {
    const QDir dir(folder);
    if (!dir.exists())
        return;
    for (const QFileInfo& f : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
        if (f.lastModified().secsTo(now) > 24 * 3600)
            QFile::remove(f.absoluteFilePath());
}

TEmailWindow::TEmailWindow(QWidget* parent, TProgramSettings& settings, const QImage& image, double dpiX,
                           double dpiY, EmailWindowServices services)
    : QDialog(parent), settings_(settings), image_(image), dpiX_(dpiX), dpiY_(dpiY),
      services_(std::move(services)) {
    // Each of these three services that the caller left empty gets a default, so the rest of the
    // window calls them without checks.
    if (!services_.Inform)
        services_.Inform = [](QWidget* p, const QString& t) {
            QMessageBox::information(p, QStringLiteral("Zembrite Capture"), t);
        };
    if (!services_.ShowError)
        services_.ShowError = [](QWidget* p, const QString& t) {
            QMessageBox::critical(p, QStringLiteral("Zembrite Capture"), t);
        };
    if (!services_.Now)
        services_.Now = [] { return QDateTime::currentDateTime(); };
    // Without a data folder "Email/" would be a folder of the working directory: not ours.
    if (!services_.DataFolder.isEmpty())
        Guarded(
            [&] { DeleteOldAttachments(services_.DataFolder + QStringLiteral("Email/"), services_.Now()); });

    setObjectName("EmailWindow");
    setWindowTitle(QStringLiteral("Email"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    top->addWidget(new QLabel(T("文件格式:"), this), 0, 0);
    FormatList = new QComboBox(this);
    FormatList->setObjectName("FormatList");
    FormatList->addItems(EmailFormatNames());
    top->addWidget(FormatList, 0, 1);
    Label3 = new QLabel(this);
    Label3->setObjectName("Label3");
    top->addWidget(Label3, 0, 2);
    QualityList = new QComboBox(this);
    QualityList->setObjectName("QualityList");
    QualityList->addItems(JpegQualityNames());
    GifQualityList = new QComboBox(this);
    GifQualityList->setObjectName("GifQualityList");
    GifQualityList->addItems(GifColourNames());
    PngQualityList = new QComboBox(this);
    PngQualityList->setObjectName("PngQualityList");
    PngQualityList->addItems({QString::fromLatin1(kPng16M), QString::fromLatin1(kPng256)});
    auto* lists = new QHBoxLayout;
    lists->addWidget(QualityList);
    lists->addWidget(GifQualityList);
    lists->addWidget(PngQualityList);
    top->addLayout(lists, 0, 3);
    Filesize = new QLabel(this);
    Filesize->setObjectName("Filesize");
    top->addWidget(Filesize, 0, 4);
    top->addWidget(new QLabel(T("文件名:"), this), 1, 0);
    Filename = new QLineEdit(this);
    Filename->setObjectName("Filename");
    top->addWidget(Filename, 1, 1, 1, 4);
    top->setColumnStretch(4, 1);
    layout->addLayout(top);

    auto* group = new QGroupBox(T("预览"), this);
    group->setObjectName("GroupBox1");
    auto* gl = new QVBoxLayout(group);
    ImageEnView1 = new ZoomPreview(group);
    ImageEnView1->setObjectName("ImageEnView1");
    ImageEnView1->SetBackground(FromTColor(settings_.EditorBackgroundColor));
    gl->addWidget(ImageEnView1);
    layout->addWidget(group, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BntSend = new QPushButton(T("发送"), this);
    BntSend->setObjectName("BntSend");
    BntSend->setDefault(true);
    BntCancel = new QPushButton(T("取消"), this);
    BntCancel->setObjectName("BntCancel");
    BntCancel->setAutoDefault(false);
    buttons->addWidget(BntSend);
    buttons->addWidget(BntCancel);
    layout->addLayout(buttons);

    // The indexes are repaired and set before any signal is connected, so restoring them triggers
    // no handler. FormatListChange then runs once by hand; shown_ is still false, so it only
    // updates the controls and the file name and leaves the first encoding to showEvent.
    const EmailChoice c = RepairEmailChoice(settings_.EmailFormat, settings_.JPEGEmailQuality,
                                            settings_.GIFEmailQuality, settings_.PNGEmail16M);
    FormatList->setCurrentIndex(c.format);
    QualityList->setCurrentIndex(c.jpegQuality);
    GifQualityList->setCurrentIndex(c.gifColours);
    PngQualityList->setCurrentIndex(c.png16M ? 0 : 1);
    FormatListChange();

    connect(FormatList, &QComboBox::currentIndexChanged, this, [this] { FormatListChange(); });
    // The quality lists re-encode only after the first show; until then showEvent owns the first
    // encoding.
    for (QComboBox* list : {QualityList, GifQualityList, PngQualityList})
        connect(list, &QComboBox::currentIndexChanged, this, [this] {
            if (shown_)
                EncodeAttachment();
        });
    connect(BntSend, &QPushButton::clicked, this, [this] { BntSendClick(); });
    connect(BntCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(740, 500);
}

void TEmailWindow::FormatListChange() {
    Guarded([&] {
        const auto f = static_cast<EmailFormat>(FormatList->currentIndex());
        // The quality label and lists appear only for GIF, JPG and PNG; BMP, TIF and PDF have no
        // choice to make.
        Label3->setVisible(f == EmailFormat::Gif || f == EmailFormat::Jpg || f == EmailFormat::Png);
        Label3->setText(f == EmailFormat::Jpg ? T("品质 :") : T("颜色 :"));
        QualityList->setVisible(f == EmailFormat::Jpg);
        GifQualityList->setVisible(f == EmailFormat::Gif);
        PngQualityList->setVisible(f == EmailFormat::Png);
        // Each format change builds a new name from the template, replacing what the user typed
        // and, with a "#" in the template, taking the next serial number from the settings.
        Filename->setText(ExpandFileNameTemplate(settings_, services_.Now()) + QLatin1Char('.') +
                          EmailExtension(FormatList->currentIndex()));
    });
    if (shown_)
        EncodeAttachment();
}

TEmailWindow::~TEmailWindow() {
    // Threads whose finished handler already ran have left the list; the rest are waited for
    // before deletion, because a QThread must not be destroyed while it runs.
    for (QThread* t : decoders_) {
        t->wait();
        delete t;
    }
}

void TEmailWindow::EncodeAttachment() {
    // The cursor is restored after the guarded block, so it is popped also when the block returns
    // early on a failed encoding.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Guarded([&] {
        const int format = FormatList->currentIndex();
        EncodedAttachment a =
            EncodeAttachmentFile(image_, dpiX_, dpiY_, format, QualityList->currentText(),
                                 GifQualityList->currentIndex(), PngQualityList->currentIndex() == 0);
        // A failed encoding keeps the previous picture and size.
        if (!a.ok)
            return;
        // The generation advances only for an encoding that succeeded, so a decoder started for an
        // earlier one finds it changed and drops its picture.
        const int generation = ++generation_;
        encoded_ = a.bytes;
        Filesize->setText(AttachmentSizeText(encoded_.size()));
        // Lossless formats bring their preview along and show it at once; a decoder of an older
        // encoding still running is then ignored through its generation check.
        if (!a.preview.isNull()) {
            previewPending_ = false;
            ImageEnView1->SetImage(a.preview);
            return;
        }
        previewPending_ = true;
        auto decoded = std::make_shared<QImage>();
        // The thread works on copies of the picture and bytes captured by value, and writes into
        // the shared image that the finished handler reads after the thread has ended.
        QThread* t = QThread::create([decoded, image = image_, bytes = encoded_, format] {
            try {
                *decoded = DecodeAttachmentPreview(image, bytes, format);
            } catch (...) {
                LogCaught();
            }
        });
        // With the window as context the handler runs on the window's thread as a queued call, and
        // it does not run at all once the window is destroyed.
        connect(t, &QThread::finished, this, [this, t, generation, decoded] {
            decoders_.removeOne(t);
            t->deleteLater();
            // Only the latest encoding's picture; a failed decoding keeps the previous one.
            if (generation != generation_)
                return;
            previewPending_ = false;
            if (!decoded->isNull())
                ImageEnView1->SetImage(*decoded);
        });
        decoders_ << t;
        t->start();
    });
    QApplication::restoreOverrideCursor();
}

void TEmailWindow::WaitForPreview() {
    // Every decoding still running, also those whose picture is no longer wanted.
    while (!decoders_.isEmpty()) {
        for (QThread* t : decoders_)
            t->wait();
        // The finished handlers arrive as posted meta-call events; delivering them here removes
        // the threads from decoders_, which is what lets the loop end.
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    }
}

void TEmailWindow::BntSendClick() {
    Guarded([&] {
        const QString name = Filename->text().trimmed();
        if (!UsableFileName(name)) {
            services_.Inform(this, T("无效的文件名"));
            Filename->setFocus();
            return;
        }
        const QString folder = services_.DataFolder + QStringLiteral("Email/");
        // Without a data folder nothing is written, since the path would fall in the working
        // directory.
        if (services_.DataFolder.isEmpty() || !QDir().mkpath(folder) || !QFileInfo(folder).isDir()) {
            services_.Inform(this, T("无法创建 Email 文件夹"));
            return;
        }
        const QString path = folder + name;
        // QSaveFile only replaces the target on commit, so a failed write leaves no partial
        // attachment. An empty encoded_ means no encoding has succeeded yet.
        QSaveFile file(path);
        if (encoded_.isEmpty() || !file.open(QIODevice::WriteOnly) ||
            file.write(encoded_) != encoded_.size() || !file.commit()) {
            services_.Inform(this, T("准备附件失败"));
            return;
        }
        // The path is recorded before sending and stays recorded after a failed send, even though
        // that file is then removed.
        attachment_ = path;
        // The window hides while the mail program's edit dialog is up.
        hide();
        TMAPIMail mail;
        mail.Attachments = QStringList{path};
        mail.EditDialog = true;
        mail.Transport = services_.Transport;
        bool sent = false;
        Guarded([&] { sent = mail.Send(); });
        if (!sent) {
            // Nobody will read this file: it goes now, not after a day.
            QFile::remove(path);
            Guarded([&] {
                services_.ShowError(this, T("发送图象时发生错误: ") + MapiErrorText(mail.LastError));
            });
        }
        // Sent or not, the window closes through accept, so done stores the list choices either
        // way.
        accept();
    });
}

void TEmailWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shown_)
        return;
    // Only the first show encodes; shown_ turns true after it, and from then on the list handlers
    // re-encode.
    EncodeAttachment();
    shown_ = true;
}

void TEmailWindow::done(int result) {
    Guarded([&] {
        // Runs for Send and Cancel alike, since reject also ends in done, so the choices are kept
        // even when nothing is sent.
        settings_.EmailFormat = FormatList->currentIndex();
        settings_.JPEGEmailQuality = QualityList->currentIndex();
        settings_.GIFEmailQuality = GifQualityList->currentIndex();
        settings_.PNGEmail16M = PngQualityList->currentIndex() == 0;
    });
    QDialog::done(result);
}

void ShowEmailWindow(QWidget* parent, TProgramSettings& settings, const QImage& image, double dpiX,
                     double dpiY, const QString& dataFolder, const QRect& monitor) {
    EmailWindowServices services;
    services.DataFolder = dataFolder;
    TEmailWindow window(parent, settings, image, dpiX, dpiY, std::move(services));
    // Centred using the size set in the constructor: a 740-wide window on a 1920-wide monitor sits
    // 590 pixels in from its left edge.
    if (!monitor.isEmpty())
        window.move(monitor.topLeft() +
                    QPoint((monitor.width() - window.width()) / 2, (monitor.height() - window.height()) / 2));
    window.exec();
}

} // namespace zc
