// The rectangle and freehand captures driven with real pointer input on the display. The
// forms show a known picture instead of a grab, so every result is checked pixel for pixel.
#include "capture/UCaptureFreeHand.h"
#include "capture/UCaptureRectangle.h"
#include "fixtures-app/FixturePattern.h"
#include "platform/PlatformApi.h"
#include "view/Cursors.h"
#include "x11/X11TestSupport.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace zc;
using namespace zc::test;
using platform::MouseButton;
using platform::Platform;

namespace {

// What the panel would do, written down in order.
struct FakePanel {
    // Settings handed to the capture through Services(); a test sets flags such as UseCaption or
    // UseTornEdge here before Start.
    TProgramSettings settings;
    // Each service callback except SetCaptureShape appends its name here, so tests can compare the
    // exact order, for example back, effects, caption.
    std::vector<std::string> calls;
    // Stays -1 until SetCaptureBackColor runs, so a test can tell whether the colour was ever set.
    TColor backColor = -1;
    bool shaped = false;
    QRegion region;
    QRect bounds;
    // Copies UseTornEdge at the moment ApplyEdgeEffects runs. A test can then see a value that the
    // capture changes only for the effects and restores afterwards.
    bool tornEdgeDuringEffects = false;
    // Optional hook run inside AskCaptionText with the overlay widget. It lets a test inspect the
    // form's state while the prompt is open.
    std::function<void(QWidget*)> onAsk;

    // The lambdas capture this, so they read and write the fixture's panel member. Assigning a
    // fresh FakePanel to that member keeps its address, so callbacks made after a reset land in
    // the reset panel.
    TCaptureServices Services() {
        TCaptureServices s;
        s.Settings = &settings;
        s.AskCaptionText = [this](QWidget* overlay) {
            calls.push_back("ask");
            if (onAsk)
                onAsk(overlay);
        };
        s.ApplyEdgeEffects = [this](QImage&) {
            calls.push_back("effects");
            tornEdgeDuringEffects = settings.UseTornEdge;
        };
        s.ApplyCaption = [this](QImage&) { calls.push_back("caption"); };
        s.SetCaptureBackColor = [this](TColor c) {
            calls.push_back("back");
            backColor = c;
        };
        // Deliberately not recorded in calls, which is why the expected sequences never contain a
        // shape entry.
        s.SetCaptureShape = [this](bool isShaped, const QRegion& r, const QRect& b) {
            shaped = isShaped;
            region = r;
            bounds = b;
        };
        return s;
    }
};

// Fixture: a real platform, a desktop-sized known picture, and a FakePanel standing in for the
// services.
class RegionCaptureX11 : public ::testing::Test {
  protected:
    void SetUp() override {
        // Cursors are loaded before any form exists, because the freehand test compares the form's
        // cursor with CursorById.
        LoadCursors();
        // One picture pixel per desktop pixel, so picture coordinates equal the form's client
        // coordinates used by the results.
        picture = FixturePatternImage(pf.DesktopRect().size());
    }
    // Shows the form on the pattern and waits until it takes input.
    void Start(TFrozenScreenForm& form, ICaptureServicesUser& user) {
        // Set before show() so the form paints and crops this pattern instead of grabbing the
        // display.
        form.FrozenScreen = picture;
        user.SetCaptureServices(panel.Services());
        // The pointer is parked at a fixed point and synced before show(), so the form starts from
        // a known position.
        pf.MovePointer(QPoint(600, 500));
        pf.Sync();
        form.show();
        // Recorded before the wait because Move, Readout checks and ScreenShows all read form_;
        // those helpers must only run after Start.
        form_ = &form;
        ASSERT_TRUE(WaitUntil([&] { return form.Active; }));
    }
    // Moves the pointer and waits until the form has seen it there: the display may merge
    // moves that queue up, and a freehand drag makes a vertex of every move it sees.
    void Move(QPoint p) {
        pf.MovePointer(p);
        pf.Sync();
        // The trailing space, together with the space appended to the text, stops a prefix from
        // matching. For (10,15) the search is for "=10 , 15 ", which cannot match a read-out of
        // "=10 , 150 ".
        const QString xy = QStringLiteral("%1 , %2 ").arg(p.x()).arg(p.y());
        EXPECT_TRUE(WaitUntil([&] {
            const QString text = Readout(*form_) + " ";
            // Both "=" and "= " are accepted, so either spacing after the equal sign counts as a
            // match.
            return text.contains("=" + xy) || text.contains("= " + xy);
        })) << "the form did not see the pointer at "
            << p.x() << "," << p.y();
    }
    void Click(QPoint p, MouseButton b = MouseButton::Left) {
        // Moving first, and waiting for the read-out, means the form already knows the position
        // when the press and release arrive.
        Move(p);
        pf.PressButton(b, true);
        pf.PressButton(b, false);
        pf.Sync();
    }
    // points must not be empty, since front() is read. The button stays down through every Move,
    // so each intermediate point is seen as its own move event.
    void Drag(const std::vector<QPoint>& points) {
        Move(points.front());
        pf.PressButton(MouseButton::Left, true);
        pf.Sync();
        for (std::size_t i = 1; i < points.size(); ++i)
            Move(points[i]);
        pf.PressButton(MouseButton::Left, false);
        pf.Sync();
    }
    static bool Closed(const QWidget& form) {
        // Polls until the form hides itself; returns false if WaitUntil gives up first.
        return WaitUntil([&] { return !form.isVisible(); });
    }
    // Reads the two labels XYValue1 and XYValue2. It returns their text only when both exist and
    // agree, otherwise an empty string, so a wait on the read-out passes only once both labels
    // show the same position.
    static QString Readout(const QWidget& form) {
        const auto* first = form.findChild<QLabel*>("XYValue1");
        const auto* second = form.findChild<QLabel*>("XYValue2");
        return first && second && first->text() == second->text() ? first->text() : QString();
    }

