// Binds the program's message box to a real one: a warning box captioned
// "Tevrin" with a plain "OK" button, modal to the dialog that runs (else the
// active window, else the main window).
#pragma once

void BindMessageBoxToQt();
