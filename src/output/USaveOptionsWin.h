#pragma once
// The save dialog's options window: the parameters of the chosen format (JPEG quality, GIF
// colours, PNG depth) and the large preview of the result.
#include "codecs/ImageCodecs.h"
#include "output/TwoPanePreviewRequest.h"

#include <QDialog>
#include <QImage>

class QComboBox;
class QSpinBox;

namespace zc {

class TSaveOptionsWin : public QDialog {
    Q_OBJECT
  public:
    // `sourceBytes`: the size of the file the picture came from; 0 when it has none.
    TSaveOptionsWin(QWidget* parent, codecs::FileType type, const codecs::ImageParams& params,
                    const QImage& image, qint64 sourceBytes = 0);
    // The parameters as the controls show them.
    codecs::ImageParams Params() const;

    QSpinBox* JpegQuality = nullptr; // 1..100 (JPEG, PDF)
    QComboBox* GifColors = nullptr;  // 4, 8, ... 256
    QComboBox* PngDepth = nullptr;   // "16M", "256"
    // The large preview; the program's hand-off unless a test puts its own.
    TwoPanePreviewHandoff LargePreview;

  private:
    void PreviewClick();

    codecs::FileType type_;
    codecs::ImageParams params_;
    QImage image_;
    qint64 sourceBytes_ = 0;
};

} // namespace zc
