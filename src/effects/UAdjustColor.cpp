/*
 * Builds one colour-adjustment dialog from a table row and runs its preview cycle on the editor's
 * undo list. The first showing turns the editor's AutoUndo off, saves a trial undo snapshot and
 * resamples the selection into a before/after sample pair. Slider moves update the value text and
 * restart a 10 ms single-shot timer that redraws the after sample. Holding Preview computes the
 * full result on the editor image, caches it with the slider values, hides the dialog and waits
 * for the mouse release through an application-wide event filter, which then restores the
 * snapshot. OK swaps the trial for one real undo step before producing the result, while done()
 * and the destructor restore the image when nothing was applied.
 */
#include "effects/UAdjustColor.h"

#include "imaging/ImageResample.h"
#include "util/Guarded.h"
#include "view/ImageView.h"

#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QThread>

namespace zc {
namespace {

// Object names by slider index; entry i belongs to Slides[i], so a row with fewer sliders leaves
// the later names unused.
constexpr const char* kSlideNames[] = {"BrightSlide", "ContrastSlide", "GammaSlide"};
constexpr const char* kTextNames[] = {"BrightText", "ContrastText", "GammaText"};
constexpr const char* kUpDownNames[] = {"BrightUD", "ContrastUD", "GammaUD"};
constexpr int kWidth = 433;
constexpr QSize kSampleView(200, 150);

// With auto-default off, a focused button does not take Enter; only BntOK, made default below,
// answers it.
QPushButton* Button(const char* name, const QString& text, QWidget* parent, QRect at) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(at);
    b->setAutoDefault(false);
    return b;
}

QLabel* SampleView(const char* name, QWidget* parent, QRect at) {
    auto* v = DialogCaption({}, parent, at, name);
    v->setFrameShape(QFrame::Panel);
    v->setFrameShadow(QFrame::Sunken);
    v->setAlignment(Qt::AlignCenter);
    return v;
}

// The hourglass for the length of a scope.
struct WaitCursor {
    // The destructor restores the cursor however the scope ends, including the rethrow in
    // BntOKClick.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

TAdjustColor::TAdjustColor(AdjustKind kind, ImageView& editor, TProgramSettings& settings, QRect monitor,
                           QWidget* parent)
    : QDialog(parent), Row(AdjustRow(kind)), editor_(editor), settings_(settings), monitor_(monitor) {
    setObjectName(QLatin1String(Row.ClassName));
    setWindowTitle(QString::fromUtf8(Row.Title));
    const int height = Row.ClientHeight;

    DialogCaption(QStringLiteral("之前"), this, {12, 4, 200, 18});
    ImageEn1 = SampleView("ImageEn1", this, QRect(QPoint(12, 22), kSampleView));
    DialogCaption(QStringLiteral("之后"), this, {221, 4, 200, 18});
    ImageEn2 = SampleView("ImageEn2", this, QRect(QPoint(221, 22), kSampleView));

    // Each slider row sits 40 px below the previous one, starting at y=186; the third row is at
    // 266.
    for (int i = 0; i < Row.SliderCount; ++i) {
        const AdjustSliderRow& r = Row.Sliders[size_t(i)];
        const int y = 186 + 40 * i;
        DialogCaption(QString::fromUtf8(r.Caption), this, {12, y, 80, 22});
        auto* s = new QSlider(Qt::Horizontal, this);
        s->setObjectName(QLatin1String(kSlideNames[i]));
        s->setRange(r.Min, r.Max);
        // The value is set before valueChanged is connected below, so this setup step triggers no
        // SliderChange.
        s->setValue(r.Neutral);
        s->setGeometry(94, y, 226, 22);
        Slides[size_t(i)] = s;
        auto* t = DialogCaption(SliderValueText(Row, i, r.Neutral), this, {326, y, 60, 22}, kTextNames[i]);
        t->setFrameShape(QFrame::Panel);
        t->setFrameShadow(QFrame::Sunken);
        t->setAlignment(Qt::AlignCenter);
        Texts[size_t(i)] = t;
        auto* ud = new TUpDown(kUpDownNames[i], this, {390, y, 16, 22});
        // QSlider clamps to its range: with step 5 at value 98 and maximum 100, setValue(103)
        // gives 100. The valueChanged path then refreshes the text and the sample.
        ud->Clicked = [s, step = r.UpDownStep](int direction) { s->setValue(s->value() + direction * step); };
        UpDowns[size_t(i)] = ud;
        // i is captured by value. Before the first showing a change only updates the text, because
        // SliderChange starts the timer only once ShownOnce is set.
        connect(s, &QSlider::valueChanged, this, [this, i] { Guarded([&] { SliderChange(i); }); });
    }

    // The button row sits 40 px above the client bottom, and the checkbox and progress row 32 px
    // above that.
    const int bottom = height - 40;
    ChkKeepSettings = new QCheckBox(QStringLiteral("保持设置"), this);
    ChkKeepSettings->setObjectName(QStringLiteral("ChkKeepSettings"));
    ChkKeepSettings->setGeometry(12, bottom - 32, 120, 22);
    ProcessingLabel =
        DialogCaption(QStringLiteral("进度:"), this, {150, bottom - 32, 44, 22}, "ProcessingLabel");
    PBar = new QProgressBar(this);
    PBar->setObjectName(QStringLiteral("PBar"));
    PBar->setRange(0, 100);
    PBar->setGeometry(196, bottom - 30, 225, 18);
    ShowProgress(false);
    BntPreview = Button("BntPreview", QStringLiteral("按下预览"), this, {12, bottom, 96, 28});
    BntReset = Button("BntReset", QStringLiteral("重置"), this, {114, bottom, 70, 28});
    BntOK = Button("BntOK", QStringLiteral("确定"), this, {255, bottom, 80, 28});
    BntOK->setDefault(true);
    BntCancel = Button("BntCancel", QStringLiteral("取消"), this, {341, bottom, 80, 28});

    // Each slider change restarts this timer, so a burst of changes ends in one sample redraw.
    SliderTimer.setSingleShot(true);
    SliderTimer.setInterval(10);
    connect(&SliderTimer, &QTimer::timeout, this, [this] { Guarded([&] { SliderTimerTimer(); }); });
    connect(BntPreview, &QPushButton::pressed, this, [this] { Guarded([&] { BntPreviewPress(); }); });
    connect(BntPreview, &QPushButton::released, this, [this] { Guarded([&] { BntPreviewRelease(); }); });
    connect(BntOK, &QPushButton::clicked, this, [this] { Guarded([&] { BntOKClick(); }); });
    connect(BntCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BntReset, &QPushButton::clicked, this, [this] { Guarded([&] { BntResetClick(); }); });
    PlaceDialog(*this, kWidth, height, monitor_);
}

TAdjustColor::~TAdjustColor() {
    // Closed without done() (its owner went away): the editor still gets its image back.
    if (previewDown_)
        qApp->removeEventFilter(this);
    // This does nothing once OK or done() has dropped the trial, because trialSaved_ is then
    // false.
    Guarded([&] { RestoreAndDropTrial(); });
    // previousAutoUndo_ is captured only in PrepareAdjustPreview, so it is written back only if
    // the dialog has been shown.
    if (ShownOnce)
        editor_.Proc().AutoUndo = previousAutoUndo_;
}

AdjustValues TAdjustColor::Values() const {
    // Starting from neutral values keeps the entries past SliderCount neutral, so comparisons with
    // CachedValues and NeutralValues look only at the real sliders.
    AdjustValues v = NeutralValues(Row);
    for (int i = 0; i < Row.SliderCount; ++i)
        v[size_t(i)] = Slides[size_t(i)]->value();
    return v;
}

void TAdjustColor::SetValues(const AdjustValues& v) {
    for (int i = 0; i < Row.SliderCount; ++i)
        Slides[size_t(i)]->setValue(v[size_t(i)]);
}

void TAdjustColor::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Later show() calls, such as the one after a preview release, skip the setup.
    if (!ShownOnce)
        Guarded([&] { FirstShow(); });
}

void TAdjustColor::FirstShow() {
    ResultCached = false;
    CachedValues = {};
    Applied = false;
    PrepareAdjustPreview();
    // KeepFlag is a pointer to a settings member, chosen by the row.
    ChkKeepSettings->setChecked(settings_.*Row.KeepFlag);
    if (ChkKeepSettings->isChecked())
        SetValues(StoredValues(Row, settings_));
    ShownOnce = true;
    RedrawAfter();
}

void TAdjustColor::PrepareAdjustPreview() {
    auto& proc = editor_.Proc();
    previousAutoUndo_ = proc.AutoUndo;
    // AutoUndo is captured and switched off before the snapshot is saved. trialSaved_ is set
    // before the empty-selection return, so the snapshot is dropped later even when there is no
    // sample.
    proc.AutoUndo = false;
    proc.SaveTrialUndo();
    trialSaved_ = true;
    const QImage source = proc.CopySelection();
    if (source.isNull())
        return;
    // The selection is fitted to the size of the "before" label and resampled linearly.
    const QSize size = AdjustSampleSize(source.size(), ImageEn1->size());
    sample_ = imaging::ResampleLinear(source, size.width(), size.height());
    after_ = sample_;
    ImageEn1->setPixmap(QPixmap::fromImage(sample_));
    ImageEn2->setPixmap(QPixmap::fromImage(after_));
}

void TAdjustColor::RedrawAfter() {
    if (sample_.isNull())
        return;
    // A deep copy of the untouched sample each time, so repeated redraws never stack adjustments.
    after_ = sample_.copy();
    ApplyAdjustment(Row.Kind, after_, {}, Values());
    ImageEn2->setPixmap(QPixmap::fromImage(after_));
}

void TAdjustColor::SliderChange(int slider) {
    Texts[size_t(slider)]->setText(SliderValueText(Row, slider, Slides[size_t(slider)]->value()));
    if (ShownOnce)
        SliderTimer.start();
}

void TAdjustColor::SliderTimerTimer() {
    SliderTimer.stop();
    RedrawAfter();
}

void TAdjustColor::ShowProgress(bool on) {
    ProcessingLabel->setVisible(on);
    PBar->setVisible(on);
    if (on)
        PBar->setValue(0);
}

void TAdjustColor::SetProgress(int percent) {
    PBar->setValue(percent);
    // Repainting at once is needed because the work runs on this thread without returning to the
    // event loop.
    PBar->repaint();
    if (ProgressShown)
        ProgressShown(percent);
}

void TAdjustColor::ProduceResult() {
    if (ResultCached && Values() == CachedValues) {
        // Cache hit: the stored full-size result replaces the editor image instead of recomputing
        // it. This relies on the image being back at the trial snapshot, which the release and OK
        // both ensure first.
        editor_.MutableBitmap() = ImagePreview;
        editor_.ImageChanged();
        // The cached result is there at once; the bar still tells the user something happened.
        for (int step : {20, 35, 75, 90, 100}) {
            SetProgress(step);
            QThread::msleep(10);
        }
        return;
    }
    const auto area = editor_.Proc().AdjustmentArea();
    // With no area the image is left alone and ImageChanged is not called.
    if (!area)
        return;
    ApplyAdjustment(Row.Kind, editor_.MutableBitmap(), *area, Values(), [this](int p) { SetProgress(p); });
    editor_.ImageChanged();
}

void TAdjustColor::BntPreviewPress() {
    // A press is ignored while a preview is held, or when no trial snapshot exists, because the
    // release restores from the newest undo.
    if (previewDown_ || !trialSaved_)
        return;
    ShowProgress(true);
    // Checked before ProduceResult so that only a freshly computed image is stored as the cache.
    const bool fromCache = ResultCached && Values() == CachedValues;
    ProduceResult();
    if (!fromCache) {
        ImagePreview = editor_.Bitmap();
        ResultCached = true;
        CachedValues = Values();
    }
    ShowProgress(false);
    // The dialog hides so the whole picture shows; the button never sees its release then,
    // so the release is caught wherever it lands.
    previewDown_ = true;
    qApp->installEventFilter(this);
    // The view cursor is saved and blanked while the image is shown; the release puts it back.
    previousCursor_ = editor_.ViewCursor();
    editor_.viewport()->setCursor(Qt::BlankCursor);
    hide();
}

void TAdjustColor::BntPreviewRelease() {
    if (!previewDown_)
        return;
    previewDown_ = false;
    qApp->removeEventFilter(this);
    // The snapshot is restored but not dropped, so later presses and OK still find it on top of
    // the undo list.
    editor_.Proc().RestoreNewestUndo();
    editor_.SetViewCursor(previousCursor_);
    BntPreview->setDown(false);
    show();
}

bool TAdjustColor::eventFilter(QObject* watched, QEvent* event) {
    // Only a left-button release ends the preview. The event still goes on to its target through
    // the base filter.
    if (previewDown_ && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        Guarded([&] { BntPreviewRelease(); });
    return QDialog::eventFilter(watched, event);
}

void TAdjustColor::BntOKClick() {
    WaitCursor wait;
    // A selection that holds no pixel has nothing to change: no step for it either.
    if (Values() != NeutralValues(Row) && trialSaved_ && editor_.Proc().AdjustmentArea()) {
        // The work runs synchronously; disabling the buttons keeps them from being pressed during
        // it.
        BntOK->setEnabled(false);
        BntCancel->setEnabled(false);
        BntPreview->setEnabled(false);
        ShowProgress(true);
        auto& proc = editor_.Proc();
        // The trial must be removed first so that the step saved next is on top and holds the
        // image as it was when the dialog opened.
        RestoreAndDropTrial();
        proc.AutoUndo = false;
        proc.SaveUndo();
        try {
            ProduceResult();
        } catch (...) {
            // The step just saved holds the image as it was: back to it, and no step is left.
            proc.RestoreNewestUndo();
            proc.DropNewestUndo();
            proc.AutoUndo = previousAutoUndo_;
            ShownOnce = false; // nothing of ours is on the list any more
            BntCancel->setEnabled(true);
            throw;
        }
        proc.AutoUndo = previousAutoUndo_;
        Applied = true;
    }
    // Values are stored on every OK, even neutral ones; the checkbox state goes along so
    // StoreValues can decide whether to keep them.
    StoreValues(Row, settings_, ChkKeepSettings->isChecked(), Values());
    accept();
}

void TAdjustColor::BntResetClick() {
    SetValues(NeutralValues(Row));
    // SetValues restarted the timer through SliderChange. Stopping it and showing the untouched
    // sample gives the same neutral view without a redraw.
    SliderTimer.stop();
    after_ = sample_;
    ImageEn2->setPixmap(QPixmap::fromImage(after_));
}

void TAdjustColor::RestoreAndDropTrial() {
    if (!trialSaved_)
        return;
    trialSaved_ = false;
    auto& proc = editor_.Proc();
    proc.RestoreNewestUndo();
    proc.DropNewestUndo();
}

// Runs for accept, reject and close. The filter goes away first, so a later release is not routed
// into a dialog that is closing.
void TAdjustColor::done(int r) {
    if (previewDown_) {
        previewDown_ = false;
        qApp->removeEventFilter(this);
    }
    // After OK has applied a change, the trial is already gone and this step is skipped.
    if (!Applied)
        Guarded([&] { RestoreAndDropTrial(); });
    // Whatever happened above, the editor records its steps again.
    if (ShownOnce)
        editor_.Proc().AutoUndo = previousAutoUndo_;
    QDialog::done(r);
}

bool ShowAdjustColor(QWidget* parent, AdjustKind kind, ImageView& editor, TProgramSettings& settings,
                     QRect monitor) {
    TAdjustColor dialog(kind, editor, settings, monitor, parent);
    // The local loop ends on finished(). The dialog is then destroyed at scope end, so its
    // destructor also runs.
    dialog.setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    dialog.show();
    loop.exec();
    // Applied is read after the loop has ended but while the dialog object still exists.
    return dialog.Applied;
}

} // namespace zc
