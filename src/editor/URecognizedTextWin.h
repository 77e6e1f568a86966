#pragma once
// The text recognised in a picture, editable, with "复制" (to the clipboard) and "关闭". One
// window per editor: a new recognition replaces the text of the open one. The lines can be
// shown as frames over the picture; the line under the text cursor is the stronger one.
#include <QDialog>
#include <QList>
#include <QRect>

class QCheckBox;
class QPlainTextEdit;
class QLabel;

namespace zc {

class TRecognizedTextWin : public QDialog {
    Q_OBJECT
  public:
    explicit TRecognizedTextWin(QWidget* parent);
    // `note` says what was not read (a picture too large to read whole); empty for none.
    // `frames` are the lines' rectangles in the editor's picture, one per line of `text`.
    void ShowText(const QString& text, const QString& note, const QList<QRect>& frames = {});
    QString Text() const;
    // The picture changed under the frames: they can no longer be shown.
    void PictureChanged();

    void BntCopyClick();
    void ShowFramesCheckClick();

  signals:
    // The frames to show over the picture now (none when hidden), and the current one.
    void FramesChanged(const QList<QRect>& frames, int current);

  protected:
    void hideEvent(QHideEvent* event) override;

  private:
    void SendFrames();

    QPlainTextEdit* edit_;
    QLabel* note_;
    QCheckBox* showFrames_;
    QList<QRect> frames_;
    bool placed_ = false;
};

} // namespace zc
