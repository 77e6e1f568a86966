#pragma once
// The small routines that need the widget layer or the event loop, but nothing of the
// display service (those live in platform/desktop/WindowInput.h).
#include <QList>
#include <QRect>

class QFont;
class QWidget;

namespace zc {

enum ModifierKey : int { ssShift = 1, ssAlt = 2, ssCtrl = 4 };

// Monitors in the order the desktop lists them (primary first when Qt reports it so).
QList<QRect> ScreenMonitors();
int MonitorIndexAtPoint(int x, int y);
QRect MonitorRectAtPoint(int x, int y);

// Lets the event loop handle what is pending, n times.
void ProcessMessagesTimes(int n);
// Gives the control the focus when the application is active and it lacks it.
void FocusControlIfActive(QWidget* control);
// Suspends or resumes painting of a panel and all its children (resume repaints all).
void SetPanelRedraw(QWidget* panel, bool suspend);
// The window's restored (normal) rectangle, also while maximised or minimised.
QRect GetNormalWindowRect(QWidget* window);
// Shift, Alt and Ctrl as they are held right now (ssShift | ssAlt | ssCtrl).
int GetModifierKeyState();
// Antialiased glyphs for a font drawn on images.
void SetAntialiasedFont(QFont& font);
// The calling thread's priority: above normal during time-critical work, then back.
void RaiseThreadPriority();
void NormalThreadPriority();

} // namespace zc
