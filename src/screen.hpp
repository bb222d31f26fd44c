#pragma once

// Writers for the fixed parts of a frame. Both write to std::cout and leave
// the flush to the caller, so that a whole frame goes out in one write.

// Homes the cursor, then erases the screen and the terminal's scroll-back.
void clear_screen();

// Draws the six-row UNIX banner, one line feed after each row.
void splash();
