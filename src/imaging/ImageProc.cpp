/*
 * Runs the whole-image and selection edits on an image and selection owned by the view, and keeps
 * undo and redo as two SnapshotLists of compressed images. Most operations build their result
 * first, then push a snapshot of the old image when AutoUndo is on, move the result in, often drop
 * the selection and call Notify. Undo and Redo share Step, which moves the current image onto one
 * list and the other list's newest snapshot into the image. restored_ and restoredKey_ let the
 * next step reuse that snapshot while the image's cache key is unchanged. The trial methods push,
 * restore and drop one snapshot around a dialog's preview.
 */
#include "imaging/ImageProc.h"

#include <QPainter>
#include <QTransform>

#include <cstring>

namespace zc::imaging {

// Already in the wanted format, the source itself is returned, shared; otherwise the converted
// copy is checked by RequireAllocated, which throws when it came out null.
QImage ToEditableFormat(const QImage& source) {
    if (source.isNull())
        return {};
    const QImage::Format want = source.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    if (source.format() == want)
        return source;
    QImage out = source.convertToFormat(want);
    RequireAllocated(out);
    return out;
}

ImageProc::ImageProc(QImage* image, SelectionArea* selection) : image_(image), selection_(selection) {}

bool ImageProc::HasImage() const {
    // A null image or one with a zero side counts as no image, so every operation that checks it
    // refuses.
    return !image_->isNull() && !image_->size().isEmpty();
}

void ImageProc::Notify() {
    if (Changed)
        Changed();
}

void ImageProc::SaveUndo() {
    // Shared, not copied: the operation that follows detaches or replaces the image.
    if (HasImage())
        undo_.Push(CompressedImage::Deferred(*image_));
}

void ImageProc::Restore(const CompressedImage& s) {
    *image_ = s.ToImage();
    selection_->Clear();
}

CompressedImage ImageProc::TakeCurrentCompressed() {
    // Reuse only while the image still carries the key recorded after the last step; a zero key
    // means there is nothing to reuse, and resetting it before the move keeps the moved-from
    // restored_ from being handed out twice.
    if (restoredKey_ != 0 && image_->cacheKey() == restoredKey_) {
        restoredKey_ = 0;
        return std::move(restored_);
    }
    return CompressedImage::Deferred(*image_);
}

void ImageProc::CompactSnapshots() {
    undo_.Compact();
    redo_.Compact();
}

bool ImageProc::Undo() {
    return Step(undo_, redo_);
}

bool ImageProc::Redo() {
    return Step(redo_, undo_);
}

bool ImageProc::Step(SnapshotList& from, SnapshotList& to) {
    if (from.IsEmpty())
        return false;
    // Build both sides before touching either list, so a failure leaves everything as it was.
    CompressedImage current = TakeCurrentCompressed();
    QImage target = from.Newest().ToImage();
    to.Push(std::move(current));
    // The snapshot just taken off `from` is kept, so stepping back while the image is untouched
    // needs no new compression.
    restored_ = from.TakeNewest();
    *image_ = std::move(target);
    selection_->Clear();
    Notify();
    // Taken from the image now in place, so any later change to it gives a new cache key and turns
    // the reuse off.
    restoredKey_ = image_->cacheKey();
    return true;
}

QImage ImageProc::CopySelection() const {
    if (!HasImage())
        return {};
    // Without a selection, the whole image is returned, shared.
    if (!selection_->IsSelected())
        return *image_;
    const QRect bb = selection_->BoundingBox(image_->size());
    if (bb.isEmpty())
        return {};
    QImage out = image_->copy(bb);
    RequireAllocated(out);
    if (selection_->IsRectangular())
        return out;
    // The mask is read in the box's own coordinates, one byte per pixel, as the loops here and in
    // ClearSel index it; zero bytes lie outside the selection.
    const QImage mask = selection_->Mask(image_->size());
    const QRgb bg = Background.rgba();
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        const uchar* m = mask.constScanLine(y);
        for (int x = 0; x < out.width(); ++x)
            if (!m[x])
                line[x] = bg;
    }
    return out;
}

bool ImageProc::CropSel() {
    // An empty box is refused up front, so CopySelection's null result can never replace the
    // image.
    if (!HasImage() || !selection_->IsSelected() || selection_->BoundingBox(image_->size()).isEmpty())
        return false;
    // The copy is made before SaveUndo, so a throwing allocation leaves the undo list as it was.
    QImage out = CopySelection();
    if (AutoUndo)
        SaveUndo();
    *image_ = std::move(out);
    selection_->Clear();
    Notify();
    return true;
}

bool ImageProc::ClearSel() {
    if (!HasImage() || !selection_->IsSelected())
        return false;
    const QRect bb = selection_->BoundingBox(image_->size());
    if (bb.isEmpty())
        return false;
    const QImage mask = selection_->Mask(image_->size());
    if (AutoUndo)
        SaveUndo();
    // Without an alpha channel the fill is forced opaque, keeping the top byte 0xff that RGB32
    // pixels carry.
    const QRgb bg = image_->hasAlphaChannel() ? Background.rgba() : (Background.rgb() | 0xff000000u);
    for (int y = 0; y < bb.height(); ++y) {
        // scanLine detaches an image that is shared, so the snapshot pushed just before keeps the
        // old pixels.
        auto* line = reinterpret_cast<QRgb*>(image_->scanLine(bb.y() + y)) + bb.x();
        const uchar* m = mask.constScanLine(y);
        for (int x = 0; x < bb.width(); ++x)
            if (m[x])
                line[x] = bg;
    }
    Notify();
    return true;
}

