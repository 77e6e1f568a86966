// zc-imgop IN OP OUT [QUALITY] — reads any image our codecs read (format from the
// content), applies one named image operation and writes the result through our writers
// (format from OUT's extension; QUALITY is the JPEG quality, 90 by default), so
// whole-process timings can be set beside `vips`, `cjpeg` and ImageMagick.
// OP may carry arguments after colons ("blur:3", "edge-effects:3:3:mark.png").
// `zc-imgop --list` prints the operations. With ZC_IMGOP_TIMES=1 the time spent reading,
// in the operation and writing goes to stderr.
#include "codecs/ImageCodecs.h"
#include "effects/UEdgeEffects.h"
#include "imaging/ColorAdjust.h"
#include "imaging/ImageMagnify.h"
#include "imaging/ImageResample.h"

#include <QElapsedTimer>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTransform>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>

namespace {

// An operation gets the arguments written after its name ("blur:3" → {"3"}).
// The picture is handed over, so an operation that works in place makes no copy.
using Op = std::function<QImage(QImage, const QStringList&)>;

// Argument `i` as a number within lo..hi (`def` when absent); anything else stops the run.
double Arg(const QStringList& args, int i, double def, double lo, double hi) {
    if (i >= args.size())
        return def;
    bool ok = false;
    const double v = args[i].toDouble(&ok);
    if (!ok || v < lo || v > hi)
        throw std::invalid_argument(QStringLiteral("argument %1 '%2' is not a number in %3..%4")
                                        .arg(i + 1)
                                        .arg(args[i])
                                        .arg(lo)
                                        .arg(hi)
                                        .toStdString());
    return v;
}
int IntArg(const QStringList& args, int i, int def, int lo, int hi) {
    const double v = Arg(args, i, def, lo, hi);
    if (v != int(v))
        throw std::invalid_argument("argument " + std::to_string(i + 1) + " must be a whole number");
    return int(v);
}

QImage TrueColour(QImage i) {
    return i.format() == QImage::Format_RGB32 || i.format() == QImage::Format_ARGB32
               ? i
               : i.convertToFormat(i.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

const std::map<std::string, Op>& Operations() {
    static const std::map<std::string, Op> ops = {
        {"copy", [](QImage i, const QStringList&) { return i; }},
        {"flip-h", [](QImage i, const QStringList&) { return i.mirrored(true, false); }},
        {"flip-v", [](QImage i, const QStringList&) { return i.mirrored(false, true); }},
        {"rotate90", [](QImage i, const QStringList&) { return i.transformed(QTransform().rotate(90)); }},
        {"rotate270", [](QImage i, const QStringList&) { return i.transformed(QTransform().rotate(270)); }},
        {"negative",
         [](QImage i, const QStringList&) {
             QImage r = i.convertToFormat(QImage::Format_RGB32);
             r.invertPixels();
             return r;
         }},
        // blur:SIGMA — the drop shadow's Gaussian on every channel.
        {"blur",
         [](QImage i, const QStringList& args) {
             // Opaque pictures stay true colour: the blurred alpha byte stays 255.
             QImage r = std::move(i);
             r = r.convertToFormat(r.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
             zc::GaussianBlur(r, args.value(0, QStringLiteral("3")).toDouble());
             return r;
         }},
        // resize:W:H — Lanczos-3 to exactly W × H (no aspect fitting).
        {"resize",
         [](QImage i, const QStringList& args) {
             const int w = IntArg(args, 0, i.width(), 1, 65535), h = IntArg(args, 1, i.height(), 1, 65535);
             if (!zc::imaging::IsAcceptableSize(w, h))
                 throw std::invalid_argument("the result would have more than 2^28 pixels");
             return zc::imaging::ResampleLanczos3(i, w, h);
         }},
        // magnify:RATIO[:nearest] — the screen magnifier's preparation of one monitor: the
        // whole picture enlarged by RATIO, bilinear (or repeating pixels), on two threads.
        {"magnify",
         [](QImage i, const QStringList& args) {
             const double ratio = Arg(args, 0, 2.0, 1.0, 3.0);
             const bool smooth = args.value(1) != QLatin1String("nearest");
             QImage r = zc::imaging::Magnify(i, i.rect(), ratio, smooth, 2);
             if (r.isNull())
                 throw std::invalid_argument("the result would be too large");
             return r;
         }},
        // The colour adjustments over the whole picture, with the editor dialogs' ranges.
        {"brightness",
         [](QImage i, const QStringList& args) {
             const int n = IntArg(args, 0, 0, -100, 100);
             QImage r = TrueColour(std::move(i));
             zc::imaging::IntensityRGBall(r, {}, n, n, n);
             return r;
         }},
        {"contrast",
         [](QImage i, const QStringList& args) {
             const int n = IntArg(args, 0, 0, -100, 100);
             QImage r = TrueColour(std::move(i));
             zc::imaging::Contrast(r, {}, n);
             return r;
         }},
        // gamma:G — G in 0.1..10.
        {"gamma",
         [](QImage i, const QStringList& args) {
             const double g = Arg(args, 0, 1.0, 0.1, 10.0);
             QImage r = TrueColour(std::move(i));
             zc::imaging::GammaCorrect(r, {}, g);
             return r;
         }},
        // hsl:H:S:L — hue in degrees, saturation and lightness in percent, each −100..100.
        {"hsl",
         [](QImage i, const QStringList& args) {
             const int h = IntArg(args, 0, 0, -100, 100), s = IntArg(args, 1, 0, -100, 100),
                       l = IntArg(args, 2, 0, -100, 100);
             QImage r = TrueColour(std::move(i));
             zc::imaging::HSLvar(r, {}, h, s, l);
             return r;
         }},
        // sharpen:N — N in −10..10: a blur of standard deviation −N below zero, sharpening above.
        {"sharpen",
         [](QImage i, const QStringList& args) {
             const int n = IntArg(args, 0, 0, -10, 10);
             QImage r = TrueColour(std::move(i));
             if (n < 0)
                 zc::imaging::Blur(r, {}, -n);
             else
                 zc::imaging::Sharpen(r, {}, n);
             return r;
         }},
        // edge-effects:SIZE:BLUR[:WATERMARK.png] — a drop shadow of that size and blur at the
        // default darkness, no tear; a watermark at the bottom right when given.
        {"edge-effects",
         [](QImage i, const QStringList& args) {
             zc::EdgeEffectsArgs a;
             a.ShadowSize = args.value(0, QStringLiteral("3")).toInt();
             a.ShadowBlur = args.value(1, QStringLiteral("3")).toInt();
             a.ShadowDark = 7;
             a.FreshSeed = false;
             if (args.size() > 2) {
                 a.WatermarkFile = args[2];
                 a.WatermarkPos = 6;
                 a.WatermarkTrans = 8;
             }
             QImage r = std::move(i);
             zc::DrawEdgeEffects(r, a);
             return r;
         }},
    };
    return ops;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--list") {
        for (const auto& [name, op] : Operations())
            std::printf("%s\n", name.c_str());
        return 0;
    }
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: zc-imgop IN OP OUT [QUALITY]   (zc-imgop --list)\n");
        return 2;
    }
    const QStringList opArgs = QString::fromLocal8Bit(argv[2]).split(QLatin1Char(':'));
    const auto it = Operations().find(opArgs.first().toStdString());
    if (it == Operations().end()) {
        std::fprintf(stderr, "zc-imgop: unknown operation '%s'\n", argv[2]);
        return 2;
    }
    namespace codecs = zc::codecs;
    codecs::ImageParams params;
    QString error;
    QElapsedTimer clock;
    clock.start();
    QImage in = codecs::ReadImage(QString::fromLocal8Bit(argv[1]), &params, &error);
    if (in.isNull()) {
        std::fprintf(stderr, "zc-imgop: cannot read '%s': %s\n", argv[1], qPrintable(error));
        return 1;
    }
    const QString outPath = QString::fromLocal8Bit(argv[3]);
    const codecs::FileType type = codecs::WriteTypeForExtension(outPath);
    if (type == codecs::FileType::Unknown) {
        std::fprintf(stderr, "zc-imgop: no writer for '%s'\n", argv[3]);
        return 2;
    }
    params.jpegQuality = argc == 5 ? std::atoi(argv[4]) : 90;
    params.samplesPerPixel = 3; // true colour wherever the writer offers a choice
    params.bitsPerSample = 8;
    const qint64 read = clock.nsecsElapsed();
    QImage out;
    try {
        out = it->second(std::move(in), opArgs.mid(1));
    } catch (const std::invalid_argument& e) {
        std::fprintf(stderr, "zc-imgop: %s: %s\n", argv[2], e.what());
        return 2;
    }
    if (out.isNull()) {
        std::fprintf(stderr, "zc-imgop: %s: out of memory\n", argv[2]);
        return 1;
    }
    const qint64 op = clock.nsecsElapsed();
    if (!codecs::WriteImage(out, outPath, type, params, &error)) {
        std::fprintf(stderr, "zc-imgop: cannot write '%s': %s\n", argv[3], qPrintable(error));
        return 1;
    }
    if (qEnvironmentVariableIntValue("ZC_IMGOP_TIMES") == 1)
        std::fprintf(stderr, "read %.1f ms, %s %.1f ms, write %.1f ms\n", read / 1e6, argv[2],
                     (op - read) / 1e6, (clock.nsecsElapsed() - op) / 1e6);
    return 0;
}
