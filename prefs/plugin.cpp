// OrletPrefs: loaded by Settings when Orlet's pane opens; its load-time routine makes the pane's
// controller class.

#include "prefs/pane.h"

__attribute__((constructor)) static void OrletPrefsInitialize() {
    OrletPrefsStartup();
}
