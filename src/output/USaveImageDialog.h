#pragma once
// The program's save and open dialogs: the desktop's file dialog (Qt's own, so that the save
// dialog can carry the button of the save-options window).
#include "output/SaveDialogRequest.h"

#include <QStringList>

class QWidget;

namespace zc {

// Qt name filters for a "name|patterns|..." filter: the names as written, with the patterns
// in the form Qt reads ("(*.tif *.tiff)").
QStringList QtNameFilters(const QString& filter);

// Shows the save dialog; false on Cancel. On OK the request holds the chosen path, the
// filter entry and the parameters of the options window.
bool ShowSaveImageDialog(QWidget* parent, SaveDialogRequest& request);
// The chosen file, or empty on Cancel.
QString ShowOpenImageDialog(QWidget* parent, const OpenDialogRequest& request);

} // namespace zc
