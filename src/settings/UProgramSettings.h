/*
 * Declares the settings object, generating one field per key from a single key list that the
 * implementation also expands into its key table, so fields, table entries and stream order follow
 * one sequence. Generic code reaches keys by position through KeyTable, Value and SetValue, while
 * ToStream and FromStream turn the whole object into bytes and back. Loading runs LocateDataFolder
 * first to fix the two folders, then LoadSettings, which reads a file or uses defaults and always
 * calls Repair. WriteSettingsFile later stores the object in the data folder, and hot keys 1 to 8
 * are reached by number through helper functions.
 */
#pragma once
// The program's settings: one object, read and written by every part of the program
// directly by key name, loaded once at start and written to "qvx.db".
#include "util/UPropertyStream.h"

#include <QLoggingCategory>
#include <QString>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

// Settings files and entries that could not be written ("zc.settings", warnings on by default):
// the program goes on with what it has in memory.
Q_DECLARE_LOGGING_CATEGORY(lcSettings)

namespace zc {

using TColor = std::int32_t;

// Every key in declaration order, which is also the order in the file.
// X_INT / X_BOOL / X_COLOUR / X_STRING / X_STYLES (name, default).
#define ZC_PROGRAM_SETTINGS_KEYS(X_INT, X_BOOL, X_COLOUR, X_STRING, X_STYLES)                                \
    X_INT(SkinNO, 0)                                                                                         \
    X_BOOL(MinimizeAtStartUp, false)                                                                         \
    X_BOOL(DisplayMouseCursor, false)                                                                        \
    X_INT(DelayBeforeScroll, 1)                                                                              \
    X_BOOL(AudioNotification, true)                                                                          \
    X_INT(DelayBeforeCapture, 0)                                                                             \
    X_BOOL(MouseWheelZoom, true)                                                                             \
    X_BOOL(AutoCloseEditor, true)                                                                            \
    X_COLOUR(EditorBackgroundColor, 0xC8C8C8)                                                                \
    X_BOOL(CloseButtonOnly, false)                                                                           \
    X_INT(LastMainX, 0)                                                                                      \
    X_INT(LastMainY, 0)                                                                                      \
    X_INT(LastDeskWidth, 0)                                                                                  \
    X_INT(LastDeskHeight, 0)                                                                                 \
    X_INT(lastX, 0)                                                                                          \
    X_INT(lastY, 0)                                                                                          \
    X_INT(lastWidth, 0)                                                                                      \
    X_INT(lastHeight, 0)                                                                                     \
    X_INT(lastScreenWidth, 0)                                                                                \
    X_INT(lastScreenHeight, 0)                                                                               \
    X_BOOL(Maximized, true)                                                                                  \
    X_STRING(lastSaveAsPath, "")                                                                             \
    X_STRING(NewImageSaveFormat, ".png")                                                                     \
    X_INT(JPEGQuality, 90)                                                                                   \
    X_BOOL(PNG16M, true)                                                                                     \
    X_INT(EmailFormat, 3)                                                                                    \
    X_INT(JPEGEmailQuality, 6)                                                                               \
    X_INT(GIFEmailQuality, 6)                                                                                \
    X_BOOL(PNGEmail16M, true)                                                                                \
    X_INT(CaptureDestination, 0)                                                                             \
    X_INT(HotkeyCtrl1, 4)                                                                                    \
    X_INT(HotkeyCode1, 44)                                                                                   \
    X_INT(HotkeyCtrl2, 1)                                                                                    \
    X_INT(HotkeyCode2, 44)                                                                                   \
    X_INT(HotkeyCtrl3, 2)                                                                                    \
    X_INT(HotkeyCode3, 44)                                                                                   \
    X_INT(HotkeyCtrl4, 6)                                                                                    \
    X_INT(HotkeyCode4, 44)                                                                                   \
    X_INT(HotkeyCtrl5, 0)                                                                                    \
    X_INT(HotkeyCode5, 44)                                                                                   \
    X_INT(HotkeyCtrl6, 3)                                                                                    \
    X_INT(HotkeyCode6, 44)                                                                                   \
    X_INT(HotkeyCtrl7, 0)                                                                                    \
    X_INT(HotkeyCode7, 0)                                                                                    \
    X_INT(HotkeyCtrl8, 0)                                                                                    \
    X_INT(HotkeyCode8, 0)                                                                                    \
    X_INT(SelectMode, 1)                                                                                     \
    X_INT(Print_Bottem, 1000)                                                                                \
    X_INT(Print_Top, 1000)                                                                                   \
    X_INT(Print_Left, 1000)                                                                                  \
    X_INT(Print_Right, 1000)                                                                                 \
    X_INT(Print_Position, 5)                                                                                 \
    X_INT(Print_GammaCorrection, 1000)                                                                       \
    X_INT(Print_CustomedWidth, 6000)                                                                         \
    X_INT(Print_CustomedHeight, 4000)                                                                        \
    X_INT(Print_Size, 1)                                                                                     \
    X_INT(Print_Unit, 0)                                                                                     \
    X_INT(Print_Orientation, 1)                                                                              \
    X_BOOL(Print_AspectRatio, false)                                                                         \
    X_INT(Print_DividedbyScreenSize, 0)                                                                      \
    X_BOOL(Print_CurrentPageOnly, false)                                                                     \
    X_BOOL(ShowMinizeTip, false)                                                                             \
    X_BOOL(TipWinMaximized, false)                                                                           \
    X_INT(TipWinViewY, 0)                                                                                    \
    X_STRING(FilenameTemplate, "$Y-$M-$D_$H$N$S")                                                            \
    X_STRING(TemplateList, "")                                                                               \
    X_INT(AutoSerial, 1)                                                                                     \
    X_BOOL(AutoSave, false)                                                                                  \
    X_STRING(AutoOutputFolder, "")                                                                           \
    X_INT(AutoOutputFormat, 3)                                                                               \
    X_BOOL(AutoOutputOpen, false)                                                                            \
    X_INT(AutoJPEGQuality, 90)                                                                               \
    X_INT(AutoGIFColor, 6)                                                                                   \
    X_BOOL(AutoPNG16M, true)                                                                                 \
    X_BOOL(ShowMagnifier, true)                                                                              \
    X_BOOL(IncludeFileOpen, false)                                                                           \
    X_BOOL(IncludeMagnifier, false)                                                                          \
    X_BOOL(IncludePicker, false)                                                                             \
    X_INT(MagnifierSize, 9)                                                                                  \
    X_INT(MagnifierShape, 1)                                                                                 \
    X_INT(MagnifierRatio, 1)                                                                                 \
    X_BOOL(SmoothMagnifier, true)                                                                            \
    X_BOOL(ShowPrintSetup, true)                                                                             \
    X_BOOL(UseScreenDPI, true)                                                                               \
    X_INT(DPI, 0)                                                                                            \
    X_INT(LastBrightness, 0)                                                                                 \
    X_INT(LastContrast, 0)                                                                                   \
    X_INT(LastGamma, 1000)                                                                                   \
    X_BOOL(BCGKeepSettings, true)                                                                            \
    X_INT(LastHue, 0)                                                                                        \
    X_INT(LastSaturation, 0)                                                                                 \
    X_INT(LastLightness, 0)                                                                                  \
    X_BOOL(HSLKeepSettings, true)                                                                            \
    X_INT(LastRed, 0)                                                                                        \
    X_INT(LastGreen, 0)                                                                                      \
    X_INT(LastBlue, 0)                                                                                       \
    X_BOOL(RGBKeepSettings, true)                                                                            \
    X_INT(LastSharpBlur, 0)                                                                                  \
    X_BOOL(SBKeepSettings, true)                                                                             \
    X_BOOL(DropToFullScreenViewer, false)                                                                    \
    X_INT(LastSelectionW, 0)                                                                                 \
    X_INT(LastSelectionH, 0)                                                                                 \
    X_INT(ExpandCanvasW, 0)                                                                                  \
    X_INT(ExpandCanvasH, 0)                                                                                  \
    X_INT(ExpandCanvasPos, 5)                                                                                \
    X_COLOUR(ExpandCanvasColor, 0xFFFFFF)                                                                    \
    X_BOOL(UseEffects, false)                                                                                \
    X_BOOL(UseDropShadow, true)                                                                              \
    X_INT(DropShadowSize, 3)                                                                                 \
    X_INT(DropShadowBlur, 3)                                                                                 \
    X_INT(DropShadowDark, 7)                                                                                 \
    X_BOOL(UseTornEdge, false)                                                                               \
    X_INT(TornEdgeSize, 10)                                                                                  \
    X_INT(TornEdgeBorder, 2)                                                                                 \
    X_BOOL(UseWatermark, false)                                                                              \
    X_STRING(WatermarkFile, "")                                                                              \
    X_INT(WatermarkPos, 6)                                                                                   \
    X_INT(WatermarkX, -35)                                                                                   \
    X_INT(WatermarkY, -35)                                                                                   \
    X_INT(WatermarkTrans, 8)                                                                                 \
    X_BOOL(UseCaption, false)                                                                                \
    X_BOOL(CaptionDateTime, true)                                                                            \
    X_BOOL(CaptionComputerName, false)                                                                       \
    X_BOOL(CaptionUsername, false)                                                                           \
    X_COLOUR(CaptionBorderColor, 0x0000FF)                                                                   \
    X_INT(CaptionBorderSize, 3)                                                                              \
    X_BOOL(CaptionBottom, false)                                                                             \
    X_COLOUR(CaptionBKColor, 0xFFFFFF)                                                                       \
    X_STRING(CaptionFontName, "Arial")                                                                       \
    X_INT(CaptionFontSize, 16)                                                                               \
    X_STYLES(CaptionFontStyle, fsBold)                                                                       \
    X_COLOUR(CaptionFontColor, 0xFF0000)                                                                     \
    X_INT(CaptionAlign, 0)                                                                                   \
    X_BOOL(ShowNotification, true)

// A plain value object: every key is a public field initialised to its listed default, except DPI,
// which the constructor sets to the screen value passed in.
class TProgramSettings {
  public:
    // `screenDpi` is the default of `DPI` (the screen's pixels per inch at creation).
    explicit TProgramSettings(int screenDpi = 96);

// Each key expands to a public field with its listed default; integer keys and font-style sets are
// std::int32_t, and colours are TColor, which is also std::int32_t.
#define ZC_DECL_INT(name, def) std::int32_t name = def;
#define ZC_DECL_BOOL(name, def) bool name = def;
#define ZC_DECL_COLOUR(name, def) TColor name = TColor(def);
// QStringLiteral needs a string literal, so every string default in the key list must be a quoted
// literal.
#define ZC_DECL_STRING(name, def) QString name = QStringLiteral(def);
// Font styles are held as a plain integer; the CaptionFontStyle default fsBold must be an integer
// constant visible at this point.
#define ZC_DECL_STYLES(name, def) std::int32_t name = def;
    // Adding, removing or moving a key here changes the fields and the table at once. The entry
    // count asserted in the implementation must then be updated, and moving a key shifts the
    // position of every later key.
    ZC_PROGRAM_SETTINGS_KEYS(ZC_DECL_INT, ZC_DECL_BOOL, ZC_DECL_COLOUR, ZC_DECL_STRING, ZC_DECL_STYLES)
#undef ZC_DECL_INT
#undef ZC_DECL_BOOL
#undef ZC_DECL_COLOUR
#undef ZC_DECL_STRING
#undef ZC_DECL_STYLES

