#pragma once
// The save dialog's options window: the parameters of the chosen format (JPEG quality, GIF
// colours, PNG depth) and the large preview of the result.
#include "codecs/ImageCodecs.h"

#include <QDialog>
#include <QImage>

class QComboBox;
class QSpinBox;

namespace zc {

class TSaveOptionsWin : public QDialog {
    Q_OBJECT
  public:
    TSaveOptionsWin(QWidget* parent, codecs::FileType type, const codecs::ImageParams& params,
                    const QImage& image);
    // The parameters as the controls show them.
    codecs::ImageParams Params() const;

    QSpinBox* JpegQuality = nullptr; // 1..100 (JPEG, PDF)
    QComboBox* GifColors = nullptr;  // 4, 8, ... 256
    QComboBox* PngDepth = nullptr;   // "16M", "256"

  private:
    void PreviewClick();

    codecs::FileType type_;
    codecs::ImageParams params_;
    QImage image_;
};

// The two-pane preview (before and after the chosen parameters, with both file sizes). This
// program has no such window: the hand-off shows nothing and the options dialog stays as it is.
void OpenTwoPanePreview(QWidget* parent, const QImage& before, const QImage& after, qint64 beforeBytes,
                        qint64 afterBytes);

} // namespace zc
