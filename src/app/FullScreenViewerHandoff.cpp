/*
 * Opens each viewer as a modal session inside Guarded, so a failure while loading or showing
 * simply ends the call.
 */
#include "app/FullScreenViewerHandoff.h"

#include "util/Guarded.h"
#include "viewers/UFullScreenPreview.h"
#include "viewers/UMyFullPreview.h"

namespace zc {

void ShowFullScreenViewer(QWidget* parent, const QRect& monitor, const ViewedFile& file) {
    Guarded([&] {
        TFullScreenPreview viewer(parent, monitor);
        viewer.LoadImage(file);
        // Nothing loaded means no viewer is shown; the call returns quietly.
        if (viewer.IsEmpty())
            return;
        viewer.ZoomToFit();
        viewer.exec();
    });
}

void ShowTwoPanePreview(QWidget* parent, const QRect& monitor, const TwoPanePreviewRequest& request) {
    Guarded([&] {
        TMyFullPreview preview(parent, monitor);
        preview.SetRequest(request);
        preview.exec();
    });
}

} // namespace zc
