// Window queries: window at a point, rectangles, shapes, states, the active window.
#include "platform/FrameShape.h"
#include "platform/x11/X11Impl.h"
#include "platform/x11/X11Platform.h"
#include "util/Guarded.h"

#include <QRegion>

#include <xcb/shape.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace zc::platform {

namespace {

// The two requests sent for one child during WindowAtPoint, kept so that every child's requests of
// a level go out before the first reply is awaited.
struct ChildInfo {
    xcb_get_window_attributes_cookie_t attr;
    xcb_get_geometry_cookie_t geom;
};

// The window's bounding shape relative to its inside origin; false when it has none.
bool BoundingShape(X11Impl& d, xcb_window_t w, QRegion& shape) {
    // Without the Shape extension every window counts as its plain rectangle, and `shape` is left
    // as the caller passed it.
    if (!d.hasShape)
        return false;
    XcbReply<xcb_shape_query_extents_reply_t> ext(
        Reply(xcb_shape_query_extents_reply, d.conn, xcb_shape_query_extents(d.conn, w)));
    // An unshaped window reports bounding_shaped false; the caller then tests only the outer
    // rectangle.
    if (!ext || !ext->bounding_shaped)
        return false;
    auto c = xcb_shape_get_rectangles(d.conn, w, XCB_SHAPE_SK_BOUNDING);
    XcbReply<xcb_shape_get_rectangles_reply_t> r(Reply(xcb_shape_get_rectangles_reply, d.conn, c));
    if (!r)
        return false;
    const xcb_rectangle_t* rects = xcb_shape_get_rectangles_rectangles(r.get());
    const int n = xcb_shape_get_rectangles_rectangles_length(r.get());
    QRegion region;
    for (int i = 0; i < n; ++i)
        region += QRect(rects[i].x, rects[i].y, rects[i].width, rects[i].height);
    // `shape` is written only on success, so any false return leaves the caller's region
    // unchanged.
    shape = region;
    return true;
}

} // namespace

// Descends from the root one level at a time, taking at each level the topmost viewable
// InputOutput child whose rectangle (border included) and bounding shape contain the point, and
// returns the deepest window reached; 0 when the root's own tree cannot be read.
WindowId X11Platform::WindowAtPoint(QPoint screen) {
    try {
        // The top-level windows that hold one of our overlays are looked through.
        std::set<xcb_window_t> skip;
        // Overlays may sit deep in a tree, so the root child holding each is what gets skipped,
        // and only at depth 0.
        for (xcb_window_t o : d->overlays)
            if (xcb_window_t top = d->RootChild(o))
                skip.insert(top);

        xcb_window_t parent = d->root;
        QPoint origin(0, 0); // the parent's inside origin on the screen
        // The depth cap bounds the walk; after 64 levels the last window reached is returned.
        for (int depth = 0; depth < 64; ++depth) {
            XcbReply<xcb_query_tree_reply_t> tree(
                Reply(xcb_query_tree_reply, d->conn, xcb_query_tree(d->conn, parent)));
            // A tree that cannot be read below the root ends the walk at the window already found.
            if (!tree)
                return depth == 0 ? 0 : parent;
            const xcb_window_t* kids = xcb_query_tree_children(tree.get());
            const int n = xcb_query_tree_children_length(tree.get());
            // Ask for every child at once: one round trip per level, not per child.
            std::vector<ChildInfo> info(static_cast<std::size_t>(n));
            for (int i = 0; i < n; ++i)
                info[std::size_t(i)] = {xcb_get_window_attributes(d->conn, kids[i]),
                                        xcb_get_geometry(d->conn, kids[i])};
            xcb_window_t hit = 0;
            QPoint hitOrigin;
            // Children come bottom to top; collect all replies so none is left pending.
            for (int i = n - 1; i >= 0; --i) {
                XcbReply<xcb_get_window_attributes_reply_t> a(
                    Reply(xcb_get_window_attributes_reply, d->conn, info[std::size_t(i)].attr));
                XcbReply<xcb_get_geometry_reply_t> g(
                    Reply(xcb_get_geometry_reply, d->conn, info[std::size_t(i)].geom));
                // Once a higher sibling has won, lower siblings' replies are still read but
                // ignored, since the loop runs top to bottom.
                if (hit || !a || !g) // a window gone since the tree was read is simply not there
                    continue;
                if (a->map_state != XCB_MAP_STATE_VIEWABLE || a->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT)
                    continue;
                if (depth == 0 && skip.count(kids[i]))
                    continue;
                const int b = g->border_width;
                // Example: parent origin (0,0), child at (100,50), 200x100 with border 2 gives
                // outer (100,50) of 204x104; its inside origin is (102,52), so screen point
                // (150,80) is tested against the shape at (48,28).
                const QRect outer(origin.x() + g->x, origin.y() + g->y, g->width + 2 * b, g->height + 2 * b);
                if (!outer.contains(screen))
                    continue;
                const QPoint inside(outer.x() + b, outer.y() + b);
                QRegion shape;
                if (BoundingShape(*d, kids[i], shape) && !shape.contains(screen - inside))
                    continue;
                hit = kids[i];
                hitOrigin = inside;
            }
            // No child contains the point, so the current parent is the innermost window there.
            if (!hit)
                return parent;
            parent = hit;
            origin = hitOrigin;
        }
        return parent;
    } catch (...) {
        LogCaught();
        return 0;
    }
}

