#include "capture/UWindowHitGrid.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <functional>

using namespace zc;
using platform::WindowId;
using platform::WindowNode;

namespace {

WindowNode Node(WindowId id, int parent, QRect rect, bool client = false, int border = 0) {
    WindowNode n;
    n.id = id;
    n.parent = parent;
    n.rect = rect;
    n.client = client;
    n.border = border;
    return n;
}

// The deepest window drawn at a screen point, found by walking the tree from the top-most
// sibling down, as the display server does: the reference the grid is checked against.
WindowId DeepestAt(const QList<WindowNode>& nodes, QPoint p) {
    std::function<WindowId(int, QRect)> search = [&](int parent, QRect clip) -> WindowId {
        for (int i = int(nodes.size()) - 1; i >= 0; --i) {
            const WindowNode& n = nodes[i];
            if (n.parent != parent || !clip.contains(p) || !n.rect.contains(p))
                continue;
            if (n.shape) {
                bool in = false;
                for (const QRect& r : *n.shape)
                    in = in || r.translated(n.rect.topLeft()).contains(p);
                if (!in)
                    continue;
            }
            const int b = n.border;
            const WindowId below = search(i, clip & n.rect.adjusted(b, b, -b, -b));
            return below ? below : n.id;
        }
        return 0;
    };
    return search(-1, QRect(-100000, -100000, 200000, 200000));
}

} // namespace

TEST(WindowHitGrid, OutlineIsTheFrameForClientsAndDecorationsAndTheControlForNativeChildren) {
    const QList<WindowNode> nodes = {
        Node(1, -1, QRect(100, 100, 300, 220)),       // 0 frame
        Node(2, 0, QRect(100, 100, 300, 20)),         // 1 title bar
        Node(3, 1, QRect(380, 102, 16, 16)),          // 2 close button on the title bar
        Node(4, 0, QRect(100, 120, 300, 200), true),  // 3 client
        Node(5, 3, QRect(110, 130, 50, 20)),          // 4 native button
        Node(6, 4, QRect(110, 130, 50, 20)),          // 5 fills the button
        Node(7, 3, QRect(100, 120, 300, 200)),        // 6 fills the client
        Node(8, -1, QRect(500, 500, 100, 100)),       // 7 unmanaged window
        Node(9, 7, QRect(510, 510, 20, 20)),          // 8 its native child
        Node(10, -1, QRect(700, 100, 100, 100), true) // 9 client the window manager did not reparent
    };
    const std::vector<WindowId> want = {1, 1, 1, 1, 5, 5, 1, 8, 9, 10};
    EXPECT_EQ(OutlineWindows(nodes), want);
}

TEST(WindowHitGrid, CellsHoldTheTopMostWindowAtTheirCentre) {
    // Overlapping siblings, a child reaching past its parent, a bordered parent, a shaped
    // window with a hole, on a desktop whose left and top are not 0.
    const QRect desk(-40, -8, 203, 123); // 50 × 30 cells; pixels left over at the right and bottom
    QList<WindowNode> nodes = {
        Node(1, -1, QRect(-50, -20, 120, 80)),
        Node(2, 0, QRect(30, 10, 90, 30)), // reaches past its parent on the right
        Node(3, -1, QRect(20, 20, 60, 60), false, 5),
        Node(4, 2, QRect(20, 20, 30, 30)), // under its parent's border at the top-left
        Node(5, -1, QRect(90, 30, 80, 90)),
    };
    nodes[4].shape = QList<QRect>{QRect(0, 0, 80, 30), QRect(0, 30, 20, 60), QRect(60, 30, 20, 60)};
    TWindowHitGrid grid;
    grid.Build(nodes, desk);
    ASSERT_EQ(grid.Columns(), 50);
    ASSERT_EQ(grid.Rows(), 30);
    for (int j = 0; j < grid.Rows(); ++j)
        for (int i = 0; i < grid.Columns(); ++i) {
            const QPoint centre(desk.left() + 4 * i + 2, desk.top() + 4 * j + 2);
            ASSERT_EQ(grid.At(QPoint(4 * i + 3, 4 * j)), DeepestAt(nodes, centre)) << i << "," << j;
        }
    // Past the last column or row: the last cell of that row or column, never the next row's first.
    EXPECT_EQ(grid.At(QPoint(202, 10)), grid.At(QPoint(199, 10)));
    EXPECT_EQ(grid.At(QPoint(10, 122)), grid.At(QPoint(10, 119)));
    EXPECT_EQ(grid.At(QPoint(-1, 10)), 0u);
    TWindowHitGrid tiny;
    tiny.Build(nodes, QRect(0, 0, 3, 3));
    EXPECT_EQ(tiny.At(QPoint(1, 1)), 0u) << "a desktop smaller than one cell has no cells";
}

