/*
 * Runs ocr::Recognize on a copy of the picture inside WaitResponsive. The picture, a cancel flag
 * the recognizer polls and the outcome sit in one shared_ptr, so a thread left running after a
 * cancel still owns them. On cancel the flag is set and a fresh outcome marked cancelled is
 * returned.
 */
#include "TextReadingWait.h"

#include "ResponsiveWait.h"

#include <atomic>
#include <memory>

namespace zc {

ocr::RecognitionOutcome ReadTextResponsively(QWidget* window, const QImage& picture) {
    // Shared with the thread, which may outlive a cancelled wait.
    struct Shared {
        QImage picture;
        std::atomic<bool> cancelled{false};
        ocr::RecognitionOutcome outcome;
    };
    auto shared = std::make_shared<Shared>();
    shared->picture = picture;
    const bool finished = WaitResponsive(window, QStringLiteral("正在识别文字……"), [shared] {
        shared->outcome = ocr::Recognize(shared->picture, [shared] { return shared->cancelled.load(); });
    });
    if (!finished) {
        shared->cancelled = true;
        ocr::RecognitionOutcome out;
        out.cancelled = true;
        return out;
    }
    return shared->outcome;
}

} // namespace zc
