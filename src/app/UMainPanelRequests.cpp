// Captures asked for from outside the panel: a second process passes its command line on
// through the socket, and the panel runs it as if its hot key had been pressed.
#include "app/UMainPanel.h"

#include "platform/PlatformApi.h"
#include "util/Guarded.h"

#include <QTimer>

namespace zc {

namespace {

QString BusyText() {
    return QStringLiteral("程序正忙：编辑器或另一次捕捉尚未结束");
}

} // namespace

void TMainPanel::RunRequest(const CaptureRequest& request, RequestAnswer answer) {
    if (!answer)
        answer = [](ExitCode, const QString&) {};
    if (!ready_ || IsBusy()) {
        answer(ExitCode::Failed, BusyText());
        return;
    }
    if (request.Command == CaptureCommand::None || IsScreenTool(request.Command)) {
        answer(ExitCode::Usage, QStringLiteral("不是捕捉方式"));
        return;
    }
    if (!CommandAvailable(request.Command)) {
        answer(ExitCode::Failed, QString::fromUtf8(kNotAvailableMessage));
        return;
    }
    if (request.Area == CaptureArea::Region) {
        const QRect desktop = platform::Platform().DesktopRect();
        if (!desktop.contains(request.Region)) {
            answer(ExitCode::Usage, QStringLiteral("区域不在桌面内（桌面为 %1,%2,%3,%4）")
                                        .arg(desktop.x())
                                        .arg(desktop.y())
                                        .arg(desktop.width())
                                        .arg(desktop.height()));
            return;
        }
    }
    // From the event loop, 30 ms on, as a hot key's command runs, not inside the socket's handler.
    QTimer::singleShot(30, this, [this, request, answer] {
        if (IsBusy()) {
            answer(ExitCode::Failed, BusyText());
            return;
        }
        Guarded([&] { RunCapture(request.Command, &request, answer); });
    });
}

} // namespace zc