TEST(WindowHitGrid, ObjectsAreClippedDesktopRelativeAndFramesCarryTheirClientsShape) {
    const QRect desk(-100, 0, 400, 300);
    QList<WindowNode> nodes = {
        Node(1, -1, QRect(-150, 50, 120, 100)),     // frame hanging off the left edge
        Node(2, 0, QRect(-150, 50, 120, 20)),       // title bar
        Node(3, 0, QRect(-146, 70, 112, 76), true), // shaped client, 4-pixel borders
        Node(4, -1, QRect(100, 100, 50, 40)),       // plain unmanaged window
    };
    nodes[2].shape = QList<QRect>{QRect(0, 0, 112, 40)}; // only its top part
    TWindowHitGrid grid;
    grid.Build(nodes, desk);
    const auto objects = grid.Objects();
    ASSERT_TRUE(objects.contains(1));
    ASSERT_TRUE(objects.contains(4));
    EXPECT_FALSE(objects.contains(2)) << "a title bar means its frame";
    const TMyWinObject& frame = objects[1];
    QRegion want = QRegion(-150, 50, 120, 100) - QRegion(-146, 70, 112, 76) + QRegion(-146, 70, 112, 40);
    want = (want & QRegion(desk)).translated(100, 0);
    EXPECT_EQ(frame.Region, want);
    EXPECT_EQ(frame.Bounds, want.boundingRect());
    EXPECT_EQ(frame.Area, 121 * 101);
    EXPECT_EQ(objects[4].Region, QRegion(200, 100, 50, 40));
    EXPECT_EQ(grid.At(QPoint(10, 55)), 1u) << "the title bar";
    EXPECT_EQ(grid.At(QPoint(10, 80)), 1u) << "the client";
}

TEST(WindowHitGrid, CutKeepsTheOutlineAndFillsTheRestWithTheBackground) {
    QImage desktop(60, 40, QImage::Format_RGB32);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            desktop.setPixel(x, y, qRgb(x * 4, y * 6, 99));
    TMyWinObject o;
    o.Region = QRegion(10, 5, 30, 10) + QRegion(10, 15, 10, 20);
    o.Bounds = o.Region.boundingRect();
    const QRgb back = kShapedEffectsBackground;
    // The overlay holds the picture at the screen's device-pixel ratio; the cut is in the
    // picture's own pixels all the same.
    for (const qreal ratio : {1.0, 2.0}) {
        desktop.setDevicePixelRatio(ratio);
        const TShapedCut cut = CutWindowShape(desktop, o, back);
        ASSERT_EQ(cut.image.size(), QSize(30, 30)) << "ratio " << ratio;
        EXPECT_EQ(cut.region, o.Region.translated(-10, -5));
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x) {
                const QRgb want = cut.region.contains(QPoint(x, y)) ? desktop.pixel(x + 10, y + 5) : back;
                ASSERT_EQ(cut.image.pixel(x, y), want) << x << "," << y << " at ratio " << ratio;
            }
    }
    TMyWinObject empty;
    EXPECT_TRUE(CutWindowShape(desktop, empty, back).image.isNull()) << "no pixel, no picture";
}

TEST(WindowHitGrid, BackgroundIsTheKeyColourOnlyWhenAnEdgeEffectFollowsTheOutline) {
    struct Case {
        bool effects, shadow, torn;
        QRgb want;
    } cases[] = {
        {true, true, false, qRgb(17, 77, 177)},
        {true, false, true, qRgb(17, 77, 177)},
        {true, false, false, qRgb(255, 255, 255)},
        {false, true, true, qRgb(255, 255, 255)},
    };
    for (const Case& c : cases) {
        TProgramSettings s(96);
        s.UseEffects = c.effects;
        s.UseDropShadow = c.shadow;
        s.UseTornEdge = c.torn;
        EXPECT_EQ(ShapedCaptureBackground(s), c.want) << c.effects << c.shadow << c.torn;
    }
}
