/*
 * Checks ResetImage, which gives an EcrConfigImage default names built from a CaptionTable and
 * puts every tested field back to its start value. It also checks the start values of a fresh
 * EcrModel. Each test builds its own image, so no state passes between tests.
 */
#include "image/EcrConfigImage.h"
#include "common/CaptionTable.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The item number follows a fixed prefix and is not right-aligned, so "PLU   1" and "PLU   3500"
// share the same spacing but differ in length.
TEST(ResetImage, DefaultNamesFromTheCaptions) {
    auto image = std::make_unique<EcrConfigImage>();
    ResetImage(*image, CaptionTable());
    EXPECT_EQ(image->Plus[1].Descr, "PLU   1");
    EXPECT_EQ(image->Plus[3500].Descr, "PLU   3500");
    EXPECT_EQ(image->Departments[1].Descr, "DPT     1");
    EXPECT_EQ(image->Departments[16].Descr, "DPT     16");
    EXPECT_EQ(image->Tenders[8].Descr, "Curr.   8");
}

// Captions 192, 193 and 206 replace the words for PLUs, departments and tenders. The whole name is
// cut to 11 characters: "Valuta estera" becomes "Valuta este", and PLU 1234 loses its last digit
// in "Articolo123".
TEST(ResetImage, TranslatedWordsAreCutToTheDescriptionWidth) {
    CaptionTable captions;
    captions.SetCaption(192, "Articolo");
    captions.SetCaption(193, "Reparto");
    captions.SetCaption(206, "Valuta estera");
    auto image = std::make_unique<EcrConfigImage>();
    ResetImage(*image, captions);
    EXPECT_EQ(image->Plus[1234].Descr, "Articolo123");
    EXPECT_EQ(image->Departments[2].Descr, "Reparto 2");
    EXPECT_EQ(image->Tenders[1].Descr, "Valuta este");
}

// Every field below is first moved away from its start value, so each expectation after the reset
// proves that ResetImage wrote that field.
TEST(ResetImage, EverythingElseBackToStartValues) {
    auto image = std::make_unique<EcrConfigImage>();
    image->Plus[7].Price = 99;
    image->Plus[7].Stock = 5;
    image->Plus[7].BarCode = "123";
    image->Plus[7].SoldAmount = 3;
    image->PluReadBacks[7].DescrSame = true;
    image->Departments[2].EntryLimit = 12;
    image->Tenders[3].ExchangeRate = 77;
    image->VatRates[9] = 2200;
    image->HeaderLines[4] = "SHOP";
    image->Messages[10] = "BYE";
    image->CashierNames[20] = "ANNA";
    image->TrailerLine = "THANKS";
    image->Options.PrinterOptions = 0xFFFF;
    image->Options.PresetDiscount = 10;
    image->Totals.CashAmount = 5;
    image->Model.AmountDecimals = 0;
    image->Model.VatCount = 5;
    image->Model.SetupByte = 0;
    image->EnabledCashiers = 3;
    image->PluInUse = 40;
    image->Credentials.Password = "1234=";

    ResetImage(*image, CaptionTable());
    EXPECT_EQ(image->Plus[7].Price, 0);
    EXPECT_EQ(image->Plus[7].Stock, 0);
    EXPECT_EQ(image->Plus[7].BarCode, "");
    EXPECT_EQ(image->Plus[7].SoldAmount, 0);
    EXPECT_FALSE(image->PluReadBacks[7].DescrSame);
    EXPECT_EQ(image->Departments[2].EntryLimit, 0);
    // The exchange rate goes back to 1, not 0.
    EXPECT_EQ(image->Tenders[3].ExchangeRate, 1u);
    EXPECT_EQ(image->VatRates[9], 0);
    // Text lines are reset to a single blank, not to an empty string.
    EXPECT_EQ(image->HeaderLines[4], " ");
    EXPECT_EQ(image->Messages[10], " ");
    EXPECT_EQ(image->CashierNames[20], " ");
    EXPECT_EQ(image->TrailerLine, " ");
    EXPECT_EQ(image->Options, EcrOptions{});
    EXPECT_EQ(image->Totals, SalesTotals{});
    // Model fields come back to the EcrModel start values checked in the test below.
    EXPECT_EQ(image->Model.AmountDecimals, 2);
    EXPECT_EQ(image->Model.VatCount, 9);
    EXPECT_EQ(image->Model.SetupByte, 255);
    EXPECT_EQ(image->EnabledCashiers, 20);
    EXPECT_EQ(image->PluInUse, 0);
    EXPECT_EQ(image->Credentials.Password, "");
}

TEST(EcrModel, StartValues) {
    const EcrModel model;
    EXPECT_EQ(model.ModelCode, "");
    EXPECT_EQ(model.DeptCount, 9);
    EXPECT_EQ(model.PluCount, 3500);
    EXPECT_EQ(model.CurrencyCount, 0);
    EXPECT_EQ(model.CashierNameLen, 20);
    EXPECT_EQ(model.LineLen, 24);
    EXPECT_EQ(model.HeaderLineCount, 5);
    EXPECT_EQ(model.VatCount, 9);
    EXPECT_EQ(model.SetupByte, 255);
    EXPECT_EQ(model.TotalKey, 'X');
    EXPECT_EQ(model.AmountDecimals, 2);
    // Every feature flag starts off.
    EXPECT_FALSE(model.Fiscal || model.BarCodeEnabled || model.EntryLimitEnabled ||
                 model.CurrenciesEnabled || model.ClosingLine || model.SetFromTypeRead);
}

} // namespace