    // Whether the display shows `want` everywhere except in the visible magnifier and
    // `except` (waiting for repaints): only damaged strips are repainted, so a strip left
    // out would show here.
    bool ScreenShows(const QImage& want, QRegion except = {}) {
        // Visible magnifier panels cover part of the screen with content the picture does not
        // contain, so their geometry is added to the excluded region.
        for (const char* name : {"PaintPanel1", "PaintPanel2"})
            if (const auto* panel = form_->findChild<QWidget*>(name); panel && panel->isVisible())
                except += panel->geometry();
        QImage shown(want.size(), QImage::Format_RGB32);
        // Converted to RGB32 so that QImage equality compares like formats with the captured
        // screen.
        QImage masked = want.convertToFormat(QImage::Format_RGB32);
        {
            QPainter p(&masked);
            p.setClipRegion(except);
            // Both images are blacked out in the same region, so excluded areas always compare
            // equal.
            p.fillRect(masked.rect(), Qt::black);
        }
        return WaitUntil([&] {
            // Re-copied on every poll, so a repaint that arrives late still makes the wait
            // succeed.
            pf.CopyScreen(pf.DesktopRect(), shown, QPoint(0, 0));
            {
                QPainter p(&shown);
                p.setClipRegion(except);
                p.fillRect(shown.rect(), Qt::black);
            }
            return shown == masked;
        });
    }

    platform::IPlatform& pf = Platform();
    QImage picture;
    FakePanel panel;
    QWidget* form_ = nullptr;
};

} // namespace

TEST_F(RegionCaptureX11, RectangleByDragOrTwoClicksIncludesBothCornersAndNoFigure) {
    struct Case {
        const char* what;
        bool twoClicks;
        QPoint from, to;
        QRect want;
    } cases[] = {
        {"drag down", false, {10, 10}, {10, 15}, QRect(10, 10, 1, 6)},
        {"drag up-left", false, {300, 220}, {250, 180}, QRect(250, 180, 51, 41)},
        {"two clicks", true, {100, 100}, {160, 130}, QRect(100, 100, 61, 31)},
    };
    for (const Case& c : cases) {
        TRectangleCapture form;
        // Reset for each case so that calls and backColor start empty.
        panel = FakePanel();
        Start(form, form);
        if (c.twoClicks) {
            Click(c.from);
            Move(c.from + QPoint(20, 7)); // the band follows the pointer between the clicks
            Click(c.to);
        } else {
            // The midpoint puts one move between press and release; for the up-left case it is
            // (275,200).
            Drag({c.from, (c.from + c.to) / 2, c.to});
        }
        ASSERT_TRUE(Closed(form)) << c.what;
        ASSERT_TRUE(form.HasResult()) << c.what;
        const QImage result = form.TakeResult();
        EXPECT_EQ(result.size(), c.want.size()) << c.what;
        // Equality with the plain pattern also proves that no band or cross-hair was drawn into
        // the result.
        EXPECT_EQ(result.convertToFormat(QImage::Format_RGB32), picture.copy(c.want)) << c.what;
        // No "ask" entry, because UseCaption is left unset here; the keyboard test sets it and
        // sees "ask" first.
        EXPECT_EQ(panel.calls, (std::vector<std::string>{"back", "effects", "caption"})) << c.what;
        EXPECT_EQ(panel.backColor, 0xB14D11) << c.what;
    }
}

