/*
 * Loads a picture from a file, or from bytes already in memory, for the editor. Reader failures
 * become user text while the reader's own reason is logged. Images with no pixels, or whose
 * 4-byte-per-pixel buffer would pass kMaxEditorImageBytes, are refused. The file's dpi is kept as
 * dots per metre, and the result is converted with ToEditableFormat. Every failure returns a null
 * image, with the message in error when error is given.
 */
#include "editor/EditorImageLoader.h"

#include "imaging/ImageProc.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <new>

#include <cmath>

// The category shows warnings and above by default.
Q_LOGGING_CATEGORY(lcOpen, "zc.open", QtWarningMsg)

namespace zc {

bool EditorCanHold(QSize size, QString* error) {
    // The product is taken in 64 bits: 40000 × 40000 × 4 is 6.4e9, which would overflow an int.
    const qint64 bytes = qint64(size.width()) * size.height() * 4;
    if (size.width() <= 0 || size.height() <= 0 || bytes > kMaxEditorImageBytes) {
        if (error)
            *error = QStringLiteral("图象太大（%1 x %2），无法在编辑器中打开。")
                         .arg(size.width())
                         .arg(size.height());
        return false;
    }
    return true;
}

namespace {

// What the user is told about a file the readers refused; the readers' own (technical,
// English) reason goes to the log.
QString OpenFailureText(const QString& path, bool fromMemory, const QString& why) {
    qCWarning(lcOpen, "cannot open %s: %s", qUtf8Printable(path), qUtf8Printable(why));
    // For in-memory data the path is not what was read, so the file checks are skipped. Otherwise
    // a missing file, a folder or an unreadable file is reported before the reader's reason is
    // looked at.
    if (!fromMemory) {
        const QFileInfo info(path);
        if (!info.exists())
            return QStringLiteral("找不到文件“%1”。").arg(info.fileName());
        QFile file(path);
        if (info.isDir() || !file.open(QIODevice::ReadOnly))
            return QStringLiteral("无法读取文件“%1”，它可能没有读取权限或正被其他程序使用。")
                .arg(info.fileName());
    }
    // Built once, and reused for every later failure.
    static const QRegularExpression tooLarge(QStringLiteral("too large|too wide|exceeds the limit"));
    if (tooLarge.match(why).hasMatch())
        return QStringLiteral("图象太大，无法打开。");
    return QString::fromUtf8(codecs::kUnknownFormatText);
}

} // namespace

QImage LoadImageForEditor(const QString& path, QString* error, const QByteArray* data,
                          codecs::ImageParams* params) {
    codecs::ImageParams local;
    // A local block is used when the caller passes none, so the dpi check below always has
    // somewhere to read from.
    codecs::ImageParams* p = params ? params : &local;
    QString why;
    QImage image;
    try {
        image = data ? codecs::ReadImage(*data, p, &why) : codecs::ReadImage(path, p, &why);
    } catch (const std::bad_alloc&) {
        if (error)
            *error = QStringLiteral("内存不足，无法打开这个图象。");
        return {};
    }
    if (image.isNull()) {
        const QString text = OpenFailureText(path, data != nullptr, why);
        if (error)
            *error = text;
        return {};
    }
    // The size can only be checked after decoding, because only then is it known.
    if (!EditorCanHold(image.size(), error))
        return {};
    // The file's resolution travels with the picture (print size, PDF page size).
    if (p->dpiX > 0 && p->dpiY > 0) {
        // One inch is 0.0254 m: 96 dpi gives 3779.53, which rounds to 3780 dots per metre.
        image.setDotsPerMeterX(int(std::lround(p->dpiX / 0.0254)));
        image.setDotsPerMeterY(int(std::lround(p->dpiY / 0.0254)));
    }
    try {
        // The conversion can fail to allocate on its own, so it has a separate out-of-memory path.
        return imaging::ToEditableFormat(image);
    } catch (const imaging::ImageAllocError&) {
        if (error)
            *error = QStringLiteral("内存不足，无法打开这个图象。");
        return {};
    }
}

} // namespace zc
