// The drawing board offscreen, driven with synthetic mouse and keys: tools and their
// defaults, selection loading the page, keys, Esc, OK and the settings round trip. The tests
// named "Every…" walk the tools' rows, so a new row is checked by them as it stands.
#include "board/UShadowSettings.h"
#include "board/UTextBoard.h"
#include "board/UTextOptions.h"
#include "view/Cursors.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include <vector>

#include <gtest/gtest.h>

using namespace zc;

namespace {

// Plain white picture, 400 by 300 unless given; the pixel checks below compare against its white.
QImage White(int w = 400, int h = 300) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

// Each test fills settings, pictureFile or confirmAnswer before Open. The board is built on
// settings, and the tests expect closing it, Cancel included, to write the tools' values back
// there.
struct BoardFixture : testing::Test {
    TTextBoardSettings settings;
    QString pictureFile;
    int confirmations = 0;
    bool confirmAnswer = false;
    std::unique_ptr<TTextBoard> board;

    // Builds and shows a board with stubbed dialogs: the image chooser returns pictureFile, the
    // colour chooser always answers blue, and the discard question counts its calls and answers
    // confirmAnswer. A second call replaces the board, destroying the first. tools defaults to the
    // real rows, and a test passes its own to plant one.
    void Open(std::span<const BoardToolRow> tools = BoardTools()) {
        BoardServices services;
        services.ChooseImageFile = [this](QWidget*) { return pictureFile; };
        services.ChooseColor = [](QWidget*, QColor& c) {
            c = QColor(0, 0, 255);
            return true;
        };
        services.ConfirmDiscard = [this](QWidget*) {
            ++confirmations;
            return confirmAnswer;
        };
        board = std::make_unique<TTextBoard>(settings, services, nullptr, tools);
        board->SetPicture(White());
        board->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(board.get()));
    }
    VectorView* View() { return board->ImageEnV; }
    QWidget* vp() { return board->ImageEnV->viewport(); }
    // Screen point at the centre of bitmap pixel (bx, by), through the view's bitmap-to-screen
    // mapping, so a click lands inside that pixel at any scale.
    QPoint At(int bx, int by) {
        return QPoint(int(View()->XBmp2Scr(bx + 0.5)), int(View()->YBmp2Scr(by + 0.5)));
    }
    // Press, a move halfway, a move to the end, then release, so the view sees motion between
    // press and release.
    void Drag(QPoint fromBitmap, QPoint toBitmap) {
        const QPoint a = At(fromBitmap.x(), fromBitmap.y()), b = At(toBitmap.x(), toBitmap.y());
        QTest::mousePress(vp(), Qt::LeftButton, {}, a);
        QTest::mouseMove(vp(), (a + b) / 2);
        QTest::mouseMove(vp(), b);
        QTest::mouseRelease(vp(), Qt::LeftButton, {}, b);
    }
    void Click(QPoint bitmap) { QTest::mouseClick(vp(), Qt::LeftButton, {}, At(bitmap.x(), bitmap.y())); }
    // Object at a stacking position, found through its id; index 0 is the bottom one.
    VectorObject& Obj(int index) { return *View()->Object(View()->IdAt(index)); }
};

// Settings colours keep red in the low byte: 0xFF0000 is qRgb(0, 0, 255), blue, while 0x00FF00 is
// lime in either order.
QRgb FromBgr(std::int32_t c) {
    return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

PropValue Key(const TTextBoardSettings& s, const char* key) {
    return s.Value(BoardSettingsKeyIndex(key));
}

// What a control shows for its key's value.
BoardValue Shown(const BoardControl& c, const PropValue& v) {
    if (c.Kind == BoardControlKind::Colour)
        return FromBgr(std::get<int>(v));
    if (c.Kind == BoardControlKind::Number)
        return std::get<int>(v);
    return std::get<bool>(v);
}

// Keys named by the rows, row by row: each control's key with labels skipped, then the row's
// opacity, shadow and shadow-text keys. SetToolKeys numbers its values in this order.
std::vector<const char*> ToolKeys() {
    std::vector<const char*> keys;
    for (const BoardToolRow& r : BoardTools()) {
        for (const BoardControl& c : r.Controls)
            if (c.Key)
                keys.push_back(c.Key);
        keys.insert(keys.end(),
                    {r.TransShadow.TransKey, r.TransShadow.ShadowKey, r.TransShadow.ShadowValueKey});
    }
    return keys;
}

// A value of its own for every key the rows name; seed 0 turns every switch from its default,
// other seeds leave the switches at their defaults.
void SetToolKeys(TTextBoardSettings& s, int seed) {
    const TTextBoardSettings defaults;
    // n rises by one per key, so each key gets a value of its own: colour 0x103050 + n, integer n
    // % 50 + 1, shadow text as four consecutive numbers. Seeds 0 and 21 therefore differ in every
    // colour, every text and every integer, since an offset of 21 is not a multiple of 50.
    // Switches differ too, because only seed 0 flips them.
    int n = seed;
    for (const char* key : ToolKeys()) {
        ++n;
        PropValue v;
        switch (TTextBoardSettings::KeyTable()[size_t(BoardSettingsKeyIndex(key))].kind) {
        case PropKind::Colour:
            v = std::int32_t(0x103050 + n);
            break;
        case PropKind::Integer:
            v = std::int32_t(n % 50 + 1);
            break;
        case PropKind::Boolean:
            // true != default gives the flipped switch for seed 0; false != default gives the
            // default back.
            v = (seed == 0) != std::get<bool>(Key(defaults, key));
            break;
        // For the rows' keys the remaining kind is the String of the shadow text.
        default:
            v = QStringLiteral("%1,%2,%3,%4").arg(n).arg(n + 1).arg(n + 2).arg(n + 3);
            break;
        }
        s.SetValue(BoardSettingsKeyIndex(key), v);
    }
}

} // namespace

