#include "editor/EditorImageLoader.h"

#include "imaging/ImageProc.h"

#include <cmath>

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

QImage LoadImageForEditor(const QString& path, QString* error, const QByteArray* data,
                          codecs::ImageParams* params) {
    codecs::ImageParams local;
    codecs::ImageParams* p = params ? params : &local;
    QString why;
    QImage image = data ? codecs::ReadImage(*data, p, &why) : codecs::ReadImage(path, p, &why);
    if (image.isNull()) {
        if (error)
            *error = why.isEmpty() ? QString::fromUtf8(codecs::kUnknownFormatText) : why;
        return {};
    }
    if (!EditorCanHold(image.size(), error))
        return {};
    // The file's resolution travels with the picture (print size, PDF page size).
    if (p->dpiX > 0 && p->dpiY > 0) {
        image.setDotsPerMeterX(int(std::lround(p->dpiX / 0.0254)));
        image.setDotsPerMeterY(int(std::lround(p->dpiY / 0.0254)));
    }
    try {
        return imaging::ToEditableFormat(image);
    } catch (const imaging::ImageAllocError&) {
        if (error)
            *error = QStringLiteral("内存不足，无法打开这个图象。");
        return {};
    }
}

} // namespace zc
