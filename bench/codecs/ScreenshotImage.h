// A 3840 × 2160 frame that compresses like a real desktop screenshot: window chrome,
// lines of anti-aliased text, flat panels, a gradient and a photo-like area.
// Needs a QGuiApplication (fonts).
#pragma once

#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>

inline QImage MakeScreenshot(int w = 3840, int h = 2160) {
    QImage im(w, h, QImage::Format_RGB32);
    im.fill(QColor(45, 52, 64));
    QPainter p(&im);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QRandomGenerator rng(42);
    // A photo-like wallpaper strip: smooth colour with fine noise.
    for (int y = 0; y < h; y += 2)
        for (int x = w * 3 / 4; x < w; x += 2) {
            const int n = int(rng.bounded(24));
            p.fillRect(x, y, 2, 2, QColor((x / 7 + n) % 256, (y / 5 + n) % 256, (x + y) / 31 % 256));
        }
    // Windows with title bars, tool bars and text.
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPixelSize(15);
    p.setFont(font);
    const QString words[] = {QStringLiteral("截图"),    QStringLiteral("editor"),   QStringLiteral("文件"),
                             QStringLiteral("capture"), QStringLiteral("settings"), QStringLiteral("保存"),
                             QStringLiteral("window"),  QStringLiteral("0x3F2A"),   QStringLiteral("return"),
                             QStringLiteral("const"),   QStringLiteral("图像")};
    for (int win = 0; win < 4; ++win) {
        const QRect r(80 + win * 640, 60 + win * 220, 1500, 1200);
        p.fillRect(r, QColor(250, 250, 250));
        QLinearGradient g(r.topLeft(), r.topRight());
        g.setColorAt(0, QColor(30, 90, 180));
        g.setColorAt(1, QColor(90, 150, 230));
        p.fillRect(QRect(r.left(), r.top(), r.width(), 32), g);
        p.fillRect(QRect(r.left(), r.top() + 32, r.width(), 40), QColor(236, 236, 240));
        for (int b = 0; b < 20; ++b)
            p.fillRect(QRect(r.left() + 8 + b * 36, r.top() + 38, 28, 28), QColor::fromHsv(b * 18, 120, 220));
        p.setPen(Qt::black);
        for (int line = 0; line < 55; ++line) {
            QString text;
            const int count = 4 + int(rng.bounded(14));
            for (int k = 0; k < count; ++k)
                text += words[rng.bounded(11)] + QLatin1Char(' ');
            p.drawText(r.left() + 16 + int(rng.bounded(3)) * 24, r.top() + 100 + line * 20, text);
        }
    }
    p.end();
    return im;
}