// Finds the client window for any window: first upward to the nearest window carrying WM_STATE,
// then, if the walk reaches a child of the root without one, breadth first downward through at
// most 8 levels below it; 0 for none, the root or a failure.
WindowId X11Platform::TopLevelWindow(WindowId window) {
    try {
        const auto w = xcb_window_t(window);
        if (!w || w == d->root)
            return 0;
        const xcb_atom_t wmState = d->Atom("WM_STATE");
        // The managed client is the first window from here up that carries WM_STATE.
        xcb_window_t cur = w;
        for (int depth = 0; cur && cur != d->root && depth < 64; ++depth) {
            if (d->HasProperty(cur, wmState))
                return cur;
            const xcb_window_t p = d->Parent(cur);
            // Breaking here keeps `cur` as the root's child for the downward search.
            if (p == d->root)
                break;
            cur = p;
        }
        // A parent lookup that gave 0 ends the upward walk with nothing to search below.
        if (!cur || cur == d->root)
            return 0;
        // `cur` is a child of the root: a frame (the client is inside it) or an unmanaged window.
        std::vector<xcb_window_t> level{cur};
        for (int depth = 0; depth < 8 && !level.empty(); ++depth) {
            std::vector<xcb_window_t> next;
            for (xcb_window_t x : level) {
                // `cur` was already checked on the way up; the first WM_STATE window in level
                // order wins, so a shallower one beats a deeper one.
                if (x != cur && d->HasProperty(x, wmState))
                    return x;
                XcbReply<xcb_query_tree_reply_t> t(
                    Reply(xcb_query_tree_reply, d->conn, xcb_query_tree(d->conn, x)));
                if (!t)
                    continue;
                const xcb_window_t* k = xcb_query_tree_children(t.get());
                next.insert(next.end(), k, k + xcb_query_tree_children_length(t.get()));
            }
            level.swap(next);
        }
        // Nothing below carries WM_STATE: the root child itself (a frame or unmanaged window) is
        // returned.
        return cur;
    } catch (...) {
        LogCaught();
        return 0;
    }
}

// The rectangle as Geometry reports it; the border width it also yields is dropped here.
std::optional<QRect> X11Platform::WindowRect(WindowId window) {
    try {
        QRect r;
        int border = 0;
        if (!window || !d->Geometry(xcb_window_t(window), r, border))
            return std::nullopt;
        return r;
    } catch (...) {
        LogCaught();
        return std::nullopt;
    }
}

// Returns the window's bounding shape as rectangles relative to its rectangle's corner; nullopt
// for an unshaped window, except a frame whose client is shaped.
std::optional<QList<QRect>> X11Platform::WindowShape(WindowId window) {
    try {
        if (!window)
            return std::nullopt;
        QRect r;
        int border = 0;
        if (!d->Geometry(xcb_window_t(window), r, border))
            return std::nullopt;
        QRegion shape;
        if (!BoundingShape(*d, xcb_window_t(window), shape)) {
            // A frame without a shape of its own shows its client's outline (some window
            // managers do not copy the client's shape onto the frame).
            if (d->Parent(xcb_window_t(window)) != d->root)
                return std::nullopt;
            // The recursion below stops after one step: an unshaped client either has a parent
            // other than the root or is its own top level, and both return nullopt.
            const auto client = xcb_window_t(TopLevelWindow(window));
            if (!client || client == xcb_window_t(window))
                return std::nullopt;
            const std::optional<QRect> clientRect = WindowRect(client);
            const std::optional<QList<QRect>> clientShape = WindowShape(client);
            if (!clientRect || !clientShape)
                return std::nullopt;
            QList<QRect> rects;
            for (const QRect& rc : FrameShapeAroundClient(r, *clientRect, *clientShape))
                rects.append(rc);
            return rects;
        }
        // Relative to the border's outer corner, like the window's rectangle.
        shape.translate(border, border);
        QList<QRect> rects;
        for (const QRect& rc : shape)
            rects.append(rc);
        return rects;
    } catch (...) {
        LogCaught();
        return std::nullopt;
    }
}

