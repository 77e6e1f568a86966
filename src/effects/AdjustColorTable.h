#pragma once
// The four colour dialogs as one table: one row per dialog with its sliders (ranges, neutral
// positions, the step of their up-downs), the settings keys they are kept in and the
// operations they run. The dialogs, their storing and their samples are made from the rows.
// No widgets here.
#include "imaging/ColorAdjust.h"
#include "settings/UProgramSettings.h"

#include <QSize>
#include <QString>

#include <array>
#include <cstdint>
#include <span>

namespace zc {

enum class AdjustKind { BCG, HSL, RGB, SharpenBlur };

struct AdjustSliderRow {
    const char* Caption;
    int Min, Max, Neutral;
    int UpDownStep;
    std::int32_t TProgramSettings::*Key;
    // The stored value is the position times this (gamma is kept × 1000, its slider × 100).
    int StoredPerPosition;
};

struct AdjustDialogRow {
    AdjustKind Kind;
    const char* ClassName; // the dialog's object name
    const char* Title;
    int ClientHeight;
    bool TProgramSettings::*KeepFlag;
    int SliderCount;
    std::array<AdjustSliderRow, 3> Sliders;
};

using AdjustValues = std::array<int, 3>;

std::span<const AdjustDialogRow> AdjustDialogRows();
const AdjustDialogRow& AdjustRow(AdjustKind kind);

AdjustValues NeutralValues(const AdjustDialogRow& row);
// The positions kept in the settings, each rounded and clamped to its slider.
AdjustValues StoredValues(const AdjustDialogRow& row, const TProgramSettings& s);
// Keeps `values` (or the neutral values when `keep` is off) and the keep flag.
void StoreValues(const AdjustDialogRow& row, TProgramSettings& s, bool keep, const AdjustValues& values);

// A slider's value panel: gamma with one decimal ("1.0"), the others as whole numbers.
QString SliderValueText(const AdjustDialogRow& row, int slider, int position);

// The row's operations with the slider positions p1, p2, p3, over `area` of `image`:
// BCG brightness p1 on all channels, contrast p2, gamma p3 / 100; HSL the three shifts; RGB
// the three levels; sharpen/blur a blur of −p1 at or below zero, sharpening p1 above. Progress
// runs 0..100 over all of them.
void ApplyAdjustment(AdjustKind kind, QImage& image, const imaging::AdjustArea& area, const AdjustValues& p,
                     const imaging::Progress& progress = {});

// The before/after samples' size for a source in a view: a source wider than 4:3 fills the
// view's width, any other its height; the other side follows the aspect (at least 1).
QSize AdjustSampleSize(QSize source, QSize view);

} // namespace zc
