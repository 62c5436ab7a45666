/*
 * Loads the painting module from the folder of the running program on the first call of
 * painterModule() and keeps the table of functions it answers.
 */
#include "sim/process/painter_module.h"

#include <dlfcn.h>
#include <filesystem>
#include <stdexcept>

namespace sim {

namespace {

const PainterModule* loadPainterModule() {
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    std::string path = (self.parent_path() / painterModuleName).string();
    // Kept for the life of the process: pictures are taken again and again.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) throw std::runtime_error(std::string("cannot load the painter: ") + dlerror());
    using Entry = const PainterModule* (*)();
    auto entry = reinterpret_cast<Entry>(dlsym(module, painterModuleEntry));
    if (!entry) throw std::runtime_error(std::string("not a painter module: ") + path);
    return entry();
}

} // namespace

const PainterModule& painterModule() {
    // A load that throws leaves the static unset, so the next call tries again; after a success
    // the module is not loaded again.
    static const PainterModule* module = loadPainterModule();
    return *module;
}

} // namespace sim
