// The tenders editor: exchange rates typed as digits and decimals.
#include "edit/TendEdit.h"

#include "image/EcrConfigImage.h"

#include <gtest/gtest.h>

namespace {

using namespace TendEdit;

TEST(TendEditRules, ExchangeRatesAsDigitsAndDecimals) {
    struct Case {
        const char* text;
        std::optional<ExchangeRate> rate;
        const char* shown;
    };
    // At most eight digits in all and seven decimals; a zero value is refused. Trailing zeros
    // count, so "0.500" is 500 with 3 decimals, and a leading dot is shown with a 0.
    const Case cases[] = {
        {"1.25", ExchangeRate{125, 2}, "1.25"},
        {"125", ExchangeRate{125, 0}, "125"},
        {".5", ExchangeRate{5, 1}, "0.5"},
        {"0.500", ExchangeRate{500, 3}, "0.500"},
        {"99999999", ExchangeRate{99999999, 0}, "99999999"},
        {"1936.27", ExchangeRate{193627, 2}, "1936.27"},
        {"0", std::nullopt, nullptr},
        {"0.00", std::nullopt, nullptr},
        {"123456789", std::nullopt, nullptr},
        {"1.2.3", std::nullopt, nullptr},
        {"", std::nullopt, nullptr},
        {"abc", std::nullopt, nullptr},
        {"-1.5", std::nullopt, nullptr},
        {".12345678", std::nullopt, nullptr}, // eight decimals: the register keeps seven at most
        {".1234567", ExchangeRate{1234567, 7}, "0.1234567"},
    };
    for (const Case& c : cases) {
        // Each accepted rate must show back as the expected text.
        EXPECT_EQ(ParseRate(c.text), c.rate) << '"' << c.text << '"';
        if (c.rate) {
            EXPECT_EQ(ShownRate(c.rate->digits, c.rate->decimals), c.shown) << c.text;
        }
    }
}

TEST(TendEditRules, RateStoredAsAPairAndOnlyWhenItDiffers) {
    EcrConfigImage image;
    image.Model.CurrencyCount = 3;
    image.Tenders[2].ExchangeRate = 50;
    image.Tenders[2].RateDecimals = 2;
    // Rate 50 with 2 decimals equals "0.50". "0.500" has the same value, but its pair differs, so
    // it is stored as 500 and 3.
    EXPECT_EQ(Commit(image, 2, Rate, "0.50"), EditOutcome::Unchanged);
    EXPECT_FALSE(image.Modified);
    EXPECT_EQ(Commit(image, 2, Rate, "0.500"), EditOutcome::Stored);
    EXPECT_EQ(image.Tenders[2].ExchangeRate, 500u);
    EXPECT_EQ(image.Tenders[2].RateDecimals, 3);
    EXPECT_TRUE(image.Modified);

    image.Modified = false;
    // A zero rate is refused and leaves the stored pair.
    EXPECT_EQ(Commit(image, 2, Rate, "0"), EditOutcome::Invalid);
    EXPECT_EQ(image.Tenders[2].ExchangeRate, 500u);
    EXPECT_EQ(Commit(image, 2, Decimals, "3"), EditOutcome::Stored);
    // With rate 500 stored, 3 decimals are accepted and 4 are refused.
    EXPECT_EQ(Commit(image, 2, Decimals, "4"), EditOutcome::Invalid);
    EXPECT_EQ(Commit(image, 2, Foreign, "1"), EditOutcome::Stored);
    EXPECT_EQ(image.Tenders[2].ForeignCurrency, 1);
}

TEST(TendEditRules, OnlyTheModelsTenders) {
    EcrConfigImage image;
    image.Model.CurrencyCount = 3;
    // Three currencies: tender 4 is refused.
    EXPECT_EQ(Commit(image, 4, Rate, "2"), EditOutcome::Invalid);
    image.Model.CurrencyCount = 12; // more than the table holds
    // Twelve is capped at the table's 8, so tender 9 is refused and the image stays unmodified.
    EXPECT_EQ(LastTender(image.Model), 8);
    EXPECT_EQ(Commit(image, 9, Rate, "2"), EditOutcome::Invalid);
    EXPECT_FALSE(image.Modified);
}

} // namespace
