#pragma once
// The processing side of the image view: the operations that change the whole image or its
// selection, and the undo and redo lists. With automatic undo on, each operation records one
// snapshot of the image before it changes anything. UI-free; the view owns the image and the
// selection and is told through `Changed` after every change.
#include "imaging/ColorAdjust.h"
#include "imaging/ImageResample.h"
#include "imaging/ImageSnapshots.h"
#include "imaging/SelectionArea.h"

#include <QColor>
#include <QImage>

#include <functional>
#include <optional>

namespace zc::imaging {

class ImageProc {
  public:
    static constexpr int kUndoLimit = 15;

    ImageProc(QImage* image, SelectionArea* selection);

    bool AutoUndo = true;
    // Pixels outside a non-rectangular selection and cleared areas take this colour.
    QColor Background = Qt::white;
    // Called after the image changed (not after a change of the lists alone).
    std::function<void()> Changed;

    // ---- undo and redo ----
    void SaveUndo();
    bool Undo();
    bool Redo();
    void ClearUndo() { undo_.Clear(); }
    void ClearRedo() { redo_.Clear(); }
    int UndoCount() const { return undo_.Count(); }
    int RedoCount() const { return redo_.Count(); }
    const SnapshotList& UndoList() const { return undo_; }
    const SnapshotList& RedoList() const { return redo_; }
    // Undo and redo keep the image they replace uncompressed for speed; the owner calls
    // this once the user sees the result (the view does, from its event loop).
    bool HasDeferredSnapshots() const { return undo_.HasDeferred() || redo_.HasDeferred(); }
    void CompactSnapshots();

    // ---- operations; each returns false and does nothing when it does not apply ----
    // The selection's bounding box becomes the image; outside the mask: Background.
    bool CropSel();
    // The selection's bounding box (outside the mask Background), or the whole image
    // without a selection. Changes nothing.
    QImage CopySelection() const;
    // Fills the selected pixels with Background.
    bool ClearSel();
    // Alpha 0 for every selected pixel (adds an alpha channel when there is none).
    bool MakeSelectionTransparent();
    // Replaces the whole image (a paste); the selection is dropped.
    bool ReplaceImage(const QImage& image);
    bool Flip(Qt::Orientation orientation);
    // Quarter turns; positive is counter-clockwise.
    bool RotateQuarter(int quarters);
    // Lanczos-3 scaling of the whole image; the selection is dropped. False, changing nothing,
    // when the size is not acceptable (IsAcceptableSize); throws ImageAllocError without memory.
    bool Resample(int width, int height);
    // The canvas of width × height, the image aligned on it, new area in Background; a smaller
    // canvas crops. Same failures as Resample.
    bool ImageResize(int width, int height, HAlign h, VAlign v);
    // What the colour adjustments work on: the selection's box with its mask (none for a plain
    // rectangle), or the whole image (an empty box); nothing when a selection holds no pixel.
    std::optional<AdjustArea> AdjustmentArea() const;

    // ---- trial changes (a dialog's preview) ----
    // An undo snapshot of the image taken before a trial; even on a full list it pushes
    // nothing out, so dropping it leaves the list exactly as it was.
    void SaveTrialUndo();
    // The newest undo snapshot becomes the image again and stays on the list; the selection
    // stays too, so the trial can be repeated on the same pixels. False when the list is empty.
    bool RestoreNewestUndo();
    // Forgets the newest undo snapshot, leaving the image as it is.
    bool DropNewestUndo();

  private:
    // Undo and redo alike: the newest snapshot of `from` becomes the image, the image
    // goes onto `to`.
    bool Step(SnapshotList& from, SnapshotList& to);
    bool HasImage() const;
    void Restore(const CompressedImage& s);
    void Notify();

    // The current image in compressed form, or nothing.
    CompressedImage TakeCurrentCompressed();

    QImage* image_;
    SelectionArea* selection_;
    // The snapshot the current image was restored from: while the image is untouched (same
    // cache key) the next undo or redo reuses it instead of compressing the image again.
    CompressedImage restored_;
    qint64 restoredKey_ = 0;
    SnapshotList undo_{kUndoLimit};
    SnapshotList redo_{kUndoLimit};
};

// Normalises an image for editing: 32-bit, with alpha (non-premultiplied) only when the
// source has it. Throws ImageAllocError when memory runs out.
QImage ToEditableFormat(const QImage& source);

} // namespace zc::imaging
