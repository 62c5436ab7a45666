// A package as `install FILE.deb` reads it: the bytes become a file, unpacked into an empty folder.
// A package the device cannot take must be refused with RootRefusal; any other exception escapes
// and counts as a fault, and so does anything written beside the folder.

#include "sim/root/deb_file.h"
#include "sim/root/root_refusal.h"
#include "testing/device_folder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// A folder of this process's own under TMPDIR, removed when the process ends.
const fs::path& scratch() {
    static const ScratchFolder folder("package-fuzz");
    return folder.path();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path deb = scratch() / "input.deb";
    const fs::path into = scratch() / "into";
    std::ofstream(deb, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    fs::remove_all(into);
    fs::create_directory(into);
    try {
        sim::unpackDebFile(deb, into, "amd64");
    } catch (const sim::RootRefusal&) {
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(scratch()))
        if (entry.path() != deb && entry.path() != into) std::abort();
    fs::remove_all(into);
    return 0;
}