TEST_F(RegionCaptureX11, RectangleReadoutLabelAndCancel) {
    TRectangleCapture form;
    Start(form, form);
    Move({100, 200});
    // Before any corner is set, the size part of the read-out is 0 x 0.
    EXPECT_TRUE(WaitUntil([&] { return Readout(form) == "X , Y=100 , 200    W x H=0 x 0"; }))
        << Readout(form).toStdString();
    EXPECT_EQ(form.CrossPoint(), QPoint(100, 200));
    Move({700, 650});
    // (10,650) lies on the horizontal line through the pointer, so a changed pixel there shows the
    // cross-hair in FrozenScreen.
    EXPECT_NE(form.FrozenScreen.pixel(10, 650), picture.pixel(10, 650))
        << "cross-hair drawn into the picture";
    // The screen matching FrozenScreen means the form displays that modified image, cross-hair
    // included.
    EXPECT_TRUE(ScreenShows(form.FrozenScreen)) << "the screen shows the picture with the moved cross-hair";
    // Two-point mode: the anchor stays after a click, the band and label follow the pointer.
    Click({400, 400});
    ASSERT_TRUE(WaitUntil([&] { return form.Anchor().has_value(); }));
    EXPECT_FALSE(form.CrossPoint().has_value()) << "no cross-hair once a corner is set";
    Move({350, 360});
    // From anchor (400,400) to (350,360) the size is 400-350+1 = 51 by 400-360+1 = 41.
    ASSERT_TRUE(WaitUntil([&] { return Readout(form).endsWith("W x H=51 x 41"); }))
        << Readout(form).toStdString();
    const QRect upLeft = form.SizeLabelRect();
    // While the drag runs up and to the left, the size label sits above and left of the pointer.
    EXPECT_LT(upLeft.right(), 350);
    EXPECT_LT(upLeft.bottom(), 360);
    // The label is drawn on the screen but not into FrozenScreen, so its area, grown by one pixel
    // at the right and bottom, is excluded.
    EXPECT_TRUE(ScreenShows(form.FrozenScreen, upLeft.adjusted(0, 0, 1, 1)))
        << "band on the screen as in the picture, no cross-hair left behind";
    for (const QPoint corner : {QPoint(450, 360), QPoint(350, 450)}) {
        Move(corner);
        // For (450,360) the label's left is at 465 and its top at 375, that is, the pointer plus
        // 15 on each axis.
        ASSERT_TRUE(WaitUntil([&] { return form.SizeLabelRect().left() == corner.x() + 15; }));
        EXPECT_EQ(form.SizeLabelRect().top(), corner.y() + 15);
    }
    // A right click with one corner set cancels the capture: no result, and no service is called.
    Click({500, 500}, MouseButton::Right);
    ASSERT_TRUE(Closed(form));
    EXPECT_FALSE(form.HasResult());
    EXPECT_TRUE(panel.calls.empty());
}

TEST_F(RegionCaptureX11, MagnifierGivesWayToThePointerOnTheScreen) {
    TRectangleCapture form;
    Start(form, form);
    auto* first = form.findChild<QWidget*>("PaintPanel1");
    auto* second = form.findChild<QWidget*>("PaintPanel2");
    ASSERT_TRUE(first && second);
    // Panel geometries are read once, before any move, and the steps are laid out around them.
    const QRect a = first->geometry(), b = second->geometry();
    // Each step: where the pointer goes, and which panel shows then.
    struct Step {
        const char* what;
        QPoint at;
        bool firstShown;
    } steps[] = {
        {"away from both", {a.right() + 300, a.bottom() + 100}, true},
        {"onto the top-left panel", a.center(), false},
        {"away again: no swap back", {a.right() + 300, a.bottom() + 100}, false},
        {"within 50 pixels of the bottom-right panel", b.topLeft() - QPoint(45, 45), true},
        {"onto the hidden bottom-right one: nothing changes", b.center(), true},
        {"onto the top-left panel again", a.topLeft() + QPoint(10, 10), false},
    };
    for (const Step& s : steps) {
        Move(s.at);
        EXPECT_TRUE(WaitUntil([&] {
            // Exactly one of the two magnifier panels is visible after each step.
            return first->isVisible() == s.firstShown && second->isVisible() != s.firstShown;
        })) << s.what;
        // The panel that went away leaves the picture behind, with the cross-hair; the one
        // that came shows the read-out of this very position.
        EXPECT_TRUE(ScreenShows(form.FrozenScreen)) << s.what;
        const QRect shown = s.firstShown ? a : b;
        QImage screen;
        EXPECT_TRUE(WaitUntil([&] {
            pf.CopyScreen(shown, screen = QImage(shown.size(), QImage::Format_RGB32), QPoint(0, 0));
            // The panel's screen area differing from FrozenScreen proves the panel is actually
            // painted there.
            return screen != form.FrozenScreen.copy(shown).convertToFormat(QImage::Format_RGB32);
        })) << s.what
            << ": the panel is not on the screen";
    }
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_TRUE(Closed(form));
}

