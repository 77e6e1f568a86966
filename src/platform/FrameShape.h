#pragma once
// The outline of a window manager's frame around a shaped client: the client's own shape
// where the client lies, and the whole frame elsewhere (title bar and borders). Both the
// platform (for a frame that has no shape of its own) and the window capture (for frames
// read from a snapshot of the window tree) use this one rule.
#include <QList>
#include <QRect>
#include <QRegion>

namespace zc::platform {

// frame and client are screen rectangles (borders included); clientShape is relative to the
// client's top-left. The result is relative to the frame's top-left.
inline QRegion FrameShapeAroundClient(const QRect& frame, const QRect& client,
                                      const QList<QRect>& clientShape) {
    QRegion shape(QRect(QPoint(0, 0), frame.size()));
    const QPoint offset = client.topLeft() - frame.topLeft();
    shape -= QRegion(client.translated(-frame.topLeft()));
    for (const QRect& r : clientShape)
        shape += r.translated(offset);
    return shape & QRegion(QRect(QPoint(0, 0), frame.size()));
}

} // namespace zc::platform
