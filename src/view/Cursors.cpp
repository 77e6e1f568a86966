/*
 * Maps the program's numeric cursor ids to images in the application's resources, each with its
 * hot spot. LoadCursors must run first: until then every lookup gives the standard arrow. Each
 * id's cursor is built on its first request and then served from a per-id cache.
 */
#include "view/Cursors.h"

#include <QHash>
#include <QPixmap>

// Q_INIT_RESOURCE cannot be used inside a namespace, so the call is wrapped here at global scope.
inline void InitZcResources() {
    Q_INIT_RESOURCE(resources);
}

namespace zc {
namespace {

struct CursorEntry {
    int id;
    const char* resource; // file under :/cursors/, without extension
    int hotX, hotY;
};

// 1229 asks for "crMySpot", which the program does not carry: it stays unset.
constexpr CursorEntry kCursors[] = {
    {crOpenHand, "CRMYOPENHAND", 15, 15},   {crMagnifier, "CRMYMANIFIER", 12, 12},
    {crMagnifier2, "CRMYMANIFIER", 12, 12}, {crZoom, "CRMYZOOM", 12, 12},
    {crHourGlass, "CRMYHOURGLASS", 15, 15}, {crFreeHand, "CRMYFREEHAND", 3, 28},
    {crSwallow, "CRMYSWALLOW", 3, 28},      {crPen, "CRMYPEN", 3, 28},
    {crCross, "CRMYCROSS", 15, 15},         {crCloseHand, "CRMYCLOSEHAND", 15, 15},
};

// Set by LoadCursors; while false, IsCursorRegistered answers false and CursorById gives the arrow
// for every id.
bool g_loaded = false;
QHash<int, QCursor>& Cache() {
    static QHash<int, QCursor> cache;
    return cache;
}

// A linear scan of the table; an id missing from it, such as crSpot, gives null.
const CursorEntry* Find(int id) {
    for (const auto& e : kCursors)
        if (e.id == id)
            return &e;
    return nullptr;
}

} // namespace

void LoadCursors() {
    InitZcResources();
    g_loaded = true;
}

bool IsCursorRegistered(int id) {
    return g_loaded && Find(id) != nullptr;
}

// This does not depend on LoadCursors, because the table can be read at any time.
const char* CursorResourceName(int id) {
    const CursorEntry* e = Find(id);
    return e ? e->resource : "";
}

QCursor CursorById(int id) {
    const CursorEntry* e = g_loaded ? Find(id) : nullptr;
    if (!e)
        return QCursor(Qt::ArrowCursor);
    auto& cache = Cache();
    auto it = cache.find(id);
    if (it != cache.end())
        return *it;
    // Ids that name the same resource (crMagnifier and crMagnifier2) each decode and cache their
    // own copy.
    QPixmap pm(QStringLiteral(":/cursors/%1.xpm").arg(QLatin1String(e->resource)));
    // An image that fails to load becomes the arrow, and that arrow is cached, so the file is not
    // tried again for this id.
    QCursor c = pm.isNull() ? QCursor(Qt::ArrowCursor) : QCursor(pm, e->hotX, e->hotY);
    cache.insert(id, c);
    return c;
}

} // namespace zc
