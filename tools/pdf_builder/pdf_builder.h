// Builds small PDFs with chosen embedded files, for fixtures and samples.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pdf_builder {

struct Attachment {
  std::string key;                        // the key in the embedded-files name tree
  std::optional<std::string> uf;          // the file specification's /UF, if any
  std::optional<std::string> f;           // its /F, if any
  std::optional<std::string> content;     // the /EF /F stream; none means no /EF at all
  std::optional<std::string> uf_content;  // an /EF /UF stream beside it, if any
  // When set, the content is stored as it is, already encoded, under this /Filter (PDF syntax:
  // "/FlateDecode", "[/FlateDecode /FlateDecode]").
  std::string filter = {};
};

// An attachment whose key, /F and /UF are all `name`.
Attachment attachment(const std::string& name, const std::string& content);

struct Options {
  bool kids = false;       // one /Kids node per attachment instead of one flat /Names array
  bool compress = true;    // Flate-compress the streams
  bool kids_loop = false;  // the tree also lists itself among its /Kids, as hostile files do
  int kids_depth = 0;      // the entries sit at the bottom of a chain of this many /Kids nodes
  // Encrypted (AES-256) with this user password; "" opens without one.
  std::optional<std::string> user_password = {};
};

// The bytes of a one-page PDF carrying the attachments in the given name-tree order.
std::string make_pdf(const std::vector<Attachment>& attachments, const Options& options = {});

void write_file(const std::filesystem::path& path, const std::string& bytes);

}  // namespace pdf_builder