// The ancestor that is a direct child of the root, as RootChild gives it.
WindowId X11Platform::FrameWindow(WindowId window) {
    try {
        if (!window)
            return 0;
        return d->RootChild(xcb_window_t(window));
    } catch (...) {
        LogCaught();
        return 0;
    }
}

// Reads the whole window tree breadth first, one batch of requests per level, and returns every
// viewable InputOutput window with its screen rectangle, border, client flag and bounding shape,
// ordered as each window followed by its subtree, with `parent` as an index into the result.
QList<WindowNode> X11Platform::ViewableWindows() {
    try {
        std::set<xcb_window_t> skip;
        for (xcb_window_t o : d->overlays)
            if (xcb_window_t top = d->RootChild(o))
                skip.insert(top);
        const xcb_atom_t wmState = d->Atom("WM_STATE");
        // The window manager's clients, where it lists them: the other windows inside a
        // frame that holds one are its decorations, which count as the frame anyway, so
        // they (a score of windows per frame) are not read at all.
        std::set<xcb_window_t> clients;
        // An empty or missing list leaves `clients` empty, and then no frame's children are
        // filtered.
        for (std::uint32_t w : d->Property32(d->root, d->Atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW))
            clients.insert(xcb_window_t(w));
        // Read level by level, every request of a level sent before the first answer is
        // awaited: a few round trips per level instead of several per window.
        std::vector<WindowNode> found;
        std::vector<std::vector<int>> kids(1); // kids[0]: children of the root; kids[i + 1]: of found[i]
        struct Parent {
            xcb_window_t w;
            int slot;      // index into kids
            QPoint inside; // the parent's inside origin on the screen
            bool inClient; // the parent is a client or lies in one: no client below it
        };
        // The root starts the walk at slot 0, with its inside origin at the screen origin.
        std::vector<Parent> level{{d->root, 0, QPoint(0, 0), false}};
        for (int depth = 0; depth < 64 && !level.empty(); ++depth) {
            std::vector<xcb_query_tree_cookie_t> trees;
            trees.reserve(level.size());
            for (const Parent& p : level)
                trees.push_back(xcb_query_tree(d->conn, p.w));
            struct Child {
                xcb_window_t w;
                std::size_t parent;
                xcb_get_window_attributes_cookie_t attr;
                xcb_get_geometry_cookie_t geom;
                xcb_get_property_cookie_t state;
                xcb_shape_query_extents_cookie_t ext;
                bool askState; // a window inside a client carries no WM_STATE of interest
            };
            std::vector<Child> children;
            for (std::size_t i = 0; i < level.size(); ++i) {
                XcbReply<xcb_query_tree_reply_t> t(Reply(xcb_query_tree_reply, d->conn, trees[i]));
                if (!t)
                    continue;
                const xcb_window_t* k = xcb_query_tree_children(t.get());
                const int n = xcb_query_tree_children_length(t.get());
                // A frame (a child of the root) around a listed client.
                const bool frame = depth == 1 && std::any_of(k, k + n, [&](xcb_window_t w) {
                                       return clients.count(w) != 0;
                                   });
                for (int j = 0; j < n; ++j) {
                    if (depth == 0 && skip.count(k[j]))
                        continue;
                    if (frame && !clients.count(k[j]))
                        continue;
                    Child c{k[j],
                            i,
                            xcb_get_window_attributes(d->conn, k[j]),
                            xcb_get_geometry(d->conn, k[j]),
                            {},
                            {},
                            !level[i].inClient};
                    if (c.askState)
                        c.state =
                            xcb_get_property(d->conn, 0, k[j], wmState, XCB_GET_PROPERTY_TYPE_ANY, 0, 0);
                    if (d->hasShape)
                        c.ext = xcb_shape_query_extents(d->conn, k[j]);
                    children.push_back(c);
                }
            }
            std::vector<Parent> next;
            std::vector<std::pair<std::size_t, xcb_shape_get_rectangles_cookie_t>> shapes;
            for (const Child& c : children) {
                XcbReply<xcb_get_window_attributes_reply_t> a(
                    Reply(xcb_get_window_attributes_reply, d->conn, c.attr));
                XcbReply<xcb_get_geometry_reply_t> g(Reply(xcb_get_geometry_reply, d->conn, c.geom));
                XcbReply<xcb_get_property_reply_t> st;
                if (c.askState)
                    st = Reply(xcb_get_property_reply, d->conn, c.state);
                XcbReply<xcb_shape_query_extents_reply_t> ext;
                if (d->hasShape)
                    ext = Reply(xcb_shape_query_extents_reply, d->conn, c.ext);
                // Unviewable and InputOnly windows are dropped together with their whole subtree,
                // since they never enter `next`.
                if (!a || !g || a->map_state != XCB_MAP_STATE_VIEWABLE ||
                    a->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT)
                    continue;
                const Parent& p = level[c.parent];
                WindowNode node;
                node.id = c.w;
                // A provisional index into `found` (-1 under the root); the walk below replaces it
                // with the index in the output.
                node.parent = p.slot - 1;
                node.border = g->border_width;
                node.rect = QRect(p.inside.x() + g->x, p.inside.y() + g->y, g->width + 2 * g->border_width,
                                  g->height + 2 * g->border_width);
                // Without a WM_STATE reply (inside a client, or a failed read) the node is not a
                // client.
                node.client = st && st->type != XCB_ATOM_NONE;
                const int index = int(found.size());
                if (ext && ext->bounding_shaped)
                    shapes.emplace_back(std::size_t(index),
                                        xcb_shape_get_rectangles(d->conn, c.w, XCB_SHAPE_SK_BOUNDING));
                kids[std::size_t(p.slot)].push_back(index);
                found.push_back(node);
                kids.emplace_back();
                // The child's slot is index + 1, matching the kids entry just added; the inside
                // origin adds the border to the outer corner.
                next.push_back({c.w, index + 1, node.rect.topLeft() + QPoint(node.border, node.border),
                                p.inClient || node.client});
            }
            // Shape rectangles are requested only for bounding-shaped windows and awaited after
            // the level's other replies, so they travel together.
            for (const auto& [index, cookie] : shapes) {
                XcbReply<xcb_shape_get_rectangles_reply_t> r(
                    Reply(xcb_shape_get_rectangles_reply, d->conn, cookie));
                if (!r)
                    continue;
                const xcb_rectangle_t* rects = xcb_shape_get_rectangles_rectangles(r.get());
                const int n = xcb_shape_get_rectangles_rectangles_length(r.get());
                const int b = found[index].border;
                QList<QRect> list;
                for (int i = 0; i < n; ++i)
                    list.append(QRect(rects[i].x + b, rects[i].y + b, rects[i].width, rects[i].height));
                found[index].shape = list;
            }
            level.swap(next);
        }
        // Drawing order: each window, then its children bottom to top.
        QList<WindowNode> out;
        out.reserve(qsizetype(found.size()));
        // Recursive pre-order over the slots; children keep the query-tree order, bottom to top,
        // and `parentOut` is the parent's position in `out`.
        std::function<void(int, int)> walk = [&](int slot, int parentOut) {
            for (int index : kids[std::size_t(slot)]) {
                WindowNode node = found[std::size_t(index)];
                node.parent = parentOut;
                const int self = int(out.size());
                out.append(node);
                walk(index + 1, self);
            }
        };
        walk(0, -1);
        return out;
    } catch (...) {
        LogCaught();
        return {};
    }
}

