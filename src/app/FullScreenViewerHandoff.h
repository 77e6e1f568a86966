#pragma once
// The viewers as the panel and the save-options window open them: the full-screen viewer
// for a dropped or opened file, and the two-pane preview of the save parameters.
#include "output/TwoPanePreviewRequest.h"
#include "viewers/ViewedFile.h"

#include <QRect>

class QWidget;

namespace zc {

// Shows `file` (already decoded) full-screen on `monitor` until the user closes it.
void ShowFullScreenViewer(QWidget* parent, const QRect& monitor, const ViewedFile& file);
// Shows the two panes on `monitor` until the user closes them.
void ShowTwoPanePreview(QWidget* parent, const QRect& monitor, const TwoPanePreviewRequest& request);

} // namespace zc