TEST_F(RegionCaptureX11, RectangleKeysPressReleaseAndMoveWithinTheDesktop) {
    TRectangleCapture form;
    // With UseCaption set, the capture calls AskCaptionText before the other services.
    panel.settings.UseCaption = true;
    bool bandShownWhenAsked = false, panelsHiddenWhenAsked = false;
    panel.onAsk = [&](QWidget* overlay) {
        // (50,60) is where the anchor is set below, so a difference there means the band was still
        // drawn into FrozenScreen during the prompt.
        bandShownWhenAsked = form.FrozenScreen.pixel(50, 60) != picture.pixel(50, 60);
        panelsHiddenWhenAsked = !overlay->findChild<QWidget*>("PaintPanel1")->isVisible() &&
                                !overlay->findChild<QWidget*>("PaintPanel2")->isVisible();
    };
    Start(form, form);
    const QRect desktop = pf.DesktopRect();
    struct Edge {
        QPoint at;
        Qt::Key key;
    } edges[] = {{{desktop.left() + 1, 500}, Qt::Key_Left},
                 {{desktop.right() - 1, 500}, Qt::Key_Right},
                 {{700, desktop.top() + 1}, Qt::Key_Up},
                 {{700, desktop.bottom() - 1}, Qt::Key_Down}};
    for (const Edge& e : edges) {
        Move(e.at);
        // Starting one pixel in from an edge, three key presses move the pointer only one pixel,
        // onto the edge. For Key_Left the pointer goes from left+1 to left and stays there.
        QTest::keyClick(&form, e.key);
        QTest::keyClick(&form, e.key);
        QTest::keyClick(&form, e.key);
        const QPoint edge = e.at + QPoint(e.key == Qt::Key_Left    ? -1
                                          : e.key == Qt::Key_Right ? 1
                                                                   : 0,
                                          e.key == Qt::Key_Up     ? -1
                                          : e.key == Qt::Key_Down ? 1
                                                                  : 0);
        EXPECT_TRUE(WaitUntil([&] { return pf.PointerPosition() == edge; }))
            << "key " << e.key << " left the pointer at " << pf.PointerPosition().value_or(QPoint()).x()
            << "," << pf.PointerPosition().value_or(QPoint()).y();
        // The read-out uses coordinates relative to the desktop's top-left, not absolute screen
        // coordinates.
        const QPoint client = edge - desktop.topLeft();
        EXPECT_TRUE(WaitUntil([&] {
            return Readout(form).startsWith(QStringLiteral("X , Y=%1 , %2 ").arg(client.x()).arg(client.y()));
        }));
    }
    // Space presses at the pointer, Enter releases there.
    Move({50, 60});
    // Waiting for CrossPoint makes sure the form has the pointer at (50,60) before Space acts on
    // it.
    ASSERT_TRUE(WaitUntil([&] { return form.CrossPoint() == QPoint(50, 60); }));
    QTest::keyClick(&form, Qt::Key_Space);
    // Checked without waiting: keyClick delivers the event synchronously, so Space sets the anchor
    // at once.
    EXPECT_EQ(form.Anchor(), QPoint(50, 60));
    Move({80, 95});
    // From (50,60) to (80,95) the size is 80-50+1 = 31 by 95-60+1 = 36.
    ASSERT_TRUE(WaitUntil([&] { return Readout(form).endsWith("W x H=31 x 36"); }));
    QTest::keyClick(&form, Qt::Key_Return);
    ASSERT_TRUE(Closed(form));
    ASSERT_TRUE(form.HasResult());
    EXPECT_EQ(form.TakeResult().convertToFormat(QImage::Format_RGB32), picture.copy(50, 60, 31, 36));
    EXPECT_EQ(panel.calls, (std::vector<std::string>{"ask", "back", "effects", "caption"}));
    EXPECT_TRUE(bandShownWhenAsked) << "the prompt comes before the band is removed";
    EXPECT_TRUE(panelsHiddenWhenAsked);
}

