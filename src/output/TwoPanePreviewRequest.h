#pragma once
// What the save-options window hands the two-pane preview. The preview itself belongs to a
// folder above this one, so the window reaches it through a function the program sets.
#include <QImage>
#include <QPointF>

#include <functional>

class QWidget;

namespace zc {

struct TwoPanePreviewRequest {
    QImage before, after;
    // Byte sizes; 0 when unknown ("N/A"). `beforeBytes` is the source file's own size.
    qint64 beforeBytes = 0, afterBytes = 0;
    // The picture point to centre, and the zoom to start at (at least 100).
    QPointF centre{-1, -1}; // negative: the picture's centre
    double startZoom = 100;
};

using TwoPanePreviewHandoff = std::function<void(QWidget* parent, const TwoPanePreviewRequest& request)>;

// The program sets this once at start; until then (and in tests that leave it) the
// large-preview button shows nothing.
void SetTwoPanePreviewHandoff(TwoPanePreviewHandoff handoff);
const TwoPanePreviewHandoff& TwoPanePreview();

} // namespace zc
