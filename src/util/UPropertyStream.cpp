/*
 * Reads and writes the binary property stream behind PropTable. The layout is a "TPF0" signature,
 * the class name, an empty object name, then one record per property (length-prefixed name, one
 * tag byte, payload), closed by two zero bytes. Writer appends little-endian integers, short
 * strings and texts to a growing buffer. Reader walks a view with a cursor and a sticky failed
 * flag, so a short input yields zeros and empty views instead of reads past the end. ReadValue
 * decodes each payload according to the property's declared kind and rejects tags that kind does
 * not accept.
 */
#include "util/UPropertyStream.h"

#include "util/UAnsiText.h"

#include <array>
#include <cstring>

namespace zc {
namespace {

// Each value in the stream starts with one of these tag bytes. ReadValue accepts, for each kind,
// only the tags it handles and fails on any other.
enum Tag : std::uint8_t {
    vaNull = 0x00,
    vaInt8 = 0x02,
    vaInt16 = 0x03,
    vaInt32 = 0x04,
    vaString = 0x06,
    vaIdent = 0x07,
    vaFalse = 0x08,
    vaTrue = 0x09,
    vaSet = 0x0B,
    vaLString = 0x0C,
    vaWString = 0x12,
    vaUTF8String = 0x14,
};

// One identifier and its colour value for the Colour kind. Lookups go in either direction through
// ColourToIdent and IdentToColour.
struct NamedColour {
    std::string_view name;
    std::uint32_t value;
};

// First row with a value wins when looking a value up; the values are all distinct.
constexpr std::array<NamedColour, 52> kColours{{
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0},
    {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},
    {"clMedGray", 0xA4A0A0},
    {"clActiveBorder", 0x8000000A},
    {"clActiveCaption", 0x80000002},
    {"clAppWorkSpace", 0x8000000C},
    {"clBackground", 0x80000001},
    {"clBtnFace", 0x8000000F},
    {"clBtnHighlight", 0x80000014},
    {"clBtnShadow", 0x80000010},
    {"clBtnText", 0x80000012},
    {"clCaptionText", 0x80000009},
    {"clDefault", 0x20000000},
    {"clGradientActiveCaption", 0x8000001B},
    {"clGradientInactiveCaption", 0x8000001C},
    {"clGrayText", 0x80000011},
    {"clHighlight", 0x8000000D},
    {"clHighlightText", 0x8000000E},
    {"clHotLight", 0x8000001A},
    {"clInactiveBorder", 0x8000000B},
    {"clInactiveCaption", 0x80000003},
    {"clInactiveCaptionText", 0x80000013},
    {"clInfoBk", 0x80000018},
    {"clInfoText", 0x80000017},
    {"clMenu", 0x80000004},
    {"clMenuBar", 0x8000001E},
    {"clMenuHighlight", 0x8000001D},
    {"clMenuText", 0x80000007},
    {"clNone", 0x1FFFFFFF},
    {"clScrollBar", 0x80000000},
    {"cl3DDkShadow", 0x80000015},
    {"cl3DLight", 0x80000016},
    {"clWindow", 0x80000005},
    {"clWindowFrame", 0x80000006},
    {"clWindowText", 0x80000008},
}};

// Bit i of a FontStyles value stands for entry i here; for example, bold plus underline is bits 0
// and 2, giving the value 5.
constexpr std::array<std::string_view, 4> kFontStyleNames{"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};

// Only ASCII letters are compared without regard to case; other bytes must match exactly, and
// strings of different lengths never match.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = char(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// An identifier is a letter or underscore followed by letters, digits or underscores; for example,
// "Form1" passes, while "1Form" and an empty string do not.
bool IsValidIdent(std::string_view s) {
    if (s.empty())
        return false;
    auto alpha = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    if (!alpha(s[0]))
        return false;
    for (char c : s)
        if (!alpha(c) && !(c >= '0' && c <= '9'))
            return false;
    return true;
}

// ---- writing ----

class Writer {
  public:
    QByteArray out;
    void byte(std::uint8_t b) { out.append(char(b)); }
    // Writes the low n bytes of v, least significant first; for example, v = 0x1234 with n = 2
    // gives 0x34 then 0x12.
    void le(std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            byte(std::uint8_t(v >> (8 * i)));
    }
    void shortString(QByteArrayView s) {
        // Names and short strings carry a one-byte length, so only the first 255 bytes are
        // written.
        QByteArrayView cut = s.first(std::min<qsizetype>(s.size(), 255));
        byte(std::uint8_t(cut.size()));
        out.append(cut.data(), cut.size());
    }
    void shortString(std::string_view s) { shortString(QByteArrayView(s.data(), qsizetype(s.size()))); }
    void integer(std::int32_t v) {
        // Picks the smallest width that holds v. For example, 100 becomes vaInt8 plus one byte,
        // 1000 becomes vaInt16 plus two, and 70000 becomes vaInt32 plus four. Negative values are
        // stored as their low two's-complement bytes.
        if (v >= -128 && v <= 127) {
            byte(vaInt8);
            le(std::uint32_t(v), 1);
        } else if (v >= -32768 && v <= 32767) {
            byte(vaInt16);
            le(std::uint32_t(v), 2);
        } else {
            byte(vaInt32);
            le(std::uint32_t(v), 4);
        }
    }
    void text(const QString& s) {
        const QByteArray utf8 = s.toUtf8();
        const qsizetype units = s.size();
        // When UTF-8 needs at least two bytes per UTF-16 unit, UTF-16 is no larger, so the text is
        // written as a counted run of UTF-16 units. For example, two CJK characters take 6 UTF-8
        // bytes against 4 bytes of UTF-16.
        if (utf8.size() >= 2 * units) {
            byte(vaWString);
            le(std::uint32_t(units), 4);
            for (QChar c : s)
                le(c.unicode(), 2);
            return;
        }
        bool ascii = std::all_of(utf8.begin(), utf8.end(), [](char c) { return (unsigned char)c < 0x80; });
        // Pure ASCII uses the one-byte-length vaString up to 255 bytes and vaLString beyond that.
        // Both are read back through the CP936 decoder, which leaves ASCII bytes unchanged.
        if (ascii && utf8.size() <= 255) {
            byte(vaString);
            shortString(QByteArrayView(utf8));
        } else if (ascii) {
            byte(vaLString);
            le(std::uint32_t(utf8.size()), 4);
            out.append(utf8);
        } else {
            // Any other text keeps its UTF-8 under its own tag, and the reader decodes it with
            // QString::fromUtf8 rather than as CP936.
            byte(vaUTF8String);
            le(std::uint32_t(utf8.size()), 4);
            out.append(utf8);
        }
    }
};

// ---- reading ----

class Reader {
  public:
    explicit Reader(QByteArrayView d) : data(d) {}
    QByteArrayView data;
    qsizetype pos = 0;
    bool failed = false;

    // Once set, failed stays set, so every read after an overrun or a negative size also fails.
    // This lets callers check failed once after a series of reads.
    bool need(qsizetype n) {
        if (failed || n < 0 || data.size() - pos < n) {
            failed = true;
            return false;
        }
        return true;
    }
    // A failed read returns 0, which as a length byte looks like an empty string or an end marker;
    // only the failed flag tells these apart.
    std::uint8_t byte() {
        if (!need(1))
            return 0;
        return std::uint8_t(data[pos++]);
    }
    std::uint32_t le(int n) {
        if (!need(n))
            return 0;
        std::uint32_t v = 0;
        for (int i = 0; i < n; ++i)
            v |= std::uint32_t(std::uint8_t(data[pos + i])) << (8 * i);
        pos += n;
        return v;
    }
    QByteArrayView bytes(qsizetype n) {
        if (!need(n))
            return {};
        QByteArrayView v = data.sliced(pos, n);
        pos += n;
        return v;
    }
    // Reads a length byte, then that many bytes. The returned view points into the input and is
    // valid only while the input buffer lives.
    std::string_view shortString() {
        qsizetype n = byte();
        QByteArrayView v = bytes(n);
        return std::string_view(v.data(), size_t(v.size()));
    }
};

// Sign-extends through the signed casts; for example, 0xFF under vaInt8 gives -1, and 0x18 0xFC
// under vaInt16 gives -1000. A non-integer tag gives nullopt without consuming any bytes.
std::optional<std::int32_t> ReadIntegerPayload(Reader& r, std::uint8_t tag) {
    switch (tag) {
    case vaInt8:
        return std::int32_t(std::int8_t(r.le(1)));
    case vaInt16:
        return std::int32_t(std::int16_t(r.le(2)));
    case vaInt32:
        return std::int32_t(r.le(4));
    default:
        return std::nullopt;
    }
}

// Reads the tag, then the payload the kind allows. It returns nullopt for a tag the kind does not
// accept, an unknown colour identifier or an overrun, and the caller treats any of these as a
// rejected stream.
std::optional<PropValue> ReadValue(Reader& r, PropKind kind) {
    const std::uint8_t tag = r.byte();
    if (r.failed)
        return std::nullopt;
    switch (kind) {
    case PropKind::Integer:
        if (auto v = ReadIntegerPayload(r, tag))
            return PropValue(*v);
        return std::nullopt;
    case PropKind::Colour:
        // A colour may be an identifier from kColours, matched without regard to case, or a plain
        // integer.
        if (tag == vaIdent) {
            auto c = IdentToColour(r.shortString());
            if (r.failed || !c)
                return std::nullopt;
            return PropValue(*c);
        }
        if (auto v = ReadIntegerPayload(r, tag))
            return PropValue(*v);
        return std::nullopt;
    case PropKind::Boolean:
        if (tag == vaFalse)
            return PropValue(false);
        if (tag == vaTrue)
            return PropValue(true);
        // Besides the vaFalse and vaTrue tags, the identifiers False and True are accepted in any
        // case.
        if (tag == vaIdent) {
            std::string_view id = r.shortString();
            if (EqualsIgnoreCase(id, "False"))
                return PropValue(false);
            if (EqualsIgnoreCase(id, "True"))
                return PropValue(true);
        }
        return std::nullopt;
    case PropKind::String:
        switch (tag) {
        case vaString: {
            std::string_view s = r.shortString();
            // Narrow strings are decoded as CP936, so invalid byte sequences become U+FFFD rather
            // than failing the read.
            return PropValue(AnsiToUnicode(QByteArrayView(s.data(), qsizetype(s.size()))));
        }
        case vaLString: {
            std::uint32_t n = r.le(4);
            if (n > 0x7fffffffu)
                return std::nullopt;
            return PropValue(AnsiToUnicode(r.bytes(qsizetype(n))));
        }
        case vaWString: {
            std::uint32_t n = r.le(4);
            if (n > 0x3fffffffu)
                return std::nullopt;
            // n counts UTF-16 units, so 2·n bytes are taken; for example, n = 3 needs 6 bytes.
            // Each unit is assembled low byte first.
            QByteArrayView b = r.bytes(qsizetype(n) * 2);
            if (r.failed)
                return std::nullopt;
            QString s(qsizetype(n), Qt::Uninitialized);
            for (qsizetype i = 0; i < qsizetype(n); ++i)
                s[i] = QChar(char16_t(std::uint8_t(b[2 * i]) | (std::uint8_t(b[2 * i + 1]) << 8)));
            return PropValue(s);
        }
        case vaUTF8String: {
            std::uint32_t n = r.le(4);
            if (n > 0x7fffffffu)
                return std::nullopt;
            return PropValue(QString::fromUtf8(r.bytes(qsizetype(n))));
        }
        default:
            return std::nullopt;
        }
    case PropKind::FontStyles: {
        // A set is a run of short strings closed by an empty one. Names not in kFontStyleNames are
        // skipped rather than rejected. For example, fsBold, fsStrikeOut and then the empty name
        // give 1 | 8 = 9.
        if (tag != vaSet)
            return std::nullopt;
        std::int32_t bits = 0;
        for (;;) {
            std::string_view name = r.shortString();
            if (r.failed)
                return std::nullopt;
            if (name.empty())
                break;
            for (size_t i = 0; i < kFontStyleNames.size(); ++i)
                if (EqualsIgnoreCase(name, kFontStyleNames[i]))
                    bits |= std::int32_t(1) << i;
        }
        return PropValue(bits);
    }
    }
    return std::nullopt;
}

} // namespace

// Searches in table order, so the first match wins. An empty view means there is no identifier,
// and the writer then falls back to an integer.
std::string_view ColourToIdent(std::int32_t colour) {
    for (const auto& c : kColours)
        if (c.value == std::uint32_t(colour))
            return c.name;
    return {};
}

// The match ignores case, so "CLRED" and "clRed" give the same value.
std::optional<std::int32_t> IdentToColour(std::string_view ident) {
    for (const auto& c : kColours)
        if (EqualsIgnoreCase(c.name, ident))
            return std::int32_t(c.value);
    return std::nullopt;
}

// Writes the fixed header, one record per spec paired with the value at the same position, then
// the two closing zero bytes. Entries beyond the shorter of the two spans are dropped. Each value
// must hold the alternative its kind reads with std::get, or std::get throws.
QByteArray WritePropertyStream(std::string_view className, std::span<const PropSpec> specs,
                               std::span<const PropValue> values) {
    Writer w;
    w.out.append("TPF0", 4);
    w.shortString(className);
    w.byte(0); // the object has no name
    for (size_t i = 0; i < specs.size() && i < values.size(); ++i) {
        const PropSpec& spec = specs[i];
        const PropValue& v = values[i];
        switch (spec.kind) {
        case PropKind::Integer:
            w.shortString(spec.name);
            w.integer(std::get<std::int32_t>(v));
            break;
        case PropKind::Boolean:
            w.shortString(spec.name);
            w.byte(std::get<bool>(v) ? vaTrue : vaFalse);
            break;
        case PropKind::Colour: {
            w.shortString(spec.name);
            const std::int32_t c = std::get<std::int32_t>(v);
            std::string_view id = ColourToIdent(c);
            if (!id.empty()) {
                w.byte(vaIdent);
                w.shortString(id);
            } else {
                w.integer(c);
            }
            break;
        }
        case PropKind::FontStyles: {
            w.shortString(spec.name);
            w.byte(vaSet);
            const std::int32_t bits = std::get<std::int32_t>(v);
            for (size_t b = 0; b < kFontStyleNames.size(); ++b)
                if (bits & (1 << b))
                    w.shortString(kFontStyleNames[b]);
            w.byte(0);
            break;
        }
        case PropKind::String: {
            // Because an empty text writes no record, reading the stream back leaves that member
            // as the owner already had it rather than clearing it.
            const QString& s = std::get<QString>(v);
            if (s.isEmpty())
                break; // empty texts are not stored at all
            w.shortString(spec.name);
            w.text(s);
            break;
        }
        }
    }
    w.byte(0); // end of properties
    w.byte(0); // end of owned components
    return w.out;
}

// Returns each property found, in stream order, with its index in specs. It returns nullopt for a
// wrong signature or class name, an unknown property name, a value its kind rejects, non-empty
// owned components, or any overrun. Names match without regard to case, and a repeated property
// yields one record per occurrence, so the last one wins in PropTable::Read. Bytes after the final
// zero are not examined.
std::optional<std::vector<PropRecord>> ReadPropertyStream(QByteArrayView data, std::string_view className,
                                                          std::span<const PropSpec> specs) {
    Reader r(data);
    QByteArrayView sig = r.bytes(4);
    if (r.failed || std::memcmp(sig.data(), "TPF0", 4) != 0)
        return std::nullopt;

    // Optional filer flags prefix (0xF0 | flags); a child position follows when flag 2 is set.
    if (r.need(1) && (std::uint8_t(data[r.pos]) & 0xF0) == 0xF0) {
        const std::uint8_t flags = r.byte() & 0x0F;
        if (flags & 0x02) {
            if (!ReadIntegerPayload(r, r.byte()))
                return std::nullopt;
        }
    }
    std::string_view cls = r.shortString();
    // The class name must match exactly, case included, unlike property names.
    if (r.failed || cls != className)
        return std::nullopt;
    std::string_view compName = r.shortString();
    // The object name may be empty, as WritePropertyStream writes it, or a valid identifier.
    if (r.failed || (!compName.empty() && !IsValidIdent(compName)))
        return std::nullopt;

    std::vector<PropRecord> found;
    for (;;) {
        // Each record starts with its name's length byte; a zero length is the end marker
        // WritePropertyStream writes after the last property.
        const std::uint8_t len = r.byte();
        if (r.failed)
            return std::nullopt;
        if (len == 0)
            break; // end of properties
        QByteArrayView nameBytes = r.bytes(len);
        if (r.failed)
            return std::nullopt;
        std::string_view name(nameBytes.data(), size_t(nameBytes.size()));
        int index = -1;
        for (size_t i = 0; i < specs.size(); ++i) {
            if (EqualsIgnoreCase(specs[i].name, name)) {
                index = int(i);
                break;
            }
        }
        // An unknown name fails the whole read, so a stream with a property missing from specs is
        // rejected rather than partly applied.
        if (index < 0)
            return std::nullopt;
        auto value = ReadValue(r, specs[size_t(index)].kind);
        if (!value || r.failed)
            return std::nullopt;
        found.push_back({index, std::move(*value)});
    }
    // The list of owned components: this object owns none, so it must be empty.
    if (r.byte() != 0 || r.failed)
        return std::nullopt;
    return found;
}

} // namespace zc
