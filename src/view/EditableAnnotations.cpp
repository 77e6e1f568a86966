/*
 * Keeps a bounded list of editable states, each keyed by a picture's size and pixel checksum.
 * Record and Restore build states and pass them to Add, which replaces any state with the same key
 * and drops the oldest ones beyond kLimit. Find looks up a picture's state. Before and Chunks turn
 * a found state back into the earlier picture or into the PNG chunks for a file.
 */
#include "view/EditableAnnotations.h"

#include "codecs/PngAnnotationChunks.h"
#include "view/VectorObjectText.h"

namespace zc {

void EditableAnnotations::Record(const QImage& before, const QImage& flattened,
                                 const std::vector<VectorObject>& objects) {
    // Without objects there is nothing to keep editable, and a null picture has no pixels to
    // checksum.
    if (objects.empty() || flattened.isNull())
        return;
    EditableState s;
    s.Size = flattened.size();
    s.Checksum = ChecksumOf(flattened);
    s.Objects = CloneObjects(objects);
    s.PixelsUnder = codecs::PackPixelsUnder(before, flattened);
    // Before needs these packed pixels to give back the earlier picture, so a state without them
    // is not kept.
    if (s.PixelsUnder.isEmpty())
        return;
    Add(std::move(s));
}

uint32_t EditableAnnotations::ChecksumOf(const QImage& picture) const {
    // The initial key 0 forces the first computation; after that, a picture with the same cache
    // key reuses the stored sum.
    if (picture.cacheKey() != checkedKey_ || checkedKey_ == 0) {
        checkedSum_ = codecs::PixelChecksum(picture);
        checkedKey_ = picture.cacheKey();
    }
    return checkedSum_;
}

void EditableAnnotations::Add(EditableState state) {
    // The newest record of a picture wins (the board reopened and closed without a change).
    for (auto it = states_.begin(); it != states_.end(); ++it)
        if (it->Size == state.Size && it->Checksum == state.Checksum) {
            states_.erase(it);
            break;
        }
    states_.push_back(std::move(state));
    // Oldest states go first: with kLimit 32, adding a 33rd state drops the front one.
    while (states_.size() > kLimit)
        states_.pop_front();
}

const EditableState* EditableAnnotations::Find(const QImage& picture) const {
    if (states_.empty() || picture.isNull())
        return nullptr;
    const uint32_t sum = ChecksumOf(picture);
    // Add removes any earlier state with the same size and checksum, so at most one state can
    // match here.
    for (auto it = states_.rbegin(); it != states_.rend(); ++it)
        if (it->Size == picture.size() && it->Checksum == sum)
            return &*it;
    return nullptr;
}

QImage EditableAnnotations::Before(const EditableState& state, const QImage& picture) const {
    // The reason for a failed unpack is discarded; the caller sees only a null image.
    QString why;
    return codecs::UnpackPixelsUnder(state.PixelsUnder, picture, &why);
}

std::vector<VectorObject> EditableAnnotations::CloneObjects(const std::vector<VectorObject>& objects) {
    std::vector<VectorObject> out;
    out.reserve(objects.size());
    for (const VectorObject& o : objects)
        out.push_back(o.Clone());
    return out;
}

std::vector<codecs::PngChunk> EditableAnnotations::Chunks(const EditableState& state) const {
    const QByteArray text =
        codecs::PackAnnotationText(state.Size, state.Checksum, VectorObjectsToText(state.Objects));
    // If the object text cannot be packed, no chunk is written at all, rather than a pixel chunk
    // on its own.
    if (text.isEmpty())
        return {};
    return {{QByteArray(codecs::kAnnotationObjectsChunk), text},
            {QByteArray(codecs::kAnnotationPixelsChunk), state.PixelsUnder}};
}

bool EditableAnnotations::Restore(const QImage& picture, const std::vector<codecs::PngChunk>& chunks,
                                  QString* why) {
    why->clear();
    QByteArray text;
    QImage before;
    // Any result other than Ok leaves the picture uneditable, with why as UnpackAnnotations set
    // it.
    if (codecs::UnpackAnnotations(chunks, picture, &text, &before, why) != codecs::AnnotationRead::Ok)
        return false;
    EditableState s;
    if (!VectorObjectsFromText(text, &s.Objects, why))
        return false;
    if (s.Objects.empty()) {
        *why = QStringLiteral("the annotations hold no object");
        return false;
    }
    s.Size = picture.size();
    s.Checksum = ChecksumOf(picture);
    // The pixel chunk is stored exactly as read, which is the same data Chunks writes out, so
    // saving right after a restore reproduces it.
    for (const codecs::PngChunk& c : chunks)
        if (c.type == codecs::kAnnotationPixelsChunk) {
            s.PixelsUnder = c.data;
            break;
        }
    Add(std::move(s));
    return true;
}

void EditableAnnotations::KeepOnly(const QImage& picture) {
    const EditableState* keep = Find(picture);
    if (!keep) {
        states_.clear();
        return;
    }
    // keep points into states_, which clear is about to destroy, so the state is moved out first.
    // The const_cast is needed because Find returns a const pointer.
    EditableState s = std::move(*const_cast<EditableState*>(keep));
    states_.clear();
    states_.push_back(std::move(s));
}

} // namespace zc
