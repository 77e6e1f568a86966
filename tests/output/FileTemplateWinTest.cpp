// The template-list window: filling, button states, add/edit/remove/move and the stored text.
#include "output/UFileTemplateWin.h"
#include "settings/UProgramSettings.h"

#include <QListWidget>
#include <QPushButton>

#include <deque>
#include <gtest/gtest.h>

using namespace zc;

namespace {

// Reads the list widget's texts from top to bottom, so order and content can be checked with one
// comparison.
QStringList Items(const TFileTemplateWin& w) {
    QStringList out;
    for (int i = 0; i < w.TemplateList->count(); ++i)
        out << w.TemplateList->item(i)->text();
    return out;
}

TEST(FileTemplateWin, EditsTheListAndStoresItOnlyOnOk) {
    TProgramSettings s;
    // Three lines that each end in CRLF give three items; the last line break adds no empty item.
    s.TemplateList = "a\r\nb\r\nc\r\n";
    TFileTemplateWin w(s);
    // Each AskText call takes the next answer in order: the first add, the second add, then the
    // edit. The stub always reports that the user accepted.
    std::deque<QString> answers{"  d  ", "   ", "B2"};
    w.AskText = [&](const QString&, const QString&, QString& text) {
        text = answers.front();
        answers.pop_front();
        return true;
    };
    EXPECT_EQ(Items(w), (QStringList{"a", "b", "c"}));
    // The first row is selected, so there is nothing above it: Up is off and Down is on.
    EXPECT_EQ(w.TemplateList->currentRow(), 0);
    EXPECT_FALSE(w.Changed);
    EXPECT_FALSE(w.BntExUp->isEnabled());
    EXPECT_TRUE(w.BntExDn->isEnabled());

    w.BntAddClick(); // "d", trimmed, selected
    EXPECT_EQ(Items(w), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(w.TemplateList->currentRow(), 3);
    EXPECT_FALSE(w.BntExDn->isEnabled());
    // An answer of only spaces trims to nothing, so no item is added and the count stays at 4.
    w.BntAddClick(); // blank: nothing
    EXPECT_EQ(w.TemplateList->count(), 4);

    w.TemplateList->setCurrentRow(1);
    w.BntEditClick();
    EXPECT_EQ(Items(w), (QStringList{"a", "B2", "c", "d"}));
    w.Move(-1);
    EXPECT_EQ(Items(w), (QStringList{"B2", "a", "c", "d"}));
    EXPECT_EQ(w.TemplateList->currentRow(), 0);
    EXPECT_FALSE(w.BntExUp->isEnabled());

    w.TemplateList->setCurrentRow(3); // remove the last: the one before it is selected
    w.BntRemoveClick();
    EXPECT_EQ(w.TemplateList->currentRow(), 2);
    w.TemplateList->setCurrentRow(0); // remove the first: the next one takes its place
    w.BntRemoveClick();
    EXPECT_EQ(Items(w), (QStringList{"a", "c"}));
    EXPECT_EQ(w.TemplateList->currentRow(), 0);
    // The edits set Changed, but the settings object still holds the text it had at construction.
    EXPECT_TRUE(w.Changed);
    EXPECT_EQ(s.TemplateList, "a\r\nb\r\nc\r\n") << "nothing stored before OK";

    // OK writes the items back, each one followed by CRLF, matching the input format.
    w.Button6Click();
    EXPECT_EQ(s.TemplateList, "a\r\nc\r\n");
}

// With no items there is no selection, so every button that acts on one item is disabled.
TEST(FileTemplateWin, EmptyListDisablesTheItemButtons) {
    TProgramSettings s;
    s.TemplateList = "";
    TFileTemplateWin w(s);
    for (QPushButton* b : {w.BntRemove, w.BntEdit, w.BntExUp, w.BntExDn})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    w.Button6Click();
    EXPECT_EQ(s.TemplateList, "") << "unchanged list is not rewritten";
}

} // namespace
