#pragma once
// Collects what is logged while it lives, as "category: message" lines, so that a test can
// check that a failure the program goes on from still left its trace.
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace zc::test {

class LogCapture {
  public:
    LogCapture() : previous_(qInstallMessageHandler(&Handle)) { Current() = this; }
    ~LogCapture() {
        Current() = nullptr;
        qInstallMessageHandler(previous_);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList Lines;

    // The lines logged under `category`.
    QStringList In(const char* category) const {
        const QString prefix = QString::fromUtf8(category) + QStringLiteral(": ");
        QStringList out;
        for (const QString& line : Lines)
            if (line.startsWith(prefix))
                out << line;
        return out;
    }

  private:
    static LogCapture*& Current() {
        static LogCapture* current = nullptr;
        return current;
    }
    static void Handle(QtMsgType, const QMessageLogContext& context, const QString& message) {
        if (LogCapture* c = Current())
            c->Lines << QString::fromUtf8(context.category ? context.category : "") + QStringLiteral(": ") +
                            message;
    }

    QtMessageHandler previous_;
};

} // namespace zc::test
