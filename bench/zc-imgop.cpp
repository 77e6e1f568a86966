// zc-imgop IN OP OUT [QUALITY] — reads any image our codecs read (format from the
// content), applies one named image operation and writes the result through our writers
// (format from OUT's extension; QUALITY is the JPEG quality, 90 by default), so
// whole-process timings can be set beside `vips`, `cjpeg` and ImageMagick.
// OP may carry arguments after colons ("blur:3", "edge-effects:3:3:mark.png").
// `zc-imgop --list` prints the operations. With ZC_IMGOP_TIMES=1 the time spent reading,
// in the operation and writing goes to stderr.
#include "codecs/ImageCodecs.h"
#include "effects/UEdgeEffects.h"

#include <QElapsedTimer>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTransform>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>

namespace {

// An operation gets the arguments written after its name ("blur:3" → {"3"}).
// The picture is handed over, so an operation that works in place makes no copy.
using Op = std::function<QImage(QImage, const QStringList&)>;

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
    const QImage out = it->second(std::move(in), opArgs.mid(1));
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
