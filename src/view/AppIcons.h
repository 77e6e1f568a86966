#pragma once
// The program's toolbar and menu images, asked for by their freedesktop names. The desktop's
// icon theme answers first; Breeze stands in when the desktop names no theme or its theme
// lacks the name; a small drawing of our own serves when no installed theme has it (a bare
// X server, a minimal install). Breeze draws with SVG, so it needs Qt's SVG icon engine.
#include <QIcon>

namespace zc {

// Never null.
QIcon AppIcon(const char* freedesktopName);
// Whether an icon theme supplies the name (false: AppIcon gives our own drawing).
bool AppIconFromTheme(const char* freedesktopName);

} // namespace zc
