// Moves the X server's pointer as a player's mouse would, through the
// server's test extension, for bench/game-figures: the time from a pointer
// move to the first update of the game that sees it, beside the time to a
// bare SDL program waiting for it (sdl_floor pointer).
//
//   x_pointer COUNT MS
//
// COUNT moves, MS milliseconds apart (the first MS after the start),
// between two points either side of the screen's centre. Each prints
//   NUDGE <n> <wall ns since 1970>
// taken just before the move goes to the server.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: x_pointer COUNT MS\n");
        return 2;
    }
    const int count = std::atoi(argv[1]);
    const int gap = std::atoi(argv[2]);
    if (count <= 0 || gap <= 0) {
        std::fprintf(stderr, "x_pointer: COUNT and MS must be above 0\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    int event = 0, error = 0, major = 0, minor = 0;
    if (!display || !XTestQueryExtension(display, &event, &error, &major, &minor)) {
        std::fprintf(stderr, "x_pointer: no X server with the test extension\n");
        return 1;
    }
    const int screen = DefaultScreen(display);
    const int x = DisplayWidth(display, screen) / 2;
    const int y = DisplayHeight(display, screen) / 2;
    for (int n = 1; n <= count; ++n) {
        std::this_thread::sleep_for(std::chrono::milliseconds(gap));
        const long long at = (long long)std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
        XTestFakeMotionEvent(display, screen, x + (n % 2 == 1 ? 8 : -8), y, 0);
        XSync(display, False);
        std::printf("NUDGE %d %lld\n", n, at);
        std::fflush(stdout);
    }
    XCloseDisplay(display);
    return 0;
}
