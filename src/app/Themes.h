#pragma once
// The four looks of the panel, the menus and the tool bars, by the names the settings use:
// "Athen", "Office11Adaptive", "Dream", "OfficeC".
#include <QString>

namespace zc {

// The theme of a skin number (1..4; any other value is "OfficeC").
QString ThemeOfSkin(int skinNo);
// Switches the whole application to the theme; an unknown name leaves the current one.
bool ApplyTheme(const QString& name);
// The theme in force ("" before the first switch).
QString CurrentTheme();

} // namespace zc
