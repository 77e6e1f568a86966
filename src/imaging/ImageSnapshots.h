#pragma once
// Whole-image snapshots for undo and redo, held LZ4-compressed: screenshots are mostly flat
// colour and shrink to a small fraction, so fifteen steps of a 4K capture stay affordable.
#include <QImage>

#include <cstddef>
#include <deque>
#include <stdexcept>
#include <vector>

namespace zc::imaging {

// An image operation could not get the memory it needs. The image is left as it was.
struct ImageAllocError : std::runtime_error {
    ImageAllocError() : std::runtime_error("out of memory for the image") {}
};

// Throws ImageAllocError when `image` is null although it should not be.
void RequireAllocated(const QImage& image);

class CompressedImage {
  public:
    CompressedImage() = default;
    // Compresses a copy of the pixels; throws ImageAllocError when memory runs out.
    explicit CompressedImage(const QImage& image);
    // Holds the image as it is (shared, no copy) until Compact() is called, so an undo
    // step costs nothing at the moment the user waits for it.
    static CompressedImage Deferred(const QImage& image);
    bool IsDeferred() const { return !raw_.isNull(); }
    // Compresses a deferred image; nothing otherwise.
    void Compact();
    // The image as it was; throws ImageAllocError when it cannot be allocated.
    QImage ToImage() const;

    QSize Size() const { return size_; }
    std::size_t CompressedBytes() const;
    std::size_t RawBytes() const { return rawBytes_; }

  private:
    struct Block {
        std::vector<char> data;
        int rawSize = 0;
    };
    QSize size_;
    QImage::Format format_ = QImage::Format_Invalid;
    int dotsX_ = 0, dotsY_ = 0;
    std::size_t rawBytes_ = 0;
    std::vector<Block> blocks_;
    QImage raw_;
};

// A list of snapshots that never holds more than `limit`: the oldest goes first.
class SnapshotList {
  public:
    explicit SnapshotList(int limit) : limit_(limit) {}
    void Push(CompressedImage snapshot);
    // A trial entry that is taken off again before anything else is pushed: it never pushes the
    // oldest entry out, so the list is whole again once it is gone.
    void PushBeyondLimit(CompressedImage snapshot);
    // Removes and returns the newest entry; the list must not be empty.
    CompressedImage TakeNewest();
    const CompressedImage& Newest() const { return items_.back(); }
    void Clear() { items_.clear(); }
    int Count() const { return int(items_.size()); }
    bool IsEmpty() const { return items_.empty(); }
    int Limit() const { return limit_; }
    std::size_t CompressedBytes() const;
    bool HasDeferred() const;
    void Compact();

  private:
    int limit_;
    std::deque<CompressedImage> items_;
};

} // namespace zc::imaging
