#pragma once
// The editor's edge command once the dialog has chosen effects: how they reach the open
// image. No widgets here; the editor saves its one undo step around the call.
#include "settings/UProgramSettings.h"

#include <QImage>
#include <QRegion>
#include <QString>

#include <functional>

namespace zc {

// The key colour of captures: pixels of exactly this colour turn transparent under a shadow
// or a tear.
inline constexpr QRgb kCaptureKeyColor = 0xff114db1u; // RGB(17,77,177)

// Applies the edge effects the settings ask for to `image` (forced: UseEffects does not
// matter), choosing the path the picture needs:
//  - a picture with its own transparency that only wants a shadow keeps that transparency:
//    the shadow follows its outline, and a watermark is stamped into its colours only;
//  - `shape`, the outline of the last shaped capture when it still fits this picture
//    (empty otherwise), makes everything outside it transparent before the effects run;
//  - otherwise the picture goes through the effects as a capture does.
// Nothing changes when no effect is on. A failure leaves the picture as far as it got.
void ApplyEditorEdgeEffects(QImage& image, const TProgramSettings& settings, const QRegion& shape,
                            const std::function<bool(const QString&)>& fileExists);

} // namespace zc
