// The EXIF values the viewer shows, read with libexif from a JPEG APP1 block.
#include "CodecInternal.h"

#include <libexif/exif-data.h>

#include <cstring>

namespace zc::codecs::detail {

namespace {

// Holds the reference from exif_data_new and drops it when ParseExif returns by any path; a null
// pointer is skipped.
struct ExifRef {
    ExifData* d;
    ~ExifRef() {
        if (d)
            exif_data_unref(d);
    }
};

// Searches every IFD libexif loaded, in index order, and returns the first entry with the tag, so
// a tag present in two IFDs resolves to the lower-numbered one.
ExifEntry* Find(ExifData* d, ExifTag tag) {
    for (int i = 0; i < EXIF_IFD_COUNT; ++i)
        if (ExifEntry* entry = exif_content_get_entry(d->ifd[i], tag))
            return entry;
    return nullptr;
}

QString Text(ExifData* d, ExifTag tag) {
    ExifEntry* entry = Find(d, tag);
    // Only ASCII entries that have data count; anything else gives an empty string, which
    // ParseExif treats as absent.
    if (!entry || entry->format != EXIF_FORMAT_ASCII || !entry->data)
        return {};
    const char* s = reinterpret_cast<const char*>(entry->data);
    // qstrnlen stops at the entry's size, so a value with no terminating NUL is cut there instead
    // of read past, and padding spaces are trimmed.
    return QString::fromLatin1(s, int(qstrnlen(s, entry->size))).trimmed();
}

// Reads only the first component into out and leaves out untouched on every failure, so the
// caller's default stays when the tag is missing or unusable.
bool Number(ExifData* d, ExifTag tag, double* out) {
    ExifEntry* entry = Find(d, tag);
    if (!entry || !entry->data || entry->components < 1)
        return false;
    const ExifByteOrder order = exif_data_get_byte_order(d);
    const size_t need = exif_format_get_size(entry->format);
    // need is one component's size in bytes; a format libexif sizes as 0, or an entry shorter than
    // one component, is refused before any read.
    if (need == 0 || entry->size < need)
        return false;
    switch (entry->format) {
    case EXIF_FORMAT_SHORT:
        *out = exif_get_short(entry->data, order);
        return true;
    case EXIF_FORMAT_LONG:
        *out = exif_get_long(entry->data, order);
        return true;
    case EXIF_FORMAT_RATIONAL: {
        const ExifRational r = exif_get_rational(entry->data, order);
        // A zero denominator gives false rather than a division; 1/250 would give 0.004.
        if (!r.denominator)
            return false;
        *out = double(r.numerator) / r.denominator;
        return true;
    }
    case EXIF_FORMAT_SRATIONAL: {
        const ExifSRational r = exif_get_srational(entry->data, order);
        if (!r.denominator)
            return false;
        *out = double(r.numerator) / r.denominator;
        return true;
    }
    // Other formats, such as BYTE or ASCII, are not read as numbers.
    default:
        return false;
    }
}

// Truncates toward zero and returns -1 when the tag is missing or unreadable, so -1 marks absence
// in every code field.
int Code(ExifData* d, ExifTag tag) {
    double v = 0;
    return Number(d, tag, &v) ? int(v) : -1;
}

// Bounds-checked reads of the raw TIFF structure, for what libexif does not hand out
// with its offsets: the maker note's values point into the whole block.
class TiffBytes {
  public:
    // Only a block of at least 8 bytes starting with the II or MM byte-order mark sets ok_; the
    // caller checks Ok() before reading.
    TiffBytes(const uint8_t* p, size_t n) : p_(p), n_(n) {
        if (n_ >= 8 && p_[0] == 'I' && p_[1] == 'I')
            ok_ = true, le_ = true;
        else if (n_ >= 8 && p_[0] == 'M' && p_[1] == 'M')
            ok_ = true, le_ = false;
    }
    bool Ok() const { return ok_; }
    bool U16(size_t at, uint32_t* v) const {
        // Written as two comparisons so that an offset near SIZE_MAX cannot overflow at + 2 and
        // slip past the bound.
        if (at > n_ || n_ - at < 2)
            return false;
        *v = le_ ? uint32_t(p_[at] | p_[at + 1] << 8) : uint32_t(p_[at] << 8 | p_[at + 1]);
        return true;
    }
    bool U32(size_t at, uint32_t* v) const {
        uint32_t a = 0, b = 0;
        // Two bounds-checked halves; in little-endian order bytes 01 02 03 04 give a = 0x0201, b =
        // 0x0403 and the value 0x04030201.
        if (!U16(at, &a) || !U16(at + 2, &b))
            return false;
        *v = le_ ? (a | b << 16) : (a << 16 | b);
        return true;
    }
    // The offset of the 12-byte entry for `tag` in the directory at `ifd`, or 0.
    size_t Find(size_t ifd, uint32_t tag) const {
        // 0 can mean not found because every entry lies at ifd + 2 or beyond.
        uint32_t count = 0, t = 0;
        if (!U16(ifd, &count))
            return 0;
        for (uint32_t i = 0; i < count; ++i) {
            const size_t entry = ifd + 2 + size_t(i) * 12;
            // A directory whose entries run past the end of the block ends the search as not
            // found.
            if (!U16(entry, &t))
                return 0;
            if (t == tag)
                return entry;
        }
        return 0;
    }

