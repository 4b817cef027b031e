/*
 * Decodes one dumped tender: an 11-byte description, a flags byte at offset 11, and the rate at
 * offset 12.
 */
#include "image/TenderRecord.h"

#include "image/CharacterTable.h"
#include "image/DumpNumbers.h"

TenderRecord DecodeTenderRecord(std::string_view record, const CharacterTable& table) {
    TenderRecord tender;
    tender.Descr = table.DecodeText(record.substr(0, 11));
    const uint8_t flags = DumpByte(record, 11);
    // For example, flags 0x2D gives Decimals 1, RateDecimals 3 and ForeignCurrency true.
    tender.Decimals = flags & 0x03;
    tender.RateDecimals = (flags >> 2) & 0x07;
    tender.ForeignCurrency = (flags & 0x20) != 0;
    tender.ExchangeRate = DumpUInt32(record, 12);
    return tender;
}