TEST_F(RegionCaptureX11, FreehandClosingRules) {
    const QPoint a(100, 100), b(220, 100), c(220, 220);
    struct Case {
        const char* what;
        std::vector<QPoint> clicks;
        // drag sends the points as one drag instead of clicks. enter presses Return after three
        // vertices. closes says whether a result is expected.
        bool drag, enter, closes;
    } cases[] = {
        {"fourth click within 3 pixels of the first", {a, b, c, a + QPoint(3, 3)}, false, false, true},
        {"third click near the first: 3 vertices are not enough",
         {a, b, a + QPoint(1, 1)},
         false,
         false,
         false},
        {"Enter with 3 vertices", {a, b, c}, false, true, true},
        {"double click with 3 vertices", {a, b, c, c}, false, false, true},
        {"dragged loop released near its start", {a, b, c, a + QPoint(2, 2)}, true, false, true},
    };
    for (const Case& k : cases) {
        TCaptureFreeHand form;
        panel = FakePanel();
        Start(form, form);
        if (k.drag) {
            Drag(k.clicks);
        } else {
            for (const QPoint p : k.clicks)
                Click(p);
        }
        if (k.enter) {
            // Return only closes with three vertices, so the test waits until all three are
            // registered.
            ASSERT_TRUE(WaitUntil([&] { return form.PathPoints().size() == 3; })) << k.what;
            QTest::keyClick(&form, Qt::Key_Return);
        }
        if (!k.closes) {
            // The click near the first vertex is still taken as a third vertex, not as a close.
            ASSERT_TRUE(WaitUntil([&] { return form.PathPoints().size() == 3; })) << k.what;
            EXPECT_FALSE(form.Finishing()) << k.what;
            // Within 3 pixels of the first of 3 vertices the pointer says a click closes.
            const auto shows = [&](int id) {
                return form.cursor().pixmap().toImage() == CursorById(id).pixmap().toImage();
            };
            // An offset of (-3,2) from the first vertex counts as within 3 pixels and shows the
            // zoom cursor; (-4,2) does not.
            Move(a + QPoint(-3, 2));
            EXPECT_TRUE(shows(crZoom));
            Move(a + QPoint(-4, 2));
            EXPECT_TRUE(shows(crFreeHand) && !shows(crZoom));
            QTest::keyClick(&form, Qt::Key_Escape);
            ASSERT_TRUE(Closed(form));
            EXPECT_FALSE(form.HasResult()) << k.what;
            // The non-closing case has no result to check, so the loop moves on to the next case.
            continue;
        }
        ASSERT_TRUE(Closed(form)) << k.what;
        ASSERT_TRUE(form.HasResult()) << k.what;
        const QImage result = form.TakeResult();
        EXPECT_TRUE(panel.shaped) << k.what;
        // The shape bounds are given in result coordinates, starting at the origin.
        EXPECT_EQ(panel.bounds, QRect(QPoint(0, 0), result.size())) << k.what;
        // The triangle a-b-c: its inside is the picture, outside it is white.
        const QPoint inside(200, 120), outside(110, 200);
        EXPECT_EQ(result.pixel(inside - a), picture.pixel(inside)) << k.what;
        EXPECT_EQ(result.pixel(outside - a), qRgb(255, 255, 255)) << k.what;
        EXPECT_TRUE(panel.region.contains(inside - a)) << k.what;
        EXPECT_FALSE(panel.region.contains(outside - a)) << k.what;
        // A freehand result uses white behind its outline.
        EXPECT_EQ(panel.backColor, 0xFFFFFF) << k.what;
    }
}

