#pragma once

// A picture drawn with Cairo written as a PNG file, made for speed over size: the fastest deflate
// level, no row filters, and bands of rows deflated at once on the machine's processors (the file
// is the same however many there are).
// The pixels are those Cairo's writer stores: colours no longer premultiplied (rounded as Cairo
// rounds them, a fully transparent pixel all zero), RGB without alpha when every pixel is opaque.

#include <cstdio>

using cairo_surface_t = struct _cairo_surface;

namespace sim {

// `surface` is an ARGB32 or RGB24 image surface; the PNG goes to `file` and is flushed. Raises
// std::runtime_error with the reason when it cannot be written; a partly written file is left to
// the caller.
void writePngFile(cairo_surface_t* surface, std::FILE* file);

} // namespace sim
