/*
 * Holds the state of one capture while it runs. The clock starts when the run is built, so the
 * hidden and captured marks and the delivery time all count from the command's start. The answer
 * to an outside request goes out at most once, and the destructor sends a failure when nothing
 * answered before.
 */
#include "app/CaptureRun.h"

#include "capture/UFrozenScreenForm.h"

namespace zc {

CaptureRun::CaptureRun(CaptureCommand command, bool panelWasVisible)
    : command_(command), panelWasVisible_(panelWasVisible) {
    clock_.start();
}

CaptureRun::~CaptureRun() {
    // Whoever waits for this capture is never left waiting.
    Answer(ExitCode::Failed, QStringLiteral("未能送达"));
}

bool CaptureRun::Direct() const {
    return command_ == CaptureCommand::ActiveWindow || command_ == CaptureCommand::FullScreen;
}

void CaptureRun::SetRequest(const CaptureRequest& request, RequestAnswer answer) {
    request_ = request;
    answer_ = std::move(answer);
}

void CaptureRun::Answer(ExitCode code, const QString& text) {
    // std::exchange marks the run answered and returns the old flag, so a second call stops here;
    // without a RequestAnswer the run stays unanswered.
    if (!answer_ || std::exchange(answered_, true))
        return;
    answer_(code, text);
}

void CaptureRun::SetShape(bool shaped, const QRegion& region, const QRect& bounds) {
    // A capture that is not shaped resets to the default shape, so no outline from a window
    // capture is kept.
    look_.Shape = shaped ? CaptureShape{true, region, bounds} : CaptureShape{};
}

void CaptureRun::SetAheadForm(std::unique_ptr<TFrozenScreenForm> form) {
    aheadForm_ = std::move(form);
    // Stays true after the form is taken or dropped.
    aheadAsked_ = true;
}

std::unique_ptr<TFrozenScreenForm> CaptureRun::TakeAheadForm() {
    return std::move(aheadForm_);
}

void CaptureRun::DropAheadForm() {
    aheadForm_.reset();
}

QString CaptureRun::TimingLine() const {
    // Example: hidden at 300 ms, captured at 450 ms, 900 ms elapsed gives 300, 150 and 450.
    return QStringLiteral("capture %1: hide+wait %2 ms, grab+load %3 ms, delivery %4 ms")
        .arg(ToInt(command_))
        .arg(hiddenMs_)
        .arg(capturedMs_ - hiddenMs_)
        .arg(clock_.elapsed() - capturedMs_);
}

} // namespace zc
