#pragma once
// What became of a picture handed to the print window. Anything but Printed means the
// picture is on no paper, so a capture that went there must still reach the user.
namespace zc {

enum class PrintOutcome {
    Printed,
    Cancelled, // the user closed the window (or the printer setup) without printing
    NoPrinter, // the window was not shown: the system has no printer
    Failed,    // the job broke off; the user was told
};

} // namespace zc
