// The colour dialogs on a small image in an image view: the undo list after OK, Cancel and
// previews, the cached preview result, the kept settings, and the samples.
#include "effects/UAdjustColor.h"
#include "imaging/ColorAdjust.h"
#include "view/ImageView.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <random>

using namespace zc;

namespace {

// Noise: builds a w × h RGB32 image of random colours; the fixed seed 9 gives the same pixels on
// every run, so images compared across dialogs and against the imaging functions stay
// deterministic.
QImage Noise(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    std::mt19937 rng(9);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(int(rng() % 256), int(rng() % 256), int(rng() % 256)));
    return img;
}

// Each test gets a fresh view holding a 64 × 40 noise image and its own settings; `original` is
// reassigned in SetUp to the flipped image, so it is the state each dialog starts from and must
// return to on Cancel.
struct AdjustFixture : testing::Test {
    ImageView view;
    TProgramSettings settings;
    QImage original = Noise(64, 40);
    void SetUp() override {
        view.SetImage(original);
        // The flip leaves one undo step before any dialog opens, which is why a dialog that
        // changes nothing must leave UndoCount at 1 and an applied one at 2.
        view.Proc().Flip(Qt::Horizontal); // one step the user already has
        original = view.Bitmap();
    }
    std::unique_ptr<TAdjustColor> Open(AdjustKind kind) {
        // Shown before it is returned, so tests can call the button handlers directly and read
        // widget visibility.
        auto d = std::make_unique<TAdjustColor>(kind, view, settings, QRect(0, 0, 1920, 1080));
        d->show();
        return d;
    }
};

} // namespace

TEST_F(AdjustFixture, NeutralOkAddsNoUndoStepButStoresTheSettings) {
    settings.LastBrightness = 40;
    settings.BCGKeepSettings = true;
    auto d = Open(AdjustKind::BCG);
    // Slider 0 starts at the stored brightness because BCGKeepSettings was true when the dialog
    // opened.
    EXPECT_EQ(d->Slides[0]->value(), 40);
    d->BntResetClick();
    d->ChkKeepSettings->setChecked(false);
    d->BntOKClick();
    // Reset put every slider at its neutral value, so OK applies nothing; yet with the keep switch
    // off it still writes the neutral values (brightness 0, gamma 1000) and clears the flag.
    EXPECT_EQ(view.Proc().UndoCount(), 1);
    EXPECT_EQ(view.Bitmap(), original);
    EXPECT_TRUE(view.Proc().AutoUndo);
    EXPECT_FALSE(settings.BCGKeepSettings);
    EXPECT_EQ(settings.LastBrightness, 0);
    EXPECT_EQ(settings.LastGamma, 1000);
}

TEST_F(AdjustFixture, CancelAfterAPreviewLeavesImageAndUndoListAsTheyWere) {
    // Runs twice: once releasing the preview before Cancel, once cancelling while the preview is
    // still held and the dialog hidden.
    for (bool released : {true, false}) {
        view.Select(5, 5, 30, 20);
        auto d = Open(AdjustKind::HSL);
        d->Slides[0]->setValue(50);
        d->BntPreviewPress();
        EXPECT_NE(view.Bitmap(), original);
        EXPECT_FALSE(d->isVisible());
        if (released) {
            d->BntPreviewRelease();
            EXPECT_EQ(view.Bitmap(), original);
            EXPECT_TRUE(d->isVisible());
        }
        d->reject();
        EXPECT_EQ(view.Bitmap(), original) << released;
        EXPECT_EQ(view.Proc().UndoCount(), 1) << released;
        EXPECT_TRUE(view.Proc().AutoUndo);
        EXPECT_TRUE(view.Selected());
        // Undoing the one remaining step must give the mirror of `original`, so the list still
        // holds only the setup's flip; Redo puts it back for the next pass.
        view.Proc().Undo();
        EXPECT_EQ(view.Bitmap(), original.mirrored(true, false));
        view.Proc().Redo();
    }
}

