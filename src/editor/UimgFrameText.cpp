// The editor's "识别文字": the selection's text, or the whole picture's, read off the GUI
// thread and shown in a small window.
#include "URecognizedTextWin.h"
#include "UimgFrame.h"

#include "ocr/TextRecognizer.h"
#include "view/TextReadingWait.h"

#include <QAction>
#include <QList>
#include <QRect>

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
        const ocr::RecognitionOutcome r = ReadTextResponsively(window(), ImageEn->Bitmap().copy(area));
        LastRecognitionCancelled = r.cancelled;
        if (r.cancelled)
            return;
        if (!r.ok) {
            Inform(r.error);
            return;
        }
        const QString text = r.text.Joined();
        if (text.isEmpty()) {
            Inform(ImageEn->Selected() ? QStringLiteral("选区中没有找到文字。")
                                       : QStringLiteral("图片中没有找到文字。"));
            return;
        }
        const QString note = r.text.truncated
                                 ? QStringLiteral("图片过大，只识别了上面 %1 行像素。").arg(r.text.rowsRead)
                                 : QString();
        // The lines' frames in the editor's picture: the selection was read on its own.
        QList<QRect> frames;
        for (const ocr::RecognizedLine& line : r.text.lines)
            if (!line.text.isEmpty())
                frames.push_back(line.rect.translated(area.topLeft()));
        if (!textWin_) {
            textWin_ = new TRecognizedTextWin(window());
            connect(textWin_, &TRecognizedTextWin::FramesChanged, this,
                    [this](const QList<QRect>& shown, int current) { ImageEn->SetMarks(shown, current); });
            connect(ImageEn, &ImageView::ImageChange, textWin_, &TRecognizedTextWin::PictureChanged);
        }
        textWin_->ShowText(text, note, frames);
    });
}

} // namespace zc
