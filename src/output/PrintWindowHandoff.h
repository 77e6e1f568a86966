#pragma once
// The print window, as the editor and the capture's delivery open it.
#include "output/PrintOutcome.h"
#include "settings/UProgramSettings.h"

#include <QImage>

class QWidget;

namespace zc {

// Shows the print window for `image` (its resolution travels with it) and returns what
// became of it. Without a printer it shows "未找到打印机 !" and returns NoPrinter; a broken
// job is reported to the user before Failed comes back.
// `ownTaskbarButton`: a capture printed straight from the panel has no editor behind it.
PrintOutcome ShowPrintWindow(const QImage& image, TProgramSettings& settings, bool ownTaskbarButton,
                             QWidget* parent);

} // namespace zc