// Opening must load every control, opacity slider, shadow box and parsed shadow spec from the
// seed-0 settings. Every control then takes seed 21's values, and Cancel must write them all back.
// ToolButton, Page, Trans, Shadow and ShadowSpec are indexed by page number.
TEST_F(BoardFixture, EveryToolRowMakesItsButtonAndPageThatLoadAndSaveItsKeys) {
    SetToolKeys(settings, 0);
    Open();
    for (const BoardToolRow& r : BoardTools()) {
        SCOPED_TRACE(r.Button.Name);
        const int p = r.Page();
        ASSERT_LT(p, board->PageCount());
        EXPECT_EQ(board->ToolButton[size_t(p)]->objectName(), QLatin1String(r.Button.Name));
        EXPECT_EQ(board->Pages->tabText(p), QString::fromUtf8(r.Caption));
        for (size_t i = 0; i < r.Controls.size(); ++i) {
            const BoardControl& c = r.Controls[i];
            if (c.Name) {
                EXPECT_NE(board->Page[size_t(p)]->findChild<QWidget*>(QLatin1String(c.Name)), nullptr)
                    << c.Name;
            }
            if (!c.Key)
                continue;
            EXPECT_EQ(board->ControlValue(p, i), Shown(c, Key(settings, c.Key))) << c.Name;
        }
        EXPECT_EQ(board->Trans[size_t(p)]->value(), std::get<int>(Key(settings, r.TransShadow.TransKey)));
        // The opacity label shows its whole text and stands clear of its slider.
        const auto* transLabel =
            board->Page[size_t(p)]->findChild<QLabel*>(QLatin1String(r.TransShadow.TransKey) + "Label");
        ASSERT_NE(transLabel, nullptr);
        EXPECT_GE(transLabel->width(), transLabel->fontMetrics().horizontalAdvance(transLabel->text()));
        EXPECT_LE(transLabel->geometry().right(), board->Trans[size_t(p)]->geometry().left());
        EXPECT_GE(board->Trans[size_t(p)]->width(), 60);
        EXPECT_EQ(board->Shadow[size_t(p)]->isChecked(),
                  std::get<bool>(Key(settings, r.TransShadow.ShadowKey)));
        EXPECT_EQ(board->ShadowSpec[size_t(p)],
                  TextToShadowSpec(std::get<QString>(Key(settings, r.TransShadow.ShadowValueKey))));
    }

    // Other values in every control; closing writes them all.
    TTextBoardSettings other;
    SetToolKeys(other, 21);
    for (const BoardToolRow& r : BoardTools()) {
        const int p = r.Page();
        for (size_t i = 0; i < r.Controls.size(); ++i) {
            const BoardControl& c = r.Controls[i];
            if (!c.Key)
                continue;
            board->SetControlValue(p, i, Shown(c, Key(other, c.Key)));
        }
        board->Trans[size_t(p)]->setValue(std::get<int>(Key(other, r.TransShadow.TransKey)));
        board->Shadow[size_t(p)]->setChecked(std::get<bool>(Key(other, r.TransShadow.ShadowKey)));
        board->ShadowSpec[size_t(p)] =
            TextToShadowSpec(std::get<QString>(Key(other, r.TransShadow.ShadowValueKey)));
    }
    // Cancel still writes every tool value back into settings.
    board->BntCancel->click();
    for (const char* key : ToolKeys())
        EXPECT_EQ(Key(settings, key), Key(other, key)) << key;
}

