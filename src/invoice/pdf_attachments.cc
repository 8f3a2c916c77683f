#include "invoice/pdf_attachments.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFLogger.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <set>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "invoice/text.h"

namespace {

// An embedded file: a name with the content streams of every file specification that carries
// it, in the name tree's order.
struct Entry {
  std::string name;
  std::vector<QPDFObjectHandle> contents;
};

struct EmbeddedFiles {
  std::vector<Entry> entries;  // in the order in which each name first appears
  std::unordered_map<std::string, std::size_t> index;
};

// Name trees in real files are a few levels deep; a hostile one must not exhaust the stack.
constexpr int max_tree_depth = 64;

std::string text_of(QPDFObjectHandle object) { return object.getUTF8Value(); }

std::string entry_name(const std::string& key, QPDFObjectHandle file_spec) {
  for (const char* field : {"/UF", "/F"}) {
    if (auto name = file_spec.getKey(field); name.isString()) return text_of(name);
  }
  return key;
}

// The embedded stream of a file specification; a null handle when it has none, which makes the
// specification no embedded file at all.
QPDFObjectHandle content_stream(QPDFObjectHandle file_spec) {
  if (!file_spec.isDictionary()) return {};
  auto streams = file_spec.getKey("/EF");
  if (!streams.isDictionary()) return {};
  for (const char* field : {"/UF", "/F"}) {
    if (auto stream = streams.getKey(field); stream.isStream()) return stream;
  }
  return {};
}

void add(EmbeddedFiles& files, std::string name, QPDFObjectHandle content) {
  const auto [known, added] = files.index.try_emplace(name, files.entries.size());
  if (added) files.entries.push_back({std::move(name), {}});
  files.entries[known->second].contents.push_back(content);
}

// Walks the name tree in its own order: a node's /Names pairs, then its /Kids.
void walk(QPDFObjectHandle node, int depth, std::set<QPDFObjGen>& seen, EmbeddedFiles& files) {
  if (!node.isDictionary() || depth > max_tree_depth) return;
  if (node.isIndirect() && !seen.insert(node.getObjGen()).second) return;  // a loop
  if (auto names = node.getKey("/Names"); names.isArray()) {
    const int count = names.getArrayNItems();
    for (int i = 0; i + 1 < count; i += 2) {
      auto key = names.getArrayItem(i);
      if (!key.isString()) continue;
      auto file_spec = names.getArrayItem(i + 1);
      if (auto content = content_stream(file_spec); content.isStream())
        add(files, entry_name(text_of(key), file_spec), content);
    }
  }
  if (auto kids = node.getKey("/Kids"); kids.isArray()) {
    for (auto kid : kids.aitems()) walk(kid, depth + 1, seen, files);
  }
}

EmbeddedFiles embedded_files(QPDF& pdf) {
  EmbeddedFiles files;
  auto names = pdf.getRoot().getKey("/Names");
  if (!names.isDictionary()) return files;
  std::set<QPDFObjGen> seen;
  walk(names.getKey("/EmbeddedFiles"), 0, seen, files);
  return files;
}

std::string decoded(QPDFObjectHandle stream) {
  const auto data = stream.getStreamData(qpdf_dl_all);
  return {reinterpret_cast<const char*>(data->getBuffer()), data->getSize()};
}

// qpdf's warnings would land on our standard error; they are noise to the user, and anything
// that stops the file still arrives as an exception.
void open_quietly(QPDF& pdf, const std::filesystem::path& path) {
  // qpdf would only report a failed read here.
  if (std::error_code error; std::filesystem::is_directory(path, error))
    throw std::runtime_error(path_to_utf8(path) + ": is a folder, not a PDF file");
  auto logger = QPDFLogger::create();
  logger->setInfo(logger->discard());
  logger->setWarn(logger->discard());
  logger->setError(logger->discard());
  pdf.setLogger(logger);
  pdf.setSuppressWarnings(true);
  pdf.processFile(path_to_utf8(path).c_str());
}

}  // namespace

std::optional<std::string> last_xml_attachment(const std::filesystem::path& path) {
  QPDF pdf;
  open_quietly(pdf, path);
  const Entry* chosen = nullptr;
  const auto files = embedded_files(pdf);
  for (const auto& entry : files.entries) {
    if (ends_with_ignoring_case(entry.name, ".xml")) chosen = &entry;
  }
  if (chosen == nullptr) return std::nullopt;
  return decoded(chosen->contents.front());
}
