#include "editor/EditorImageLoader.h"

#include "platform/imaging/ImageProc.h"

#include <QBuffer>
#include <QImageReader>

namespace zc {

bool EditorCanHold(QSize size, QString* error) {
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

QImage LoadImageForEditor(const QString& path, QString* error, const QByteArray* data) {
    // TODO(codecs): switch to zc::codecs once its readers land; keep this signature.
    QBuffer buffer;
    QImageReader reader;
    if (data) {
        buffer.setData(*data);
        buffer.open(QIODevice::ReadOnly);
        reader.setDevice(&buffer);
    } else {
        reader.setFileName(path);
    }
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(false);
    // Our own size rule below decides; Qt's default 256 MB limit would refuse big captures.
    QImageReader::setAllocationLimit(int(kMaxEditorImageBytes >> 20) + 1);
    const QSize size = reader.size();
    if (size.isValid() && !EditorCanHold(size, error))
        return {};
    QImage image;
    if (!reader.read(&image)) {
        if (error)
            *error = reader.errorString();
        return {};
    }
    if (!EditorCanHold(image.size(), error))
        return {};
    try {
        return imaging::ToEditableFormat(image);
    } catch (const imaging::ImageAllocError&) {
        if (error)
            *error = QStringLiteral("内存不足，无法打开这个图象。");
        return {};
    }
}

} // namespace zc
