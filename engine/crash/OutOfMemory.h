#pragma once
// Running out of memory ends the program with a word to the player, not an
// abort. An allocation that fails where nothing catches its std::bad_alloc,
// on any thread, reaches std::terminate; the handler installed here then
// shows the out-of-memory box (the crash report box, so from any thread),
// writes the text to standard error as well (all there is without a
// display), and ends the process with the status given. Every other way
// into std::terminate goes on to the handler there was before.
namespace Jorl {

inline constexpr const char* kOutOfMemoryCaption = "Out of memory";
// The lines are broken by hand: a system box may not wrap them.
inline constexpr const char* kOutOfMemoryText =
    "The game has run out of memory and has to end.\n\n"
    "Play since the last save is lost; the saved games stay as they\n"
    "were last written. Closing other programs, or allowing the game\n"
    "more memory, may help.";

void InstallOutOfMemoryExit(int exitStatus);

} // namespace Jorl
