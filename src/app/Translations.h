#pragma once
// Qt's own Simplified Chinese texts: standard buttons ("是", "否", "取消", "确定") and the
// file, colour, font and print dialogs, whatever the user's locale. Without the translation
// files the program still runs, its own texts being Chinese already.
class QCoreApplication;

namespace zc {

// True when Qt's translations were found and installed on `app`.
bool InstallQtChineseTranslations(QCoreApplication& app);

} // namespace zc