bool ImageProc::MakeSelectionTransparent() {
    if (!HasImage() || !selection_->IsSelected())
        return false;
    const QRect bb = selection_->BoundingBox(image_->size());
    if (bb.isEmpty())
        return false;
    const QImage mask = selection_->Mask(image_->size());
    // work shares the image until converted or written; the scanLine calls below detach it before
    // the alpha bytes are cleared.
    QImage work = *image_;
    if (work.format() != QImage::Format_ARGB32) {
        work = work.convertToFormat(QImage::Format_ARGB32);
        RequireAllocated(work);
    }
    if (AutoUndo)
        SaveUndo();
    for (int y = 0; y < bb.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(work.scanLine(bb.y() + y)) + bb.x();
        const uchar* m = mask.constScanLine(y);
        for (int x = 0; x < bb.width(); ++x)
            if (m[x])
                line[x] &= 0x00ffffffu;
    }
    *image_ = std::move(work);
    Notify();
    return true;
}

bool ImageProc::ReplaceImage(const QImage& image) {
    if (image.isNull() || image.size().isEmpty())
        return false;
    QImage next = ToEditableFormat(image);
    if (AutoUndo)
        SaveUndo();
    *image_ = std::move(next);
    selection_->Clear();
    Notify();
    return true;
}

bool ImageProc::Flip(Qt::Orientation orientation) {
    if (!HasImage())
        return false;
    QImage out = image_->mirrored(orientation == Qt::Horizontal, orientation == Qt::Vertical);
    RequireAllocated(out);
    if (AutoUndo)
        SaveUndo();
    *image_ = std::move(out);
    selection_->Clear();
    Notify();
    return true;
}

bool ImageProc::RotateQuarter(int quarters) {
    if (!HasImage())
        return false;
    // Normalises any count to 0–3: −1 becomes ((−1 % 4) + 4) % 4 = 3, and 5 becomes 1.
    const int q = ((quarters % 4) + 4) % 4;
    if (q == 0)
        return true;
    // QTransform's positive angle turns clockwise on screen; ours is counter-clockwise.
    QImage out = image_->transformed(QTransform().rotate(-90.0 * q));
    RequireAllocated(out);
    // A quarter turn swaps the sides, and with them the two resolutions.
    const bool swap = q % 2 == 1;
    out.setDotsPerMeterX(swap ? image_->dotsPerMeterY() : image_->dotsPerMeterX());
    out.setDotsPerMeterY(swap ? image_->dotsPerMeterX() : image_->dotsPerMeterY());
    if (AutoUndo)
        SaveUndo();
    *image_ = std::move(out);
    selection_->Clear();
    Notify();
    return true;
}

bool ImageProc::Resample(int width, int height) {
    // The size is checked before ResampleLanczos3 allocates anything.
    if (!HasImage() || !IsAcceptableSize(width, height))
        return false;
    QImage out = ResampleLanczos3(*image_, width, height);
    RequireAllocated(out);
    if (AutoUndo)
        SaveUndo();
    *image_ = std::move(out);
    selection_->Clear();
    Notify();
    return true;
}

bool ImageProc::ImageResize(int width, int height, HAlign h, VAlign v) {
    if (!HasImage() || !IsAcceptableSize(width, height))
        return false;
    QImage out = ResizeCanvas(*image_, width, height, h, v, Background);
    RequireAllocated(out);
    if (AutoUndo)
        SaveUndo();
    *image_ = std::move(out);
    selection_->Clear();
    Notify();
    return true;
}

std::optional<AdjustArea> ImageProc::AdjustmentArea() const {
    AdjustArea area;
    // No selection: a default area whose empty box means the whole image.
    if (!selection_->IsSelected())
        return area;
    area.box = selection_->BoundingBox(image_->size());
    // A selection whose box is empty holds no pixel, so there is nothing to adjust.
    if (area.box.isEmpty())
        return std::nullopt;
    if (!selection_->IsRectangular())
        area.mask = selection_->Mask(image_->size());
    return area;
}

void ImageProc::SaveTrialUndo() {
    if (HasImage())
        undo_.PushBeyondLimit(CompressedImage::Deferred(*image_));
}

bool ImageProc::RestoreNewestUndo() {
    if (undo_.IsEmpty())
        return false;
    *image_ = undo_.Newest().ToImage();
    // The image was not restored through Step, so restored_ no longer matches it and must not be
    // reused.
    restoredKey_ = 0;
    Notify();
    return true;
}

bool ImageProc::DropNewestUndo() {
    if (undo_.IsEmpty())
        return false;
    // The image stays as it is, so Changed is not called.
    undo_.TakeNewest();
    return true;
}

} // namespace zc::imaging
