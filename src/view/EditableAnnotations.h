#pragma once
// The drawing board's objects that stay editable after OK. Each time the board renders its
// objects, the editor records here the flattened picture's checksum, the objects, and the
// pixels they covered as they were before (packed: only where drawing changed a pixel).
// A picture counts as editable while its pixels are exactly a recorded flattened picture: any
// command that changes a pixel bakes the objects in, and undoing back to that picture brings
// them back without this unit having to follow the undo lists. UI-free.
#include "codecs/ImageCodecs.h"
#include "view/VectorObject.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <cstdint>
#include <deque>
#include <vector>

namespace zc {

struct EditableState {
    QSize Size;
    uint32_t Checksum = 0;
    std::vector<VectorObject> Objects; // stacking order, bottom first
    QByteArray PixelsUnder;            // the pixel chunk's data
};

class EditableAnnotations {
  public:
    // Undo keeps fifteen steps; a few more cover redo and the current picture.
    static constexpr size_t kLimit = 32;

    // After the board's OK: `before` the picture the board opened on, `flattened` the editor's
    // picture now. No objects: nothing is recorded.
    void Record(const QImage& before, const QImage& flattened, const std::vector<VectorObject>& objects);
    // The state `picture` is the flattened form of, or null: not editable.
    const EditableState* Find(const QImage& picture) const;
    // The picture before the board for a state Find returned on `picture`; null if the packed
    // pixels do not unpack (then the caller works on `picture` as it is).
    QImage Before(const EditableState& state, const QImage& picture) const;
    // Copies of the objects, each with its own text document.
    static std::vector<VectorObject> CloneObjects(const std::vector<VectorObject>& objects);

    // The two PNG chunks that carry a state in a file.
    std::vector<codecs::PngChunk> Chunks(const EditableState& state) const;
    // From a file just read: makes `picture` editable again from its chunks. True when it did;
    // false with `why` empty for a PNG without annotations, with the reason when refused.
    bool Restore(const QImage& picture, const std::vector<codecs::PngChunk>& chunks, QString* why);

    // Forgets every state but the one of `picture` (the undo lists were cleared).
    void KeepOnly(const QImage& picture);
    void Clear() { states_.clear(); }
    size_t Count() const { return states_.size(); }

  private:
    void Add(EditableState state);
    // The checksum of a picture, remembered for the picture last asked about: the board's OK
    // records the editor's picture and a save right after asks about the same one. Any change
    // to a QImage's pixels gives it a new cache key.
    uint32_t ChecksumOf(const QImage& picture) const;
    std::deque<EditableState> states_; // oldest first
    mutable qint64 checkedKey_ = 0;
    mutable uint32_t checkedSum_ = 0;
};

} // namespace zc
