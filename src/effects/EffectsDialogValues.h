#pragma once
// The arithmetic behind the edge-effects and caption dialogs: reading the number edits, the
// repairs of stored values, where the dialogs and the preview's watermark go, the font's
// description and the caption bar painted over the preview's sample. No widgets here.
#include "effects/UCaptionBar.h"
#include "settings/UProgramSettings.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

namespace zc {

// The number in an edit's text, clamped to lo..hi; `def` when the text is no number.
int ClampedNumber(const QString& text, int def, int lo, int hi);

// Top-left corner of a window of `size` centred on `monitor`: round((monitor − size) / 2)
// from the monitor's corner, halves to even.
QPoint CentredOnMonitor(const QRect& monitor, QSize size);

// The edge settings a dialog can show: a stored value out of its range is replaced in the
// settings themselves (shadow size and blur 3, darkness 7, tear 10, border 2, position 6,
// offsets 0, opacity 9).
void RepairEdgeSettings(TProgramSettings& settings);

// Room the preview's sample leaves for the growth of the effects: the shadow's
// 5 × blur + 2 × size, the tear's outline 7, else nothing.
int EdgePreviewMargin(bool shadow, bool torn, int size, int blur);

// The anchor of a watermark in the edge preview, which places it against the view's size
// less its 10-pixel margin rather than against the sample.
QPoint PreviewWatermarkOrigin(QSize view, QSize mark, int pos);

// "(X, Y= x, y)": the watermark's offsets as the dialog shows them.
QString WatermarkOffsetText(int x, int y);

// " name , size" followed by " , 粗体", " , 斜体", " , 下划线", " , 删除线" for the styles set.
QString FontDescription(const QString& name, int size, int styles);

// Left down → 0; otherwise centre down → 1; otherwise 2 (also when no button is down).
int CaptionAlignFromButtons(bool left, bool centre);

// The caption bar as the dialog previews it: painted over the top (or bottom) edge of
// `sample`, which keeps its size. The information line is measured in Arial 12 pt bold but
// drawn in 10 pt, so the preview's bar is a little higher than the capture's.
void PaintCaptionPreview(QImage& sample, const QString& infoLine, const QString& text,
                         const CaptionBarStyle& style);

} // namespace zc
