#!/usr/bin/env bash
# fuzz.sh SECONDS: builds the fuzz preset and runs each libFuzzer target for SECONDS, starting
# from seeds the fixture builder makes. The corpus grows in build/fuzz/corpus/TARGET; a crash,
# leak, hang or sanitizer report stops the run, leaves its input in build/fuzz/artifacts/ and
# makes the script fail.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:?usage: scripts/fuzz.sh SECONDS}"

scripts/setup.sh fuzz read_invoice_fuzzer invoice_xml_fuzzer fuzz-seeds make-samples
bin=build/fuzz
seeds="$bin/seeds"
rm -rf "$seeds"
"$bin/fuzz/fuzz-seeds" "$seeds"
"$bin/tools/pdf_builder/make-samples" "$seeds/samples"
# The sample folder also holds a text file and a folder; only its PDFs are seeds.
find "$seeds/samples" -maxdepth 1 -type f -iname '*.pdf' -exec cp {} "$seeds/pdf/" \;

run() {
  local target=$1 kind=$2
  local corpus="$bin/corpus/$target" artifacts="$bin/artifacts/$target/"
  mkdir -p "$corpus" "$artifacts"
  echo "== $target: $seconds s"
  "$bin/fuzz/$target" "$corpus" "$seeds/$kind" -dict="fuzz/$kind.dict" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2560 -max_len=65536 \
    -artifact_prefix="$artifacts" -print_final_stats=1
}
run read_invoice_fuzzer pdf
run invoice_xml_fuzzer xml
