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
namespace {

QLabel* Caption(const QString& text, QWidget* parent, QRect at) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(at);
    return l;
}

QLineEdit* NumberEdit(const char* name, QWidget* parent, QRect at) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setGeometry(at);
    return e;
}

} // namespace

TSelectionSize::TSelectionSize(ImageView& editor, TProgramSettings& settings, GeometryDialogServices services,
                               QWidget* parent)
    : QDialog(parent), editor_(editor), settings_(settings), services_(std::move(services)) {
    setObjectName(QStringLiteral("SelectionSize"));
    setWindowTitle(QStringLiteral("选择大小"));
    Caption(QStringLiteral("宽度 :"), this, {16, 14, 60, 22});
    PixelWidth = NumberEdit("PixelWidth", this, {80, 14, 80, 22});
    UpDown1 = new TUpDown("UpDown1", this, {160, 14, 16, 22});
    Caption(QStringLiteral("像素"), this, {184, 14, 60, 22});
    Caption(QStringLiteral("高度 :"), this, {16, 44, 60, 22});
    PixelHeight = NumberEdit("PixelHeight", this, {80, 44, 80, 22});
    UpDown2 = new TUpDown("UpDown2", this, {160, 44, 16, 22});
    Caption(QStringLiteral("像素"), this, {184, 44, 60, 22});
    StandardSize = new QComboBox(this);
    StandardSize->setObjectName(QStringLiteral("StandardSize"));
    StandardSize->addItems(StandardSizeItems());
    StandardSize->setGeometry(16, 78, 254, 24);
    BntOK = new QPushButton(QStringLiteral("确定"), this);
    BntOK->setObjectName(QStringLiteral("BntOK"));
    BntOK->setGeometry(104, 118, 80, 26);
    BntOK->setDefault(true);
    BntCancel = new QPushButton(QStringLiteral("取消"), this);
    BntCancel->setObjectName(QStringLiteral("BntCancel"));
    BntCancel->setGeometry(190, 118, 80, 26);
    UpDown1->Associate(PixelWidth);
    UpDown2->Associate(PixelHeight);

    const QSize image = editor_.Bitmap().size();
    UpDown1->Max = image.width();
    UpDown2->Max = image.height();
    const QRect sel = editor_.Selected() ? editor_.SelectionBox() : QRect();
    PixelWidth->setText(QString::number(sel.isEmpty() ? 0 : sel.width()));
    PixelHeight->setText(QString::number(sel.isEmpty() ? 0 : sel.height()));
    PlaceDialog(*this, 286, 155, services_.Monitor);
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
    PixelWidth->setText(
        QString::number(std::clamp(s.width(), UpDown1->Min, std::max(UpDown1->Min, UpDown1->Max))));
    PixelHeight->setText(
        QString::number(std::clamp(s.height(), UpDown2->Min, std::max(UpDown2->Min, UpDown2->Max))));
    StandardSize->setCurrentIndex(0);
    PixelWidth->setFocus();
}

void TSelectionSize::BntOKClick() {
    const auto w = ReadWholeNumber(PixelWidth->text());
    if (!w || *w <= 0) {
        services_.ShowInformation(this, QStringLiteral("无效的宽度!"));
        PixelWidth->setFocus();
        return;
    }
    const auto h = ReadWholeNumber(PixelHeight->text());
    if (!h || *h <= 0) {
        services_.ShowInformation(this, QStringLiteral("无效的高度!"));
        PixelHeight->setFocus();
        return;
    }
    // A selection cannot be larger than the image it lies on.
    const QSize image = editor_.Bitmap().size();
    const int sw = std::min(*w, image.width()), sh = std::min(*h, image.height());
    std::optional<QPoint> corner;
    if (editor_.Selected() && !editor_.SelectionBox().isEmpty())
        corner = editor_.SelectionBox().topLeft();
    const QRect r = PlaceSelection(image, corner, sw, sh);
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
