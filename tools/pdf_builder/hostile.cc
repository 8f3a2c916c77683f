#include "hostile.h"

#include <zlib.h>

#include <cstdio>
#include <map>
#include <stdexcept>
#include <vector>

namespace pdf_builder {

namespace {

constexpr std::uint64_t chunk = std::uint64_t{1} << 20;

// Deflates data with a full flush, so the blocks written stand alone and can be repeated.
std::string deflate_blocks(z_stream& z, std::string_view data, int flush) {
  std::string out;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  char buffer[16384];
  do {
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof buffer;
    if (deflate(&z, flush) == Z_STREAM_ERROR) throw std::runtime_error("deflate failed");
    out.append(buffer, sizeof buffer - z.avail_out);
  } while (z.avail_out == 0);
  return out;
}

// The raw deflate blocks (no zlib header) for `size` zeros, standing alone.
std::string zero_blocks(std::uint64_t size) {
  z_stream z{};
  if (deflateInit(&z, Z_BEST_COMPRESSION) != Z_OK) throw std::runtime_error("deflateInit failed");
  const std::string zeros(static_cast<std::size_t>(size), '\0');
  auto blocks = deflate_blocks(z, zeros, Z_FULL_FLUSH);
  deflateEnd(&z);
  return blocks.substr(2);  // the zlib header
}

}  // namespace

std::string flate(std::string_view data) {
  z_stream z{};
  // The fastest level: the deepest searches take seconds on the repetitive data of a bomb.
  if (deflateInit(&z, Z_BEST_SPEED) != Z_OK) throw std::runtime_error("deflateInit failed");
  auto out = deflate_blocks(z, data, Z_FINISH);
  deflateEnd(&z);
  return out;
}

std::string flate_of_zeros(std::uint64_t size) {
  // A zlib header, the blocks of one MiB of zeros repeated, those of the rest, an empty final
  // block, and the checksum of everything.
  std::string out = flate("").substr(0, 2);
  const auto whole = zero_blocks(chunk);
  const std::string zeros(chunk, '\0');
  const auto chunk_adler =
      adler32(1, reinterpret_cast<const Bytef*>(zeros.data()), static_cast<uInt>(chunk));
  uLong total = adler32(0, nullptr, 0);
  for (std::uint64_t i = 0; i < size / chunk; ++i) {
    out += whole;
    total = adler32_combine(total, chunk_adler, static_cast<z_off_t>(chunk));
  }
  if (const auto rest = size % chunk; rest > 0) {
    out += zero_blocks(rest);
    total = adler32_combine(
        total, adler32(1, reinterpret_cast<const Bytef*>(zeros.data()), static_cast<uInt>(rest)),
        static_cast<z_off_t>(rest));
  }
  out += std::string("\x03\x00", 2);
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((total >> shift) & 0xFF);
  return out;
}

std::string jpeg_header(int width, int height) {
  std::string out = "\xFF\xD8";                   // start of image
  out += std::string("\xFF\xC0\x00\x0B\x08", 5);  // baseline frame, 8 bits
  out += static_cast<char>(height >> 8);
  out += static_cast<char>(height & 0xFF);
  out += static_cast<char>(width >> 8);
  out += static_cast<char>(width & 0xFF);
  out += std::string("\x01\x01\x11\x00", 4);  // one component
  out += "\xFF\xD9";                          // end of image
  return out;
}

std::string object_streams_in_a_loop(const std::string& xml) {
  // Object 1 (the catalog) and object 13 (a length) lie in object stream 10; object 2 (the
  // pages) and object 12 lie in object stream 11. Stream 10's /Length is 12, stream 11's is 13.
  const auto object_stream = [](const std::vector<std::pair<int, std::string>>& objects) {
    std::string header, body;
    for (const auto& [number, text] : objects) {
      header += std::to_string(number) + " " + std::to_string(body.size()) + " ";
      body += text + "\n";
    }
    return std::pair{header, header + body};
  };
  const auto [header_10, data_10] = object_stream(
      {{1,
        "<< /Type /Catalog /Pages 2 0 R /Names << /EmbeddedFiles << /Names [(x.xml) << /Type "
        "/Filespec /F (x.xml) /EF << /F 3 0 R >> >>] >> >> >>"},
       {13, "000000"}});
  const auto [header_11, data_11] =
      object_stream({{2, "<< /Type /Pages /Kids [] /Count 0 >>"}, {12, "000000"}});
  // The lengths hold their true values, written in a fixed width, so only the loop stands in
  // the way.
  const auto padded = [](std::size_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "%06zu", value);
    return std::string(text);
  };
  auto fixed_10 = data_10, fixed_11 = data_11;
  fixed_10.replace(fixed_10.rfind("000000"), 6, padded(data_11.size()));
  fixed_11.replace(fixed_11.rfind("000000"), 6, padded(data_10.size()));

  std::string pdf = "%PDF-1.5\n%\xE2\xE3\xCF\xD3\n";
  std::map<int, std::size_t> offsets;
  const auto add = [&](int number, const std::string& dictionary, const std::string& data) {
    offsets[number] = pdf.size();
    pdf += std::to_string(number) + " 0 obj\n" + dictionary + "\nstream\n" + data +
           "\nendstream\nendobj\n";
  };
  add(3, "<< /Type /EmbeddedFile /Length " + std::to_string(xml.size()) + " >>", xml);
  add(10, "<< /Type /ObjStm /N 2 /First " + std::to_string(header_10.size()) + " /Length 12 0 R >>",
      fixed_10);
  add(11, "<< /Type /ObjStm /N 2 /First " + std::to_string(header_11.size()) + " /Length 13 0 R >>",
      fixed_11);

  // A cross-reference stream: type, field 2 (offset or object stream), field 3 (generation or
  // index), with widths 1, 4 and 2.
  constexpr int size = 21;
  std::string entries;
  const auto entry = [&](int type, std::uint64_t field2, int field3) {
    entries += static_cast<char>(type);
    for (int shift = 24; shift >= 0; shift -= 8)
      entries += static_cast<char>((field2 >> shift) & 0xFF);
    entries += static_cast<char>((field3 >> 8) & 0xFF);
    entries += static_cast<char>(field3 & 0xFF);
  };
  const std::map<int, std::pair<int, int>> compressed = {
      {1, {10, 0}}, {13, {10, 1}}, {2, {11, 0}}, {12, {11, 1}}};
  offsets[20] = pdf.size();
  for (int number = 0; number < size; ++number) {
    if (const auto in = compressed.find(number); in != compressed.end())
      entry(2, static_cast<std::uint64_t>(in->second.first), in->second.second);
    else if (const auto at = offsets.find(number); at != offsets.end())
      entry(1, at->second, 0);
    else
      entry(0, 0, number == 0 ? 65535 : 0);
  }
  pdf += "20 0 obj\n<< /Type /XRef /Size " + std::to_string(size) +
         " /W [1 4 2] /Root 1 0 R /Length " + std::to_string(entries.size()) + " >>\nstream\n" +
         entries + "\nendstream\nendobj\nstartxref\n" + std::to_string(offsets[20]) + "\n%%EOF\n";
  return pdf;
}

}  // namespace pdf_builder
