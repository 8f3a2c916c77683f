// Pieces of hostile and broken PDFs: data that inflates far beyond its size, image data that
// must never be decoded, and object layouts that no honest writer produces.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pdf_builder {

// A zlib (/FlateDecode) stream of data.
std::string flate(std::string_view data);

// A zlib stream that inflates to `size` zero bytes, made without ever holding them: a few KB
// per MiB of output.
std::string flate_of_zeros(std::uint64_t size);

// The start of a baseline JPEG claiming width x height pixels (enough for a decoder to set out
// to allocate them).
std::string jpeg_header(int width, int height);

// A PDF whose catalog (carrying an embedded "x.xml" with the given content) lies in one of two
// object streams, each of whose /Length lies in the other.
std::string object_streams_in_a_loop(const std::string& xml);

}  // namespace pdf_builder
