#include "invoice/pdf_attachments.h"

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFLogger.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "invoice/ignoring_case.h"
#include "invoice/regular_file.h"
#include "invoice/utf8_path.h"

namespace {

// PDFs up to this size are read whole and parsed from memory, which spares qpdf's many small
// reads and seeks; a larger one is read from the disk, so it is never held whole.
constexpr std::uint64_t max_memory_file_size = std::uint64_t{256} << 20;

// Real invoices are stored under one filter or two; each layer costs an inflater of its own, so
// thousands of them would cost hundreds of MB before a byte comes out.
constexpr int max_filters = 8;

// One file specification's embedded stream, or a null handle where it has none. `repaired` says
// whether qpdf's repair of a damaged file touched the specification, its /EF or its stream, and
// `warnings` is the index of qpdf's first warning about that (or of the file's first, where the
// whole file was rebuilt before).
struct Content {
  QPDFObjectHandle stream;
  std::size_t warnings = 0;
  bool repaired = false;
};

// An embedded file: a name with the contents of every file specification that carries it, in
// the name tree's order.
struct Entry {
  std::string name;
  std::vector<Content> contents;
};

struct EmbeddedFiles {
  std::vector<Entry> entries;  // in the order in which each name first appears
  std::unordered_map<std::string, std::size_t> index;
};

std::string text_of(QPDFObjectHandle object) { return object.getUTF8Value(); }

std::string entry_name(const std::string& key, QPDFObjectHandle file_spec) {
  for (const char* field : {"/UF", "/F"}) {
    if (auto name = file_spec.getKey(field); name.isString()) return text_of(name);
  }
  return key;
}

// The embedded stream of a file specification. qpdf resolves objects as they are first used and
// repairs the file where one is damaged, dropping what it cannot recover: with a warning while
// it is resolved, or, where the whole file was rebuilt before, leaving the reference without its
// object. Either, on the way to this stream, is damage of its own, told from the rest of the
// file's. The stream is judged by the objects that gave it, the specification, its /EF and the
// field taken: a damaged /UF passed over for an intact /F costs the content nothing.
Content content_of(QPDF& pdf, QPDFObjectHandle file_spec) {
  const auto resolved = [](QPDFObjectHandle object, bool& dangling) {
    if (object.isIndirect() && object.isNull()) dangling = true;
    return object;
  };
  // qpdf warned while resolving them (its first warning then at `warned`), or one of them refers
  // to no object in a file that qpdf had to repair.
  const auto judged = [&pdf](QPDFObjectHandle stream, std::optional<std::size_t> warned,
                             bool dangling) {
    if (warned) return Content{std::move(stream), *warned, true};
    // An undamaged file may refer to an object it lacks: that is null, and no loss.
    return Content{std::move(stream), 0, dangling && pdf.anyWarnings()};
  };
  const auto start = pdf.numWarnings();
  bool dangling = false;
  QPDFObjectHandle streams;
  if (resolved(file_spec, dangling).isDictionary())
    streams = resolved(file_spec.getKey("/EF"), dangling);
  std::optional<std::size_t> warned;
  if (pdf.numWarnings() != start) warned = start;
  bool fields_dangling = false;
  if (streams.isDictionary()) {
    for (const char* field : {"/UF", "/F"}) {
      const auto before = pdf.numWarnings();
      bool field_dangling = false;
      if (auto found = resolved(streams.getKey(field), field_dangling); found.isStream()) {
        if (!warned && pdf.numWarnings() != before) warned = before;
        return judged(std::move(found), warned, dangling || field_dangling);
      }
      fields_dangling = fields_dangling || field_dangling;
    }
  }
  // No stream: the repair may have taken it anywhere on the way.
  if (!warned && pdf.numWarnings() != start) warned = start;
  return judged({}, warned, dangling || fields_dangling);
}

void add(EmbeddedFiles& files, std::string name, Content content) {
  const auto [known, added] = files.index.try_emplace(name, files.entries.size());
  if (added) files.entries.push_back({std::move(name), {}});
  files.entries[known->second].contents.push_back(std::move(content));
}

// Visits the name tree in its own order: a node's /Names pairs, then its /Kids, depth first.
// The walk keeps its own stack, so no depth of nesting can exhaust the program's, and visits
// each node once, so a tree that lists itself ends.
EmbeddedFiles embedded_files(QPDF& pdf) {
  EmbeddedFiles files;
  auto names = pdf.getRoot().getKey("/Names");
  if (!names.isDictionary()) return files;
  std::set<QPDFObjGen> seen;
  std::vector<QPDFObjectHandle> pending{names.getKey("/EmbeddedFiles")};
  while (!pending.empty()) {
    auto node = std::move(pending.back());
    pending.pop_back();
    if (!node.isDictionary()) continue;
    if (node.isIndirect() && !seen.insert(node.getObjGen()).second) continue;
    if (auto pairs = node.getKey("/Names"); pairs.isArray()) {
      const int count = pairs.getArrayNItems();
      for (int i = 0; i + 1 < count; i += 2) {
        auto key = pairs.getArrayItem(i);
        if (!key.isString()) continue;
        auto file_spec = pairs.getArrayItem(i + 1);
        // A specification without a stream is no embedded file, unless the repair dropped it
        // (or its /EF, or its stream): then the file lost its content; it did not lack one.
        if (auto content = content_of(pdf, file_spec);
            content.stream.isStream() || content.repaired)
          add(files, entry_name(text_of(key), file_spec), std::move(content));
      }
    }
    if (auto kids = node.getKey("/Kids"); kids.isArray()) {
      for (int i = kids.getArrayNItems(); i-- > 0;) pending.push_back(kids.getArrayItem(i));
    }
  }
  return files;
}

// Collects decoded bytes into a string and stops the decoding as soon as they pass the limit,
// so a small stream that inflates to gigabytes costs no more than the limit.
class BoundedText : public Pipeline {
 public:
  BoundedText(std::string& text, std::string too_large)
      : Pipeline("embedded file", nullptr), text_(text), too_large_(std::move(too_large)) {}

