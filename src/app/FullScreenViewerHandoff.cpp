#include "app/FullScreenViewerHandoff.h"

#include <QDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPainter>

namespace zc {

namespace {

class StandInViewer : public QDialog {
  public:
    StandInViewer(QWidget* parent, const QImage& image, const QString& fileName)
        : QDialog(parent, Qt::Window | Qt::FramelessWindowHint), image_(image) {
        setObjectName(QStringLiteral("FullScreenPreview"));
        setWindowTitle(QFileInfo(fileName).fileName());
        setCursor(Qt::PointingHandCursor);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
        QSize size = image_.size();
        if (size.width() > width() || size.height() > height())
            size.scale(this->size(), Qt::KeepAspectRatio);
        const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, image_);
    }
    void keyPressEvent(QKeyEvent*) override { accept(); }
    void mouseReleaseEvent(QMouseEvent*) override { accept(); }

  private:
    QImage image_;
};

} // namespace

void ShowFullScreenViewerStandIn(QWidget* parent, const QImage& image, const QString& fileName) {
    StandInViewer viewer(parent, image, fileName);
    viewer.setWindowState(Qt::WindowFullScreen);
    viewer.exec();
}

} // namespace zc
