// The colour dialogs' table: what each row keeps in the settings and how the samples are sized.
#include "effects/AdjustColorTable.h"

#include <gtest/gtest.h>

using namespace zc;

TEST(AdjustColorTable, RowsStoreTheirValuesOrTheNeutralOnes) {
    for (const AdjustDialogRow& row : AdjustDialogRows()) {
        TProgramSettings s;
        AdjustValues v = NeutralValues(row);
        for (int i = 0; i < row.SliderCount; ++i)
            v[size_t(i)] = row.Sliders[size_t(i)].Max;
        StoreValues(row, s, true, v);
        EXPECT_EQ(StoredValues(row, s), v) << row.ClassName;
        StoreValues(row, s, false, v);
        EXPECT_FALSE(s.*row.KeepFlag);
        EXPECT_EQ(StoredValues(row, s), NeutralValues(row)) << row.ClassName;
    }
    TProgramSettings s;
    StoreValues(AdjustRow(AdjustKind::BCG), s, false, {});
    EXPECT_EQ(s.LastGamma, 1000);
    s.LastGamma = 2549; // rounded to the slider, clamped to its range
    EXPECT_EQ(StoredValues(AdjustRow(AdjustKind::BCG), s)[2], 255);
    s.LastGamma = 99999;
    EXPECT_EQ(StoredValues(AdjustRow(AdjustKind::BCG), s)[2], 1000);
    EXPECT_EQ(SliderValueText(AdjustRow(AdjustKind::BCG), 2, 100), "1.0");
}

TEST(AdjustColorTable, SamplesFollowTheFourByThreeRule) {
    const QSize view(200, 150);
    EXPECT_EQ(AdjustSampleSize({400, 100}, view), QSize(200, 50));
    EXPECT_EQ(AdjustSampleSize({400, 300}, view), QSize(200, 150)); // exactly 4:3: by the height
    EXPECT_EQ(AdjustSampleSize({100, 400}, view), QSize(38, 150));
    EXPECT_EQ(AdjustSampleSize({1, 1}, view), QSize(150, 150));
    EXPECT_EQ(AdjustSampleSize({10000, 1}, view), QSize(200, 1));
}
