#pragma once
// Stand-in for the full-screen viewer until it is built: the picture alone on a black
// screen, fitted to it; any key or click closes it.
#include <QImage>
#include <QString>

class QWidget;

namespace zc {

void ShowFullScreenViewerStandIn(QWidget* parent, const QImage& image, const QString& fileName);

} // namespace zc
