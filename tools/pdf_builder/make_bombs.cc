// make-bombs FOLDER: writes the PDFs whose own structure inflates to gigabytes inside qpdf, for
// measuring what one such file costs.
#include <filesystem>
#include <iostream>

#include "cii_invoice.h"
#include "hostile.h"
#include "pdf_builder.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make-bombs FOLDER\n";
    return 2;
  }
  try {
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    for (const auto& file : pdf_builder::structure_bombs(pdf_builder::cii_xml({})))
      pdf_builder::write_file(folder / file.name, file.make());
  } catch (const std::exception& failure) {
    std::cerr << "make-bombs: " << failure.what() << '\n';
    return 1;
  }
  return 0;
}