TEST_F(BoardFixture, EveryToolsNextObjectTakesItsControlsAndItsObjectsShowTheirPage) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage stamp(8, 8, QImage::Format_RGB32);
    stamp.fill(Qt::red);
    // The picture tool's button asks for a file through ChooseImageFile and, as the watermark test
    // shows, doesn't switch tools on an unreadable one, so a real 8 by 8 picture is saved first.
    pictureFile = dir.path() + "/stamp.png";
    ASSERT_TRUE(stamp.save(pictureFile));
    Open();
    const auto rows = BoardTools();
    for (const BoardToolRow& r : rows) {
        SCOPED_TRACE(r.Button.Name);
        const int p = r.Page();
        // Clicking a row's button must switch to its page and prepare a next object that maps back
        // to the row and carries every value its controls bind.
        board->ToolButton[size_t(p)]->click();
        EXPECT_EQ(board->CurrentPage, p);
        const VectorObject& next = View()->NextObject();
        EXPECT_EQ(ToolOfObject(rows, r.Shape.Kind, next.Highlight, next.BrushSolid), &r);
        for (size_t i = 0; i < r.Controls.size(); ++i) {
            // Controls whose binding yields nothing from the object are skipped.
            if (const auto v = TakeFromObject(r.Controls[i].Binding, next)) {
                EXPECT_EQ(*v, board->ControlValue(p, i)) << r.Controls[i].Name;
            }
        }
    }

    // An object with values unlike the controls' loads them into its page when selected.
    board->BntSelect->click();
    // In Select mode each row gets an object whose bound values all differ from its controls;
    // loading it must bring those values onto the row's page.
    for (const BoardToolRow& r : rows) {
        SCOPED_TRACE(r.Button.Name);
        const int p = r.Page();
        VectorObject o;
        o.Kind = r.Shape.Kind;
        o.SetBox(QRect(20, 20, 40, 30));
        ApplyFixedFields(r, o);
        std::vector<BoardValue> values;
        for (size_t i = 0; i < r.Controls.size(); ++i) {
            // Each value is made unlike the control's. A colour has its bits inverted, so
            // qRgb(255, 0, 0) becomes qRgb(0, 255, 255) with alpha kept. A number 5 becomes 6 and
            // any other number becomes 5, and a switch flips.
            BoardValue v = board->ControlValue(p, i);
            if (const QRgb* c = std::get_if<QRgb>(&v))
                v = *c ^ 0x00FFFFFFu;
            else if (const int* n = std::get_if<int>(&v))
                v = *n == 5 ? 6 : 5;
            else
                v = !std::get<bool>(v);
            // Unbound controls get a value recorded too, so values stays indexed like Controls;
            // only bound ones are checked.
            PutOnObject(r.Controls[i].Binding, v, o);
            values.push_back(v);
        }
        const int id = View()->AddObject(o);
        board->LoadPageFromObject(id);
        View()->SelectObject(id);
        // SyncPage makes the page of the selected object's tool the current one.
        board->SyncPage();
        EXPECT_EQ(board->CurrentPage, p);
        for (size_t i = 0; i < r.Controls.size(); ++i) {
            if (r.Controls[i].Binding != BoardBinding::None) {
                EXPECT_EQ(board->ControlValue(p, i), values[i]) << r.Controls[i].Name;
            }
        }
        // Removed so that each row's object is alone on the board.
        View()->RemoveObject(id);
    }
}

