// OrletBannerUI: loaded into every process its filter names, it does its work in the Messages
// notification extension only, where its start-up routine creates the banner's controller class.

#include "bannerui/tweak.h"

__attribute__((constructor)) static void OrletBannerUIInitialize() {
    OrletBannerUIStartup();
}
