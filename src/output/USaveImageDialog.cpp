/*
 * Turns the program's "name|patterns|..." filter strings into Qt name filters and shows two Qt
 * file dialogs around them. The save dialog is the non-native QFileDialog, so that it has a grid
 * layout to which a "选项..." button can be added; that button opens TSaveOptionsWin for the format
 * of the selected filter. Filter entries are 1-based throughout: the position of a Qt filter in
 * `filters` plus one is the entry number handed to FilterEntryExtensions and stored in
 * FilterIndex, and 0 stands for a filter not found. The open dialog just returns the chosen path.
 */
#include "output/USaveImageDialog.h"

#include "output/USaveOptionsWin.h"
#include "util/Guarded.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QPushButton>

namespace zc {

QStringList QtNameFilters(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Pairs are read two at a time; a trailing name with no pattern part is dropped, so "A|*.a|B"
    // gives one filter.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString name = parts[i].trimmed();
        QString patterns = parts[i + 1];
        // "*.tif;*.tiff" becomes "*.tif *.tiff", since Qt separates patterns with spaces.
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // "TIFF 格式 (*.tif;*.tiff)": Qt takes the last parentheses as the patterns.
        const qsizetype open = name.lastIndexOf(QLatin1Char('('));
        // Example: "TIFF 格式 (*.tif;*.tiff)" with patterns "*.tif;*.tiff" gives "TIFF 格式 (*.tif
        // *.tiff)". A name that opens with '(' (open == 0) keeps its text.
        if (name.endsWith(QLatin1Char(')')) && open > 0)
            name = name.left(open).trimmed();
        out << QStringLiteral("%1 (%2)").arg(name, patterns);
    }
    return out;
}

namespace {

// A name the writers do not know gets the chosen filter's extension before the dialog
// accepts it, so the dialog's own overwrite question is asked about the name that will be
// written ("x.foo" becomes "x.foo.png" here, not after the dialog has closed).
class SaveImageFileDialog : public QFileDialog {
  public:
    SaveImageFileDialog(QWidget* parent, const QString& title, const QString& filter)
        : QFileDialog(parent, title), filter_(filter) {}

    // The early returns only leave the lambda, so the base accept always runs afterwards. It reads
    // the renamed selection, because selectFile comes first.
    void accept() override {
        Guarded([&] {
            const QStringList files = selectedFiles();
            if (files.isEmpty() || QFileInfo(files.first()).isDir())
                return;
            const QString path = files.first();
            if (QFileInfo(path).fileName().isEmpty() ||
                codecs::WriteTypeForExtension(path) != codecs::FileType::Unknown)
                return;
            // indexOf gives -1 for a filter not in the list, which becomes entry 0.
            const int index = int(nameFilters().indexOf(selectedNameFilter())) + 1;
            const QString ext = FilterEntryExtensions(filter_, index).value(0);
            if (!ext.isEmpty())
                selectFile(path + ext);
        });
        QFileDialog::accept();
    }

  private:
    QString filter_;
};

} // namespace

bool ShowSaveImageDialog(QWidget* parent, SaveDialogRequest& r) {
    SaveImageFileDialog dialog(parent, r.Title, r.Filter);
    dialog.setObjectName(QStringLiteral("SaveImageDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setSizeGripEnabled(true);
    const QStringList filters = QtNameFilters(r.Filter);
    dialog.setNameFilters(filters);
    // An explicit FilterIndex wins; otherwise the entry is chosen from the proposed file name, and
    // anything outside 1..filters.size() falls back to the first filter.
    int index = r.FilterIndex > 0 ? r.FilterIndex : FilterIndexForFile(r.Filter, r.FileName);
    if (index < 1 || index > filters.size())
        index = 1;
    dialog.selectNameFilter(filters.value(index - 1));
    const QFileInfo proposal(r.FileName);
    // The folder is set only when it exists; the file name is proposed either way.
    if (proposal.dir().exists())
        dialog.setDirectory(proposal.absolutePath());
    dialog.selectFile(proposal.fileName());
    // Keeps the dialog's default suffix in step with the selected filter, both at the start and on
    // every filterSelected. mid(1) drops the first character of the extension before handing it
    // over.
    auto defaultSuffix = [&](const QString& nameFilter) {
        const int i = int(filters.indexOf(nameFilter)) + 1;
        dialog.setDefaultSuffix(FilterEntryExtensions(r.Filter, i).value(0).mid(1));
    };
    defaultSuffix(dialog.selectedNameFilter());
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, defaultSuffix);

    // The advanced button: the options of the format chosen in the filter.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
        auto* options = new QPushButton(QStringLiteral("选项..."), &dialog);
        options->setObjectName("SaveOptionsButton");
        grid->addWidget(options, grid->rowCount(), 0, 1, 1);
        // Runs inside dialog.exec(), so the references to `r`, `filters` and `dialog` are still
        // alive. Params changed here stay in `r` even if the save dialog is then cancelled.
        QObject::connect(options, &QPushButton::clicked, &dialog, [&] {
            Guarded([&] {
                const int i = int(filters.indexOf(dialog.selectedNameFilter())) + 1;
                const QString ext = FilterEntryExtensions(r.Filter, i).value(0);
                // The writer type is looked up from a made-up name "x" plus the entry's extension.
                TSaveOptionsWin win(&dialog, codecs::WriteTypeForExtension(QStringLiteral("x") + ext),
                                    r.Params, r.Image, r.SourceBytes);
                if (win.exec() == QDialog::Accepted)
                    r.Params = win.Params();
            });
        });
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    // FileName and FilterIndex are overwritten before the emptiness check, so a blank name returns
    // false with `r` already changed.
    r.FileName = dialog.selectedFiles().first();
    r.FilterIndex = int(filters.indexOf(dialog.selectedNameFilter())) + 1;
    return !r.FileName.trimmed().isEmpty();
}

QString ShowOpenImageDialog(QWidget* parent, const OpenDialogRequest& r) {
    QFileDialog dialog(parent, r.Title);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(QtNameFilters(r.Filter));
    if (!r.StartFolder.isEmpty())
        dialog.setDirectory(r.StartFolder);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

} // namespace zc
