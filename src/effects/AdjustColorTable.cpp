/*
 * Describes the four colour-adjustment dialogs as data and applies what they produce. Each row
 * gives a dialog's kind, object name, title and keep-settings flag, plus up to three sliders, each
 * tied to a settings field with a scale between slider position and stored value. StoredValues and
 * StoreValues convert between settings and positions, SliderValueText formats a position for
 * display, ApplyAdjustment runs the matching imaging operations, and AdjustSampleSize sizes a
 * preview.
 */
#include "effects/AdjustColorTable.h"

#include <algorithm>
#include <cmath>

namespace zc {
namespace {

using S = TProgramSettings;

// The rows are in AdjustKind order, because AdjustRow indexes this array by the enum's value. The
// sharpen/blur row fills only its first slider; the other two stay value-initialised.
const AdjustDialogRow kRows[] = {
    {AdjustKind::BCG,
     "TAdjustColorBCG",
     "亮度 对比度 灰度",
     380,
     &S::BCGKeepSettings,
     3,
     {{{"亮度:", -100, 100, 0, 1, &S::LastBrightness, 1},
       {"对比度:", -100, 100, 0, 1, &S::LastContrast, 1},
       {"灰度:", 10, 1000, 100, 10, &S::LastGamma, 10}}}},
    {AdjustKind::HSL,
     "TAdjustColorHSL",
     "色度 饱和度 明度",
     380,
     &S::HSLKeepSettings,
     3,
     {{{"色度:", -100, 100, 0, 1, &S::LastHue, 1},
       {"饱和度:", -100, 100, 0, 1, &S::LastSaturation, 1},
       {"明度:", -100, 100, 0, 10, &S::LastLightness, 1}}}},
    {AdjustKind::RGB,
     "TAdjustColorRGB",
     "RGB 级别",
     380,
     &S::RGBKeepSettings,
     3,
     {{{"红:", -255, 255, 0, 1, &S::LastRed, 1},
       {"绿:", -255, 255, 0, 1, &S::LastGreen, 1},
       {"蓝:", -255, 255, 0, 10, &S::LastBlue, 1}}}},
    {AdjustKind::SharpenBlur,
     "TSharpenBlur",
     "锐化 / 模糊",
     308,
     &S::SBKeepSettings,
     1,
     {{{"锐化 / 模糊:", -10, 10, 0, 1, &S::LastSharpBlur, 1}, {}, {}}}},
};

} // namespace

std::span<const AdjustDialogRow> AdjustDialogRows() {
    return kRows;
}

const AdjustDialogRow& AdjustRow(AdjustKind kind) {
    // There is no range check, so kind must be one of the four values the table covers.
    return kRows[int(kind)];
}

// Slots at or beyond SliderCount stay 0.
AdjustValues NeutralValues(const AdjustDialogRow& row) {
    AdjustValues v{0, 0, 0};
    for (int i = 0; i < row.SliderCount; ++i)
        v[size_t(i)] = row.Sliders[size_t(i)].Neutral;
    return v;
}

AdjustValues StoredValues(const AdjustDialogRow& row, const TProgramSettings& s) {
    AdjustValues v = NeutralValues(row);
    for (int i = 0; i < row.SliderCount; ++i) {
        const AdjustSliderRow& r = row.Sliders[size_t(i)];
        // Stored values are divided back into positions and rounded, with halves going away from
        // zero, then clamped to the slider's range. Example: with StoredPerPosition 10, a stored
        // 1505 gives position 151.
        const auto pos = std::lround(double(s.*r.Key) / r.StoredPerPosition);
        v[size_t(i)] = int(std::clamp<long>(pos, r.Min, r.Max));
    }
    return v;
}

void StoreValues(const AdjustDialogRow& row, TProgramSettings& s, bool keep, const AdjustValues& values) {
    s.*row.KeepFlag = keep;
    // Turning keep off stores the neutral positions, so the next StoredValues returns them.
    const AdjustValues v = keep ? values : NeutralValues(row);
    for (int i = 0; i < row.SliderCount; ++i) {
        const AdjustSliderRow& r = row.Sliders[size_t(i)];
        s.*r.Key = v[size_t(i)] * r.StoredPerPosition;
    }
}

QString SliderValueText(const AdjustDialogRow& row, int slider, int position) {
    // The gamma slider counts hundredths: position 150 is shown as 1.5, matching the p[2] / 100.0
    // passed to GammaCorrect.
    if (row.Kind == AdjustKind::BCG && slider == 2)
        return QString::number(position / 100.0, 'f', 1);
    return QString::number(position);
}

void ApplyAdjustment(AdjustKind kind, QImage& image, const imaging::AdjustArea& area, const AdjustValues& p,
                     const imaging::Progress& progress) {
    // Several operations in a row share the bar in equal parts.
    auto part = [&](int index, int count) -> imaging::Progress {
        if (!progress)
            return {};
        return [=](int pct) { progress((index * 100 + pct) / count); };
    };
    switch (kind) {
    case AdjustKind::BCG:
        // Brightness applies the same amount to all three channels.
        imaging::IntensityRGBall(image, area, p[0], p[0], p[0], part(0, 3));
        imaging::Contrast(image, area, p[1], part(1, 3));
        imaging::GammaCorrect(image, area, p[2] / 100.0, part(2, 3));
        break;
    case AdjustKind::HSL:
        imaging::HSLvar(image, area, p[0], p[1], p[2], part(0, 1));
        break;
    case AdjustKind::RGB:
        imaging::IntensityRGBall(image, area, p[0], p[1], p[2], part(0, 1));
        break;
    case AdjustKind::SharpenBlur:
        // Zero and negative values blur by their magnitude, so 0 means a blur of 0; positive
        // values sharpen.
        if (p[0] <= 0)
            imaging::Blur(image, area, -p[0], part(0, 1));
        else
            imaging::Sharpen(image, area, p[0], part(0, 1));
        break;
    }
    // After all steps, the bar is set to 100 once more.
    if (progress)
        progress(100);
}

// Fits the source's shape to the view: sources wider than 4:3 take the view's width, others take
// its height. Example: 800×400 into 300×200 gives 300×150, and 400×400 gives 200×200. Neither side
// is ever below 1, and an empty size gives 1×1.
QSize AdjustSampleSize(QSize source, QSize view) {
    if (source.isEmpty() || view.isEmpty())
        return {1, 1};
    if (qint64(source.height()) * 4 < qint64(source.width()) * 3)
        return {view.width(),
                std::max(1, int(std::lround(double(source.height()) * view.width() / source.width())))};
    return {std::max(1, int(std::lround(double(source.width()) * view.height() / source.height()))),
            view.height()};
}

} // namespace zc
