// Ends the modal loops of the user-interface thread when the program must end while one runs:
// a termination signal that arrives while a message box or a dialog waits for the user closes
// the program in order from inside that box's loop, and the box would otherwise keep the
// process alive until it is killed.
#pragma once

class QObject;

namespace platform::ui {

// Closes every open modal window as if cancelled, now and whenever another one opens while
// context lives; context itself (the main window) is left alone.
void EndModalLoops(QObject* context);

}  // namespace platform::ui
