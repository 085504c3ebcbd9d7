#pragma once

// Resource numbers shared by the program and its resource script.
#define VOIDPIN_MAIN_ICON 1
