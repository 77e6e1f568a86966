#pragma once
// Makes the forms of the interactive capture modes and the screen tools known to the
// overlay registry. The program entry calls it once, before the panel is made: forms are
// registered explicitly, never from static initialisers the linker may drop.
namespace zc {

void RegisterCaptureForms();

// Loads what the forms' first showing would otherwise wait for (the fonts of their texts).
// The panel calls it while it waits for itself to leave the screen before an overlay
// capture: a tray that is never used for one does not keep those fonts in memory.
// Cheap once the fonts are loaded.
void WarmUpCaptureForms();

} // namespace zc
