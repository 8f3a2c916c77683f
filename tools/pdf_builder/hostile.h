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

// The data under `layers` layers of /FlateDecode, each a zlib stream of stored (uncompressed)
// blocks: a few bytes per layer, and each layer costs a reader an inflater of its own.
std::string flate_layers(std::string_view data, int layers);
// The /Filter array for it.
std::string flate_layers_filter(int layers);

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

// A PDF like object_stream_bomb's whose object stream is instead stored under `layers` layers of
// /FlateDecode: each layer costs qpdf an inflater of its own.
std::string object_stream_in_layers(const std::string& xml, int layers);

// Those four, at sizes that take qpdf past a gigabyte when nothing stops it: for the hostile
// suite and the benchmark.
struct HostileFile {
  const char* name;
  std::function<std::string()> make;
};
std::vector<HostileFile> structure_bombs(const std::string& xml);

// What a damaged PDF lost of its embedded "x.xml". A lost object is overwritten with garbage,
// so its cross-reference entry points into garbage and no repair can find it again; a cut-off
// file is rebuilt by the repair without the objects it lacks.
enum class Damage {
  none,
  file_spec_lost,  // the file specification
  ef_lost,         // the file specification's /EF dictionary
  stream_lost,     // the embedded stream
  startxref_off,   // nothing: only the startxref offset is three bytes off, which qpdf repairs
  cut_off,  // the file ends after the stream: the specification, its /EF, the cross-reference
            // table and the trailer are gone
  // An /EF /UF stream beside the intact /F stream that holds the content: lost (overwritten), or
  // referring to no object in a file that qpdf repairs for its startxref offset.
  uf_lost,
  uf_dangling,
};

// A PDF with a cross-reference table carrying an embedded "x.xml" with the given content, whose
// file specification, /EF dictionary and stream are objects of their own, damaged as given.
std::string damaged_invoice(const std::string& xml, Damage damage);

}  // namespace pdf_builder
