// A small program for the X11 tests: opens windows of known contents at known places and
// tells their native ids on stdout, one line each ("<kind> <index> <window id> [<child id>]"),
// then "ready". It runs until killed or until stdin closes.
//
//   pattern:X,Y,W,H          unmanaged window whose pixel at screen (x, y) is FixturePattern(x, y)
//   solid:X,Y,W,H,RRGGBB     unmanaged window of one colour
//   shaped:X,Y,W,H,RRGGBB    unmanaged window with an L-shaped mask (the top half, plus the
//                            left half of the bottom half)
//   dialog:X,Y               managed dialog with a native push button at (20, 20), 120 × 40
//   scroll:X,Y,W,H,CW,CH,VS,HS
//                            unmanaged W × H view onto a CW × CH picture of ScrollContent,
//                            showing its top-left first; each wheel notch scrolls VS rows
//                            (HS columns sideways), up to the picture's edges
#include "fixtures-app/FixturePattern.h"
#include "fixtures-app/ScrollContent.h"

#include <QApplication>
#include <QDialog>
#include <QPainter>
#include <QPushButton>
#include <QRegion>
#include <QSocketNotifier>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>

#include <cstdio>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

class PaintedWindow : public QWidget {
  public:
    PaintedWindow(QRect screenRect, QColor colour, bool pattern)
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint |
                               Qt::WindowStaysOnTopHint),
          colour_(colour), pattern_(pattern) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setGeometry(screenRect);
        if (pattern_) {
            image_ = QImage(screenRect.size(), QImage::Format_RGB32);
            for (int y = 0; y < image_.height(); ++y)
                for (int x = 0; x < image_.width(); ++x)
                    image_.setPixel(x, y, zc::test::FixturePattern(screenRect.x() + x, screenRect.y() + y));
        }
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (pattern_)
            p.drawImage(0, 0, image_);
        else
            p.fillRect(rect(), colour_);
    }

  private:
    QColor colour_;
    bool pattern_;
    QImage image_;
};

// A view that scrolls by a fixed distance per wheel notch and repaints at once.
class ScrollingWindow : public QWidget {
  public:
    ScrollingWindow(QRect screenRect, QSize content, int vStep, int hStep)
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint |
                               Qt::WindowStaysOnTopHint),
          content_(zc::test::ScrollContentImage(content)), vStep_(vStep), hStep_(hStep) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setGeometry(screenRect);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
        p.drawImage(QPoint(0, 0), content_, QRect(offset_, size()));
    }
    void wheelEvent(QWheelEvent* e) override {
        // Whole notches only (a notch is 120); up and left are positive.
        const QPoint notches = e->angleDelta() / 120;
        const int maxX = std::max(0, content_.width() - width());
        const int maxY = std::max(0, content_.height() - height());
        offset_.setX(std::clamp(offset_.x() - notches.x() * hStep_, 0, maxX));
        offset_.setY(std::clamp(offset_.y() - notches.y() * vStep_, 0, maxY));
        e->accept();
        repaint();
    }

  private:
    QImage content_;
    int vStep_, hStep_;
    QPoint offset_;
};

std::vector<int> Numbers(const QString& spec) {
    std::vector<int> out;
    for (const QString& part : spec.split(','))
        out.push_back(part.toInt());
    return out;
}

} // namespace

int main(int argc, char** argv) {
    // Only the button below gets its own native window, not its siblings.
    QApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    QApplication app(argc, argv);
    std::vector<std::unique_ptr<QWidget>> windows;
    std::vector<QString> lines;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString kind = args[i].section(':', 0, 0);
        const QString spec = args[i].section(':', 1);
        const std::vector<int> n = Numbers(spec);
        const QColor colour =
            spec.split(',').size() >= 5 ? QColor("#" + spec.split(',')[4]) : QColor(Qt::black);
        if ((kind == "pattern" || kind == "solid" || kind == "shaped") && n.size() >= 4) {
            const QRect r(n[0], n[1], n[2], n[3]);
            auto w = std::make_unique<PaintedWindow>(r, colour, kind == "pattern");
            if (kind == "shaped") {
                const int hw = r.width() / 2, hh = r.height() / 2;
                w->setMask(QRegion(0, 0, r.width(), hh) + QRegion(0, hh, hw, r.height() - hh));
            }
            w->show();
            lines.push_back(QString("%1 %2 %3").arg(kind).arg(i).arg(w->winId()));
            windows.push_back(std::move(w));
        } else if (kind == "scroll" && n.size() >= 8) {
            auto w = std::make_unique<ScrollingWindow>(QRect(n[0], n[1], n[2], n[3]), QSize(n[4], n[5]), n[6],
                                                       n[7]);
            w->show();
            lines.push_back(QString("scroll %1 %2").arg(i).arg(w->winId()));
            windows.push_back(std::move(w));
        } else if (kind == "dialog" && n.size() >= 2) {
            auto d = std::make_unique<QDialog>();
            d->setWindowTitle("Fixture dialog");
            d->resize(300, 200);
            d->move(n[0], n[1]);
            auto* button = new QPushButton("Native", d.get());
            button->setGeometry(20, 20, 120, 40);
            button->setAttribute(Qt::WA_NativeWindow);
            d->show();
            lines.push_back(QString("dialog %1 %2 %3").arg(i).arg(d->winId()).arg(button->winId()));
            windows.push_back(std::move(d));
        } else {
            std::fprintf(stderr, "bad argument: %s\n", qPrintable(args[i]));
            return 2;
        }
    }
    for (auto& w : windows)
        if (!QTest::qWaitForWindowExposed(w.get(), 5000))
            std::fprintf(stderr, "window not exposed\n");
    for (auto& w : windows)
        w->repaint();
    QCoreApplication::processEvents();
    for (const QString& l : lines)
        std::printf("%s\n", qPrintable(l));
    std::printf("ready\n");
    std::fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buf[64];
        if (::read(STDIN_FILENO, buf, sizeof buf) <= 0)
            app.quit();
    });
    return app.exec();
}
