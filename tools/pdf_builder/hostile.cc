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

// The raw deflate blocks (no zlib header) for data, standing alone.
std::string raw_blocks(std::string_view data) {
  z_stream z{};
  if (deflateInit(&z, Z_BEST_COMPRESSION) != Z_OK) throw std::runtime_error("deflateInit failed");
  auto blocks = deflate_blocks(z, data, Z_FULL_FLUSH);
  deflateEnd(&z);
  return blocks.substr(2);  // the zlib header
}

uLong adler_of(std::string_view data) {
  return adler32(1, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
}

// A PDF written object by object, each at a known offset.
struct RawPdf {
  std::string bytes = "%PDF-1.5\n%\xE2\xE3\xCF\xD3\n";
  std::map<int, std::size_t> offsets;

  void add(int number, const std::string& text) {
    offsets[number] = bytes.size();
    bytes += std::to_string(number) + " 0 obj\n" + text + "\nendobj\n";
  }
  void add_stream(int number, const std::string& dictionary, const std::string& data) {
    add(number, dictionary + "\nstream\n" + data + "\nendstream");
  }
};

// An object stream's header and body for the given objects.
std::pair<std::string, std::string> object_stream(
    const std::vector<std::pair<int, std::string>>& objects) {
  std::string header, body;
  for (const auto& [number, text] : objects) {
    header += std::to_string(number) + " " + std::to_string(body.size()) + " ";
    body += text + "\n";
  }
  return {header, header + body};
}

// The entries of a cross-reference stream with widths 1, 4 and 2 for objects 0 to size - 1:
// those in `compressed` lie in the object stream and at the index given, those with an offset
// lie there, the rest are free.
std::string xref_stream_entries(int size, const std::map<int, std::size_t>& offsets,
                                const std::map<int, std::pair<int, int>>& compressed = {}) {
  std::string entries;
  const auto entry = [&](int type, std::uint64_t field2, int field3) {
    entries += static_cast<char>(type);
    for (int shift = 24; shift >= 0; shift -= 8)
      entries += static_cast<char>((field2 >> shift) & 0xFF);
    entries += static_cast<char>((field3 >> 8) & 0xFF);
    entries += static_cast<char>(field3 & 0xFF);
  };
  for (int number = 0; number < size; ++number) {
    if (const auto in = compressed.find(number); in != compressed.end())
      entry(2, static_cast<std::uint64_t>(in->second.first), in->second.second);
    else if (const auto at = offsets.find(number); at != offsets.end())
      entry(1, at->second, 0);
    else
      entry(0, 0, number == 0 ? 65535 : 0);
  }
  return entries;
}

void end_with_xref_stream(RawPdf& pdf, int number, const std::string& filter,
                          const std::string& data) {
  const auto at = pdf.bytes.size();
  pdf.add_stream(number,
                 "<< /Type /XRef /Size " + std::to_string(number + 1) + " /W [1 4 2] /Root 1 0 R" +
                     filter + " /Length " + std::to_string(data.size()) + " >>",
                 data);
  pdf.bytes += "startxref\n" + std::to_string(at) + "\n%%EOF\n";
}

const char* const catalog =
    "<< /Type /Catalog /Pages 2 0 R /Names << /EmbeddedFiles << /Names [(x.xml) << /Type "
    "/Filespec /F (x.xml) /EF << /F 3 0 R >> >>] >> >> >>";
const char* const pages = "<< /Type /Pages /Kids [] /Count 0 >>";

void add_xml(RawPdf& pdf, const std::string& xml) {
  pdf.add_stream(3, "<< /Type /EmbeddedFile /Length " + std::to_string(xml.size()) + " >>", xml);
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

std::string flate_layers(std::string_view data, int layers) {
  std::string out(data);
  for (int i = 0; i < layers; ++i) {
    z_stream z{};
    if (deflateInit(&z, Z_NO_COMPRESSION) != Z_OK) throw std::runtime_error("deflateInit failed");
    out = deflate_blocks(z, out, Z_FINISH);
    deflateEnd(&z);
  }
  return out;
}

std::string flate_layers_filter(int layers) {
  std::string filters = "[";
  for (int i = 0; i < layers; ++i) filters += "/FlateDecode ";
  filters += "]";
  return filters;
}

std::string flate_of_zeros(std::uint64_t size, std::string_view prefix) {
  // A zlib header, the blocks of the prefix, those of one MiB of zeros repeated, those of the
  // rest, an empty final block, and the checksum of everything.
  std::string out = flate("").substr(0, 2);
  uLong total = adler32(0, nullptr, 0);
  if (!prefix.empty()) {
    out += raw_blocks(prefix);
    total = adler32_combine(total, adler_of(prefix), static_cast<z_off_t>(prefix.size()));
  }
  const std::string zeros(chunk, '\0');
  const auto whole = raw_blocks(zeros);
  const auto chunk_adler = adler_of(zeros);
  for (std::uint64_t i = 0; i < size / chunk; ++i) {
    out += whole;
    total = adler32_combine(total, chunk_adler, static_cast<z_off_t>(chunk));
  }
  if (const auto rest = size % chunk; rest > 0) {
    const std::string_view tail(zeros.data(), static_cast<std::size_t>(rest));
    out += raw_blocks(tail);
    total = adler32_combine(total, adler_of(tail), static_cast<z_off_t>(rest));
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
  const auto [header_10, data_10] = object_stream({{1, catalog}, {13, "000000"}});
  const auto [header_11, data_11] = object_stream({{2, pages}, {12, "000000"}});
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

  RawPdf pdf;
  add_xml(pdf, xml);
  pdf.add_stream(
      10, "<< /Type /ObjStm /N 2 /First " + std::to_string(header_10.size()) + " /Length 12 0 R >>",
      fixed_10);
  pdf.add_stream(
      11, "<< /Type /ObjStm /N 2 /First " + std::to_string(header_11.size()) + " /Length 13 0 R >>",
      fixed_11);
  end_with_xref_stream(
      pdf, 20, "",
      xref_stream_entries(21, pdf.offsets,
                          {{1, {10, 0}}, {13, {10, 1}}, {2, {11, 0}}, {12, {11, 1}}}));
  return pdf.bytes;
}

std::string object_stream_bomb(const std::string& xml, std::uint64_t size) {
  const auto [header, data] = object_stream({{1, catalog}, {2, pages}});
  const auto inflating = flate_of_zeros(size, data);
  RawPdf pdf;
  add_xml(pdf, xml);
  pdf.add_stream(10,
                 "<< /Type /ObjStm /N 2 /First " + std::to_string(header.size()) +
                     " /Filter /FlateDecode /Length " + std::to_string(inflating.size()) + " >>",
                 inflating);
  end_with_xref_stream(pdf, 20, "",
                       xref_stream_entries(21, pdf.offsets, {{1, {10, 0}}, {2, {10, 1}}}));
  return pdf.bytes;
}

std::string object_stream_in_layers(const std::string& xml, int layers) {
  const auto [header, data] = object_stream({{1, catalog}, {2, pages}});
  const auto layered = flate_layers(data, layers);
  RawPdf pdf;
  add_xml(pdf, xml);
  pdf.add_stream(10,
                 "<< /Type /ObjStm /N 2 /First " + std::to_string(header.size()) + " /Filter " +
                     flate_layers_filter(layers) + " /Length " + std::to_string(layered.size()) +
                     " >>",
                 layered);
  end_with_xref_stream(pdf, 20, "",
                       xref_stream_entries(21, pdf.offsets, {{1, {10, 0}}, {2, {10, 1}}}));
  return pdf.bytes;
}

std::string damaged_invoice(const std::string& xml, Damage damage) {
  // In the file in the order of their numbers: the catalog, the pages, a page (a repair wants
  // one to find), the stream, the file specification, its /EF.
  RawPdf pdf;
  pdf.add(1,
          "<< /Type /Catalog /Pages 2 0 R /Names << /EmbeddedFiles << /Names [(x.xml) 5 0 R] >> "
          ">> >>");
  pdf.add(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>");
  pdf.add_stream(4, "<< /Type /EmbeddedFile /Length " + std::to_string(xml.size()) + " >>", xml);
  pdf.add(5, "<< /Type /Filespec /F (x.xml) /UF (x.xml) /EF 6 0 R >>");
  pdf.add(6, damage == Damage::uf_lost       ? "<< /UF 7 0 R /F 4 0 R >>"
             : damage == Damage::uf_dangling ? "<< /UF 9 0 R /F 4 0 R >>"
                                             : "<< /F 4 0 R >>");
  const int objects = damage == Damage::uf_lost ? 7 : 6;
  if (damage == Damage::uf_lost) pdf.add_stream(7, "<< /Type /EmbeddedFile /Length 6 >>", "<lost>");
  if (damage == Damage::cut_off) return pdf.bytes.substr(0, pdf.offsets[5]);
  const auto lost = damage == Damage::file_spec_lost ? 5
                    : damage == Damage::ef_lost      ? 6
                    : damage == Damage::stream_lost  ? 4
                    : damage == Damage::uf_lost      ? 7
                                                     : 0;
  if (lost != 0) {
    // From the object's first byte to the next one's, nothing a repair could take for an object.
    const auto from = pdf.offsets[lost];
    const auto next = pdf.offsets.upper_bound(lost);
    const auto to = next != pdf.offsets.end() ? next->second : pdf.bytes.size();
    for (auto at = from; at < to; ++at) pdf.bytes[at] = "garbage\n"[(at - from) % 8];
  }
  const auto at = pdf.bytes.size();
  pdf.bytes += "xref\n0 " + std::to_string(objects + 1) + "\n0000000000 65535 f \n";
  for (int number = 1; number <= objects; ++number) {
    char entry[21];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", pdf.offsets[number]);
    pdf.bytes += std::string(entry, 20);
  }
  const bool off = damage == Damage::startxref_off || damage == Damage::uf_dangling;
  const auto startxref = off ? at + 3 : at;
  pdf.bytes += "trailer\n<< /Size " + std::to_string(objects + 1) + " /Root 1 0 R >>\nstartxref\n" +
               std::to_string(startxref) + "\n%%EOF\n";
  return pdf.bytes;
}

std::string xref_stream_bomb(const std::string& xml, std::uint64_t size) {
  RawPdf pdf;
  pdf.add(1, catalog);
  pdf.add(2, pages);
  add_xml(pdf, xml);
  // Zeros are free entries: past the true ones, the stream lists nothing but more of them.
  end_with_xref_stream(pdf, 20, " /Filter /FlateDecode",
                       flate_of_zeros(size, xref_stream_entries(21, pdf.offsets)));
  return pdf.bytes;
}

std::string xref_table_of(const std::string& xml, int count) {
  RawPdf pdf;
  pdf.add(1, catalog);
  pdf.add(2, pages);
  add_xml(pdf, xml);
  const auto at = pdf.bytes.size();
  const auto entry = [](std::size_t offset, const char* kind) {
    char text[21];
    std::snprintf(text, sizeof text, "%010zu 00000 %s\n", offset, kind);
    return std::string(text, 20);
  };
  pdf.bytes += "xref\n0 " + std::to_string(count) + "\n";
  pdf.bytes.reserve(pdf.bytes.size() + std::size_t{20} * static_cast<std::size_t>(count) + 100);
  pdf.bytes += "0000000000 65535 f \n";
  // Every object past the true ones claims the catalog's place.
  for (int number = 1; number < count; ++number) {
    const auto known = pdf.offsets.find(number);
    pdf.bytes += entry(known != pdf.offsets.end() ? known->second : pdf.offsets[1], "n ");
  }
  pdf.bytes += "trailer\n<< /Size " + std::to_string(count) + " /Root 1 0 R >>\nstartxref\n" +
               std::to_string(at) + "\n%%EOF\n";
  return pdf.bytes;
}
std::vector<HostileFile> structure_bombs(const std::string& xml) {
  return {
      {"object-stream-bomb.pdf", [xml] { return object_stream_bomb(xml, std::uint64_t{4} << 30); }},
      {"xref-stream-bomb.pdf", [xml] { return xref_stream_bomb(xml, std::uint64_t{1} << 30); }},
      {"xref-table.pdf", [xml] { return xref_table_of(xml, 10'000'000); }},
      {"object-stream-layers.pdf", [xml] { return object_stream_in_layers(xml, 8'000); }},
  };
}

}  // namespace pdf_builder
