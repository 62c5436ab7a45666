// A pane's specifier list is outside input the Settings app reads from an installed bundle: the
// bytes become its Root.plist (any property list, or anything else), and the app makes the pane's
// page and every list row's page of items from it, with the values the preferences file holds.

#include "fuzz/fuzz_device.h"
#include "platform/frameworks/settings/settings_pages.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace {

constexpr const char* bundle = "/Library/PreferenceBundles/Fuzz.bundle";

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::FuzzDevice::shared().boot();
    std::filesystem::create_directories(fuzz::FuzzDevice::shared().hostPath(bundle));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzDevice::shared().writeFile(std::string(bundle) + "/Root.plist", data, size);
    using namespace frameworks::settings;
    SpecifierList list = readSpecifierList(bundle);
    // A pane's controller answers its data sources with whatever it likes: here, the list itself.
    DataSource source = [&](const std::string&) { return list.items; };
    panePage("Fuzz", list, source);
    for (const foundation::Value& item : list.items)
        if (const foundation::Dictionary* specifier = item.dictionary())
            itemsPage("Fuzz", *specifier, list, source);
    return 0;
}
