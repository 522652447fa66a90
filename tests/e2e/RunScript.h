#pragma once
// A scripted run of the real program, as data: a file of lines
//   <update> <action> [argument...]
// where the update is a number, or "+N" for N after the line before, and
// the action is one of
//   activate              the window system makes the program active
//   click NAME            a left click at the centre of the named thing
//   move NAME             the mouse to its centre
//   drag NAME DX DY [DX DY...]  pressed at its centre, moved by each DX,DY
//                         from there in turn, an update apart, released at
//                         the last one the update after
//   key KEY               a key pressed and let go (a virtual-key number or
//                         RETURN, SHIFT, CTRL, ALT, ESCAPE, SPACE, F6)
//   keydown KEY, keyup KEY  a key held, and let go
//   type TEXT             the rest of the line (UTF-8) as typed characters
//   check LABEL           the state and the frame, compared with the pins
//   wait N                the next N updates run without being drawn, so
//                         a long wait (a skip bar's charge) costs little
//   stop                  the program stops itself once its writes are
//                         done, for the test to change its files (Play's
//                         atStop), and goes on when the test continues it
//   close                 the window's close box
//   hold FILE             the program stands still (in real time) until
//                         FILE exists, a path relative to its working
//                         folder, after writing "PROBE hold <update>": a
//                         test acts from outside meanwhile
//   seed N                the engine's generator and the C library's rand
//                         start again from N (before a puzzle is made, so
//                         its bench deals and plays it from the same seed)
// and "#" starts a comment. A line "include FILE" reads the lines of FILE
// (beside the script) in its place: the moves written for a puzzle. Names are the game's (see game/program/RunProbeState).
// The script becomes the program's JORL_RUN_PROBE setting, with fixed
// seeds and the steady clock, so a run is the same on every machine.
//
// Pins: the file <script>.pins beside the script holds one line per check,
// "LABEL <state>", the state being the probe's line from the next random
// number on (the frame's hash among it). Re-pin after a reviewed change of
// the pictures or the flow with JORL_E2E_REPIN=1 in the environment: the
// run then writes the pins file in the source tree, and its frames under
// <build>/tests/e2e/frames/<script>/ for review. On a difference the test
// writes the check's frame as <label>.actual.png under
// <build>/tests/e2e/failed/<script>/, beside <label>.pinned.png, the frame
// of the last run in this build folder that matched the pins.
#include <map>
#include <string>
#include <vector>

namespace E2E {

struct Script {
    // The probe's items for the run (without seed, steady and frames).
    std::string mProbe;
    // The check labels, in order.
    std::vector<std::string> mLabels;
    // Parse errors, one per line.
    std::string mErrors;
    // Environment entries the run starts the program with, beside the
    // harness's own (set by the runs, never read from the script).
    std::vector<std::string> mEnvironment;
};

Script ParseScript(const std::string& text);
Script ReadScript(const std::string& path);

// A pins file: label -> state.
std::map<std::string, std::string> ReadPins(const std::string& path);

// The check lines of a run's output: label -> state (from "next=" on).
std::map<std::string, std::string> CheckStates(const std::string& output);
// The last line "PROBE end ...", from "next=" on; empty when missing.
std::string EndState(const std::string& output);
// The value of "name=" in a state line.
std::string Field(const std::string& state, const std::string& name);
// The state without the fields named (for comparing two launches).
std::string Without(const std::string& state, const std::vector<std::string>& names);

// The JORL_RUN_PROBE entry for a script: its items, the fixed seed, the
// steady clock and the folder the frames go to.
std::string ProbeEnvironment(const Script& script, const std::string& framesFolder);

// Compares a run's checks with the pins of `name` (a file under
// tests/e2e/runs/); on JORL_E2E_REPIN writes them instead. Failures are
// reported to the current test, with the frames written as described.
void ExpectPinned(const std::string& name, const Script& script, const std::string& output,
                  const std::string& framesFolder);

// Where the frames of a run go: a fresh folder under the build's
// tests/e2e/frames/.
std::string FramesFolder(const std::string& run);

} // namespace E2E
