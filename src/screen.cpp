#include "screen.hpp"

#include <iostream>

namespace {

// Cursor to row 1, column 1; erase the whole screen; erase the saved lines.
constexpr const char* clr = "\x1b[H\x1b[2J\x1b[3J";

// The banner: UNIX in full blocks with a double-line shadow. Rows 3 and 4
// are shorter than the rest and are drawn exactly as they stand.
constexpr const char* spl0 = "██╗   ██╗███╗   ██╗██╗██╗  ██╗\n";
constexpr const char* spl1 = "██║   ██║████╗  ██║██║╚██╗██╔╝\n";
constexpr const char* spl2 = "██║   ██║██╔██╗ ██║██║ ╚███╔╝\n";
constexpr const char* spl3 = "██║   ██║██║╚██╗██║██║ ██╔██\n";
constexpr const char* spl4 = "╚██████╔╝██║ ╚████║██║██╔╝ ██╗\n";
constexpr const char* spl5 = " ╚═════╝ ╚═╝  ╚═══╝╚═╝╚═╝  ╚═╝\n";

} // namespace

void clear_screen()
{
    std::cout << clr;
}

void splash()
{
    std::cout << spl0 << spl1 << spl2 << spl3 << spl4 << spl5;
}