TEST_F(BoardFixture, APlantedRowGetsItsButtonPageSettingsAndDefaultsWithNoOtherEdit) {
    // A second highlighter on the highlighter's keys: a tool of its own would add its keys to
    // the settings file. Its objects are the highlighter's, whose row comes first.
    const BoardControl controls[] = {{BoardControlKind::Colour, "PlantedColor", "颜色", 8, 0, 0,
                                      "MarkerColor", BoardBinding::BrushColour}};
    std::vector<BoardToolRow> rows(BoardTools().begin(), BoardTools().end());
    // Page is index + 1, so BoardTool::Marker - 1 is the highlighter's index. The copy gets the
    // next tool number, the next column slot and fresh button names, since names must be unique.
    BoardToolRow planted = rows[size_t(BoardTool::Marker) - 1];
    planted.Tool = BoardTool(rows.size() + 1);
    planted.Button.Name = "BntPlanted";
    planted.Button.Slot = int(rows.size()) + 1;
    planted.Caption = "种植";
    // Its one control binds the brush colour and is stored under MarkerColor, like the
    // highlighter's own colour.
    planted.Controls = controls;
    planted.TransShadow.Button = "BntPlantedShadowSettings";
    rows.push_back(planted);
    // After the push, the row count equals the planted row's page.
    const int p = int(rows.size());

    settings.MarkerColor = 0x00FF00; // lime
    Open(rows);
    ASSERT_EQ(board->PageCount(), p + 1);
    EXPECT_EQ(board->Pages->tabText(p), QStringLiteral("种植"));
    // Lime reads the same in either byte order, so the control shows qRgb(0, 255, 0).
    EXPECT_EQ(board->ControlValue(p, 0), BoardValue(qRgb(0, 255, 0)));
    QToolButton* button = board->ToolButton[size_t(p)];
    // Placed by slot: in the highlighter's column, 30 below the watermark button, with the delete
    // button moved to 40 below the new one.
    EXPECT_EQ(button->x(), board->BntMarker->x());
    EXPECT_EQ(button->y(), board->BntWatermark->y() + 30);
    EXPECT_EQ(board->BntDelete->y(), button->y() + 40);

    board->SetControlValue(p, 0, qRgb(0, 0, 255));
    button->click();
    EXPECT_TRUE(button->isChecked());
    EXPECT_TRUE(View()->NextObject().Highlight);
    EXPECT_EQ(View()->NextObject().BrushColor, qRgb(0, 0, 255));
    board->BntCancel->click();
    // Blue from the control is stored with red in the low byte, as 0xFF0000.
    EXPECT_EQ(settings.MarkerColor, 0xFF0000);
}

// Freehand stays the tool after a stroke, so the second drag draws again; a rectangle, on page 4,
// goes back to Select after one object.
TEST_F(BoardFixture, FreehandStrokesFollowOneAnotherAndOtherToolsReturnToSelect) {
    Open();
    board->BntPolyline->click();
    Drag({20, 20}, {60, 40});
    Drag({20, 80}, {90, 120}); // no second click on the tool
    ASSERT_EQ(View()->ObjectCount(), 2);
    EXPECT_EQ(Obj(0).Kind, VectorKind::Polyline);
    EXPECT_EQ(Obj(1).Kind, VectorKind::Polyline);
    EXPECT_TRUE(board->BntPolyline->isChecked());
    EXPECT_EQ(View()->Creation(), VectorView::CreationMode::PutPolyline);

    board->BntRectangle1->click();
    EXPECT_EQ(board->CurrentPage, 4);
    Drag({150, 150}, {200, 190});
    ASSERT_EQ(View()->ObjectCount(), 3);
    EXPECT_EQ(Obj(2).Kind, VectorKind::Box);
    EXPECT_FALSE(Obj(2).BrushSolid);
    EXPECT_EQ(View()->Creation(), VectorView::CreationMode::Select);
    EXPECT_TRUE(board->BntSelect->isChecked());
}

// Shadow and anti-aliasing are off so edge pixels are exact: the drag from 100 to 149 fills
// columns 100 through 149 inclusive, and column 150 stays white. With weight 0 the box has no pen,
// only its lime fill.
TEST_F(BoardFixture, FilledRectangleWithoutWeightHasNoOutline) {
    settings.Rect2Weight = 0;
    settings.Rect2BColor = 0x00FF00; // lime
    settings.Rect2Shadow = false;
    settings.AntiAlias = false;
    Open();
    board->BntRectangle2->click();
    Drag({100, 100}, {149, 139});
    ASSERT_EQ(View()->ObjectCount(), 1);
    EXPECT_FALSE(Obj(0).PenSolid);
    board->BntOK->click();
    ASSERT_TRUE(board->Merged);
    EXPECT_EQ(board->Result.pixel(100, 100), qRgb(0, 255, 0));
    EXPECT_EQ(board->Result.pixel(149, 120), qRgb(0, 255, 0));
    EXPECT_EQ(board->Result.pixel(150, 120), qRgb(255, 255, 255));
}

