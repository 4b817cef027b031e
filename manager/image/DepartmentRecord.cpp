/*
 * Decodes a department dump. The description is bytes 0-10. The flag byte 11 carries the VAT code
 * in bits 0-2 and single-item in bit 4. Little-endian numbers sit at 12, 16 and 20, and the entry
 * limit at 31.
 */
#include "image/DepartmentRecord.h"

#include "image/CharacterTable.h"
#include "image/DumpNumbers.h"

DepartmentRecord DecodeDepartmentRecord(std::string_view record, const CharacterTable& table) {
    DepartmentRecord department;
    department.Descr = table.DecodeText(record.substr(0, 11));
    const uint8_t flags = DumpByte(record, 11);
    department.VatCode = flags & 0x07;
    department.SingleItem = (flags & 0x10) != 0;
    department.Price = DumpUInt32(record, 12);
    department.SoldAmount = DumpInt32(record, 16);
    department.SoldCount = DumpUInt32(record, 20);
    department.EntryLimit = DumpByte(record, 31);
    return department;
}
