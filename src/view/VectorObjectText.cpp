/*
 * Turns vector objects into the JSON form described in the header and back. Writing passes each
 * object through ObjectToJson, which stores every field, plus the HTML of a text document when one
 * exists and a picture as base64 PNG. VectorObjectsToText then wraps the list with the format name
 * and version. Reading checks the format, the version and the object count, then builds each
 * object in ObjectFromJson. There, the small IntOf, RealOf, ColourOf and BoolOf readers give a
 * default for any missing, mistyped or out-of-range value. The first object that fails stops the
 * whole read.
 */
#include "view/VectorObjectText.h"

#include "codecs/ImageCodecs.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <functional>

namespace zc {
namespace {

// Written as "format" and compared exactly on reading; a text with any other value is refused.
const QLatin1String kFormatName("zembrite-annotations");

struct KindName {
    VectorKind kind;
    const char* name;
};
// Maps each of the six kinds to its "kind" string, used by both the writer and the reader.
constexpr KindName kKindNames[] = {
    {VectorKind::TextBox, "text"}, {VectorKind::Polyline, "polyline"}, {VectorKind::Line, "line"},
    {VectorKind::Box, "box"},      {VectorKind::Ellipse, "ellipse"},   {VectorKind::Picture, "picture"},
};

// Eight upper-case hex digits, alpha first, zero-padded: qRgba(16, 32, 48, 255) gives "#FF102030".
QString ColourText(QRgb c) {
    return QStringLiteral("#%1").arg(uint(c), 8, 16, QLatin1Char('0')).toUpper();
}

// Accepts only "#" followed by eight hex digits, the form ColourText writes; "#F00", a bad digit
// or a non-string gives the fallback.
QRgb ColourOf(const QJsonValue& v, QRgb fallback) {
    const QString s = v.toString();
    if (s.size() != 9 || !s.startsWith(QLatin1Char('#')))
        return fallback;
    bool ok = false;
    const uint c = s.mid(1).toUInt(&ok, 16);
    return ok ? QRgb(c) : fallback;
}

// Integers within a range wide enough for any picture, so later arithmetic cannot overflow.
int IntOf(const QJsonValue& v, int fallback, int lo = -(1 << 24), int hi = 1 << 24) {
    // A string gives the fallback even when it spells a number. A number is rounded to nearest,
    // then clamped: 3.6 gives 4, and 1e9 gives 16777216 with the default range.
    if (!v.isDouble())
        return fallback;
    const double d = v.toDouble();
    if (!std::isfinite(d))
        return fallback;
    return int(std::clamp(std::round(d), double(lo), double(hi)));
}

// Like IntOf without rounding: a non-number, NaN or infinity yields the fallback, and anything
// else is clamped to lo..hi.
double RealOf(const QJsonValue& v, double fallback, double lo, double hi) {
    if (!v.isDouble() || !std::isfinite(v.toDouble()))
        return fallback;
    return std::clamp(v.toDouble(), lo, hi);
}

// Only JSON true and false count; 0 or "true" give the fallback.
bool BoolOf(const QJsonValue& v, bool fallback) {
    return v.isBool() ? v.toBool() : fallback;
}

// Rich text from a file must not reach for files or show pictures of its own: images are
// dropped and nothing is ever loaded as a resource.
void KeepTextOnly(QTextDocument* doc) {
    // The provider answers every resource request with a null image, so no resource the HTML names
    // has content.
    doc->setResourceProvider([](const QUrl&) { return QVariant(QImage()); });
    // Background images can sit on any frame, nested to any depth, so the walk recurses from the
    // root frame.
    std::function<void(QTextFrame*)> frames = [&](QTextFrame* f) {
        QTextFrameFormat ff = f->frameFormat();
        if (ff.hasProperty(QTextFormat::BackgroundImageUrl)) {
            ff.clearProperty(QTextFormat::BackgroundImageUrl);
            f->setFrameFormat(ff);
        }
        for (QTextFrame* child : f->childFrames())
            frames(child);
    };
    frames(doc->rootFrame());
    // Image fragments are only recorded during the block walk; removing text while iterating would
    // disturb the iterators in use.
    std::vector<std::pair<int, int>> images;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        if (b.blockFormat().hasProperty(QTextFormat::BackgroundImageUrl)) {
            QTextCursor c(b);
            QTextBlockFormat bf = b.blockFormat();
            bf.clearProperty(QTextFormat::BackgroundImageUrl);
            c.setBlockFormat(bf);
        }
        // An image in rich text is a fragment whose character format is an image format; its
        // position and length are kept.
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                images.emplace_back(it.fragment().position(), it.fragment().length());
    }
    // Removed from last to first so that deleting one fragment does not shift the positions of
    // those still waiting.
    for (auto it = images.rbegin(); it != images.rend(); ++it) {
        QTextCursor c(doc);
        c.setPosition(it->first);
        c.setPosition(it->first + it->second, QTextCursor::KeepAnchor);
        c.removeSelectedText();
    }
}

// Every field is written whatever the kind. Only "points", "text" and "picture" are left out, when
// empty or absent.
QJsonObject ObjectToJson(const VectorObject& o) {
    QJsonObject j;
    for (const KindName& k : kKindNames)
        if (k.kind == o.Kind)
            j[QStringLiteral("kind")] = QLatin1String(k.name);
    j[QStringLiteral("left")] = o.Left;
    j[QStringLiteral("top")] = o.Top;
    j[QStringLiteral("right")] = o.Right;
    j[QStringLiteral("bottom")] = o.Bottom;
    j[QStringLiteral("pen")] =
        QJsonObject{{"color", ColourText(o.PenColor)}, {"width", o.PenWidth}, {"solid", o.PenSolid}};
    j[QStringLiteral("brush")] = QJsonObject{{"color", ColourText(o.BrushColor)}, {"solid", o.BrushSolid}};
    j[QStringLiteral("highlight")] = o.Highlight;
    j[QStringLiteral("end")] = o.End == VectorEnd::Arrow ? QStringLiteral("arrow") : QStringLiteral("none");
    j[QStringLiteral("transparency")] = o.Transparency;
    j[QStringLiteral("shadow")] = QJsonObject{{"enabled", o.Shadow.Enabled},
                                              {"radius", o.Shadow.Radius},
                                              {"offsetX", o.Shadow.OffsetX},
                                              {"offsetY", o.Shadow.OffsetY},
                                              {"intensity", o.Shadow.Intensity}};
    j[QStringLiteral("name")] = o.Name;
    if (!o.Points.isEmpty()) {
        QJsonArray points;
        for (const QPointF& p : o.Points)
            points.append(QJsonArray{p.x(), p.y()});
        j[QStringLiteral("points")] = points;
    }
    // The font goes out as QFont::toString and comes back through QFont::fromString; the alignment
    // is stored as its raw flag bits.
    j[QStringLiteral("textDefaults")] = QJsonObject{{"font", o.TextFont.toString()},
                                                    {"color", ColourText(o.TextColor)},
                                                    {"align", int(o.TextAlign)},
                                                    {"lineSpacing", o.LineSpacing}};
    j[QStringLiteral("border")] =
        QJsonObject{{"color", ColourText(o.BorderColor)}, {"width", o.BorderWidth}, {"solid", o.BorderSolid}};
    // Only a document that has been made is written; without one, the object reads back with no
    // document.
    if (o.Text)
        j[QStringLiteral("text")] = o.Text->toHtml();
    if (!o.Picture.isNull()) {
        QByteArray png;
        codecs::ImageParams p;
        p.dpiX = p.dpiY = 0;
        // If PNG encoding fails the key is left out, so the object reads back without a picture
        // rather than failing.
        if (codecs::WriteImage(o.Picture, &png, codecs::FileType::Png, p))
            j[QStringLiteral("picture")] = QString::fromLatin1(png.toBase64());
    }
    return j;
}

// PNG dimensions from the header, before anything is decoded.
bool PictureSizeAcceptable(const QByteArray& png) {
    // Checks the signature and that the first chunk is IHDR, then reads width and height as
    // big-endian 32-bit values at bytes 16 to 23. Both must be positive and within the side and
    // pixel limits, so an oversized picture is refused before decoding spends memory on it.
    if (png.size() < 24 || !png.startsWith("\x89PNG\r\n\x1a\n") || png.mid(12, 4) != "IHDR")
        return false;
    const auto* d = reinterpret_cast<const uint8_t*>(png.constData());
    // The qint64 cast on the top byte keeps the shift from overflowing int.
    const qint64 w = qint64(d[16]) << 24 | d[17] << 16 | d[18] << 8 | d[19];
    const qint64 h = qint64(d[20]) << 24 | d[21] << 16 | d[22] << 8 | d[23];
    return w > 0 && h > 0 && w <= kMaxObjectPictureSide && h <= kMaxObjectPictureSide &&
           w * h <= kMaxObjectPicturePixels;
}

// Builds into a local object and writes *out only on success. A failure leaves *out unchanged and
// sets *why, which must not be null.
bool ObjectFromJson(const QJsonObject& j, VectorObject* out, QString* why) {
    VectorObject o;
    const QString kind = j.value(QStringLiteral("kind")).toString();
    bool known = false;
    // Checks every table entry; the names are distinct, so at most one matches.
    for (const KindName& k : kKindNames)
        if (kind == QLatin1String(k.name)) {
            o.Kind = k.kind;
            known = true;
        }
    if (!known) {
        *why = QStringLiteral("an object of unknown kind \"%1\"").arg(kind.left(40));
        return false;
    }
    o.Left = IntOf(j.value(QStringLiteral("left")), 0);
    o.Top = IntOf(j.value(QStringLiteral("top")), 0);
    o.Right = IntOf(j.value(QStringLiteral("right")), 0);
    o.Bottom = IntOf(j.value(QStringLiteral("bottom")), 0);
    // Non-line kinds are put in order here: left 10, right 3 becomes left 3, right 10. A line
    // keeps its edges as read, because their order gives its direction.
    if (o.Kind != VectorKind::Line)
        o.SetBox(o.Bounds());
    const QJsonObject pen = j.value(QStringLiteral("pen")).toObject();
    o.PenColor = ColourOf(pen.value(QStringLiteral("color")), o.PenColor);
    o.PenWidth = IntOf(pen.value(QStringLiteral("width")), o.PenWidth, 0, 1000);
    o.PenSolid = BoolOf(pen.value(QStringLiteral("solid")), o.PenSolid);
    const QJsonObject brush = j.value(QStringLiteral("brush")).toObject();
    o.BrushColor = ColourOf(brush.value(QStringLiteral("color")), o.BrushColor);
    o.BrushSolid = BoolOf(brush.value(QStringLiteral("solid")), o.BrushSolid);
    o.Highlight = BoolOf(j.value(QStringLiteral("highlight")), o.Highlight);
    // Any value other than "arrow", a missing one included, means no end.
    o.End = j.value(QStringLiteral("end")).toString() == QLatin1String("arrow") ? VectorEnd::Arrow
                                                                                : VectorEnd::None;
    o.Transparency = IntOf(j.value(QStringLiteral("transparency")), o.Transparency, 0, 255);
    const QJsonObject shadow = j.value(QStringLiteral("shadow")).toObject();
    o.Shadow.Enabled = BoolOf(shadow.value(QStringLiteral("enabled")), o.Shadow.Enabled);
    o.Shadow.Radius = RealOf(shadow.value(QStringLiteral("radius")), o.Shadow.Radius, 0, 100);
    o.Shadow.OffsetX = IntOf(shadow.value(QStringLiteral("offsetX")), o.Shadow.OffsetX, -1000, 1000);
    o.Shadow.OffsetY = IntOf(shadow.value(QStringLiteral("offsetY")), o.Shadow.OffsetY, -1000, 1000);
    o.Shadow.Intensity = IntOf(shadow.value(QStringLiteral("intensity")), o.Shadow.Intensity, 0, 100);
    // Cut to 4096 characters; a name equal to kRoundName turns on Rounded() for boxes and text
    // boxes.
    o.Name = j.value(QStringLiteral("name")).toString().left(4096);
    const QJsonArray points = j.value(QStringLiteral("points")).toArray();
    // Counted before any point is built, so an oversized stroke costs no memory.
    if (points.size() > kMaxPolylinePoints) {
        *why = QStringLiteral("a stroke of %1 points").arg(points.size());
        return false;
    }
    // A point that is not a two-number array still adds a point, with 0 for each missing or
    // non-numeric coordinate, so the point count always matches the array.
    for (const QJsonValue& p : points) {
        const QJsonArray xy = p.toArray();
        o.Points << QPointF(RealOf(xy.at(0), 0, -1e6, 1e6), RealOf(xy.at(1), 0, -1e6, 1e6));
    }
    const QJsonObject text = j.value(QStringLiteral("textDefaults")).toObject();
    // A font string that QFont::fromString rejects keeps the default font.
    if (text.contains(QStringLiteral("font"))) {
        QFont f;
        if (f.fromString(text.value(QStringLiteral("font")).toString().left(1024)))
            o.TextFont = f;
    }
    o.TextColor = ColourOf(text.value(QStringLiteral("color")), o.TextColor);
    // Any value in 0..0xFFFF is taken as flag bits without checking that they name real
    // alignments.
    o.TextAlign = Qt::Alignment(IntOf(text.value(QStringLiteral("align")), int(o.TextAlign), 0, 0xFFFF));
    o.LineSpacing = IntOf(text.value(QStringLiteral("lineSpacing")), o.LineSpacing, -1000, 1000);
    const QJsonObject border = j.value(QStringLiteral("border")).toObject();
    o.BorderColor = ColourOf(border.value(QStringLiteral("color")), o.BorderColor);
    o.BorderWidth = IntOf(border.value(QStringLiteral("width")), o.BorderWidth, 0, 1000);
    o.BorderSolid = BoolOf(border.value(QStringLiteral("solid")), o.BorderSolid);
    // A "text" that is not a string is ignored, leaving the object without a document.
    if (j.value(QStringLiteral("text")).isString()) {
        const QString html = j.value(QStringLiteral("text")).toString();
        // Checked on the HTML length before any parsing.
        if (html.size() > kMaxRichTextChars) {
            *why = QStringLiteral("a text of %1 characters").arg(html.size());
            return false;
        }
        auto doc = std::make_shared<QTextDocument>();
        // Set before setHtml so that the default font applies to text whose HTML names none.
        doc->setDocumentMargin(2);
        doc->setDefaultFont(o.TextFont);
        KeepTextOnly(doc.get()); // before the HTML can name a resource
        doc->setHtml(html);
        // Run again after parsing, to strip the images and background-image URLs that the HTML
        // brought in.
        KeepTextOnly(doc.get());
        o.Text = std::move(doc);
    }
    if (j.value(QStringLiteral("picture")).isString()) {
        const QByteArray png =
            QByteArray::fromBase64(j.value(QStringLiteral("picture")).toString().toLatin1());
        if (!PictureSizeAcceptable(png)) {
            *why = QStringLiteral("a picture that is not a PNG of an acceptable size");
            return false;
        }
        // Data that pass the header check but do not decode give a null image, which is refused
        // just below.
        o.Picture = codecs::ReadImage(png);
        if (o.Picture.isNull()) {
            *why = QStringLiteral("a picture that does not decode");
            return false;
        }
    }
    *out = std::move(o);
    return true;
}

} // namespace