bool X11Platform::IsWindowMaximised(WindowId window) {
    try {
        const auto client = xcb_window_t(TopLevelWindow(window));
        if (!client)
            return false;
        const auto states = d->Property32(client, d->Atom("_NET_WM_STATE"), XCB_ATOM_ATOM);
        const xcb_atom_t v = d->Atom("_NET_WM_STATE_MAXIMIZED_VERT");
        const xcb_atom_t h = d->Atom("_NET_WM_STATE_MAXIMIZED_HORZ");
        // Both the vertical and horizontal maximised atoms must be present; either alone gives
        // false.
        return states.find(v) != states.npos && states.find(h) != states.npos;
    } catch (...) {
        LogCaught();
        return false;
    }
}

bool X11Platform::WindowHasCaption(WindowId window) {
    try {
        const auto client = xcb_window_t(TopLevelWindow(window));
        if (!client)
            return false;
        // The window manager draws the caption; it tells its height in the frame extents
        // (left, right, top, bottom).
        const auto ext = d->Property32(client, d->Atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL);
        // Element 2 is the top extent; a missing or short property counts as no caption.
        return ext.size() >= 4 && ext[2] > 0;
    } catch (...) {
        LogCaught();
        return false;
    }
}

QString X11Platform::WindowCaption(WindowId window) {
    try {
        const auto client = xcb_window_t(TopLevelWindow(window));
        if (!client)
            return {};
        // Reads an 8-bit property of at most 4096 32-bit units (16384 bytes); a missing atom,
        // absent property or other format gives nullopt so the next source is tried.
        auto read = [&](xcb_atom_t prop, xcb_atom_t type) -> std::optional<QByteArray> {
            if (prop == XCB_ATOM_NONE)
                return std::nullopt;
            auto c = xcb_get_property(d->conn, 0, client, prop, type, 0, 4096);
            XcbReply<xcb_get_property_reply_t> r(Reply(xcb_get_property_reply, d->conn, c));
            if (!r || r->type == XCB_ATOM_NONE || r->format != 8)
                return std::nullopt;
            return QByteArray(static_cast<const char*>(xcb_get_property_value(r.get())),
                              xcb_get_property_value_length(r.get()));
        };
        // The UTF-8 name is preferred; WM_NAME follows as Latin-1, and an empty string when
        // neither exists.
        if (auto utf8 = read(d->Atom("_NET_WM_NAME"), d->Atom("UTF8_STRING")))
            return QString::fromUtf8(*utf8);
        if (auto latin = read(XCB_ATOM_WM_NAME, XCB_ATOM_STRING))
            return QString::fromLatin1(*latin);
        return {};
    } catch (...) {
        LogCaught();
        return {};
    }
}

