/*
 * Builds one configuration image that has every section a data file carries filled: the model,
 * seven header lines, the trailer, the options, nine VAT rates, sixteen departments, three
 * tenders, ten messages, twenty cashier names and 3500 PLUs. The values vary with each entry's
 * number, so a field written to the wrong slot shows up in a comparison.
 */
#pragma once

#include "image/EcrConfigImage.h"

#include <memory>
#include <string>

// An image with every field a data file carries set away from its start
// value: two-digit entry limits, negative VAT rates, tenders on, all 3500
// PLUs with bar codes, open prices and stock.
inline std::unique_ptr<EcrConfigImage> SampleImage() {
    auto image = std::make_unique<EcrConfigImage>();
    EcrModel& model = image->Model;
    model.ModelCode = "08";
    model.VatCount = 7;
    model.VatFlags = 16;
    model.SetupByte = 200;
    model.OptionMask = 0x0003;
    model.BarCodeEnabled = true;
    model.EntryLimitEnabled = true;
    model.DeptCount = 16;
    model.PluCount = 3500;
    model.LineLen = 18;
    model.HeaderLineCount = 7;
    model.CashierNameLen = 14;
    model.CurrencyCount = 3;
    model.CurrenciesEnabled = true;
    model.TotalKey = 'm';
    model.AmountDecimals = 3;
    model.Fiscal = true;

    for (int n = 1; n <= 7; ++n)
        image->HeaderLines[n] = "HEADER LINE " + std::to_string(n) + " OF SHOP";
    image->TrailerLine = "Grazie e arrivederci!";
    image->Options = {0xF3F0, 1, 1, -15, 25, 1};
    // Zero, one, minus one, 10000 and a negated ordinary rate, so both signs are written.
    const int16_t rates[] = {2200, -1, 400, 0, 10000, 1, -2200, 550, 999};
    for (int n = 1; n <= 9; ++n)
        image->VatRates[n] = rates[n - 1];
    for (int n = 1; n <= 16; ++n) {
        Department& department = image->Departments[n];
        department.Descr = "REPARTO " + std::to_string(n);
        // Above INT32_MAX, so a price written with a signed 32-bit type would not read back:
        // department 16 gets 3000000016.
        department.Price = 3000000000u + static_cast<uint32_t>(n);
        department.VatCode = static_cast<uint16_t>(n % 9);
        department.SingleItem = static_cast<uint16_t>(n % 2);
        // Two digits for every department: 91 to 99 for 1 to 9, 90 for 10, and 96 for 16.
        department.EntryLimit = static_cast<uint8_t>(90 + n % 10);
    }
    for (int n = 1; n <= 3; ++n) {
        Tender& tender = image->Tenders[n];
        tender.Descr = "VALUTA " + std::to_string(n);
        // Tender 1 gets rate 108530 with 4 rate decimals and 1 decimal; tender 3 gets 325590, 6
        // and 3.
        tender.ExchangeRate = 108530u * static_cast<uint32_t>(n);
        tender.RateDecimals = static_cast<uint8_t>(n + 3);
        tender.Decimals = static_cast<uint8_t>(n);
        tender.ForeignCurrency = 1;
    }
    for (int n = 1; n <= 10; ++n)
        image->Messages[n] = "Messaggio " + std::to_string(n);
    image->EnabledCashiers = 17;
    for (int n = 1; n <= 20; ++n)
        image->CashierNames[n] = "CASSIERE NUMERO " + std::to_string(n);
    for (int n = 1; n <= 3500; ++n) {
        Plu& plu = image->Plus[n];
        // Each description ends in byte 0xE8, outside ASCII, so the character mapping is exercised
        // on every PLU.
        plu.Descr = "ART." + std::to_string(n) + "\xE8";
        // Every seventh PLU is open-priced at 0; the rest get -5 + 1000n, so PLU 1 costs 995 and
        // PLU 6 costs 5995.
        plu.Price = n % 7 == 0 ? 0 : -5 + n * 1000;
        plu.OpenPrice = n % 7 == 0 ? 1 : 0;
        plu.MajorDept = static_cast<uint8_t>(n % 16);
        plu.SingleItem = static_cast<uint8_t>(n % 3 == 0);
        // By n % 5: multiples of five have no code, remainder 1 gives the short "00042", and the
        // rest give 13 digits, e.g. PLU 2 gets "8010000000002".
        plu.BarCode = n % 5 == 0   ? ""
                      : n % 5 == 1 ? "00042"
                                   : "80" + std::to_string(10000000000LL + n);
        // Every fourth PLU has negative stock, e.g. PLU 4 has -4, while PLU 3 has 9.
        plu.Stock = n % 4 == 0 ? -n : n * 3;
    }
    image->PluInUse = 3500;
    image->StockPresent = true;
    image->Modified = true;
    return image;
}
