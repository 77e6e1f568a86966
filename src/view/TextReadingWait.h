#pragma once
// Reading a picture's text while the program stays responsive: the busy cursor on `window`,
// and after half a second a progress window whose "取消" ends the wait.
#include "ocr/TextRecognizer.h"

class QWidget;

namespace zc {

// The outcome; `cancelled` set when the user cancelled (the reading then stops on its thread
// at its next check and nobody waits for it).
ocr::RecognitionOutcome ReadTextResponsively(QWidget* window, const QImage& picture);

} // namespace zc
