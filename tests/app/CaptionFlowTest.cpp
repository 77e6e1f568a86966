// A capture on its way to the clipboard: the caption question first, then the edge effects,
// then the caption bar around the shadowed picture.
#include "app/PanelFixture.h"
#include "app/UMainPanel.h"
#include "effects/UCaptionBar.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

using namespace zc;
using fixtures::PanelFixture;

namespace {

TEST(CaptionFlow, CaptionBarSurroundsTheShadowedCapture) {
    const QSize monitor = (PanelFixture::EnsureApp(), QGuiApplication::primaryScreen()->geometry().size());
    const int infoH = QFontMetrics(CaptionInfoFont()).height();
    const struct {
        QString typed; // what the prompt returns; empty: cancelled
        bool shadow;
        QSize expected;
    } cases[] = {
        {"", false, monitor},                                                 // cancelled: no bar
        {"~", false, monitor + QSize(0, 2 * (3 + 3) + infoH)},                // information line only
        {"", true, monitor + QSize(21, 21)},                                  // effects without caption
        {"~", true, monitor + QSize(21, 21) + QSize(0, 2 * (3 + 3) + infoH)}, // both, bar outside
    };
    for (const auto& c : cases) {
        PanelFixture f;
        auto panel = f.Make([&](TProgramSettings& s) {
            s.CaptureDestination = 1;
            s.UseCaption = true;
            s.CaptionDateTime = true;
            s.CaptionBorderSize = 3;
            s.UseEffects = c.shadow;
            s.UseDropShadow = c.shadow;
            s.UseTornEdge = false;
            s.UseWatermark = false;
            s.DropShadowSize = 3;
            s.DropShadowBlur = 3;
        });
        int asked = 0;
        PanelEnvironment env = f.Env();
        panel.reset();
        env.CaptionPrompt = [&](QWidget*, bool appWindow) {
            ++asked;
            EXPECT_TRUE(appWindow) << "a capture's prompt stands on its own";
            return c.typed;
        };
        TMainPanel p(env);
        p.RunCaptureCommand(CaptureCommand::FullScreen);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(f.clipboard.size(), c.expected) << c.typed.toStdString() << " shadow " << c.shadow;
    }
}

} // namespace