    static constexpr const char* ClassName = "TProgramSettings";
    // Static, so the keys can be described without an object; the span views the table built once
    // at namespace scope in the implementation and stays valid after the call returns.
    static std::span<const PropSpec> KeyTable();

    // index is passed unchanged to the key table together with this object; this class performs no
    // range check of its own.
    PropValue Value(int index) const;
    // Writes through the same table lookup as Value. Repair is not rerun, so a value set here can
    // lie outside the ranges Repair enforces at load time.
    void SetValue(int index, const PropValue& value);

    // The file's bytes.
    QByteArray ToStream() const;
    // A fresh object with defaults and the keys found in the stream; null when the
    // stream breaks any reading rule.
    static std::unique_ptr<TProgramSettings> FromStream(QByteArrayView data, int screenDpi);

    // The load-time repairs, in their fixed order.
    void Repair(int windowsVersion, int screenDpi);

    // Equality goes through the key table, so it covers the fields generated from the key list;
    // the constructor's screenDpi matters only through the DPI field.
    bool operator==(const TProgramSettings& other) const;
};

// Hot key n (1..8) as stored: modifier mask and key code.
std::int32_t& HotkeyCtrl(TProgramSettings& s, int n);
// Both lookups clamp n to 1..8, so n = 0 gives hot key 1 and n = 9 gives hot key 8 instead of
// failing. The returned reference aliases the field inside s and is valid only as long as s is.
std::int32_t& HotkeyCode(TProgramSettings& s, int n);
// The const overloads reuse the mutable lookup through const_cast but return a copy, so no field
// is written through them; overload choice follows the constness of s.
inline std::int32_t HotkeyCtrl(const TProgramSettings& s, int n) {
    return HotkeyCtrl(const_cast<TProgramSettings&>(s), n);
}
// For example, HotkeyCode(s, 3) on a const object returns the value of HotkeyCode3, 44 by default.
inline std::int32_t HotkeyCode(const TProgramSettings& s, int n) {
    return HotkeyCode(const_cast<TProgramSettings&>(s), n);
}

// ---- the settings file ----

inline constexpr const char* kSettingsFileName = "qvx.db";
// Only the file's presence in the program folder is tested; its contents are never read, and it
// forces the program folder even when the application-data folder is usable.
inline constexpr const char* kPortableMarker = "Portable.db";

// Filled by LocateDataFolder; DataFolder equals ProgramFolder unless the application-data folder
// was chosen, in which case LoadSettings looks in both.
struct SettingsFolders {
    // LoadSettings appends the file name to both folders directly, so a value lacking the trailing
    // separator would name a file beside the folder rather than inside it.
    QString ProgramFolder; // with a trailing separator
    QString DataFolder;    // with a trailing separator
};

// Where the settings live: beside the program when "Portable.db" lies there, else in
// `appDataFolder` + "Zembrite/QVX/" (created when missing), else beside the program when
// that folder cannot be found, created or written.
SettingsFolders LocateDataFolder(const QString& programFolder, const QString& appDataFolder,
                                 int windowsVersion);

// Reads the data-folder file, else the program-folder file, else defaults; then repairs.
// Never fails: an unreadable file gives the defaults.
std::unique_ptr<TProgramSettings> LoadSettings(const SettingsFolders& folders, int windowsVersion,
                                               int screenDpi);

// Writes DataFolder + "qvx.db" through a temporary file in the same folder that is
// flushed and renamed over the old one, so the file on disk is always whole.
// Returns false on any failure; the caller stays silent about it.
bool WriteSettingsFile(const TProgramSettings& settings, const QString& dataFolder);

} // namespace zc
