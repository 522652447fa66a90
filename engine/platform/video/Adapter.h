#pragma once
// Who draws: the identity of the display adapter as the 3-D capability test
// reads it, and the date of the file that carries its driver. On this
// platform the "adapter" is the renderer a backend draws its 3-D devices
// with; its description names it (for instance "sdl opengl"), and the
// driver is the library that implements it. An adapter that draws in
// software (SDL's software renderer, or a 3-D interface over a software
// rasteriser) says so: it has no 3-D hardware behind it.
#include <cstdint>
#include <string>
#include <string_view>

namespace Jorl::Platform {

struct AdapterIdentifier {
    uint8_t guid[16] = {};
    std::string driver;      // file of the driver; a bare name lies in SystemLibraryFolder
    std::string description; // what the video-card lists are matched against
    bool software = false;   // draws in software
};

// Whether the renderer a 3-D interface names (OpenGL's renderer string, for
// instance) is a software rasteriser.
bool IsSoftwareRasteriser(std::string_view renderer);

// A stable 16-byte identifier for an adapter described by the text.
void AdapterGuidFromText(std::string_view text, uint8_t out[16]);

// Where drivers named without a folder are looked for.
std::string SystemLibraryFolder();

// The year (UTC) of the last write of a regular file; 0 when the file
// cannot be read or is not a regular file.
int FileLastWriteYear(const std::string& path);

} // namespace Jorl::Platform
