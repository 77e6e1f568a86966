// The EXIF values the viewer shows, read with libexif from a JPEG APP1 block.
#include "CodecInternal.h"

#include <libexif/exif-data.h>

namespace zc::codecs::detail {

namespace {

// Holds the reference from exif_data_new and drops it when ParseExif returns, on the early exits
// as well.
struct ExifRef {
    ExifData* d;
    ~ExifRef() {
        if (d)
            exif_data_unref(d);
    }
};

// Searches the IFDs in index order and returns the first match, so a tag present in several IFDs
// is read from the lowest-numbered one.
ExifEntry* Find(ExifData* d, ExifTag tag) {
    for (int i = 0; i < EXIF_IFD_COUNT; ++i)
        if (ExifEntry* entry = exif_content_get_entry(d->ifd[i], tag))
            return entry;
    return nullptr;
}

QString Text(ExifData* d, ExifTag tag) {
    ExifEntry* entry = Find(d, tag);
    // Only ASCII entries are read as text; a tag stored in any other format gives an empty string.
    if (!entry || entry->format != EXIF_FORMAT_ASCII || !entry->data)
        return {};
    const char* s = reinterpret_cast<const char*>(entry->data);
    // qstrnlen stops at the entry's end when there is no terminating NUL. Trimming removes the
    // padding spaces that some writers leave.
    return QString::fromLatin1(s, int(qstrnlen(s, entry->size))).trimmed();
}

// Only the first component is read. On any failure `*out` is left untouched, so the caller's
// default stays.
bool Number(ExifData* d, ExifTag tag, double* out) {
    ExifEntry* entry = Find(d, tag);
    if (!entry || !entry->data || entry->components < 1)
        return false;
    const ExifByteOrder order = exif_data_get_byte_order(d);
    const size_t need = exif_format_get_size(entry->format);
    // `need` is the size of one component, so this refuses entries too short to hold even that.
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
        // A zero denominator makes the value count as absent rather than dividing by zero.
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
    default:
        return false;
    }
}

int Code(ExifData* d, ExifTag tag) {
    double v = 0;
    // Gives −1 when the tag is absent or unreadable; a fractional value is truncated, so 2.7 gives
    // 2.
    return Number(d, tag, &v) ? int(v) : -1;
}

} // namespace

void ParseExif(const uint8_t* data, size_t size, ExifInfo* out) {
    *out = ExifInfo{};
    // Blocks larger than this are rejected at once, and every field keeps its default.
    if (size > 0xFFFF + 16)
        return;
    ExifRef ref{exif_data_new()};
    if (!ref.d)
        return;
    // Unsetting this libexif option keeps the entries as they are in the file, instead of having
    // the library adjust them to the specification.
    exif_data_unset_option(ref.d, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    // Tags libexif could not read are simply not found below, so their fields keep the defaults
    // set above.
    exif_data_load_data(ref.d, data, unsigned(size));
    ExifData* d = ref.d;
    out->make = Text(d, EXIF_TAG_MAKE);
    out->model = Text(d, EXIF_TAG_MODEL);
    out->software = Text(d, EXIF_TAG_SOFTWARE);
    out->dateTime = Text(d, EXIF_TAG_DATE_TIME_ORIGINAL);
    if (out->dateTime.isEmpty())
        out->dateTime = Text(d, EXIF_TAG_DATE_TIME);
    Number(d, EXIF_TAG_EXPOSURE_TIME, &out->exposureTime);
    // Exposure bias and maximum aperture carry their own flags because 0 is a valid reading for
    // them, whereas the other numbers count as present only when positive.
    out->hasExposureBias = Number(d, EXIF_TAG_EXPOSURE_BIAS_VALUE, &out->exposureBias);
    Number(d, EXIF_TAG_FNUMBER, &out->fNumber);
    out->hasMaxAperture = Number(d, EXIF_TAG_MAX_APERTURE_VALUE, &out->maxApertureValue);
    Number(d, EXIF_TAG_FOCAL_LENGTH, &out->focalLength);
    out->exposureProgram = Code(d, EXIF_TAG_EXPOSURE_PROGRAM);
    out->isoSpeed = Code(d, EXIF_TAG_ISO_SPEED_RATINGS);
    out->flash = Code(d, EXIF_TAG_FLASH);
    out->meteringMode = Code(d, EXIF_TAG_METERING_MODE);
    // A block holding only an exposure bias or a maximum aperture still reports present as false,
    // since neither is part of this test.
    out->present = !out->make.isEmpty() || !out->model.isEmpty() || !out->software.isEmpty() ||
                   !out->dateTime.isEmpty() || out->exposureTime > 0 || out->fNumber > 0 ||
                   out->isoSpeed >= 0 || out->flash >= 0 || out->focalLength > 0;
}

} // namespace zc::codecs::detail
