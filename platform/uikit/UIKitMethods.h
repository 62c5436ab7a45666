#pragma once

// Sets UIKit up for a process: its classes in the runtime, and no windows, animations, remote
// views or pending layout, the interface in portrait and the screen as the device has it.
void registerUIKitClasses();
