/*
 * Turns the reader's parameters, the file's name, size and date, and the EXIF record into display
 * strings. FormatFileInfo fills the file lines, and ExifRowValues fills one string per grid row in
 * the order of ExifRowNames. Unknown or out-of-range values become "N/A" in the file lines and
 * empty strings in the EXIF grid. Sane and Prefixed keep a rejected number from leaving a lone
 * unit behind.
 */
#include "viewers/ViewerTexts.h"

#include <QFileInfo>

#include <cmath>

namespace zc::viewers {

namespace {

const QString kNA = QStringLiteral("N/A");

// Thousands separated by commas whatever the user's locale: the texts around are Chinese.
QString WithCommas(qint64 n) {
    // Works on the magnitude and adds the sign back at the end, so the separators count digits
    // only: for 1234567 a comma goes in at index 4 and then at index 1, giving 1,234,567.
    QString digits = QString::number(n < 0 ? -n : n);
    for (int i = int(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return n < 0 ? QLatin1Char('-') + digits : digits;
}

// Files and values from cameras are not to be trusted: anything beyond these bounds is
// treated as absent rather than printed as a 300-digit number.
bool Sane(double v) {
    return std::isfinite(v) && std::abs(v) < 1e9;
}

} // namespace

QString ShortNumber(double value) {
    if (!Sane(value))
        return {};
    // Rounding and then printing two fixed decimals means a dot is always there to stop the
    // zero-stripping: 100 gives "100.00", then "100.", then "100", and 2.804 gives "2.80", then
    // "2.8". A small negative such as -0.004 rounds to minus zero and prints as "-0", which the
    // return turns into "0".
    QString s = QString::number(std::round(value * 100) / 100, 'f', 2);
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

QString FormatFileSize(qint64 bytes) {
    if (bytes <= 0)
        return kNA;
    if (bytes < 10240)
        return QString::number(bytes) + QStringLiteral(" 字节");
    // Rounds up: 10240 bytes give 10KB, and 10241 give 11KB.
    return WithCommas((bytes + 1023) / 1024) + QStringLiteral("KB");
}

FileInfoTexts FormatFileInfo(const QString& fileName, QSize pixels, qint64 fileBytes,
                             const QDateTime& fileDate, const codecs::ImageParams& params) {
    FileInfoTexts t;
    const QFileInfo info(fileName);
    t.name = fileName.isEmpty() ? kNA : info.fileName();
    t.folder = fileName.isEmpty() ? kNA : info.absolutePath();
    t.type = params.formatName.isEmpty() ? kNA : params.formatName;
    if (pixels.isEmpty()) {
        t.size = kNA;
    } else {
        // For example, 4000 x 3000 gives "4000 x 3000 (12.00MP)", followed by the file's KB
        // rounded up the same way as FormatFileSize, but with a space before KB.
        const double mp = double(pixels.width()) * pixels.height() / 1e6;
        t.size = QStringLiteral("%1 x %2 (%3MP)").arg(pixels.width()).arg(pixels.height()).arg(mp, 0, 'f', 2);
        if (fileBytes > 0)
            t.size += QStringLiteral("  ") + WithCommas((fileBytes + 1023) / 1024) + QStringLiteral(" KB");
    }
    t.date = fileDate.isValid() ? fileDate.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) : kNA;
    // Bits per pixel, for example 8 x 3 = 24 gives "24bit"; an unknown file type or a product
    // outside 1..64 gives N/A.
    const int bits = params.bitsPerSample * params.samplesPerPixel;
    t.quality = params.fileType != codecs::FileType::Unknown && bits > 0 && bits <= 64
                    ? QString::number(bits) + QStringLiteral("bit")
                    : kNA;
    return t;
}

const std::array<const char*, kExifRows>& ExifRowNames() {
    // Each name's index is the index ExifRowValues writes its value to, so the two must change
    // together.
    static const std::array<const char*, kExifRows> names = {
        "Make",          "Model",    "Software",     "Date/Time",         "Exposure Time", "Exposure Program",
        "Exposure Bias", "F Number", "Max Aperture", "ISO Speed ratings", "Flash",         "Focal Length",
        "Metering Mode"};
    return names;
}

namespace {

QString ExposureTime(double t) {
    // The negated test also turns NaN away. Times up to a second print as a rounded fraction:
    // 0.004 gives 1/250 sec and 0.3 gives 1/3 sec. Longer ones print as seconds, so 2.5 gives 2.5
    // sec.
    if (!(t > 0) || !Sane(t))
        return {};
    if (t <= 1)
        return QStringLiteral("1/") + QString::number(std::llround(std::min(1 / t, 1e9))) +
               QStringLiteral(" sec");
    return ShortNumber(t) + QStringLiteral(" sec");
}

QString ExposureProgram(int code) {
    static const char* const names[] = {"Manual",           "Normal",   "Aperture priority",
                                        "Shutter priority", "Creative", "Action(high speed)",
                                        "Portrait",         "Landscape"};
    return code >= 1 && code <= 8 ? QString::fromLatin1(names[code - 1]) : QString();
}

QString Flash(int code) {
    // Only the listed codes have a text; any other code leaves the Flash row empty.
    switch (code) {
    case 0:
        return QStringLiteral("Flash did not fire");
    case 1:
        return QStringLiteral("Flash fired");
    case 9:
    case 15:
        return QStringLiteral("Flash fired [compulsory flash mode]");
    case 16:
        return QStringLiteral("Flash did not fire [off]");
    case 24:
        return QStringLiteral("Flash did not fire [auto]");
    case 25:
    case 31:
        return QStringLiteral("Flash fired [auto]");
    case 73:
        return QStringLiteral("Flash fired [red eye reduction]");
    case 89:
        return QStringLiteral("Flash fired [auto, red eye reduction]");
    default:
        return {};
    }
}

QString Metering(int code) {
    static const char* const names[] = {"Average",     "Center weighted average", "Spot",
                                        " Multi-spot", "Multi-segment",           "Partial"};
    return code >= 1 && code <= 6 ? QString::fromLatin1(names[code - 1]) : QString();
}

QString Iso(const codecs::ExifInfo& e) {
    // A known isoSpeed, 0 included, wins; canonIsoCode is read only when isoSpeed is negative.
    if (e.isoSpeed >= 0)
        return QStringLiteral("ISO ") + QString::number(e.isoSpeed);
    static const char* const canon[] = {"Auto", "50", "100", "200", "400"};
    if (e.canonIsoCode >= 0 && e.canonIsoCode <= 4)
        return QStringLiteral("ISO ") + QString::fromLatin1(canon[e.canonIsoCode]);
    return {};
}

QString DateTime(QString d) {
    // Only text with a colon at index 4 is changed, and only its first two colons: "YYYY:MM:DD
    // hh:mm:ss" becomes "YYYY-MM-DD hh:mm:ss", and the time keeps its colons.
    if (d.size() >= 5 && d.at(4) == QLatin1Char(':')) {
        for (int i = 0, done = 0; i < d.size() && done < 2; ++i)
            if (d.at(i) == QLatin1Char(':'))
                d[i] = QLatin1Char('-'), ++done;
    }
    return d;
}

QString Prefixed(const char* prefix, const QString& number, const char* suffix = "") {
    // An empty number, as ShortNumber returns for a value Sane rejects, empties the whole text
    // instead of leaving "F " or " mm" alone.
    return number.isEmpty() ? QString() : QString::fromLatin1(prefix) + number + QString::fromLatin1(suffix);
}

} // namespace

std::array<QString, kExifRows> ExifRowValues(const codecs::ExifInfo& e) {
    std::array<QString, kExifRows> v;
    v[0] = e.make;
    v[1] = e.model;
    v[2] = e.software;
    v[3] = DateTime(e.dateTime);
    v[4] = ExposureTime(e.exposureTime);
    v[5] = ExposureProgram(e.exposureProgram);
    // The bias row needs a positive exposure time as well as the bias flag; rows that are not set
    // stay empty.
    if (e.hasExposureBias && e.exposureTime > 0)
        v[6] = Prefixed("", ShortNumber(e.exposureBias), " EV");
    if (e.fNumber > 0)
        v[7] = Prefixed("F ", ShortNumber(e.fNumber));
    if (e.hasMaxAperture)
        v[8] = Prefixed("F ", ShortNumber(std::pow(1.4142, e.maxApertureValue)));
    v[9] = Iso(e);
    v[10] = Flash(e.flash);
    if (e.focalLength > 0)
        v[11] = Prefixed("", ShortNumber(e.focalLength), " mm");
    v[12] = Metering(e.meteringMode);
    return v;
}

} // namespace zc::viewers