// A 2 by 5 picture is placed 50 wide and 5 tall, and placing one object ends picture mode.
TEST_F(BoardFixture, WatermarkSizeFallbackAndUnreadableFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage narrow(2, 5, QImage::Format_RGB32);
    narrow.fill(Qt::red);
    pictureFile = dir.path() + "/narrow.png";
    ASSERT_TRUE(narrow.save(pictureFile));
    Open();
    board->BntWatermark->click();
    EXPECT_EQ(View()->Creation(), VectorView::CreationMode::PutPicture);
    Click({30, 30});
    ASSERT_EQ(View()->ObjectCount(), 1);
    EXPECT_EQ(Obj(0).Kind, VectorKind::Picture);
    EXPECT_EQ(Obj(0).Width(), 50);
    EXPECT_EQ(Obj(0).Height(), 5);
    EXPECT_EQ(View()->Creation(), VectorView::CreationMode::Select);

    // A damaged file: no object mode, no crash, the board stays as it was.
    pictureFile = dir.path() + "/broken.png";
    QFile f(pictureFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\x89PNG\r\n\x1a\n garbage");
    f.close();
    // Line comes first, so a picture tool that fails on the unreadable file shows as PutLine with
    // the line button still down.
    board->BntLine->click();
    board->BntWatermark->click();
    EXPECT_EQ(View()->Creation(), VectorView::CreationMode::PutLine);
    EXPECT_TRUE(board->BntLine->isChecked());
    EXPECT_EQ(View()->ObjectCount(), 1);
}

// Opacity 50 becomes transparency 128, that is 50% of 255 rounded up; the new text box is 200 wide
// and opens for editing at once.
TEST_F(BoardFixture, OpacityFiftyGivesTransparency128AndSelectingShowsFifty) {
    settings.TextTrans = 50;
    Open();
    board->BntText->click();
    Click({40, 40});
    ASSERT_EQ(View()->ObjectCount(), 1);
    EXPECT_EQ(Obj(0).Kind, VectorKind::TextBox);
    EXPECT_EQ(Obj(0).Transparency, 128);
    EXPECT_EQ(Obj(0).Width(), 200);
    EXPECT_TRUE(View()->IsEditingText()); // editing starts right after placing
    QTest::keyClicks(View()->TextEditor(), "Hi");
    EXPECT_EQ(Obj(0).PlainText(), QStringLiteral("Hi"));
    QTest::keyClick(View()->TextEditor(), Qt::Key_Escape);
    EXPECT_FALSE(View()->IsEditingText());
    EXPECT_TRUE(board->isVisible()); // Esc while editing does not close

    Click({350, 280}); // empty space unselects
    EXPECT_EQ(View()->SelectedCount(), 0);
    board->Trans[1]->setValue(100); // only the next object
    EXPECT_EQ(Obj(0).Transparency, 128);
    // (60, 60) falls inside the text box placed at (40, 40), so it is selected, and the slider
    // shows its 128 back as 50.
    Click({60, 60});
    EXPECT_EQ(View()->SelectedCount(), 1);
    EXPECT_EQ(board->Trans[1]->value(), 50);
    board->SyncPage();
    EXPECT_EQ(board->CurrentPage, 1);
}

// Dragging from (50, 50) to (59, 80) makes a 10 by 31 box. Shift with an arrow resizes and keeps
// the left edge, while Ctrl with an arrow moves. A plain arrow moves too, and Delete removes the
// selection.
TEST_F(BoardFixture, ShiftArrowResizesAndCtrlArrowMoves) {
    Open();
    board->BntRectangle1->click();
    Drag({50, 50}, {59, 80});
    ASSERT_EQ(View()->ObjectCount(), 1);
    ASSERT_EQ(View()->SelectedCount(), 1);
    EXPECT_EQ(Obj(0).Width(), 10);
    View()->setFocus();
    QTest::keyClick(View(), Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(Obj(0).Width(), 9);
    EXPECT_EQ(Obj(0).Left, 50);
    QTest::keyClick(View(), Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(Obj(0).Left, 49);
    EXPECT_EQ(Obj(0).Width(), 9);
    QTest::keyClick(View(), Qt::Key_Down);
    EXPECT_EQ(Obj(0).Top, 51);
    EXPECT_EQ(Obj(0).Height(), 31);
    QTest::keyClick(View(), Qt::Key_Delete);
    EXPECT_EQ(View()->ObjectCount(), 0);
}

// The box from (100, 100) to (139, 129) is 40 by 30; dragging its inside by (30, 20) moves it to
// (130, 120) and leaves it selected.
TEST_F(BoardFixture, DraggingMovesTheObjectAndItsGripResizesIt) {
    Open();
    board->BntRectangle2->click();
    Drag({100, 100}, {139, 129});
    Click({300, 250}); // unselect
    Drag({120, 115}, {150, 135});
    EXPECT_EQ(Obj(0).Left, 130);
    EXPECT_EQ(Obj(0).Top, 120);
    EXPECT_EQ(Obj(0).Width(), 40);
    ASSERT_EQ(View()->SelectedCount(), 1);

    // The bottom-right grip sits on the box's outer corner.
    const QPoint grip(int(View()->XBmp2Scr(170)), int(View()->YBmp2Scr(150)));
    // A screen drag of (20, 10) on the grip turns 40 by 30 into 60 by 40, so the test expects one
    // screen pixel per bitmap pixel here; the left edge stays.
    QTest::mousePress(vp(), Qt::LeftButton, {}, grip);
    QTest::mouseMove(vp(), grip + QPoint(10, 5));
    QTest::mouseMove(vp(), grip + QPoint(20, 10));
    QTest::mouseRelease(vp(), Qt::LeftButton, {}, grip + QPoint(20, 10));
    EXPECT_EQ(Obj(0).Left, 130);
    EXPECT_EQ(Obj(0).Width(), 60);
    EXPECT_EQ(Obj(0).Height(), 40);
}

// Background is on by default. Unchecking it hides the border colour and weight and moves the
// spacing control from x 460 to 180. The opacity label goes to 249, with its slider within 10
// pixels to its right, and the next text box gets no fill.
TEST_F(BoardFixture, TextBackgroundSwitchesTheBorderControls) {
    Open();
    board->BntText->click();
    EXPECT_TRUE(board->ChkTextBackground->isChecked());
    EXPECT_EQ(board->TextSpace->x(), 460);
    board->ChkTextBackground->click();
    EXPECT_TRUE(board->TextBorderColor->isHidden());
    EXPECT_TRUE(board->TextWeight->isHidden());
    EXPECT_EQ(board->TextSpace->x(), 180);
    EXPECT_EQ(board->TextTransLabel->x(), 249);
    EXPECT_GE(board->Trans[1]->x(), board->TextTransLabel->geometry().right());
    EXPECT_LT(board->Trans[1]->x(), board->TextTransLabel->geometry().right() + 10);
    EXPECT_FALSE(View()->NextObject().BrushSolid);
}

// With no objects, Esc closes without asking. With one, it asks, stays open on a no, and on a yes
// closes without merging.
TEST_F(BoardFixture, EscapeAsksOnlyWithObjects) {
    Open();
    QTest::keyClick(View(), Qt::Key_Escape);
    EXPECT_EQ(confirmations, 0);
    EXPECT_FALSE(board->isVisible());

    Open();
    board->BntEllipse2->click();
    Drag({10, 10}, {60, 50});
    QTest::keyClick(View(), Qt::Key_Escape);
    EXPECT_EQ(confirmations, 1);
    EXPECT_TRUE(board->isVisible());
    confirmAnswer = true;
    QTest::keyClick(View(), Qt::Key_Escape);
    EXPECT_FALSE(board->isVisible());
    EXPECT_FALSE(board->Merged);
}

// Hand-edited values are clamped on load: weight 1000 becomes 60 and opacity -5 becomes 0. The
// shadow text 9,8,7,6 parses with its radius taken from the third field. Cancel writes the clamped
// weight back but leaves the shadow text as it was.
TEST_F(BoardFixture, StylesReachTheSettingsAndHandEditedValuesAreClamped) {
    settings.TextWeight = 1000;
    settings.RectTrans = -5;
    settings.TextSize = 99999;
    settings.TextAlign = 1;
    settings.RectShadowValue = QStringLiteral("9,8,7,6");
    Open();
    EXPECT_EQ(board->TextWeight->value(), 60);
    EXPECT_EQ(board->Trans[4]->value(), 0);
    EXPECT_TRUE(board->TextOptions->CenterAlign->isChecked());
    EXPECT_EQ(board->ShadowSpec[4], (TShadowSpec{7, 9, 8, 6}));
    board->BntText->click();
    EXPECT_EQ(View()->NextObject().TextAlign, Qt::AlignHCenter);
    board->BntRectangle1->click();
    EXPECT_EQ(View()->NextObject().Shadow.Radius, 7);

    board->RectWeight->setValue(7);
    board->BntCancel->click();
    EXPECT_EQ(settings.RectWeight, 7);
    EXPECT_EQ(settings.TextWeight, 60);
    EXPECT_EQ(settings.TextAlign, 1);
    EXPECT_EQ(settings.RectShadowValue, QStringLiteral("9,8,7,6"));
}

// A new line is selected and ends in an arrow. Each control then changes the selected object at
// once: the colour sets both pen and brush, and page 3's shadow box turns its shadow off.
TEST_F(BoardFixture, SelectedObjectFollowsTheControls) {
    Open();
    board->BntLine->click();
    Drag({20, 200}, {200, 200});
    ASSERT_EQ(View()->SelectedCount(), 1);
    EXPECT_EQ(Obj(0).End, VectorEnd::Arrow);
    board->SLineArrow->click();
    EXPECT_EQ(Obj(0).End, VectorEnd::None);
    board->SLineWeight->setValue(9);
    EXPECT_EQ(Obj(0).PenWidth, 9);
    board->SLineColor->click(); // the test's colour dialog answers blue
    EXPECT_EQ(Obj(0).PenColor, qRgb(0, 0, 255));
    EXPECT_EQ(Obj(0).BrushColor, qRgb(0, 0, 255));
    board->Shadow[3]->click();
    EXPECT_FALSE(Obj(0).Shadow.Enabled);
}

// With the background kept, the corner stays opaque and the object filled; unchecking makes
// corner-coloured pixels transparent while the red one stays opaque.
TEST_F(BoardFixture, WatermarkBackgroundDecidesTheCornerColour) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage flat(8, 8, QImage::Format_RGB32);
    flat.fill(Qt::white);
    flat.setPixel(2, 2, qRgb(255, 0, 0));
    pictureFile = dir.path() + "/flat.png";
    ASSERT_TRUE(flat.save(pictureFile));
    settings.WatermarkBackground = true;
    Open();
    board->BntWatermark->click();
    Click({20, 20});
    ASSERT_EQ(View()->ObjectCount(), 1);
    EXPECT_EQ(qAlpha(Obj(0).Picture.pixel(0, 0)), 255);
    EXPECT_TRUE(Obj(0).BrushSolid);

    board->WatermarkBackground->click(); // unchecked: the corner's white goes
    EXPECT_EQ(qAlpha(Obj(0).Picture.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(Obj(0).Picture.pixel(2, 2)), 255);
    EXPECT_FALSE(Obj(0).BrushSolid);

    // A picture with its own alpha keeps it; one whose file has gone keeps what it shows.
    QImage withAlpha(8, 8, QImage::Format_ARGB32);
    // Each toggle reloads the picture from its path: after two toggles the new file's own alpha
    // 200 shows, and with the file gone the next toggle keeps what is already shown.
    withAlpha.fill(qRgba(255, 255, 255, 200));
    ASSERT_TRUE(withAlpha.save(pictureFile));
    board->WatermarkBackground->click();
    board->WatermarkBackground->click();
    EXPECT_EQ(qAlpha(Obj(0).Picture.pixel(0, 0)), 200);
    QFile::remove(pictureFile);
    board->WatermarkBackground->click();
    EXPECT_EQ(qAlpha(Obj(0).Picture.pixel(0, 0)), 200);
}

// Two overlapping filled boxes on a 4000 by 3000 picture; (15, 15) hits only the first, the bottom
// one.
TEST_F(BoardFixture, ObjectMenuReordersAndZoomKeysAndWheel) {
    Open();
    board->SetPicture(White(4000, 3000));
    for (QRect r : {QRect(10, 10, 50, 50), QRect(30, 30, 50, 50)}) {
        VectorObject o;
        o.Kind = VectorKind::Box;
        o.BrushSolid = true;
        o.SetBox(r);
        View()->AddObject(o);
    }
    const int bottom = View()->IdAt(0);
    Click({15, 15}); // only the bottom object is there
    ASSERT_EQ(View()->SelectedId(0), bottom);
    const QPoint p = At(15, 15);
    // A right press and release 2,1 apart still opens the object menu. With the bottom object
    // selected, only bringing it forward is enabled, and doing so moves it to index 1, on top.
    QTest::mousePress(vp(), Qt::RightButton, {}, p);
    QTest::mouseRelease(vp(), Qt::RightButton, {}, p + QPoint(2, 1));
    EXPECT_TRUE(board->ObjectMenu->isVisible());
    EXPECT_TRUE(board->BringFront1->isEnabled());
    EXPECT_FALSE(board->SendBack1->isEnabled());
    board->ObjectMenu->hide();
    board->BringFront1->trigger();
    EXPECT_EQ(View()->IdAt(1), bottom);

    // B zooms to fit, below 100 on this picture, and 1 returns to 100; one wheel notch down
    // scrolls 100 pixels and never zooms.
    View()->setFocus();
    QTest::keyClick(View(), Qt::Key_B);
    EXPECT_LT(View()->Zoom(), 100);
    EXPECT_TRUE(board->BntFit->isChecked());
    QTest::keyClick(View(), Qt::Key_1);
    EXPECT_EQ(View()->Zoom(), 100);
    EXPECT_TRUE(board->BntOriginalSize->isChecked());
    const int y = View()->ViewY();
    QWheelEvent down(QPointF(50, 50), vp()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120),
                     Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(vp(), &down);
    EXPECT_EQ(View()->ViewY(), y + 100);
    EXPECT_EQ(View()->Zoom(), 100); // the wheel never zooms
}

// Dragging empty space by (-50, -30) on screen moves the view by (+50, +30), the other way. The
// cursor is a closed hand while dragging and the default after, and no object is made.
TEST_F(BoardFixture, LeftDragOnEmptySpacePans) {
    Open();
    board->SetPicture(White(4000, 3000));
    View()->SetViewXY(500, 500);
    const QPoint a(200, 200), b(150, 170);
    QTest::mousePress(vp(), Qt::LeftButton, {}, a);
    QTest::mouseMove(vp(), a + QPoint(-20, -10));
    QTest::mouseMove(vp(), b);
    EXPECT_EQ(View()->ViewCursor(), crCloseHand);
    QTest::mouseRelease(vp(), Qt::LeftButton, {}, b);
    EXPECT_EQ(View()->ViewX(), 550);
    EXPECT_EQ(View()->ViewY(), 530);
    EXPECT_EQ(View()->ViewCursor(), kCursorDefault);
    EXPECT_EQ(View()->ObjectCount(), 0);
}

// ShowDrawingBoard runs modally, so each answer is queued on a zero timer that fires inside its
// loop. OK with no objects returns false and leaves the image alone. With two black boxes it
// returns true and merges them, while (50, 70), outside both, stays white.
TEST(DrawingBoardEntry, OkMergesOnlyWithObjects) {
    TTextBoardSettings settings;
    QImage image = White(120, 80);
    const QImage before = image;

    QTimer::singleShot(0, [] {
        auto* b = qobject_cast<TTextBoard*>(QApplication::activeModalWidget());
        if (b)
            b->BntOK->click();
    });
    EXPECT_FALSE(ShowDrawingBoard(nullptr, image, settings));
    EXPECT_EQ(image, before);

    QTimer::singleShot(0, [] {
        auto* b = qobject_cast<TTextBoard*>(QApplication::activeModalWidget());
        if (!b)
            return;
        for (QRect r : {QRect(10, 10, 20, 20), QRect(60, 30, 30, 30)}) {
            VectorObject o;
            o.Kind = VectorKind::Box;
            o.SetBox(r);
            o.BrushSolid = true;
            o.BrushColor = qRgb(0, 0, 0);
            b->ImageEnV->AddObject(o);
        }
        b->BntOK->click();
    });
    EXPECT_TRUE(ShowDrawingBoard(nullptr, image, settings));
    EXPECT_EQ(image.size(), before.size());
    EXPECT_EQ(image.pixel(15, 15), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(70, 40), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(50, 70), qRgb(255, 255, 255));
}

// Slider and edit follow each other, and one wheel notch down raises the slider by 10, from 15 to
// 25. HDValue set to 99 gives OffsetX 30, the control's limit.
TEST(ShadowSettings, SliderAndEditFollowEachOtherAndTheWheelSteps) {
    TShadowSettings dialog;
    dialog.SetSpec({5, -2, 30, 40});
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.GetSpec(), (TShadowSpec{5, -2, 30, 40}));
    dialog.IntensitySlider->setValue(70);
    EXPECT_EQ(dialog.IntensityEdit->value(), 70);
    dialog.IntensityEdit->setValue(15);
    EXPECT_EQ(dialog.IntensitySlider->value(), 15);
    QWheelEvent down(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(dialog.IntensitySlider, &down);
    EXPECT_EQ(dialog.IntensitySlider->value(), 25);
    dialog.HDValue->setValue(99); // clamped by the control
    EXPECT_EQ(dialog.GetSpec().OffsetX, 30);
    dialog.BntOK->click();
    EXPECT_TRUE(dialog.Accepted);
}

// A text box is in editing with its text selected. The size box clears on 0 and on letters, while
// bold, size 30 and centring reach the selection's format. Ending the edit keeps the plain text.
TEST(TextOptions, SizeBoxRejectsZeroAndLettersAndStylesApplyToTheEditedText) {
    VectorView view;
    view.resize(300, 200);
    view.SetImage(White(300, 200));
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    TTextOptionsWin options;
    options.AttachedView = &view;

    VectorObject text;
    text.Kind = VectorKind::TextBox;
    text.SetBox(QRect(10, 10, 200, 80));
    const int id = view.AddObject(text);
    view.StartTextEdit(id);
    ASSERT_TRUE(view.IsEditingText());
    QTest::keyClicks(view.TextEditor(), "abc");
    view.TextEditor()->selectAll();

    for (const char* bad : {"0", "xy"}) {
        options.FontSize->setEditText(QLatin1String(bad));
        EXPECT_TRUE(options.FontSize->currentText().isEmpty()) << bad;
    }
    options.BoldButton->click();
    EXPECT_EQ(view.CaretFormat().fontWeight(), QFont::Bold);
    options.FontSize->setEditText(QStringLiteral("30"));
    EXPECT_EQ(view.CaretFormat().fontPointSize(), 30);
    options.CenterAlign->click();
    EXPECT_EQ(view.CaretAlignment(), Qt::AlignHCenter);
    view.EndTextEdit();
    EXPECT_EQ(view.Object(id)->PlainText(), QStringLiteral("abc"));
}
