#!/usr/bin/python3
"""pypdf_read.py FOLDER: reads the invoice of every PDF in FOLDER the way a typical Python script
would (pypdf and ElementTree, reading only, no spreadsheet) and prints one line per file.

The yardstick for the importer's speed: the same choice of attachment (the last embedded file
named *.xml), the same ten lookups and the same currency rule.
"""
import os
import sys
import xml.etree.ElementTree as ET

from pypdf import PdfReader

NS = {
    "ram": "urn:un:unece:uncefact:data:standard:ReusableAggregateBusinessInformationEntity:100",
    "rsm": "urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100",
    "udt": "urn:un:unece:uncefact:data:standard:UnqualifiedDataType:100",
}


def embedded_files(reader):
    """(name, file specification) pairs of the embedded-files name tree, in tree order."""
    names = reader.trailer["/Root"].get("/Names")
    if names is None:
        return []
    tree = names.get_object().get("/EmbeddedFiles")
    pairs, stack, seen = [], [tree], set()
    while stack:
        node = stack.pop()
        if node is None:
            continue
        if hasattr(node, "idnum"):
            if node.idnum in seen:
                continue
            seen.add(node.idnum)
        node = node.get_object()
        items = node.get("/Names", [])
        for i in range(0, len(items) - 1, 2):
            spec = items[i + 1].get_object()
            name = items[i]
            if hasattr(spec, "get"):
                name = spec.get("/UF", spec.get("/F", name))
            pairs.append((str(name), spec))
        stack.extend(reversed(node.get("/Kids", [])))
    return pairs


def last_xml(path):
    chosen = None
    for name, spec in embedded_files(PdfReader(path)):
        if name.lower().endswith(".xml"):
            chosen = spec
    if chosen is None:
        return None
    streams = chosen.get("/EF")
    if streams is None:
        return b""
    streams = streams.get_object()
    stream = streams.get("/UF", streams.get("/F"))
    return stream.get_object().get_data() if stream is not None else b""


def date_form(value):
    return f"{value[:4]}-{value[4:6]}-{value[6:]}" if len(value) == 8 else value


def row(xml_data, file_name):
    root = ET.fromstring(xml_data)

    def get(path):
        element = root.find(path, NS)
        return (element.text or "") if element is not None else ""

    grand_total = root.find(".//ram:GrandTotalAmount", NS)
    currency = grand_total.get("currencyID", "") if grand_total is not None else ""
    if not currency:
        currency = get(".//ram:InvoiceCurrencyCode")
    return [
        get(".//rsm:ExchangedDocument/ram:ID"),
        date_form(get(".//rsm:ExchangedDocument/ram:IssueDateTime/udt:DateTimeString")),
        get(".//ram:SellerTradeParty/ram:Name"),
        get(".//ram:BuyerTradeParty/ram:Name"),
        get(".//ram:TaxBasisTotalAmount"),
        get(".//ram:TaxTotalAmount"),
        grand_total.text or "" if grand_total is not None else "",
        currency,
        get(".//ram:IBANID"),
        date_form(get(".//ram:DueDateDateTime/udt:DateTimeString")),
        file_name,
    ]


def main():
    if len(sys.argv) != 2:
        print("usage: pypdf_read.py FOLDER", file=sys.stderr)
        return 2
    folder = sys.argv[1]
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        if not name.lower().endswith(".pdf") or not os.path.isfile(path):
            continue
        try:
            xml_data = last_xml(path)
            if not xml_data:
                print(f"Keine ZUGFeRD: {name}")
                continue
            print("OK: " + "\t".join(row(xml_data, name)))
        except Exception as failure:  # one broken file must not stop the run
            print(f"Fehler: {name} {failure}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
