#include "pdf_builder.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <fstream>
#include <stdexcept>

namespace pdf_builder {

Attachment attachment(const std::string& name, const std::string& content) {
  return {name, name, name, content, std::nullopt};
}

namespace {

QPDFObjectHandle embedded_stream(QPDF& pdf, const std::string& content, const std::string& filter) {
  auto stream = QPDFObjectHandle::newStream(&pdf, content);
  if (!filter.empty())
    stream.replaceStreamData(content, QPDFObjectHandle::parse(filter), QPDFObjectHandle::newNull());
  stream.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/EmbeddedFile"));
  return stream;
}

QPDFObjectHandle file_spec(QPDF& pdf, const Attachment& attachment) {
  auto spec = QPDFObjectHandle::newDictionary();
  spec.replaceKey("/Type", QPDFObjectHandle::newName("/Filespec"));
  if (attachment.f) spec.replaceKey("/F", QPDFObjectHandle::newUnicodeString(*attachment.f));
  if (attachment.uf) spec.replaceKey("/UF", QPDFObjectHandle::newUnicodeString(*attachment.uf));
  if (attachment.content || attachment.uf_content) {
    auto streams = QPDFObjectHandle::newDictionary();
    if (attachment.content)
      streams.replaceKey("/F", embedded_stream(pdf, *attachment.content, attachment.filter));
    if (attachment.uf_content)
      streams.replaceKey("/UF", embedded_stream(pdf, *attachment.uf_content, attachment.filter));
    spec.replaceKey("/EF", streams);
  }
  return pdf.makeIndirectObject(spec);
}

}  // namespace

std::string make_pdf(const std::vector<Attachment>& attachments, const Options& options) {
  QPDF pdf;
  pdf.emptyPDF();
  auto page = pdf.makeIndirectObject(
      QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 595 842] /Resources << >> >>"));
  QPDFPageDocumentHelper(pdf).addPage(page, false);

  if (!attachments.empty()) {
    auto tree = QPDFObjectHandle::newDictionary();
    auto names = QPDFObjectHandle::newArray();
    auto kids = QPDFObjectHandle::newArray();
    for (const auto& attachment : attachments) {
      auto key = QPDFObjectHandle::newUnicodeString(attachment.key);
      auto spec = file_spec(pdf, attachment);
      if (options.kids) {
        auto leaf = QPDFObjectHandle::newDictionary();
        auto pair = QPDFObjectHandle::newArray();
        pair.appendItem(key);
        pair.appendItem(spec);
        leaf.replaceKey("/Names", pair);
        kids.appendItem(pdf.makeIndirectObject(leaf));
      } else {
        names.appendItem(key);
        names.appendItem(spec);
      }
    }
    tree.replaceKey(options.kids ? "/Kids" : "/Names", options.kids ? kids : names);
    tree = pdf.makeIndirectObject(tree);
    for (int level = 0; level < options.kids_depth; ++level) {
      auto parent = QPDFObjectHandle::newDictionary();
      parent.replaceKey("/Kids", QPDFObjectHandle::newArray({tree}));
      tree = pdf.makeIndirectObject(parent);
    }
    if (options.kids_loop) {
      if (!options.kids) tree.replaceKey("/Kids", kids);
      kids.appendItem(tree);
    }
    auto catalog_names = QPDFObjectHandle::newDictionary();
    catalog_names.replaceKey("/EmbeddedFiles", tree);
    pdf.getRoot().replaceKey("/Names", catalog_names);
  }

  QPDFWriter writer(pdf);
  writer.setOutputMemory();
  writer.setStaticID(true);
  writer.setCompressStreams(options.compress);
  // Streams stay as they were given: some are bombs, some are not meant to decode.
  writer.setDecodeLevel(qpdf_dl_none);
  if (options.user_password)
    writer.setR6EncryptionParameters(options.user_password->c_str(), "owner", true, true, true,
                                     true, true, true, qpdf_r3p_full, true);
  writer.write();
  auto buffer = writer.getBufferSharedPointer();
  return {reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize()};
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace pdf_builder
