#include "output/PrintWindowHandoff.h"

namespace zc {

void ShowPrintWindow(const QImage& /*image*/, TProgramSettings& /*settings*/, bool /*ownTaskbarButton*/,
                     QWidget* /*parent*/) {}

} // namespace zc
