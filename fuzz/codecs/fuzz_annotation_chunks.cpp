// The reader of the annotation chunks kept in a PNG: the input is a whole PNG file. Its
// private chunks are collected and unpacked against the picture the same file decodes to, as
// the editor does on opening, and each pixel chunk is also unpacked on its own, past the
// checksum that would otherwise stop most mutations. Whatever is accepted must be a picture
// of the file's size. Seeds: make_annotation_seeds.py DIR, run with the codec targets' options
// (see run_fuzzers.sh).
#include "codecs/CodecInternal.h"
#include "codecs/PngAnnotationChunks.h"

#include <cstdint>
#include <cstdlib>

namespace codecs = zc::codecs;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool limited = [] {
        codecs::SetReadPixelLimit(qint64(1) << 22);
        return true;
    }();
    (void)limited;
    const std::vector<codecs::PngChunk> chunks = codecs::CollectPrivateChunks(data, size);
    if (chunks.empty())
        return 0;
    QImage picture = codecs::detail::ReadPng(codecs::detail::ByteReader(data, size), nullptr, nullptr);
    if (picture.isNull())
        picture = QImage(16, 12, QImage::Format_RGB32), picture.fill(Qt::white);
    QByteArray text;
    QImage before;
    QString why;
    if (codecs::UnpackAnnotations(chunks, picture, &text, &before, &why) == codecs::AnnotationRead::Ok &&
        (before.size() != picture.size() || text.size() > qsizetype(codecs::kMaxAnnotationText)))
        std::abort();
    for (const codecs::PngChunk& c : chunks)
        if (c.type == codecs::kAnnotationPixelsChunk) {
            const QImage under = codecs::UnpackPixelsUnder(c.data, picture, &why);
            if (!under.isNull() && under.size() != picture.size())
                std::abort();
        }
    return 0;
}
