#pragma once
// The program's own cursors, registered by number and used by number everywhere.
#include <QCursor>

namespace zc {

enum CursorId : int {
    crOpenHand = 1225,
    crMagnifier = 1226,
    crMagnifier2 = 1227,
    crZoom = 1228,
    crSpot = 1229, // no image: shows the standard arrow
    crHourGlass = 1230,
    crFreeHand = 1231,
    crSwallow = 1232,
    crPen = 1233,
    crCross = 1780,
    crCloseHand = 1782,
};

// Registers the id table. The images are decoded on first use of each id.
void LoadCursors();
// Whether an id has an image of its own.
bool IsCursorRegistered(int id);
// The cursor of an id; the standard arrow for unset or unknown ids.
QCursor CursorById(int id);
// The resource name an id loads ("CRMYOPENHAND"…), empty when none.
const char* CursorResourceName(int id);

} // namespace zc
