#pragma once
// Where the small dialogs stand. Callers pass the editor window as the parent while one is
// open and the panel otherwise; the dialog then centres itself on that window's monitor.
#include <QRect>

class QWidget;

namespace zc {

// The monitor holding the centre of `form`'s parent window; the primary screen when the
// form has no parent; an empty rectangle when there is no screen at all.
QRect OwnerMonitor(const QWidget* form);

// Moves `form` (its frame, as far as it is known before showing) to the centre of its
// owner's monitor, offsets rounded halves to even.
void CenterOnOwnerMonitor(QWidget* form);

} // namespace zc
