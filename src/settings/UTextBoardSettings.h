/*
 * Declares the drawing board's tool-style settings from one key list, ZC_BOARD_SETTINGS_KEYS. The
 * list is expanded once here into the class's fields with their defaults, and once in the source
 * into the table that names and types them for the stream. Because both come from the same list,
 * each key's member, stored name, kind and place in file order stay in step. Value and SetValue
 * address keys by their position in KeyTable. TShadowSpec and its two text functions read and
 * write the four-number strings kept in the ShadowValue keys, and the load and save functions move
 * the whole set to and from disk.
 */
#pragma once
// The drawing board's tool styles, stored in "TBSettings.db" in the same property stream as
// the program settings. Values are kept as read: the board's controls clamp what they show.
#include "settings/UProgramSettings.h"
#include "util/UPropertyStream.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <span>

namespace zc {

// Every key in file order. X_INT / X_BOOL / X_COLOUR / X_STRING (name, default).
#define ZC_BOARD_SETTINGS_KEYS(X_INT, X_BOOL, X_COLOUR, X_STRING)                                            \
    X_BOOL(TextChkBackground, true)                                                                          \
    X_COLOUR(TextBorderColor, 0x0000FF)                                                                      \
    X_COLOUR(TextBackgroundColor, 0xFFFFFF)                                                                  \
    X_INT(TextWeight, 3)                                                                                     \
    X_BOOL(TextRoundCorner, false)                                                                           \
    X_INT(TextTrans, 100)                                                                                    \
    X_BOOL(TextShadow, true)                                                                                 \
    X_STRING(TextShadowValue, "2,2,3,80")                                                                    \
    X_INT(TextSpace, 0)                                                                                      \
    X_STRING(TextFontName, "Arial")                                                                          \
    X_INT(TextSize, 14)                                                                                      \
    X_BOOL(TextBold, true)                                                                                   \
    X_BOOL(TextItalic, false)                                                                                \
    X_BOOL(TextUnderline, false)                                                                             \
    X_INT(TextAlign, 0)                                                                                      \
    X_COLOUR(TextColor, 0x000000)                                                                            \
    X_COLOUR(FreeHandColor, 0x0000FF)                                                                        \
    X_INT(FreeHandWeight, 3)                                                                                 \
    X_INT(FreeHandTrans, 100)                                                                                \
    X_BOOL(FreeHandShadow, true)                                                                             \
    X_STRING(FreehandShadowValue, "2,2,3,100")                                                               \
    X_COLOUR(SLineColor, 0x0000FF)                                                                           \
    X_INT(SLineWeight, 3)                                                                                    \
    X_BOOL(SLineArrow, true)                                                                                 \
    X_INT(SLineTrans, 100)                                                                                   \
    X_BOOL(SLineShadow, true)                                                                                \
    X_STRING(SlineShadowValue, "2,2,3,100")                                                                  \
    X_COLOUR(RectColor, 0x0000FF)                                                                            \
    X_INT(RectWeight, 3)                                                                                     \
    X_BOOL(RectRoundCorner, false)                                                                           \
    X_INT(RectTrans, 100)                                                                                    \
    X_BOOL(RectShadow, true)                                                                                 \
    X_STRING(RectShadowValue, "2,2,3,100")                                                                   \
    X_COLOUR(Rect2FColor, 0x0000FF)                                                                          \
    X_COLOUR(Rect2BColor, 0xFFFFFF)                                                                          \
    X_INT(Rect2Weight, 3)                                                                                    \
    X_BOOL(Rect2RoundCorner, false)                                                                          \
    X_INT(Rect2Trans, 100)                                                                                   \
    X_BOOL(Rect2Shadow, true)                                                                                \
    X_STRING(Rect2ShadowValue, "2,2,3,80")                                                                   \
    X_COLOUR(EllipseColor, 0x0000FF)                                                                         \
    X_INT(EllipseWeight, 3)                                                                                  \
    X_INT(EllipseTrans, 100)                                                                                 \
    X_BOOL(EllipseShadow, true)                                                                              \
    X_STRING(EllipseShadowValue, "2,2,3,100")                                                                \
    X_COLOUR(Ellipse2FColor, 0x0000FF)                                                                       \
    X_COLOUR(Ellipse2BColor, 0xFFFFFF)                                                                       \
    X_INT(Ellipse2Weight, 3)                                                                                 \
    X_INT(Ellipse2Trans, 100)                                                                                \
    X_BOOL(Ellipse2Shadow, true)                                                                             \
    X_STRING(Ellipse2ShadowValue, "2,2,3,80")                                                                \
    X_COLOUR(MarkerColor, 0x00FFFF)                                                                          \
    X_INT(MarkerTrans, 100)                                                                                  \
    X_BOOL(MarkerShadow, true)                                                                               \
    X_STRING(MarkerShadowValue, "2,2,3,80")                                                                  \
    X_BOOL(WatermarkBackground, false)                                                                       \
    X_INT(WatermarkTrans, 100)                                                                               \
    X_BOOL(WatermarkShadow, false)                                                                           \
    X_STRING(WatermarkShadowValue, "2,2,3,80")                                                               \
    X_BOOL(AntiAlias, true)

// A default-constructed object holds every key's default, and FromStream starts from one before
// overlaying the keys it reads.
class TTextBoardSettings {
  public:
// Each key expands into a public member initialised to its default, in list order. The colour
// defaults pass through TColor.
#define ZC_DECL_INT(name, def) std::int32_t name = def;
#define ZC_DECL_BOOL(name, def) bool name = def;
#define ZC_DECL_COLOUR(name, def) TColor name = TColor(def);
#define ZC_DECL_STRING(name, def) QString name = QStringLiteral(def);
    ZC_BOARD_SETTINGS_KEYS(ZC_DECL_INT, ZC_DECL_BOOL, ZC_DECL_COLOUR, ZC_DECL_STRING)
#undef ZC_DECL_INT
#undef ZC_DECL_BOOL
#undef ZC_DECL_COLOUR
#undef ZC_DECL_STRING

