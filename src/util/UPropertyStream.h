#pragma once
// The component property stream ("TPF0") used by the settings files. Generic over a key
// table: the caller names its class and lists its properties (name + kind) in the order
// they are written; values travel as PropValue in the same order.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

namespace zc {

enum class PropKind {
    Integer, // 32-bit signed
    Boolean,
    Colour,     // 32-bit colour value (0x00BBGGRR, or a system colour constant)
    String,     // any text
    FontStyles, // set of fsBold, fsItalic, fsUnderline, fsStrikeOut as bits 0..3
};

// Integer and colour values are int32, font-style sets an int32 bit mask.
using PropValue = std::variant<std::int32_t, bool, QString>;

struct PropSpec {
    std::string_view name;
    PropKind kind;
};

struct PropRecord {
    int index; // position in the property table
    PropValue value;
};

enum FontStyleBits : std::int32_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

// Writes the whole stream: signature, class name, empty component name, every property
// in table order (empty strings are left out), end of properties, end of children.
QByteArray WritePropertyStream(std::string_view className, std::span<const PropSpec> specs,
                               std::span<const PropValue> values);

// Reads a stream written for `className`. Returns the properties found, in file order,
// or nothing when any rule is broken (the caller then keeps its defaults).
std::optional<std::vector<PropRecord>> ReadPropertyStream(QByteArrayView data, std::string_view className,
                                                          std::span<const PropSpec> specs);

// Named colours of the stream: the identifier for a value (empty when it has none),
// and the value for an identifier.
std::string_view ColourToIdent(std::int32_t colour);
std::optional<std::int32_t> IdentToColour(std::string_view ident);

} // namespace zc
