#include "screen.hpp"

#include <cstdint>
#include <ctime>
#include <iostream>
#include <string_view>
#include <unistd.h>

namespace {

// Shown on the line under the banner, before the seconds since the epoch.
constexpr std::string_view label = "UNIX Timestamp: ";

// The clock is read after the banner is out, so the value is that of the
// moment it is drawn. std::endl's flush hands the whole frame to the
// destination at once; on a file or a pipe that is a single write.
void draw_frame()
{
    clear_screen();
    splash();
    const std::int64_t now = std::time(nullptr);
    std::cout << '\n' << label << now << '\n' << std::endl;
}

} // namespace

// Arguments are ignored. A signal is the only way out; the last frame stays
// on the screen. Failed writes leave std::cout failed and the loop silent.
int main()
{
    for (;;) {
        draw_frame();
        sleep(1);
    }
}
