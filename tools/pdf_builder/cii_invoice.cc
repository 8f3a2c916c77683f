#include "cii_invoice.h"

namespace pdf_builder {

namespace {

std::string escape(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace

std::string cii_xml(const Invoice& invoice) {
  const std::string base = "urn:un:unece:uncefact:data:standard:";
  const auto& v = invoice.version;
  const auto currency =
      invoice.currency.empty() ? std::string() : " currencyID=\"" + escape(invoice.currency) + "\"";
  const auto invoice_currency = invoice.invoice_currency.empty()
                                    ? std::string()
                                    : "<ram:InvoiceCurrencyCode>" +
                                          escape(invoice.invoice_currency) +
                                          "</ram:InvoiceCurrencyCode>\n      ";
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<rsm:CrossIndustryInvoice xmlns:rsm=")" +
         base + "CrossIndustryInvoice:" + v + R"(" xmlns:ram=")" + base +
         "ReusableAggregateBusinessInformationEntity:" + v + R"(" xmlns:udt=")" + base +
         "UnqualifiedDataType:" + v + R"(" xmlns:qdt=")" + base + "QualifiedDataType:" + v + R"(">
  <rsm:ExchangedDocumentContext>
    <ram:GuidelineSpecifiedDocumentContextParameter>
      <ram:ID>urn:cen.eu:en16931:2017</ram:ID>
    </ram:GuidelineSpecifiedDocumentContextParameter>
  </rsm:ExchangedDocumentContext>
  <rsm:ExchangedDocument>
    <ram:ID>)" +
         escape(invoice.nr) + R"(</ram:ID>
    <ram:TypeCode>380</ram:TypeCode>
    <ram:IssueDateTime>
      <udt:DateTimeString format="102">)" +
         escape(invoice.date) + R"(</udt:DateTimeString>
    </ram:IssueDateTime>
  </rsm:ExchangedDocument>
  <rsm:SupplyChainTradeTransaction>
    <ram:IncludedSupplyChainTradeLineItem>
      <ram:AssociatedDocumentLineDocument>
        <ram:LineID>1</ram:LineID>
      </ram:AssociatedDocumentLineDocument>
      <ram:SpecifiedTradeProduct>
        <ram:SellerAssignedID>ART-1</ram:SellerAssignedID>
        <ram:Name>Beratung</ram:Name>
      </ram:SpecifiedTradeProduct>
      <ram:SpecifiedLineTradeSettlement>
        <ram:ApplicableTradeTax>
          <ram:TypeCode>VAT</ram:TypeCode>
          <ram:CategoryCode>S</ram:CategoryCode>
          <ram:RateApplicablePercent>19</ram:RateApplicablePercent>
        </ram:ApplicableTradeTax>
        <ram:SpecifiedTradeSettlementLineMonetarySummation>
          <ram:LineTotalAmount>)" +
         escape(invoice.net) + R"(</ram:LineTotalAmount>
        </ram:SpecifiedTradeSettlementLineMonetarySummation>
      </ram:SpecifiedLineTradeSettlement>
    </ram:IncludedSupplyChainTradeLineItem>
    <ram:ApplicableHeaderTradeAgreement>
      <ram:SellerTradeParty>
        <ram:ID>LIEF-4711</ram:ID>
        <ram:Name>)" +
         escape(invoice.seller) + R"(</ram:Name>
        <ram:PostalTradeAddress>
          <ram:PostcodeCode>10115</ram:PostcodeCode>
          <ram:CityName>Berlin</ram:CityName>
          <ram:CountryID>DE</ram:CountryID>
        </ram:PostalTradeAddress>
      </ram:SellerTradeParty>
      <ram:BuyerTradeParty>
        <ram:Name>)" +
         escape(invoice.buyer) + R"(</ram:Name>
      </ram:BuyerTradeParty>
    </ram:ApplicableHeaderTradeAgreement>
    <ram:ApplicableHeaderTradeDelivery/>
    <ram:ApplicableHeaderTradeSettlement>
      )" +
         invoice_currency + R"(<ram:SpecifiedTradeSettlementPaymentMeans>
        <ram:TypeCode>58</ram:TypeCode>
        <ram:PayeePartyCreditorFinancialAccount>
          <ram:IBANID>)" +
         escape(invoice.iban) + R"(</ram:IBANID>
        </ram:PayeePartyCreditorFinancialAccount>
      </ram:SpecifiedTradeSettlementPaymentMeans>
      <ram:ApplicableTradeTax>
        <ram:CalculatedAmount>)" +
         escape(invoice.tax) + R"(</ram:CalculatedAmount>
        <ram:TypeCode>VAT</ram:TypeCode>
        <ram:BasisAmount>)" +
         escape(invoice.net) + R"(</ram:BasisAmount>
        <ram:CategoryCode>S</ram:CategoryCode>
        <ram:RateApplicablePercent>19</ram:RateApplicablePercent>
      </ram:ApplicableTradeTax>
      <ram:SpecifiedTradePaymentTerms>
        <ram:DueDateDateTime>
          <udt:DateTimeString format="102">)" +
         escape(invoice.due) + R"(</udt:DateTimeString>
        </ram:DueDateDateTime>
      </ram:SpecifiedTradePaymentTerms>
      <ram:SpecifiedTradeSettlementHeaderMonetarySummation>
        <ram:LineTotalAmount>)" +
         escape(invoice.net) + R"(</ram:LineTotalAmount>
        <ram:TaxBasisTotalAmount>)" +
         escape(invoice.net) + R"(</ram:TaxBasisTotalAmount>
        <ram:TaxTotalAmount currencyID="EUR">)" +
         escape(invoice.tax) + R"(</ram:TaxTotalAmount>
        <ram:GrandTotalAmount)" +
         currency + ">" + escape(invoice.gross) + R"(</ram:GrandTotalAmount>
        <ram:DuePayableAmount>)" +
         escape(invoice.gross) + R"(</ram:DuePayableAmount>
      </ram:SpecifiedTradeSettlementHeaderMonetarySummation>
    </ram:ApplicableHeaderTradeSettlement>
  </rsm:SupplyChainTradeTransaction>
</rsm:CrossIndustryInvoice>
)";
}

}  // namespace pdf_builder
