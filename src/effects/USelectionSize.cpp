/*
 * Sets a selection of a typed size on the editor's image. The constructor builds the shared size
 * controls, caps the spin limits at the image's width and height, fills the edits from the current
 * selection (0 for none), and offers the last size used, if any, in the standard-size list.
 * Picking a list entry copies its size into the edits. OK caps the typed size at the image, places
 * it through PlaceSelection, selects it and records it in the settings for the next opening.
 */
#include "effects/USelectionSize.h"

#include "effects/GeometryDialogValues.h"
#include "settings/UProgramSettings.h"
#include "util/Guarded.h"
#include "view/ImageView.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace zc {

TSelectionSize::TSelectionSize(ImageView& editor, TProgramSettings& settings, GeometryDialogServices services,
                               QWidget* parent)
    : QDialog(parent), editor_(editor), settings_(settings), services_(std::move(services)) {
    setObjectName(QStringLiteral("SelectionSize"));
    setWindowTitle(QStringLiteral("选择大小"));
    const SizeDialogControls c = BuildSizeControls(*this, 286);
    PixelWidth = c.PixelWidth;
    PixelHeight = c.PixelHeight;
    UpDown1 = c.UpDown1;
    UpDown2 = c.UpDown2;
    StandardSize = c.StandardSize;
    BntOK = c.BntOK;
    BntCancel = c.BntCancel;

    const QSize image = editor_.Bitmap().size();
    UpDown1->Max = image.width();
    UpDown2->Max = image.height();
    // An empty rectangle stands for no selection, so both edits start at 0.
    const QRect sel = editor_.Selected() ? editor_.SelectionBox() : QRect();
    PixelWidth->setText(QString::number(sel.isEmpty() ? 0 : sel.width()));
    PixelHeight->setText(QString::number(sel.isEmpty() ? 0 : sel.height()));
    PlaceDialog(*this, 286, 155, services_.Monitor);
    // An earlier size is offered only when both sides are known. It goes right after the list's
    // first entry, which StandardSizeChange treats as no choice.
    if (settings_.LastSelectionW > 0 && settings_.LastSelectionH > 0)
        StandardSize->insertItem(1, QStringLiteral("%1 x %2%3")
                                        .arg(settings_.LastSelectionW)
                                        .arg(settings_.LastSelectionH)
                                        .arg(QLatin1String(kLastUseSuffix)));

    connect(StandardSize, &QComboBox::activated, this,
            [this](int i) { Guarded([&] { StandardSizeChange(i); }); });
    connect(BntOK, &QPushButton::clicked, this, [this] { Guarded([&] { BntOKClick(); }); });
    connect(BntCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TSelectionSize::StandardSizeChange(int index) {
    if (index <= 0)
        return;
    const QSize s = ParseStandardSize(StandardSize->itemText(index));
    // The std::max keeps std::clamp's lower bound from exceeding its upper one if the image is
    // narrower than the spin's minimum.
    PixelWidth->setText(
        QString::number(std::clamp(s.width(), UpDown1->Min, std::max(UpDown1->Min, UpDown1->Max))));
    PixelHeight->setText(
        QString::number(std::clamp(s.height(), UpDown2->Min, std::max(UpDown2->Min, UpDown2->Max))));
    // Going back to the first entry makes the list act as a picker; it never shows a chosen size.
    StandardSize->setCurrentIndex(0);
    PixelWidth->setFocus();
}

void TSelectionSize::BntOKClick() {
    const std::optional<QSize> typed = ReadTypedSize(this, PixelWidth, PixelHeight, services_);
    if (!typed)
        return;
    // A selection cannot be larger than the image it lies on.
    const QSize image = editor_.Bitmap().size();
    // Example: on an 800 x 600 image a typed 1000 x 500 becomes 800 x 500.
    const int sw = std::min(typed->width(), image.width()), sh = std::min(typed->height(), image.height());
    std::optional<QPoint> corner;
    if (editor_.Selected() && !editor_.SelectionBox().isEmpty())
        corner = editor_.SelectionBox().topLeft();
    const QRect r = PlaceSelection(image, corner, sw, sh);
    // Select takes inclusive right and bottom edges, which QRect::right and bottom give.
    editor_.Select(r.left(), r.top(), r.right(), r.bottom());
    settings_.LastSelectionW = sw;
    settings_.LastSelectionH = sh;
    accept();
}

bool ShowSelectionSize(QWidget* parent, ImageView& editor, TProgramSettings& settings,
                       const GeometryDialogServices& services) {
    TSelectionSize dialog(editor, settings, services, parent);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace zc
