#pragma once
// The print window, as the editor and the capture's delivery open it. The program has no
// print window: this returns without showing anything or printing.
#include "settings/UProgramSettings.h"

#include <QImage>

class QWidget;

namespace zc {

// `ownTaskbarButton`: a capture printed straight from the panel has no editor behind it.
void ShowPrintWindow(const QImage& image, TProgramSettings& settings, bool ownTaskbarButton, QWidget* parent);

} // namespace zc
