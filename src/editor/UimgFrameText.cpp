// The editor's "识别文字": the selection's text, or the whole picture's, read off the GUI
// thread and shown in a small window.
#include "UimgFrame.h"
#include "URecognizedTextWin.h"

#include "ocr/TextRecognizer.h"
#include "view/ResponsiveWait.h"

#include <QAction>

#include <atomic>
#include <memory>

namespace zc {

bool TimgFrame::TextRecognitionAvailable(QString* hint) {
    return !ocr::FindModelFolder(hint).isEmpty();
}

void TimgFrame::MenuRecognizeTextClick() {
    Command([&] {
        if (!HasImage())
            return;
        QString why;
        if (!TextRecognitionAvailable(&why)) {
            Inform(why);
            return;
        }
        // The selection's bounding rectangle: a round or freehand selection reads what lies in it.
        QRect area = ImageEn->Bitmap().rect();
        if (ImageEn->Selected())
            area = ImageEn->SelectionBox().intersected(area);
        if (area.width() < 2 || area.height() < 2) {
            Inform(QStringLiteral("选区太小，无法识别文字。"));
            return;
        }
        struct Shared {
            QImage picture;
            std::atomic<bool> cancelled{false};
            ocr::RecognitionOutcome outcome;
        };
        auto shared = std::make_shared<Shared>();
        shared->picture = ImageEn->Bitmap().copy(area);
        const bool finished = WaitResponsive(window(), QStringLiteral("正在识别文字……"), [shared] {
            shared->outcome = ocr::Recognize(shared->picture, [shared] { return shared->cancelled.load(); });
        });
        if (!finished) { // the reading goes on on its thread until it sees the flag
            shared->cancelled = true;
            LastRecognitionCancelled = true;
            return;
        }
        LastRecognitionCancelled = false;
        const ocr::RecognitionOutcome& r = shared->outcome;
        if (!r.ok) {
            if (!r.cancelled)
                Inform(r.error);
            return;
        }
        const QString text = r.text.Joined();
        if (text.isEmpty()) {
            Inform(ImageEn->Selected() ? QStringLiteral("选区中没有找到文字。") : QStringLiteral("图片中没有找到文字。"));
            return;
        }
        const QString note = r.text.truncated ? QStringLiteral("图片过大，只识别了上面 %1 行像素。").arg(r.text.rowsRead)
                                              : QString();
        if (!textWin_)
            textWin_ = new TRecognizedTextWin(window());
        textWin_->ShowText(text, note);
    });
}

} // namespace zc
