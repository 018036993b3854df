// Binds the program's message box to a real one: a warning box captioned
// "Tevrin" with an OK button, over the active window.
#pragma once

void BindMessageBoxToQt();
