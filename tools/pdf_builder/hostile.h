// Pieces of hostile and broken PDFs: data that inflates far beyond its size, image data that
// must never be decoded, and object layouts that no honest writer produces.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pdf_builder {

// A zlib (/FlateDecode) stream of data.
std::string flate(std::string_view data);

// A zlib stream that inflates to the prefix followed by `size` zero bytes, made without ever
// holding them: a few KB per MiB of output.
std::string flate_of_zeros(std::uint64_t size, std::string_view prefix = {});

// The start of a baseline JPEG claiming width x height pixels (enough for a decoder to set out
// to allocate them).
std::string jpeg_header(int width, int height);

// A PDF whose catalog (carrying an embedded "x.xml" with the given content) lies in one of two
// object streams, each of whose /Length lies in the other.
std::string object_streams_in_a_loop(const std::string& xml);

// PDFs carrying an embedded "x.xml" with the given content whose own structure is the bomb:
// the object stream holding the catalog goes on with `size` zero bytes once inflated; the
// cross-reference stream goes on with `size` zero bytes (free entries) once inflated; the
// cross-reference table lists `count` objects, all but the true ones at the catalog's place.
std::string object_stream_bomb(const std::string& xml, std::uint64_t size);
std::string xref_stream_bomb(const std::string& xml, std::uint64_t size);
std::string xref_table_of(const std::string& xml, int count);

// Those three, at sizes that take qpdf past a gigabyte when nothing stops it: for the hostile
// suite and the benchmark.
struct HostileFile {
  const char* name;
  std::function<std::string()> make;
};
std::vector<HostileFile> structure_bombs(const std::string& xml);

}  // namespace pdf_builder
