/*
 * Describes the drawing board's tools as constant tables and converts values between a tool's
 * controls and a vector object's fields. Each row joins a tool to its button data, its controls,
 * its shadow and transparency names, the shape it draws and an optional function for fields no
 * control sets. ToolOfObject finds the row for an existing object, and ApplyFixedFields prepares a
 * new object from its row. PutOnObject and TakeFromObject move one control's value to or from an
 * object through that control's binding.
 */
#include "board/UBoardTools.h"

#include "settings/UTextBoardSettings.h"

#include <string_view>

namespace zc {
namespace {

using K = BoardControlKind;
using B = BoardBinding;

// Width labels differ only in this number: 40 for outline tools and 70 for filled tools, which
// have two colour controls before the label.
constexpr BoardControl WidthCaption(int x) {
    return {K::Label, nullptr, " 宽度:", x, 40};
}

// Each control lists its kind, name, caption and up to three numbers, then its settings key and
// the binding that ties its value to an object field. Labels end early, with no key or binding.
constexpr BoardControl kTextControls[] = {
    {K::Check, "ChkTextBackground", "背景", 8, 55, 0, "TextChkBackground", B::TextBackground},
    {K::Colour, "TextBorderColor", "边框颜色", 68, 0, 0, "TextBorderColor", B::BorderColour},
    {K::Colour, "TextBackgroundColor", "背景颜色", 98, 0, 0, "TextBackgroundColor", B::BrushColour},
    {K::Label, "TextBorderLabel", "边框:", 135, 35},
    {K::Number, "TextWeight", "", 170, 0, 0, "TextWeight", B::BorderWidth},
    {K::Check, "TextRoundCorner", "圆角", 232, 60, 0, "TextRoundCorner", B::RoundCorner},
    {K::Label, "TextSpaceLabel", "行距:", 397, 40},
    {K::Number, "TextSpace", "", 460, 0, 0, "TextSpace", B::LineSpacing},
};
constexpr BoardControl kFreehandControls[] = {
    {K::Colour, "FreeHandColor", "线条颜色", 8, 0, 0, "FreeHandColor", B::PenColour},
    WidthCaption(40),
    {K::Number, "FreeHandWeight", "", 80, 0, 1, "FreeHandWeight", B::PenWidth},
};
constexpr BoardControl kLineControls[] = {
    {K::Colour, "SLineColor", "线条颜色", 8, 0, 0, "SLineColor", B::LineColour},
    WidthCaption(40),
    {K::Number, "SLineWeight", "", 80, 0, 1, "SLineWeight", B::PenWidth},
    {K::Check, "SLineArrow", "箭头", 145, 60, 0, "SLineArrow", B::Arrow},
};
constexpr BoardControl kRectangleControls[] = {
    {K::Colour, "RectColor", "边框颜色", 8, 0, 0, "RectColor", B::PenColour},
    WidthCaption(40),
    {K::Number, "RectWeight", "", 80, 0, 1, "RectWeight", B::PenWidth},
    {K::Check, "RectRoundCorner", "圆角", 145, 60, 0, "RectRoundCorner", B::RoundCorner},
};
// Filled shapes bind their width as PenWidthOrNone, so a width of 0 leaves the shape with no
// outline. Outline-only shapes use PenWidth instead.
constexpr BoardControl kFilledRectangleControls[] = {
    {K::Colour, "Rect2FColor", "边框颜色", 8, 0, 0, "Rect2FColor", B::PenColour},
    {K::Colour, "Rect2BColor", "背景颜色", 38, 0, 0, "Rect2BColor", B::BrushColour},
    WidthCaption(70),
    {K::Number, "Rect2Weight", "", 110, 0, 0, "Rect2Weight", B::PenWidthOrNone},
    {K::Check, "Rect2RoundCorner", "圆角", 175, 60, 0, "Rect2RoundCorner", B::RoundCorner},
};
constexpr BoardControl kEllipseControls[] = {
    {K::Colour, "EllipseColor", "边框颜色", 8, 0, 0, "EllipseColor", B::PenColour},
    WidthCaption(40),
    {K::Number, "EllipseWeight", "", 80, 0, 1, "EllipseWeight", B::PenWidth},
};
constexpr BoardControl kFilledEllipseControls[] = {
    {K::Colour, "Ellipse2FColor", "边框颜色", 8, 0, 0, "Ellipse2FColor", B::PenColour},
    {K::Colour, "Ellipse2BColor", "背景颜色", 38, 0, 0, "Ellipse2BColor", B::BrushColour},
    WidthCaption(70),
    {K::Number, "Ellipse2Weight", "", 110, 0, 0, "Ellipse2Weight", B::PenWidthOrNone},
};
constexpr BoardControl kMarkerControls[] = {
    {K::Colour, "MarkerColor", "高亮颜色", 8, 0, 0, "MarkerColor", B::BrushColour},
};
constexpr BoardControl kWatermarkControls[] = {
    {K::Check, "WatermarkBackground", "背景", 8, 60, 0, "WatermarkBackground", B::PictureBackground},
};

// This is the fixed function for freehand and outline-only tools: the pen is always drawn.
void SolidPen(VectorObject& n) {
    n.PenSolid = true;
}

void LineFields(VectorObject& n) {
    n.PenSolid = true;
    n.BrushSolid = true; // the arrow head, in the pen's colour
}

void MarkerFields(VectorObject& n) {
    // The frame around the box while it is being drawn.
    n.BrushSolid = true;
    n.PenWidth = 3;
    n.PenColor = qRgb(255, 0, 0);
    n.PenSolid = true;
}

// clang-format off
const BoardToolRow kTools[] = {
    {BoardTool::Text, {"BntText", "文本", "draw-text", 1},
     "文本 (提示: 在文本对象上双击可以编辑其内容)", kTextControls,
     {529, 300, "TextTrans", "TextShadow", "TextShadowValue", "BntTextShadowSettings"},
     {VectorKind::TextBox}, nullptr, true},
    {BoardTool::Freehand, {"BntPolyline", "画笔", "draw-freehand", 3},
     "画笔", kFreehandControls,
     {150, 320, "FreeHandTrans", "FreeHandShadow", "FreehandShadowValue", "BntFreehandShadowSettings"},
     {VectorKind::Polyline}, SolidPen},
    {BoardTool::Line, {"BntLine", "直线", "draw-line", 2},
     "直线", kLineControls,
     {215, 385, "SLineTrans", "SLineShadow", "SlineShadowValue", "BntSLineShadowSettings"},
     {VectorKind::Line}, LineFields},
    {BoardTool::Rectangle, {"BntRectangle1", "矩形 (仅边框)", "select-rectangular", 4},
     "矩形 (仅边框)", kRectangleControls,
     {215, 385, "RectTrans", "RectShadow", "RectShadowValue", "BntRectShadowSettings"},
     {VectorKind::Box, false, false}, SolidPen},
    {BoardTool::FilledRectangle, {"BntRectangle2", "矩形", "draw-rectangle", 5},
     "矩形", kFilledRectangleControls,
     {245, 415, "Rect2Trans", "Rect2Shadow", "Rect2ShadowValue", "BntRect2ShadowSettings"},
     {VectorKind::Box, true, false}},
    {BoardTool::Ellipse, {"BntEllipse1", "椭圆 (仅边框)", "draw-ellipse", 6},
     "椭圆 (仅边框)", kEllipseControls,
     {150, 320, "EllipseTrans", "EllipseShadow", "EllipseShadowValue", "BntEllipseShadowSettings"},
     {VectorKind::Ellipse, false}, SolidPen},
    {BoardTool::FilledEllipse, {"BntEllipse2", "椭圆", "draw-circle", 7},
     "椭圆", kFilledEllipseControls,
     {180, 350, "Ellipse2Trans", "Ellipse2Shadow", "Ellipse2ShadowValue", "BntEllipse2ShadowSettings"},
     {VectorKind::Ellipse, true}},
    {BoardTool::Marker, {"BntMarker", "高亮", "draw-highlight", 8},
     "高亮", kMarkerControls,
     {45, 215, "MarkerTrans", "MarkerShadow", "MarkerShadowValue", "BntMarkerShadowSettings"},
     {VectorKind::Box, {}, true}, MarkerFields},
    {BoardTool::Watermark, {"BntWatermark", "水印图象", "insert-image", 9},
     "水印", kWatermarkControls,
     {75, 245, "WatermarkTrans", "WatermarkShadow", "WatermarkShadowValue", "BntWatermarkShadowSettings"},
     {VectorKind::Picture}},
};
// clang-format on

} // namespace

// Returns a view of the static table, valid for the whole run.
std::span<const BoardToolRow> BoardTools() {
    return kTools;
}

// Returns the first row whose kind matches and whose Highlighted and Filled, where set, equal the
// object's; an unset value matches anything, so row order matters. A Box that is filled but not
// highlighted fails Rectangle on Filled and matches FilledRectangle. A highlighted Box fails both
// and matches Marker, whatever its fill. No match gives nullptr.
const BoardToolRow* ToolOfObject(std::span<const BoardToolRow> rows, VectorKind kind, bool highlight,
                                 bool filled) {
    for (const BoardToolRow& r : rows) {
        if (r.Shape.Kind == kind && (!r.Shape.Highlighted || *r.Shape.Highlighted == highlight) &&
            (!r.Shape.Filled || *r.Shape.Filled == filled))
            return &r;
    }
    return nullptr;
}

// Highlight is always reset, to false unless the row sets it. BrushSolid is changed only when the
// row sets Filled. Fixed runs last, so its fields win over the row's.
void ApplyFixedFields(const BoardToolRow& row, VectorObject& next) {
    next.Highlight = row.Shape.Highlighted.value_or(false);
    if (row.Shape.Filled)
        next.BrushSolid = *row.Shape.Filled;
    if (row.Fixed)
        row.Fixed(next);
}

// The value must hold the alternative the binding reads: QRgb for colours, int for widths and
// spacing, bool for checks. Otherwise std::get throws std::bad_variant_access. A line colour sets
// both pen and brush, and a border width sets both pen width and border width.
void PutOnObject(BoardBinding binding, const BoardValue& value, VectorObject& o) {
    auto colour = [&] { return std::get<QRgb>(value); };
    auto number = [&] { return std::get<int>(value); };
    auto checked = [&] { return std::get<bool>(value); };
    switch (binding) {
    case B::None:
        break;
    case B::PenColour:
        o.PenColor = colour();
        break;
    case B::LineColour:
        o.PenColor = o.BrushColor = colour();
        break;
    case B::BrushColour:
        o.BrushColor = colour();
        break;
    case B::BorderColour:
        o.BorderColor = colour();
        break;
    case B::PenWidth:
        o.PenWidth = number();
        break;
    // A width of 0 turns the pen off. For example, 0 gives PenWidth 0 and PenSolid false, while 3
    // gives 3 and true.
    case B::PenWidthOrNone:
        o.PenWidth = number();
        o.PenSolid = number() != 0;
        break;
    case B::BorderWidth:
        o.PenWidth = o.BorderWidth = number();
        o.BorderSolid = number() != 0;
        break;
    // A rounded corner is recorded only as Name equal to kRoundName; unchecking empties Name.
    case B::RoundCorner:
        o.Name = checked() ? kRoundName : QString();
        break;
    case B::Arrow:
        o.End = checked() ? VectorEnd::Arrow : VectorEnd::None;
        break;
    case B::TextBackground:
    case B::PictureBackground:
        o.BrushSolid = checked();
        break;
    case B::LineSpacing:
        o.LineSpacing = number();
        break;
    }
}

// Reads back what PutOnObject writes. A line colour is read from the pen only. A width whose pen
// or border is off reads as 0, so a shape with PenWidth 4 but no solid pen shows 0 under
// PenWidthOrNone.
std::optional<BoardValue> TakeFromObject(BoardBinding binding, const VectorObject& o) {
    switch (binding) {
    case B::None:
        return std::nullopt;
    case B::PenColour:
    case B::LineColour:
        return BoardValue(o.PenColor);
    case B::BrushColour:
        return BoardValue(o.BrushColor);
    case B::BorderColour:
        return BoardValue(o.BorderColor);
    case B::PenWidth:
        return BoardValue(o.PenWidth);
    case B::PenWidthOrNone:
        return BoardValue(o.PenSolid ? o.PenWidth : 0);
    case B::BorderWidth:
        return BoardValue(o.BorderSolid ? o.BorderWidth : 0);
    case B::RoundCorner:
        return BoardValue(o.Name == kRoundName);
    case B::Arrow:
        return BoardValue(o.End == VectorEnd::Arrow);
    case B::TextBackground:
    case B::PictureBackground:
        return BoardValue(o.BrushSolid);
    case B::LineSpacing:
        return BoardValue(o.LineSpacing);
    }
    // Reached only for a value outside the enum's cases.
    return std::nullopt;
}

// Compares the key's text, not its address, against each table entry and returns the first match's
// index. A null or unknown key gives -1.
int BoardSettingsKeyIndex(const char* key) {
    if (!key)
        return -1;
    const auto specs = TTextBoardSettings::KeyTable();
    for (size_t i = 0; i < specs.size(); ++i) {
        if (specs[i].name == std::string_view(key))
            return int(i);
    }
    return -1;
}

} // namespace zc
