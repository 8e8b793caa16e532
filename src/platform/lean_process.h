#pragma once

// Settings for a program that sits in the tray all week, made first thing in main: the heap stays
// close to what is in use, and no regular expression is compiled to machine code.
void keepProcessLean();
