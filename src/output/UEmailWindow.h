#pragma once
// The e-mail window: the picture encoded in the chosen format and quality, shown as it will
// arrive with its file size, and handed to the mail program as an attachment.
//
// The attachment is written into the data folder's "Email/" and left there when the mail
// program took the message: xdg-email returns before that program has read the file. Each
// time the window opens it deletes the attachments there that are more than a day old, so
// none stays for good. A send that failed deletes its file at once.
#include "output/SendMail.h"
#include "output/UEmailAttachment.h"
#include "settings/UProgramSettings.h"

#include <QDateTime>
#include <QDialog>
#include <QImage>
#include <QList>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QThread;

namespace zc {

class ZoomPreview;

struct EmailWindowServices {
    QString DataFolder; // with a trailing "/"
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };
    // An information box and an error box (message boxes by default).
    std::function<void(QWidget*, const QString&)> Inform, ShowError;
    // The mail program (xdg-email by default); a result code of TMAPIMail.
    std::function<int(const MapiMessage&)> Transport;
};

class TEmailWindow : public QDialog {
    Q_OBJECT
  public:
    // `image`: what is attached (the editor's selection, or its whole picture).
    TEmailWindow(QWidget* parent, TProgramSettings& settings, const QImage& image, double dpiX, double dpiY,
                 EmailWindowServices services);
    ~TEmailWindow() override;

    QComboBox* FormatList = nullptr;
    QComboBox* QualityList = nullptr;
    QComboBox* GifQualityList = nullptr;
    QComboBox* PngQualityList = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* Filename = nullptr;
    QLabel* Filesize = nullptr;
    ZoomPreview* ImageEnView1 = nullptr;
    QPushButton *BntSend = nullptr, *BntCancel = nullptr;

    const QByteArray& EncodedStream() const { return encoded_; }
    // A lossy file's preview is decoded away from the window: the size and the file are
    // there as soon as the encoder is done, the picture follows.
    bool PreviewPending() const { return previewPending_; }
    void WaitForPreview();
    // The attachment written by the last send, empty before.
    const QString& AttachmentPath() const { return attachment_; }

    void FormatListChange();
    void EncodeAttachment();
    void BntSendClick();

  protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

  private:
    TProgramSettings& settings_;
    QImage image_;
    double dpiX_, dpiY_;
    EmailWindowServices services_;
    QByteArray encoded_;
    QString attachment_;
    bool shown_ = false;
    int generation_ = 0; // of the encoding whose preview is wanted
    bool previewPending_ = false;
    QList<QThread*> decoders_;
};

// Deletes the files in `folder` last written more than a day before `now`.
void DeleteOldAttachments(const QString& folder, const QDateTime& now);

// Shows the window modally, centred on `monitor` (when not empty).
void ShowEmailWindow(QWidget* parent, TProgramSettings& settings, const QImage& image, double dpiX,
                     double dpiY, const QString& dataFolder, const QRect& monitor);

} // namespace zc
