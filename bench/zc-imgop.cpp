// zc-imgop IN OP OUT — reads a PPM or PNG, applies one named image operation and writes
// the result (format from OUT's extension), so whole-process timings can be set beside
// `vips` and ImageMagick. `zc-imgop --list` prints the operations.
#include <QImage>
#include <QString>
#include <QTransform>

#include <cstdio>
#include <functional>
#include <map>
#include <string>

namespace {

using Op = std::function<QImage(const QImage&)>;

const std::map<std::string, Op>& Operations() {
    static const std::map<std::string, Op> ops = {
        {"copy", [](const QImage& i) { return i; }},
        {"flip-h", [](const QImage& i) { return i.mirrored(true, false); }},
        {"flip-v", [](const QImage& i) { return i.mirrored(false, true); }},
        {"rotate90", [](const QImage& i) { return i.transformed(QTransform().rotate(90)); }},
        {"rotate270", [](const QImage& i) { return i.transformed(QTransform().rotate(270)); }},
        {"negative",
         [](const QImage& i) {
             QImage r = i.convertToFormat(QImage::Format_RGB32);
             r.invertPixels();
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
    if (argc != 4) {
        std::fprintf(stderr, "usage: zc-imgop IN OP OUT   (zc-imgop --list)\n");
        return 2;
    }
    const auto it = Operations().find(argv[2]);
    if (it == Operations().end()) {
        std::fprintf(stderr, "zc-imgop: unknown operation '%s'\n", argv[2]);
        return 2;
    }
    QImage in(QString::fromLocal8Bit(argv[1]));
    if (in.isNull()) {
        std::fprintf(stderr, "zc-imgop: cannot read '%s'\n", argv[1]);
        return 1;
    }
    const QImage out = it->second(in);
    if (!out.save(QString::fromLocal8Bit(argv[3]))) {
        std::fprintf(stderr, "zc-imgop: cannot write '%s'\n", argv[3]);
        return 1;
    }
    return 0;
}
