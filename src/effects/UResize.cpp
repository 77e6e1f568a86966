#include "effects/UResize.h"

#include "effects/GeometryDialogValues.h"
#include "util/Guarded.h"
#include "view/ImageView.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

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

TResizeImage::TResizeImage(ImageView& editor, GeometryDialogServices services, QWidget* parent)
    : QDialog(parent), editor_(editor), services_(std::move(services)) {
    setObjectName(QStringLiteral("ResizeImage"));
    setWindowTitle(QStringLiteral("调整大小"));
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
    StandardSize->setGeometry(16, 78, 247, 24);
    BntOK = new QPushButton(QStringLiteral("确定"), this);
    BntOK->setObjectName(QStringLiteral("BntOK"));
    BntOK->setGeometry(97, 118, 80, 26);
    BntOK->setDefault(true);
    BntCancel = new QPushButton(QStringLiteral("取消"), this);
    BntCancel->setObjectName(QStringLiteral("BntCancel"));
    BntCancel->setGeometry(183, 118, 80, 26);
    UpDown1->Associate(PixelWidth);
    UpDown2->Associate(PixelHeight);

    SourceWidth = editor_.Bitmap().width();
    SourceHeight = editor_.Bitmap().height();
    PixelWidth->setText(QString::number(SourceWidth));
    PixelHeight->setText(QString::number(SourceHeight));
    PlaceDialog(*this, 279, 155, services_.Monitor);

    connect(PixelWidth, &QLineEdit::textChanged, this, [this] { Guarded([&] { PixelWidthChange(); }); });
    connect(PixelHeight, &QLineEdit::textChanged, this, [this] { Guarded([&] { PixelHeightChange(); }); });
    connect(StandardSize, &QComboBox::activated, this,
            [this](int i) { Guarded([&] { StandardSizeChange(i); }); });
    connect(BntOK, &QPushButton::clicked, this, [this] { Guarded([&] { BntOKClick(); }); });
    connect(BntCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TResizeImage::PixelWidthChange() {
    if (!EditSource.isEmpty() || SourceWidth == 0 || SourceHeight == 0)
        return;
    EditSource = QStringLiteral("PixelWidth");
    const int w = ReadWholeNumber(PixelWidth->text()).value_or(0);
    PixelHeight->setText(QString::number(KeepAspect(w, SourceWidth, SourceHeight)));
    EditSource.clear();
}

void TResizeImage::PixelHeightChange() {
    if (!EditSource.isEmpty() || SourceWidth == 0 || SourceHeight == 0)
        return;
    EditSource = QStringLiteral("PixelHeight");
    const int h = ReadWholeNumber(PixelHeight->text()).value_or(0);
    PixelWidth->setText(QString::number(KeepAspect(h, SourceHeight, SourceWidth)));
    EditSource.clear();
}

void TResizeImage::StandardSizeChange(int index) {
    if (index <= 0)
        return;
    const QSize box = ParseStandardSize(StandardSize->itemText(index));
    const QSize fit = FitToAspect(box.width(), box.height(), SourceWidth, SourceHeight);
    EditSource = QStringLiteral("StandardSize");
    PixelWidth->setText(QString::number(std::max(fit.width(), 5)));
    PixelHeight->setText(QString::number(std::max(fit.height(), 5)));
    EditSource.clear();
    StandardSize->setCurrentIndex(0);
    PixelWidth->setFocus();
}

void TResizeImage::BntOKClick() {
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
    const QSize fit = FitToAspect(*w, *h, editor_.Bitmap().width(), editor_.Bitmap().height());
    if (!imaging::IsAcceptableSize(fit.width(), fit.height())) {
        services_.ShowInformation(this, TooLargeMessage());
        PixelWidth->setFocus();
        return;
    }
    if (fit != editor_.Bitmap().size())
        editor_.Proc().Resample(fit.width(), fit.height());
    accept();
}

bool ShowResizeImage(QWidget* parent, ImageView& editor, const GeometryDialogServices& services) {
    TResizeImage dialog(editor, services, parent);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace zc
