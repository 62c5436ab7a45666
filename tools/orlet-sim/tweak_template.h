#pragma once

// The files of `new tweak`'s template (template/), built into orlet-sim from their own sources.

#include <span>

namespace sim {

struct TemplateFile {
    const char* path; // relative to template/
    const char* text; // with @NAME@, @BUNDLE@… for `new tweak` to fill in
};

std::span<const TemplateFile> tweakTemplate();

} // namespace sim
