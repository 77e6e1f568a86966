#include "output/PrintWindowHandoff.h"

namespace zc {

// Until the print window exists nothing is printed: the delivery keeps the picture.
PrintOutcome ShowPrintWindow(const QImage& /*image*/, TProgramSettings& /*settings*/, bool /*ownTaskbarButton*/,
                             QWidget* /*parent*/) {
    return PrintOutcome::Cancelled;
}

} // namespace zc