  private:
    const uint8_t* p_;
    size_t n_;
    bool ok_ = false, le_ = true;
};

// Canon's camera settings: maker-note tag 1, an array of shorts at an offset from the
// start of the TIFF block; entry 16 holds the ISO setting (15 auto, 16..19 ISO 50..400).
int CanonIsoCode(const uint8_t* data, size_t size) {
    // The optional APP1 identifier is skipped so every offset below counts from the TIFF header,
    // as TIFF offsets do.
    if (size >= 6 && std::memcmp(data, "Exif\0\0", 6) == 0)
        data += 6, size -= 6;
    const TiffBytes tiff(data, size);
    uint32_t ifd0 = 0, exifIfd = 0, note = 0, type = 0, count = 0, at = 0, value = 0;
    if (!tiff.Ok() || !tiff.U32(4, &ifd0))
        return -1;
    // 0x8769 is the Exif IFD pointer and 0x927C the maker note; each entry's value offset sits at
    // byte 8 of its 12 bytes.
    const size_t exifPointer = tiff.Find(ifd0, 0x8769);
    if (!exifPointer || !tiff.U32(exifPointer + 8, &exifIfd))
        return -1;
    const size_t noteEntry = tiff.Find(exifIfd, 0x927C);
    if (!noteEntry || !tiff.U32(noteEntry + 8, &note))
        return -1;
    const size_t settings = tiff.Find(note, 0x0001);
    // The settings entry must be TIFF type 3 (SHORT) with at least 33 values; entry 16 lies 32
    // bytes past the array's offset.
    if (!settings || !tiff.U16(settings + 2, &type) || !tiff.U32(settings + 4, &count) || type != 3 ||
        count < 33 || !tiff.U32(settings + 8, &at) || !tiff.U16(size_t(at) + 16 * 2, &value))
        return -1;
    // Shifts so auto (15) becomes 0 and 16..19 become 1..4; other raw values land outside that
    // range, negative ones included.
    return int(value) - 15;
}

} // namespace

// out is reset first, so every early return leaves a default ExifInfo.
void ParseExif(const uint8_t* data, size_t size, ExifInfo* out) {
    *out = ExifInfo{};
    if (size > 0xFFFF + 16)
        return;
    ExifRef ref{exif_data_new()};
    if (!ref.d)
        return;
    // Turning this libexif option off keeps entries as stored instead of having libexif adjust
    // them to the specification on load.
    exif_data_unset_option(ref.d, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    // The load result is not checked; whatever entries libexif read are used, and missing ones
    // give defaults below.
    exif_data_load_data(ref.d, data, unsigned(size));
    ExifData* d = ref.d;
    out->make = Text(d, EXIF_TAG_MAKE);
    out->model = Text(d, EXIF_TAG_MODEL);
    out->software = Text(d, EXIF_TAG_SOFTWARE);
    out->dateTime = Text(d, EXIF_TAG_DATE_TIME_ORIGINAL);
    if (out->dateTime.isEmpty())
        out->dateTime = Text(d, EXIF_TAG_DATE_TIME);
    Number(d, EXIF_TAG_EXPOSURE_TIME, &out->exposureTime);
    // For bias and maximum aperture zero is a real value, so a separate flag records whether the
    // tag was read.
    out->hasExposureBias = Number(d, EXIF_TAG_EXPOSURE_BIAS_VALUE, &out->exposureBias);
    Number(d, EXIF_TAG_FNUMBER, &out->fNumber);
    out->hasMaxAperture = Number(d, EXIF_TAG_MAX_APERTURE_VALUE, &out->maxApertureValue);
    Number(d, EXIF_TAG_FOCAL_LENGTH, &out->focalLength);
    out->exposureProgram = Code(d, EXIF_TAG_EXPOSURE_PROGRAM);
    out->isoSpeed = Code(d, EXIF_TAG_ISO_SPEED_RATINGS);
    // The maker-note fallback runs only when the standard ISO tag is missing and the make names
    // Canon in any letter case.
    if (out->isoSpeed < 0 && out->make.contains(QLatin1String("CANON"), Qt::CaseInsensitive))
        out->canonIsoCode = CanonIsoCode(data, size);
    out->flash = Code(d, EXIF_TAG_FLASH);
    out->meteringMode = Code(d, EXIF_TAG_METERING_MODE);
    // The has-flags and the Canon code do not count toward present.
    out->present = !out->make.isEmpty() || !out->model.isEmpty() || !out->software.isEmpty() ||
                   !out->dateTime.isEmpty() || out->exposureTime > 0 || out->fNumber > 0 ||
                   out->isoSpeed >= 0 || out->flash >= 0 || out->focalLength > 0;
}

} // namespace zc::codecs::detail