TEST_F(RegionCaptureX11, FreehandFigureEightTornEdgeAndLastVertex) {
    TCaptureFreeHand form;
    panel.settings.UseEffects = true;
    panel.settings.UseDropShadow = false;
    panel.settings.UseTornEdge = true;
    Start(form, form);
    // Before the first vertex the marker is in the picture for the magnifier, not on the screen.
    Move({400, 420});
    // (402,420) is next to the pointer, where the marker is drawn into FrozenScreen.
    EXPECT_NE(form.FrozenScreen.pixel(402, 420), picture.pixel(402, 420));
    // The screen still shows the plain picture, with the magnifier panels excluded.
    EXPECT_TRUE(ScreenShows(picture));
    // A press on the last vertex adds nothing.
    Click({100, 100});
    Click({100, 100});
    ASSERT_TRUE(WaitUntil([&] { return !form.PathPoints().empty(); }));
    // Space presses at the pointer's position, which is the existing vertex, so the path keeps one
    // vertex.
    QTest::keyClick(&form, Qt::Key_Space); // at the pointer, still on that vertex
    EXPECT_EQ(form.PathPoints().size(), 1u);
    // Then a figure eight dragged through its crossing at (200,200) back to the start.
    std::vector<QPoint> drag;
    // The outline runs diagonally from (100,100) to (300,300), up to (300,100), diagonally to
    // (100,300), and back up the left side. The two diagonals cross at (200,200).
    for (int i = 0; i <= 10; ++i)
        drag.push_back({100 + 20 * i, 100 + 20 * i});
    for (int i = 1; i <= 10; ++i)
        drag.push_back({300, 300 - 20 * i});
    for (int i = 1; i <= 10; ++i)
        drag.push_back({300 - 20 * i, 100 + 20 * i});
    for (int i = 1; i <= 9; ++i)
        drag.push_back({100, 300 - 20 * i});
    // (101,102) is within 3 pixels of the first vertex, so the release there closes the outline.
    drag.push_back({101, 102});
    Drag(drag);
    ASSERT_TRUE(Closed(form));
    ASSERT_TRUE(form.HasResult());
    const QImage result = form.TakeResult();
    // Both loops narrow to a point at the top, so the result's top-left lies a little
    // inside (100,100): find it by where the left loop's pixels match.
    const QPoint left(130, 200), right(270, 200), between(200, 130);
    QPoint origin(-1, -1);
    // The origin is searched at offsets 0..6 from (100,100) on each axis, taking the first offset
    // where the left loop's pixel matches the picture.
    for (int dy = 0; dy <= 6 && origin.x() < 0; ++dy)
        for (int dx = 0; dx <= 6 && origin.x() < 0; ++dx)
            if (result.pixel(left - QPoint(100 + dx, 100 + dy)) == picture.pixel(left))
                origin = QPoint(100 + dx, 100 + dy);
    ASSERT_GE(origin.x(), 0) << "the left loop is not in the result";
    EXPECT_EQ(result.pixel(right - origin), picture.pixel(right)) << "right loop";
    // The region between the loops is outside the outline and must show the fill colour.
    EXPECT_EQ(result.pixel(between - origin), qRgb(17, 77, 177)) << "between the loops";
    EXPECT_EQ(panel.backColor, 0xB14D11);
    EXPECT_FALSE(panel.tornEdgeDuringEffects) << "a freehand capture never gets a torn edge";
    // UseTornEdge is true again afterwards, while it was false during the effects.
    EXPECT_TRUE(panel.settings.UseTornEdge) << "and the setting is left as it was";
    EXPECT_EQ(panel.calls, (std::vector<std::string>{"back", "effects", "caption"}));
}

TEST_F(RegionCaptureX11, FreehandIgnoresInputWhileClosingAndDeliversNoEmptyOutline) {
    for (const bool empty : {false, true}) {
        TCaptureFreeHand form;
        panel = FakePanel();
        Start(form, form);
        // Collinear vertices enclose nothing.
        const std::vector<QPoint> points = empty ? std::vector<QPoint>{{100, 100}, {150, 100}, {200, 100}}
                                                 : std::vector<QPoint>{{100, 100}, {150, 100}, {150, 150}};
        for (QPoint p : points)
            Click(p);
        ASSERT_TRUE(WaitUntil([&] { return form.PathPoints().size() == 3; }));
        QTest::keyClick(&form, Qt::Key_Return);
        // Finishing is true straight after Return, while the close delay is still running.
        ASSERT_TRUE(form.Finishing());
        // Still before the close delay runs out: nothing here may cancel or change it.
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(&form, &esc);
        // Escape and a right-button release are sent synchronously during the delay; neither may
        // cancel the capture or hide the form early.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::RightButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&form, &release);
        EXPECT_TRUE(form.isVisible());
        ASSERT_TRUE(Closed(form));
        // With three collinear vertices the form still closes, but it delivers no result and never
        // calls SetCaptureShape with a shape.
        EXPECT_EQ(form.HasResult(), !empty) << (empty ? "empty outline" : "closing gesture");
        EXPECT_EQ(panel.shaped, !empty);
    }
}
