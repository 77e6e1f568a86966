#include "util/UAnsiText.h"

#include <iconv.h>

#include <cerrno>
#include <memory>

namespace zc {
namespace {

// One conversion through glibc iconv. Qt 6 without ICU has no GBK codec of its own.
// `substitute` decides what happens to an input sequence the target cannot hold.
struct IconvHandle {
    iconv_t cd;
    IconvHandle(const char* to, const char* from) : cd(iconv_open(to, from)) {}
    ~IconvHandle() {
        if (cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(cd);
    }
    bool ok() const { return cd != reinterpret_cast<iconv_t>(-1); }
};

// Converts `in` of `unitSize`-byte units; on an unconvertible unit writes `replacement`
// and skips one unit. Returns false only when iconv itself is unavailable.
bool Convert(const char* to, const char* from, QByteArrayView in, int unitSize, QByteArrayView replacement,
             QByteArray& out, bool* lossy = nullptr) {
    IconvHandle h(to, from);
    if (!h.ok())
        return false;
    out.clear();
    out.reserve(in.size() * 2 + 8);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = static_cast<size_t>(in.size());
    char buf[4096];
    while (srcLeft > 0) {
        char* dst = buf;
        size_t dstLeft = sizeof buf;
        size_t r = iconv(h.cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buf, dst - buf);
        if (r == static_cast<size_t>(-1)) {
            if (errno == E2BIG)
                continue;
            // EILSEQ or EINVAL (truncated sequence at the end): substitute and move on.
            if (lossy)
                *lossy = true;
            out.append(replacement.data(), replacement.size());
            size_t skip = std::min<size_t>(static_cast<size_t>(unitSize), srcLeft);
            src += skip;
            srcLeft -= skip;
            iconv(h.cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    char* dst = buf;
    size_t dstLeft = sizeof buf;
    iconv(h.cd, nullptr, nullptr, &dst, &dstLeft);
    out.append(buf, dst - buf);
    return true;
}

} // namespace

QString AnsiToUnicode(QByteArrayView bytes) {
    if (bytes.isEmpty())
        return {};
    QByteArray utf16;
    const char16_t repl = 0xFFFD;
    if (!Convert("UTF-16LE", "CP936", bytes, 1, QByteArrayView(reinterpret_cast<const char*>(&repl), 2),
                 utf16))
        return QString::fromLatin1(bytes);
    return QString(reinterpret_cast<const QChar*>(utf16.constData()), utf16.size() / 2);
}

QByteArray UnicodeToAnsi(const QString& text) {
    if (text.isEmpty())
        return {};
    QByteArray out;
    QByteArrayView in(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    if (!Convert("CP936", "UTF-16LE", in, 2, "?", out))
        return text.toLatin1();
    return out;
}

bool IsAnsiRepresentable(const QString& text) {
    QByteArray out;
    bool lossy = false;
    QByteArrayView in(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    if (!Convert("CP936", "UTF-16LE", in, 2, "?", out, &lossy))
        return false;
    return !lossy;
}

} // namespace zc
