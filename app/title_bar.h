// The window's title bar drawn dark or light to match the program's look.
#pragma once

#include <string>

struct SDL_Window;

namespace fotarium::app {

// Asks the window manager for the dark or light title bar. False where the window is
// not an X11 window (Wayland draws its own frame); nothing else can fail visibly.
bool set_title_bar_variant(SDL_Window* window, bool dark);

// The variant last set on the window ("dark", "light"), empty when none or not on X11.
std::string title_bar_variant(SDL_Window* window);

}  // namespace fotarium::app
