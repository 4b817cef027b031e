#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A sale or void as the sales journal writes it:
// "2026-05-03T10:15:02+02:00 sale register=3 qty=1.5 price=333 amount=500
// record=2 code=700 sold_qty=1.500 stock_qty=-1.500 sold_amt=500".
struct BookingLine {
    std::string Stamp;
    bool Void = false;
    int Ecr = 0;
    std::string Code;
    int64_t QtyThousandths = 0;
    int64_t Price = 0;
    int64_t Amount = 0;
};

// Nothing for any other line, and for a booking line that lacks a part
// (cut by a crash before its sync: its row was never written).
std::optional<BookingLine> ParseBookingLine(std::string_view line);
