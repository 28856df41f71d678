// What the command line needs from the console it runs in: whether a stream is a terminal
// that can show the self-overwriting status line, how wide it is, Ctrl+C, and the program's
// arguments as the engine's 8-bit text.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tessaly::platform {

enum class ConsoleStream { Output, Error };

// Lets the console take the engine's UTF-8 text and the status line's control sequences,
// where it can. On POSIX it also fills a closed standard stream with a descriptor that
// refuses its use, so that no file the program opens later takes its number (results would
// land in it) and a write to a closed standard output fails as it should. Called once,
// before anything is opened or printed.
void PrepareConsole();

// Standard output passes bytes unchanged: on Windows no LF becomes CR LF (used with NUL-ended
// results, where a name may hold an LF). Nothing to do on POSIX.
void UseBinaryOutput();

// True when `stream` is a terminal that understands the status line's control sequences.
bool IsTerminal(ConsoleStream stream);

// Columns of the terminal behind standard error, or 0 when unknown.
std::size_t ConsoleColumns();

// Calls `handler` at the first Ctrl+C (on whatever thread the system delivers it, so the
// handler may only set an atomic flag); a second Ctrl+C ends the program at once. A write
// that Ctrl+C meets goes on where it was, so no output is cut short.
void OnInterrupt(void (*handler)());

// The program's arguments without the program name, as UTF-8 (on Windows taken from the wide
// command line, so names outside the ANSI code page survive).
std::vector<std::string> ProgramArguments(int argc, char** argv);

}  // namespace tessaly::platform
