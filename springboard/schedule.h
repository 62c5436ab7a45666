#pragma once

// The dark appearance of the alert window: always, never, or on a daily schedule from "fromDate"
// to "tillDate" in the preferences file, read afresh at every check so a changed schedule counts at
// once.

// YES for the dark appearance: `darkMode` 1 always; 2 when the device's local time of day lies in
// the schedule, both ends included, across midnight when the start is later than the end; any
// other value never.
bool darkModeAlert();
