/*
 * Reads the "name|patterns|..." filter strings the save dialog uses, mapping between 1-based
 * entries and file extensions.
 */
#include "output/SaveDialogRequest.h"

#include <QFileInfo>

namespace zc {

QStringList FilterEntryExtensions(const QString& filter, int index) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Entry n's patterns sit at part 2n-1: entry 2 of "PNG|*.png|TIFF|*.tif;*.tiff" is parts[3],
    // giving ".tif" and ".tiff".
    const int at = (index - 1) * 2 + 1;
    if (index < 1 || at >= parts.size())
        return {};
    QStringList out;
    for (const QString& pattern : parts[at].split(QLatin1Char(';'), Qt::SkipEmptyParts))
        out << pattern.trimmed().mid(1); // "*.png" → ".png"
    return out;
}

int FilterIndexForFile(const QString& filter, const QString& fileName) {
    const QString suffix = QFileInfo(fileName).suffix();
    if (suffix.isEmpty())
        return 0;
    const int entries = int(filter.split(QLatin1Char('|')).size() / 2);
    // Extensions match case-insensitively, so "shot.TIFF" finds entry 2 in the filter above.
    for (int i = 1; i <= entries; ++i)
        for (const QString& ext : FilterEntryExtensions(filter, i))
            if (ext.compare(QLatin1Char('.') + suffix, Qt::CaseInsensitive) == 0)
                return i;
    return 0;
}

} // namespace zc
