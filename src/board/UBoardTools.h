#pragma once
// The drawing board's tools, one row each: the tool button, the style page and its controls, the
// settings keys the controls load from and save to, what the tool's next object starts as, and
// which objects belong to the tool. The board builds its buttons and pages, loads and saves its
// settings and sets up each tool's next object by walking these rows. UI-free: the rows are plain
// data, and the copy between a control's value and an object is arithmetic on VectorObject.
#include "view/VectorObject.h"

#include <optional>
#include <span>
#include <variant>

namespace zc {

// The tools in page order; the value is the tool's page (page 0 is the board's "ready" page).
enum class BoardTool {
    Text = 1,
    Freehand,
    Line,
    Rectangle,
    FilledRectangle,
    Ellipse,
    FilledEllipse,
    Marker,
    Watermark
};

enum class BoardControlKind {
    Label,  // a caption, no value
    Colour, // a colour panel: a QRgb, stored as a colour key
    Number, // a number box (0 or its minimum up to 60): an int, stored as an integer key
    Check,  // a check box: a bool, stored as a boolean key
};

// What a control's value is on an object: the next object takes it, a selected object shows it.
enum class BoardBinding {
    None,
    PenColour,         // PenColor
    LineColour,        // PenColor, and BrushColor for the arrow head
    BrushColour,       // BrushColor
    BorderColour,      // a text box's BorderColor
    PenWidth,          // PenWidth
    PenWidthOrNone,    // PenWidth; 0 is no outline (PenSolid off)
    BorderWidth,       // a text box's PenWidth and BorderWidth; 0 is no border (BorderSolid off)
    RoundCorner,       // Name kRoundName
    Arrow,             // End
    TextBackground,    // a text box's BrushSolid
    PictureBackground, // a picture's BrushSolid: its corner colour stays
    LineSpacing,       // LineSpacing
};

// A control's value: a colour panel's colour, a number box's number, a check box's state.
using BoardValue = std::variant<QRgb, int, bool>;

struct BoardControl {
    BoardControlKind Kind = BoardControlKind::Label;
    const char* Name = nullptr; // objectName; null for a caption nothing refers to
    const char* Text = "";      // a caption's or check box's text, a colour panel's hint (UTF-8)
    int X = 0;
    int Width = 0;             // captions and check boxes
    int Min = 0;               // number boxes
    const char* Key = nullptr; // the TTextBoardSettings key; null for captions
    BoardBinding Binding = BoardBinding::None;
};

// The tool's button in the board's tool column.
struct BoardToolButton {
    const char* Name; // objectName
    const char* Hint;
    const char* Icon;
    int Slot; // place in the column, 1 just below the select button
};

// The opacity bar and the shadow controls that end every page.
struct BoardTransShadow {
    int X;                 // the opacity caption; the bar follows it
    int ShadowX;           // the shadow check box; its settings button follows it
    const char* TransKey;  // also the bar's objectName
    const char* ShadowKey; // also the check box's objectName
    const char* ShadowValueKey;
    const char* Button; // the shadow settings button's objectName
};

// The objects a tool owns: of this kind and, where set, with this fill (BrushSolid) and
// highlight. Every object belongs to exactly one tool.
struct BoardShape {
    VectorKind Kind;
    std::optional<bool> Filled = {};
    std::optional<bool> Highlighted = {};
};

struct BoardToolRow {
    BoardTool Tool;
    BoardToolButton Button;
    const char* Caption;                    // the page's tab
    std::span<const BoardControl> Controls; // left to right, before the opacity and shadow
    BoardTransShadow TransShadow;
    BoardShape Shape; // what the tool draws, and the objects whose page is the tool's
    // The next object's fields that no control sets; null when there are none.
    void (*Fixed)(VectorObject& next) = nullptr;
    // The next object also takes the text style window's font, colour and alignment.
    bool TextStyle = false;

    int Page() const { return int(Tool); }
};

// Every tool, in page order (row i is page i + 1).
std::span<const BoardToolRow> BoardTools();

// The row that owns an object of this kind, fill and highlight; null when none does.
const BoardToolRow* ToolOfObject(std::span<const BoardToolRow> rows, VectorKind kind, bool highlight,
                                 bool filled);
inline const BoardToolRow* ToolOfObject(std::span<const BoardToolRow> rows, const VectorObject& o) {
    return ToolOfObject(rows, o.Kind, o.Highlight, o.BrushSolid);
}

// The tool's next object before its controls' values: its highlight and fill, then its fixed fields.
void ApplyFixedFields(const BoardToolRow& row, VectorObject& next);
// An object takes a control's value.
void PutOnObject(BoardBinding binding, const BoardValue& value, VectorObject& o);
// The value a control shows for an object; null when the binding is None.
std::optional<BoardValue> TakeFromObject(BoardBinding binding, const VectorObject& o);

// The index of a key in TTextBoardSettings::KeyTable(); -1 when there is none.
int BoardSettingsKeyIndex(const char* key);

} // namespace zc