WindowId X11Platform::ForegroundWindow() {
    try {
        // With a window manager its _NET_ACTIVE_WINDOW is used; a missing or zero value falls
        // through to the input focus.
        if (d->WindowManagerRunning()) {
            const auto active = d->Property32(d->root, d->Atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
            if (!active.empty() && active[0] != 0)
                return active[0];
        }
        XcbReply<xcb_get_input_focus_reply_t> f(
            Reply(xcb_get_input_focus_reply, d->conn, xcb_get_input_focus(d->conn)));
        // No focus, PointerRoot or the root itself means no foreground window.
        if (!f || f->focus == XCB_NONE || f->focus == XCB_INPUT_FOCUS_POINTER_ROOT || f->focus == d->root)
            return 0;
        const WindowId top = TopLevelWindow(f->focus);
        // A focused window with no client found is returned as it is.
        return top ? top : WindowId(f->focus);
    } catch (...) {
        LogCaught();
        return 0;
    }
}

bool X11Platform::SetForegroundWindow(WindowId window) {
    try {
        // A window whose client cannot be found is activated directly.
        auto w = xcb_window_t(TopLevelWindow(window));
        if (!w)
            w = xcb_window_t(window);
        if (!w)
            return false;
        const std::uint32_t above = XCB_STACK_MODE_ABOVE;
        if (d->WindowManagerRunning()) {
            xcb_client_message_event_t ev{};
            ev.response_type = XCB_CLIENT_MESSAGE;
            ev.format = 32;
            ev.window = w;
            ev.type = d->Atom("_NET_ACTIVE_WINDOW");
            ev.data.data32[0] = 2; // source: a pager, honoured at once
            ev.data.data32[1] = XCB_CURRENT_TIME;
            // Sent to the root with the substructure masks, where the window manager listens; the
            // raise request follows at once.
            xcb_send_event(d->conn, 0, d->root,
                           XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                           reinterpret_cast<const char*>(&ev));
            xcb_configure_window(d->conn, w, XCB_CONFIG_WINDOW_STACK_MODE, &above);
            xcb_flush(d->conn);
            // True once the requests are sent; whether the window manager honours them is not
            // checked.
            return true;
        }
        // No window manager: raise and focus it ourselves.
        xcb_configure_window(d->conn, w, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        // Checked, so a refused focus (for instance on an unviewable window) returns false; the
        // window reverts focus to its parent if it is later unmapped.
        XcbReply<xcb_generic_error_t> err(xcb_request_check(
            d->conn, xcb_set_input_focus_checked(d->conn, XCB_INPUT_FOCUS_PARENT, w, XCB_CURRENT_TIME)));
        return !err;
    } catch (...) {
        LogCaught();
        return false;
    }
}

} // namespace zc::platform
