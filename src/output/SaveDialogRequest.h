#pragma once
// What the editor asks of a save or open dialog, and what it gets back. The dialogs are the
// platform's; tests answer these requests without showing anything.
#include "codecs/ImageCodecs.h"

#include <QImage>
#include <QString>

namespace zc {

struct SaveDialogRequest {
    QString Title;
    // Entries as "name|patterns|name|patterns...", patterns separated by ";".
    QString Filter;
    // The proposed full path on the way in, the chosen one on the way out.
    QString FileName;
    // 1-based filter entry; on the way in 0 means "from the proposal's extension".
    int FilterIndex = 0;
    // Writer parameters preset by the editor; the options window edits them.
    codecs::ImageParams Params;
    // The picture being saved, for the options window's preview.
    QImage Image;
    // The byte size of the file the picture was opened from; 0 when it has none.
    qint64 SourceBytes = 0;
};

struct OpenDialogRequest {
    QString Title;
    QString Filter; // as in SaveDialogRequest
    QString StartFolder;
};

// The extensions of a filter entry ("*.tif;*.tiff" → ".tif", ".tiff"), 1-based; empty when
// out of range.
QStringList FilterEntryExtensions(const QString& filter, int index);
// The entry whose patterns hold the extension of `fileName`; 0 when none.
int FilterIndexForFile(const QString& filter, const QString& fileName);

} // namespace zc
