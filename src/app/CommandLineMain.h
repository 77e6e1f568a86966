#pragma once
// The program started with capture options: the help and version texts, a request passed
// to the running program, or a capture of this process's own. Returns the exit code.
#include <QStringList>

namespace zc {

int RunCommandLine(int& argc, char** argv, const QStringList& arguments);

} // namespace zc
