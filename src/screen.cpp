#include "screen.hpp"

#include <iostream>
#include <string_view>

namespace {

// Cursor to row 1, column 1; erase the whole screen; erase the saved lines.
constexpr std::string_view clr = "\x1b[H\x1b[2J\x1b[3J";

// The banner: UNIX in full blocks with a double-line shadow. The third and
// fourth rows (spl2, spl3) are shorter than the rest and are drawn exactly
// as they stand.
constexpr std::string_view spl0 = "██╗   ██╗███╗   ██╗██╗██╗  ██╗\n";
constexpr std::string_view spl1 = "██║   ██║████╗  ██║██║╚██╗██╔╝\n";
constexpr std::string_view spl2 = "██║   ██║██╔██╗ ██║██║ ╚███╔╝\n";
constexpr std::string_view spl3 = "██║   ██║██║╚██╗██║██║ ██╔██\n";
constexpr std::string_view spl4 = "╚██████╔╝██║ ╚████║██║██╔╝ ██╗\n";
constexpr std::string_view spl5 = " ╚═════╝ ╚═╝  ╚═══╝╚═╝╚═╝  ╚═╝\n";

} // namespace

void clear_screen()
{
    std::cout << clr;
}

void splash()
{
    std::cout << spl0 << spl1 << spl2 << spl3 << spl4 << spl5;
}
