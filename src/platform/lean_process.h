#pragma once

// Settings for a program that sits in the tray all week: before anything else is allocated, it
// keeps the heap close to what is in use and compiles no regular expression to machine code.
void keepProcessLean();
