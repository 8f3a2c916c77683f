#include "zip_archive.h"

#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace standin {
namespace {

[[noreturn]] void bad(const std::string& path, const std::string& what) {
  throw std::runtime_error("zip archive " + path + ": " + what);
}

void put16(std::string& out, unsigned value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

void put32(std::string& out, std::uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

}  // namespace

ZipEntries read_zip(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) bad(path, "cannot be read");
  const std::string data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const auto u16 = [&](std::size_t at) -> std::size_t {
    if (at + 2 > data.size()) bad(path, "is cut short");
    return static_cast<unsigned char>(data[at]) |
           static_cast<std::size_t>(static_cast<unsigned char>(data[at + 1])) << 8;
  };
  const auto u32 = [&u16](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
  const std::size_t end = data.rfind(std::string("PK\x05\x06", 4));
  if (end == std::string::npos) bad(path, "has no central directory");
  ZipEntries entries;
  std::size_t at = u32(end + 16);
  for (std::size_t i = 0; i < u16(end + 10); ++i) {
    const std::size_t method = u16(at + 10);
    const std::size_t packed = u32(at + 20);
    const std::size_t size = u32(at + 24);
    const std::size_t name_length = u16(at + 28);
    const std::size_t local = u32(at + 42);
    const std::size_t start = local + 30 + u16(local + 26) + u16(local + 28);
    if (at + 46 + name_length > data.size() || start + packed > data.size())
      bad(path, "is cut short");
    std::string content(size, '\0');
    if (method == 0 && packed == size) {
      content = data.substr(start, size);
    } else if (method == 8) {
      z_stream stream{};
      if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) bad(path, "cannot inflate");
      stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data() + start));
      stream.avail_in = static_cast<uInt>(packed);
      stream.next_out = reinterpret_cast<Bytef*>(content.data());
      stream.avail_out = static_cast<uInt>(size);
      const int result = inflate(&stream, Z_FINISH);
      inflateEnd(&stream);
      if (result != Z_STREAM_END || stream.avail_out != 0) bad(path, "holds a broken entry");
    } else {
      bad(path, "holds an entry of compression method " + std::to_string(method));
    }
    entries.emplace_back(data.substr(at + 46, name_length), std::move(content));
    at += 46 + name_length + u16(at + 30) + u16(at + 32);
  }
  return entries;
}

void write_zip(const std::string& path, const ZipEntries& entries) {
  std::string body;
  std::string directory;
  for (const auto& [name, content] : entries) {
    const auto crc = static_cast<std::uint32_t>(crc32(
        0, reinterpret_cast<const Bytef*>(content.data()), static_cast<uInt>(content.size())));
    const auto size = static_cast<std::uint32_t>(content.size());
    const auto offset = static_cast<std::uint32_t>(body.size());
    // The fields that local header and directory share: version 2.0, stored, 1 January 1980.
    std::string common;
    put16(common, 20);
    put16(common, 0);
    put16(common, 0);
    put16(common, 0);
    put16(common, 0x21);
    put32(common, crc);
    put32(common, size);
    put32(common, size);
    put16(common, static_cast<unsigned>(name.size()));
    put16(common, 0);
    put32(body, 0x04034b50);
    body += common + name + content;
    put32(directory, 0x02014b50);
    put16(directory, 20);
    directory += common;
    put16(directory, 0);  // comment
    put16(directory, 0);  // disk
    put16(directory, 0);  // internal attributes
    put32(directory, 0);  // external attributes
    put32(directory, offset);
    directory += name;
  }
  std::string end;
  put32(end, 0x06054b50);
  put32(end, 0);
  put16(end, static_cast<unsigned>(entries.size()));
  put16(end, static_cast<unsigned>(entries.size()));
  put32(end, static_cast<std::uint32_t>(directory.size()));
  put32(end, static_cast<std::uint32_t>(body.size()));
  put16(end, 0);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << body << directory << end;
  if (!file.flush()) bad(path, "cannot be written");
}

}  // namespace standin
