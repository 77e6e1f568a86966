// The drawing board's tool rows, walked whole: a row added to the table is checked here with no
// other edit. Every row is complete, its keys are the settings' own with the right kinds, every
// object belongs to exactly one row, and each control's value goes onto an object and back.
#include "board/UBoardTools.h"
#include "settings/UTextBoardSettings.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace zc;

namespace {

// Kind declared for a key in the settings key table; the key must exist, so ownKey asserts its
// index is not negative before calling this.
PropKind KindOfKey(const char* key) {
    return TTextBoardSettings::KeyTable()[size_t(BoardSettingsKeyIndex(key))].kind;
}

// The keys the pages do not own: the text style window's and the board's own.
const char* const kNotOnAPage[] = {"TextFontName",  "TextSize",  "TextBold",  "TextItalic",
                                   "TextUnderline", "TextAlign", "TextColor", "AntiAlias"};

} // namespace

// keys starts with the keys no page owns, so a row naming one of them fails as a second owner, and
// the final count then needs every table key owned exactly once. Row i must be page i + 1, and
// each button slot must be unique and at least 1. Control names are checked in one set with the
// opacity and shadow keys and the shadow-settings button.
TEST(BoardTools, EveryRowIsCompleteAndEverySettingsKeyHasOneOwner) {
    const auto rows = BoardTools();
    ASSERT_FALSE(rows.empty());
    QSet<QString> keys, names;
    QSet<int> columnSlots;
    for (const char* key : kNotOnAPage)
        keys.insert(QLatin1String(key));
    auto ownKey = [&](const char* key, PropKind kind, const char* where) {
        ASSERT_NE(key, nullptr) << where;
        ASSERT_GE(BoardSettingsKeyIndex(key), 0) << key;
        EXPECT_EQ(KindOfKey(key), kind) << key;
        EXPECT_FALSE(keys.contains(QLatin1String(key))) << key << " has two owners";
        keys.insert(QLatin1String(key));
    };
    auto uniqueName = [&](const char* name) {
        ASSERT_NE(name, nullptr);
        EXPECT_FALSE(names.contains(QLatin1String(name))) << name;
        names.insert(QLatin1String(name));
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        const BoardToolRow& r = rows[i];
        SCOPED_TRACE(r.Button.Name ? r.Button.Name : "?");
        EXPECT_EQ(r.Page(), int(i) + 1) << "rows are in page order";
        uniqueName(r.Button.Name);
        ASSERT_TRUE(r.Button.Hint && r.Button.Icon && r.Caption);
        EXPECT_FALSE(columnSlots.contains(r.Button.Slot));
        EXPECT_GE(r.Button.Slot, 1);
        columnSlots.insert(r.Button.Slot);
        for (const BoardControl& c : r.Controls) {
            // Labels only show text: no key, no binding, and they are left out of the name check.
            if (c.Kind == BoardControlKind::Label) {
                EXPECT_EQ(c.Key, nullptr);
                EXPECT_EQ(c.Binding, BoardBinding::None);
                continue;
            }
            uniqueName(c.Name);
            EXPECT_NE(c.Binding, BoardBinding::None) << c.Name;
            // Control kind to key kind: Colour to Colour, Number to Integer, anything else to
            // Boolean, so any other control kind is checked as a switch.
            const PropKind kind = c.Kind == BoardControlKind::Colour   ? PropKind::Colour
                                  : c.Kind == BoardControlKind::Number ? PropKind::Integer
                                                                       : PropKind::Boolean;
            ownKey(c.Key, kind, c.Name);
        }
        // Every row also owns three keys, for opacity, shadow on or off and shadow text, with
        // kinds Integer, Boolean and String.
        ownKey(r.TransShadow.TransKey, PropKind::Integer, "opacity");
        ownKey(r.TransShadow.ShadowKey, PropKind::Boolean, "shadow");
        ownKey(r.TransShadow.ShadowValueKey, PropKind::String, "shadow settings");
        uniqueName(r.TransShadow.TransKey);
        uniqueName(r.TransShadow.ShadowKey);
        uniqueName(r.TransShadow.Button);
    }
    // The counts match only when each table key was inserted once, either by a row or from
    // kNotOnAPage.
    EXPECT_EQ(keys.size(), qsizetype(TTextBoardSettings::KeyTable().size()))
        << "a settings key without a tool";
}

// Six kinds, each with and without highlight and fill, make 24 objects. Each one is offered to
// every row alone through a one-element span, so the number of rows claiming it doesn't depend on
// row order, and it must be exactly one.
TEST(BoardTools, EveryObjectBelongsToOneRowAndEachControlGoesOntoItAndBack) {
    const auto rows = BoardTools();
    for (VectorKind kind : {VectorKind::TextBox, VectorKind::Polyline, VectorKind::Line, VectorKind::Box,
                            VectorKind::Ellipse, VectorKind::Picture}) {
        for (bool highlight : {false, true}) {
            for (bool filled : {false, true}) {
                int owners = 0;
                for (const BoardToolRow& r : rows) {
                    VectorObject o;
                    o.Kind = kind;
                    o.Highlight = highlight;
                    o.BrushSolid = filled;
                    // One row alone must claim it, whichever order the rows are in.
                    owners += ToolOfObject(std::span(&r, 1), o) != nullptr;
                }
                EXPECT_EQ(owners, 1) << int(kind) << highlight << filled;
            }
        }
    }

    // A row's new object, with its fixed fields, must map back to that row. Putting two values per
    // control on it and reading them back must not change that, so bindings must not touch the
    // fields that tell tools apart.
    for (const BoardToolRow& r : rows) {
        SCOPED_TRACE(r.Button.Name);
        VectorObject o;
        o.Kind = r.Shape.Kind;
        ApplyFixedFields(r, o);
        EXPECT_EQ(ToolOfObject(rows, o), &r) << "a new object is its own tool's";
        const BoardValue colours[] = {qRgb(12, 34, 56), qRgb(200, 100, 0)}, numbers[] = {0, 7},
                         checks[] = {true, false};
        for (const BoardControl& c : r.Controls) {
            if (c.Binding == BoardBinding::None)
                continue;
            // Two values per kind; checks holds both true and false so a switch is seen in each
            // state.
            const auto& values = c.Kind == BoardControlKind::Colour   ? colours
                                 : c.Kind == BoardControlKind::Number ? numbers
                                                                      : checks;
            for (const BoardValue& v : values) {
                PutOnObject(c.Binding, v, o);
                EXPECT_EQ(TakeFromObject(c.Binding, o), v) << c.Name;
                EXPECT_EQ(ToolOfObject(rows, o), &r) << c.Name << " moved the object to another tool";
            }
        }
    }
}