  void write(unsigned char const* data, size_t length) override {
    if (length > max_invoice_xml_size - text_.size()) {
      exceeded = true;
      throw std::runtime_error(too_large_);
    }
    text_.append(reinterpret_cast<const char*>(data), length);
  }
  void finish() override {}

  bool exceeded = false;

 private:
  std::string& text_;
  std::string too_large_;
};

// The entry's first content with every lossless filter undone. Lossy image filters are never
// decoded: an invoice XML is never an image, and decoding one costs gigabytes.
std::string decoded(QPDF& pdf, const Entry& entry) {
  const auto& content = entry.contents.front();
  auto stream = content.stream;
  const auto describe = [&](const std::string& what) {
    return "eingebettete Datei \"" + entry.name + "\": " + what;
  };
  // Named by the first warning that this content's own repair raised.
  const auto lost = [&](std::size_t first_warning) {
    const auto warnings = pdf.getWarnings();
    return std::runtime_error(
        describe("in einer besch\u00e4digten Datei verloren: " +
                 std::string(first_warning < warnings.size() ? warnings[first_warning].what()
                                                             : "bei der Reparatur verworfen")));
  };
  if (!stream.isStream()) throw lost(content.warnings);
  if (const auto filters = stream.getDict().getKey("/Filter");
      filters.isArray() && filters.getArrayNItems() > max_filters)
    throw std::runtime_error(describe("mit " + std::to_string(filters.getArrayNItems()) +
                                      " Filtern kodiert; gelesen werden h\u00f6chstens " +
                                      std::to_string(max_filters)));
  const auto warnings_before_decoding = pdf.numWarnings();
  std::string text;
  BoundedText sink(text, describe("entpackt gr\u00f6\u00dfer als 64 MiB"));
  bool filtered = false;
  // qpdf may pass the pipeline's failure on, or report it only as an incomplete decoding.
  const bool complete =
      stream.pipeStreamData(&sink, &filtered, 0, qpdf_dl_specialized, true, false);
  if (sink.exceeded) throw std::runtime_error(describe("entpackt gr\u00f6\u00dfer als 64 MiB"));
  if (!complete) throw std::runtime_error(describe("ihre Daten lassen sich nicht entpacken"));
  if (!filtered)
    throw std::runtime_error(describe("mit einem Filter kodiert, der nicht gelesen wird: " +
                                      stream.getDict().getKey("/Filter").unparseResolved()));
  // A stream whose data qpdf could not recover comes out empty, with a warning of its own.
  if (text.empty() && content.repaired) throw lost(content.warnings);
  if (text.empty() && pdf.numWarnings() != warnings_before_decoding)
    throw lost(warnings_before_decoding);
  return text;
}

// qpdf's warnings would land on our standard error; they are noise to the user, and anything
// that stops the file still arrives as an exception.
void quieten(QPDF& pdf) {
  auto logger = QPDFLogger::create();
  logger->setInfo(logger->discard());
  logger->setWarn(logger->discard());
  logger->setError(logger->discard());
  pdf.setLogger(logger);
  pdf.setSuppressWarnings(true);
}

}  // namespace

std::optional<std::string> last_xml_attachment(const std::filesystem::path& path) {
  auto opened = open_regular_file(path);
  const auto description = path_to_utf8(path);
  std::unique_ptr<char[]> bytes;  // outlives pdf: qpdf reads a memory file in place
  QPDF pdf;
  quieten(pdf);
  if (opened.size <= max_memory_file_size) {
    const auto size = static_cast<std::size_t>(opened.size);
    bytes.reset(new char[size]);  // not zeroed: every byte is read over
    const auto read = std::fread(bytes.get(), 1, size, opened.file.get());
    if (read != size && std::ferror(opened.file.get()))
      throw std::runtime_error(description + ": Lesefehler");
    opened.file.reset();
    pdf.processMemoryFile(description.c_str(), bytes.get(), read);
  } else {
    pdf.processFile(description.c_str(), opened.file.release(), true);
  }
  const auto files = embedded_files(pdf);
  const Entry* chosen = nullptr;
  for (const auto& entry : files.entries) {
    if (ends_with_ignoring_case(entry.name, ".xml")) chosen = &entry;
  }
  if (chosen == nullptr) return std::nullopt;
  return decoded(pdf, *chosen);
}
