#include "cii_invoice.h"

namespace pdf_builder {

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

namespace {

// Both parties of the agreement, as both CII versions write them.
std::string trade_parties(const Invoice& invoice) {
  return "<ram:SellerTradeParty>\n"
         "        <ram:ID>LIEF-4711</ram:ID>\n"
         "        <ram:Name>" +
         escape(invoice.seller) +
         "</ram:Name>\n"
         "        <ram:PostalTradeAddress>\n"
         "          <ram:PostcodeCode>10115</ram:PostcodeCode>\n"
         "          <ram:CityName>Berlin</ram:CityName>\n"
         "          <ram:CountryID>DE</ram:CountryID>\n"
         "        </ram:PostalTradeAddress>\n"
         "      </ram:SellerTradeParty>\n"
         "      <ram:BuyerTradeParty>\n"
         "        <ram:Name>" +
         escape(invoice.buyer) +
         "</ram:Name>\n"
         "      </ram:BuyerTradeParty>";
}

// The settlement's invoice currency ("" leaves it out) and its payment means, a transfer.
std::string currency_and_payment_means(const Invoice& invoice) {
  const auto currency = invoice.invoice_currency.empty()
                            ? std::string()
                            : "<ram:InvoiceCurrencyCode>" + escape(invoice.invoice_currency) +
                                  "</ram:InvoiceCurrencyCode>\n      ";
  return currency +
         "<ram:SpecifiedTradeSettlementPaymentMeans>\n"
         "        <ram:TypeCode>58</ram:TypeCode>\n"
         "        <ram:PayeePartyCreditorFinancialAccount>\n"
         "          <ram:IBANID>" +
         escape(invoice.iban) +
         "</ram:IBANID>\n"
         "        </ram:PayeePartyCreditorFinancialAccount>\n"
         "      </ram:SpecifiedTradeSettlementPaymentMeans>";
}

}  // namespace

std::string cii_xml(const Invoice& invoice) {
  const std::string base = "urn:un:unece:uncefact:data:standard:";
  const auto& v = invoice.version;
  const auto currency =
      invoice.currency.empty() ? std::string() : " currencyID=\"" + escape(invoice.currency) + "\"";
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
      )" +
         trade_parties(invoice) + R"(
    </ram:ApplicableHeaderTradeAgreement>
    <ram:ApplicableHeaderTradeDelivery/>
    <ram:ApplicableHeaderTradeSettlement>
      )" +
         currency_and_payment_means(invoice) + R"(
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

std::string zugferd1_xml(const Invoice& invoice) {
  const auto amount = [&invoice](const char* name, const std::string& value) {
    const auto currency = invoice.currency.empty()
                              ? std::string()
                              : " currencyID=\"" + escape(invoice.currency) + "\"";
    return "<ram:" + std::string(name) + currency + ">" + escape(value) + "</ram:" + name + ">";
  };
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<rsm:CrossIndustryDocument xmlns:rsm="urn:ferd:CrossIndustryDocument:invoice:1p0" xmlns:ram="urn:un:unece:uncefact:data:standard:ReusableAggregateBusinessInformationEntity:12" xmlns:udt="urn:un:unece:uncefact:data:standard:UnqualifiedDataType:15">
  <rsm:SpecifiedExchangedDocumentContext>
    <ram:GuidelineSpecifiedDocumentContextParameter>
      <ram:ID>urn:ferd:CrossIndustryDocument:invoice:1p0:comfort</ram:ID>
    </ram:GuidelineSpecifiedDocumentContextParameter>
  </rsm:SpecifiedExchangedDocumentContext>
  <rsm:HeaderExchangedDocument>
    <ram:ID>)" +
         escape(invoice.nr) + R"(</ram:ID>
    <ram:Name>RECHNUNG</ram:Name>
    <ram:TypeCode>380</ram:TypeCode>
    <ram:IssueDateTime>
      <udt:DateTimeString format="102">)" +
         escape(invoice.date) + R"(</udt:DateTimeString>
    </ram:IssueDateTime>
  </rsm:HeaderExchangedDocument>
  <rsm:SpecifiedSupplyChainTradeTransaction>
    <ram:ApplicableSupplyChainTradeAgreement>
      )" +
         trade_parties(invoice) + R"(
    </ram:ApplicableSupplyChainTradeAgreement>
    <ram:ApplicableSupplyChainTradeDelivery/>
    <ram:ApplicableSupplyChainTradeSettlement>
      )" +
         currency_and_payment_means(invoice) + R"(
      <ram:ApplicableTradeTax>
        )" +
         amount("CalculatedAmount", invoice.tax) + R"(
        <ram:TypeCode>VAT</ram:TypeCode>
        )" +
         amount("BasisAmount", invoice.net) + R"(
        <ram:CategoryCode>S</ram:CategoryCode>
        <ram:ApplicablePercent>19.00</ram:ApplicablePercent>
      </ram:ApplicableTradeTax>
      <ram:SpecifiedTradePaymentTerms>
        <ram:Description>Zahlbar innerhalb von 30 Tagen</ram:Description>
        <ram:DueDateDateTime>
          <udt:DateTimeString format="102">)" +
         escape(invoice.due) + R"(</udt:DateTimeString>
        </ram:DueDateDateTime>
      </ram:SpecifiedTradePaymentTerms>
      <ram:SpecifiedTradeSettlementMonetarySummation>
        )" +
         amount("LineTotalAmount", invoice.net) + R"(
        )" +
         amount("TaxBasisTotalAmount", invoice.net) + R"(
        )" +
         amount("TaxTotalAmount", invoice.tax) + R"(
        )" +
         amount("GrandTotalAmount", invoice.gross) + R"(
      </ram:SpecifiedTradeSettlementMonetarySummation>
    </ram:ApplicableSupplyChainTradeSettlement>
    <ram:IncludedSupplyChainTradeLineItem>
      <ram:AssociatedDocumentLineDocument>
        <ram:LineID>1</ram:LineID>
      </ram:AssociatedDocumentLineDocument>
      <ram:SpecifiedSupplyChainTradeSettlement>
        <ram:SpecifiedTradeSettlementMonetarySummation>
          )" +
         amount("LineTotalAmount", invoice.net) + R"(
        </ram:SpecifiedTradeSettlementMonetarySummation>
      </ram:SpecifiedSupplyChainTradeSettlement>
      <ram:SpecifiedTradeProduct>
        <ram:Name>Beratung</ram:Name>
      </ram:SpecifiedTradeProduct>
    </ram:IncludedSupplyChainTradeLineItem>
  </rsm:SpecifiedSupplyChainTradeTransaction>
</rsm:CrossIndustryDocument>
)";
}

}  // namespace pdf_builder