TEST_F(AdjustFixture, OkAfterAPreviewUsesTheCachedResultAsOneUndoStep) {
    auto d = Open(AdjustKind::RGB);
    QList<int> steps;
    // Collects each progress percentage the dialog reports, in order.
    d->ProgressShown = [&](int p) { steps << p; };
    d->Slides[0]->setValue(-40);
    d->Slides[2]->setValue(30);
    d->BntPreviewPress();
    const QImage previewed = view.Bitmap();
    d->BntPreviewRelease();
    steps.clear();
    d->BntOKClick();
    // After a preview, OK reports exactly this list of steps, and the image equals the previewed
    // one.
    EXPECT_EQ(steps, (QList<int>{20, 35, 75, 90, 100}));
    EXPECT_EQ(view.Bitmap(), previewed);
    QImage expected = original;
    // The same RGB change (-40, 0, 30) computed directly on the whole image must equal what the
    // dialog applied.
    imaging::IntensityRGBall(expected, {}, -40, 0, 30);
    EXPECT_EQ(view.Bitmap(), expected);
    EXPECT_EQ(view.Proc().UndoCount(), 2);
    view.Proc().Undo();
    EXPECT_EQ(view.Bitmap(), original);
}

TEST_F(AdjustFixture, KeptGammaIsStoredTimesAThousandAndReopensOnItsSlider) {
    {
        auto d = Open(AdjustKind::BCG);
        d->ChkKeepSettings->setChecked(true);
        // The gamma slider counts hundredths: 250 shows "2.5" and is stored times a thousand as
        // 2500.
        d->Slides[2]->setValue(250);
        EXPECT_EQ(d->Texts[2]->text(), "2.5");
        d->BntOKClick();
    }
    EXPECT_EQ(settings.LastGamma, 2500);
    EXPECT_TRUE(settings.BCGKeepSettings);
    EXPECT_EQ(view.Proc().UndoCount(), 2);
    auto d = Open(AdjustKind::BCG);
    EXPECT_EQ(d->Slides[2]->value(), 250);
    EXPECT_EQ(d->Texts[2]->text(), "2.5");
    // The after sample already shows the kept values.
    QImage expected = d->SampleBefore();
    imaging::GammaCorrect(expected, {}, 2.5);
    EXPECT_EQ(d->SampleAfter(), expected);
}

TEST_F(AdjustFixture, SelectionOnlyChangesAndTheSampleShowsIt) {
    view.Select(10, 10, 39, 19); // 30 × 10: wider than 4:3, fills the sample's width
    auto d = Open(AdjustKind::SharpenBlur);
    // SharpenBlur has one slider, so the second slot is null.
    EXPECT_EQ(d->Slides[1], nullptr);
    // A 30 × 10 selection is wider than 4:3, so it is scaled to the 200 width: 10 × 200 / 30 ≈
    // 66.7, which gives 67.
    EXPECT_EQ(d->SampleBefore().size(), QSize(200, 67));
    d->Slides[0]->setValue(-3);
    // The sample follows once the timer fires; waited for, not slept on, on a busy machine.
    QElapsedTimer clock;
    clock.start();
    // Polls in 5 ms steps for up to 5 seconds until the after sample differs from the before one.
    while (d->SampleAfter() == d->SampleBefore() && clock.elapsed() < 5000)
        QTest::qWait(5);
    QImage sample = d->SampleBefore();
    imaging::Blur(sample, {}, 3);
    EXPECT_EQ(d->SampleAfter(), sample);
    d->BntOKClick();
    QImage expected = original;
    // The blur is limited to the 30 × 10 rectangle at (10, 10).
    imaging::Blur(expected, {QRect(10, 10, 30, 10), {}}, 3);
    EXPECT_EQ(view.Bitmap(), expected);
    // Rows 0 to 9 lie above the selection, so they must match `original` exactly.
    EXPECT_EQ(view.Bitmap().copy(0, 0, 64, 10), original.copy(0, 0, 64, 10));
}

TEST_F(AdjustFixture, TheThirdUpDownStepsByTenAndTheOthersByOne) {
    auto d = Open(AdjustKind::HSL);
    // Up on the first control adds 1; Down on the third subtracts 10, which gives {1, 0, -10}.
    d->UpDowns[0]->UpButton->click();
    d->UpDowns[2]->DownButton->click();
    EXPECT_EQ(d->Values(), (AdjustValues{1, 0, -10}));
    d->reject();
    EXPECT_EQ(view.Proc().UndoCount(), 1);
}
