#pragma once

// The images Orlet shows, at the point sizes of the places that show them: the alert's battery
// icon (30 × 30) and charging bolt (20 × 20), the brightness row's two suns (20 × 20) and the
// banner's section icon (20 × 20). The bolt and the suns are drawn as templates: only their shape
// counts, the view tints them.

#include "canvas.h"

#include <vector>

namespace assets {

const std::vector<Picture>& orletImages();
// The platform's own images, which the device installs as
// "/System/Library/PrivateFrameworks/BulletinBoard.framework": each bulletin section's icon.
const std::vector<Picture>& systemImages();
// The icons of Orlet's settings pane, which go into its preference bundle: its row in Settings
// (29 × 29).
const std::vector<Picture>& paneImages();
// The icons of the Settings app's own rows (29 × 29), each its colour with a white glyph, which the
// device installs as its Preferences framework's "SystemIcons".
const std::vector<Picture>& settingsImages();

} // namespace assets