// Objects are written in vector order, which readers take as stacking order, bottom first; Compact
// leaves out all indentation and line breaks.
QByteArray VectorObjectsToText(const std::vector<VectorObject>& objects) {
    QJsonArray list;
    for (const VectorObject& o : objects)
        list.append(ObjectToJson(o));
    const QJsonObject root{{"format", kFormatName}, {"version", kVectorTextVersion}, {"objects", list}};
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

bool VectorObjectsFromText(const QByteArray& text, std::vector<VectorObject>* objects, QString* why) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    // A JSON array at top level parses but is refused, since the form is an object.
    if (doc.isNull() || !doc.isObject()) {
        *why = QStringLiteral("the object text is not JSON (%1)").arg(error.errorString());
        return false;
    }
    const QJsonObject root = doc.object();
    if (root.value(QStringLiteral("format")).toString() != kFormatName) {
        *why = QStringLiteral("the object text is of another format");
        return false;
    }
    // A missing or non-numeric version reads as -1 and is refused, as are 0 and anything above
    // kVectorTextVersion.
    const int version = IntOf(root.value(QStringLiteral("version")), -1);
    if (version < 1 || version > kVectorTextVersion) {
        *why = QStringLiteral("the object text has unknown version %1").arg(version);
        return false;
    }
    const QJsonArray list = root.value(QStringLiteral("objects")).toArray();
    // Checked before any object is built.
    if (list.size() > kMaxVectorObjects) {
        *why = QStringLiteral("the object text holds %1 objects").arg(list.size());
        return false;
    }
    // Objects collect in a local vector and replace *objects only when every one reads. A bad
    // object anywhere leaves the caller's vector unchanged, with *why holding that object's
    // reason.
    std::vector<VectorObject> out;
    out.reserve(size_t(list.size()));
    for (const QJsonValue& v : list) {
        VectorObject o;
        if (!ObjectFromJson(v.toObject(), &o, why))
            return false;
        out.push_back(std::move(o));
    }
    *objects = std::move(out);
    return true;
}

} // namespace zc
