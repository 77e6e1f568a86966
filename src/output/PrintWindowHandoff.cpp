#include "output/PrintWindowHandoff.h"

#include "output/UPrintWindow.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPrinter>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace zc {
namespace {

// The program's resolutions are whole numbers; a QImage keeps dots per metre, which would
// turn 96 into 96.012.
double DpiOf(int dotsPerMeter) {
    return dotsPerMeter > 0 ? std::round(dotsPerMeter * 0.0254) : 0;
}

} // namespace

PrintOutcome ShowPrintWindow(const QImage& image, TProgramSettings& settings, bool ownTaskbarButton,
                             QWidget* parent) {
    if (!PrinterAvailable()) {
        QMessageBox::critical(parent, QStringLiteral("Zembrite Capture"), QStringLiteral("未找到打印机 !"));
        return PrintOutcome::NoPrinter;
    }
    if (image.isNull())
        return PrintOutcome::Cancelled;
    QPrinter printer(QPrinter::HighResolution);
    // A capture from the panel has no editor behind it: a window of its own, with its own
    // entry in the task bar, rather than one kept above a hidden panel.
    TPrintWindow window(ownTaskbarButton ? nullptr : parent, settings, printer, image,
                        DpiOf(image.dotsPerMeterX()), DpiOf(image.dotsPerMeterY()));
    QScreen* screen = parent && parent->isVisible() ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect monitor = screen->availableGeometry();
        window.move(monitor.topLeft() +
                    QPoint((monitor.width() - window.width()) / 2, (monitor.height() - window.height()) / 2));
    }
    window.exec();
    return window.Outcome();
}

} // namespace zc
