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
// where it can. Called once, before anything is printed.
void PrepareConsole();

// True when `stream` is a terminal that understands the status line's control sequences.
bool IsTerminal(ConsoleStream stream);

// Columns of the terminal behind standard error, or 0 when unknown.
std::size_t ConsoleColumns();

// Calls `handler` at the first Ctrl+C (on whatever thread the system delivers it, so the
// handler may only set an atomic flag); a second Ctrl+C ends the program at once.
void OnInterrupt(void (*handler)());

// The program's arguments without the program name, as UTF-8 (on Windows taken from the wide
// command line, so names outside the ANSI code page survive).
std::vector<std::string> ProgramArguments(int argc, char** argv);

}  // namespace tessaly::platform
