// The thumbnailer a file manager runs for every DDS file it shows:
// `tovrel-thumbnailer IN OUT SIZE`. Only the DDS reader, the box average
// and libpng are linked, so a folder of textures costs little more than
// reading the levels the thumbnails need.
#include <csignal>
#include <string>
#include <vector>

#include "cli/thumbnail_command.h"

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    return makeThumbnail(arguments, "Usage: tovrel-thumbnailer IN OUT.png SIZE");
}