    static constexpr const char* ClassName = "TTextBoardSettings";
    // Specs of all keys in list order. An index into this span is the index that Value and
    // SetValue take.
    static std::span<const PropSpec> KeyTable();

    // Reads the member at that KeyTable index through the table's pointer to member, so no per-key
    // code is needed here.
    PropValue Value(int index) const;
    void SetValue(int index, const PropValue& value);

    // Serialises the keys through the same table that FromStream and operator== use.
    QByteArray ToStream() const;
    // Defaults plus the keys found; null when the stream breaks any reading rule (an
    // unknown key among them).
    static std::unique_ptr<TTextBoardSettings> FromStream(QByteArrayView data);

    bool operator==(const TTextBoardSettings& other) const;
};

// A drawing tool's soft shadow.
struct TShadowSpec {
    // These defaults (offsets 3 and 3, radius 4, intensity 80) are what TextToShadowSpec leaves
    // for missing pieces. They differ from the keys' stored defaults such as "2,2,3,80".
    int Radius = 4;
    int OffsetX = 3;
    int OffsetY = 3;
    int Intensity = 80;
    bool operator==(const TShadowSpec&) const = default;
};

// "offsetX,offsetY,radius,intensity". Pieces that are not integers become 3; a piece whose
// comma is missing leaves it and every later field at 3, 3, 4, 80.
TShadowSpec TextToShadowSpec(const QString& text);
// Writes the fields in text order, not member order. {Radius 4, OffsetX 3, OffsetY 3, Intensity
// 80} gives "3,3,4,80", which TextToShadowSpec reads back to an equal spec.
QString ShadowSpecToText(const TShadowSpec& spec);

// The one file name that both loading and saving append to a folder path.
inline constexpr const char* kBoardSettingsFileName = "TBSettings.db";

// The data-folder file, else the program-folder file, else the defaults. A file that exists
// but cannot be read gives the defaults (it is replaced at the next save). Never null.
std::unique_ptr<TTextBoardSettings> LoadBoardSettings(const SettingsFolders& folders);
// Writes DataFolder + "TBSettings.db" whole or not at all; false on any failure, with the
// reason in `error` when given.
bool SaveBoardSettings(const TTextBoardSettings& settings, const QString& dataFolder,
                       QString* error = nullptr);

} // namespace zc
