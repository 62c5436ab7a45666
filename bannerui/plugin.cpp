// OrletBannerUI: loaded into the Messages notification extension. Its controller comes with the
// banner controls; until then the plug-in loads and does nothing.
