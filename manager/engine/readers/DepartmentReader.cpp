/*
 * Reads the department blocks of a dump into the image. Each fixed-size record overwrites a
 * department's description, price, VAT code, single-item flag and entry limit. It adds its sold
 * amount and count to what is already there. When this register's report part is gathering, the
 * record also adds a row with the register's own figures. The expected count is the model's
 * department count capped at MaxDepartments. Records beyond it are still taken from the data but
 * not stored.
 */
#include "common/CaptionIndex.h"
#include "common/TextLines.h"
#include "engine/ReaderPhase.h"
#include "engine/StationState.h"
#include "engine/readers/ReaderFrame.h"
#include "engine/readers/Readers.h"
#include "image/DepartmentRecord.h"

#include <algorithm>

void ReadDepartmentBlock(DumpBlock& block) {
    StationState& state = block.state;
    EcrConfigImage& image = state.image;
    // If the model declares more departments than the cap, only the capped number is stored, and
    // the progress total uses the capped number.
    const int32_t expected = std::min<int32_t>(image.Model.DeptCount, EcrLimits::MaxDepartments);
    if (ReaderFrame::FirstBlock(block)) {
        ReaderFrame::Begin(block, CaptionIndex::ReadingDepartments);
        // Sales are zeroed only on the first dump of a sequence, so the dumps of several registers
        // add up per department.
        if (state.dumpSequence == 1)
            for (Department& department : image.Departments) {
                department.SoldAmount = 0;
                department.SoldCount = 0;
            }
    }
    int32_t& counter = block.context.itemCounter;
    for (const std::string& bytes :
         block.context.carry.TakeRecords(block.data, DepartmentRecord::Size)) {
        if (counter > expected) continue;
        const DepartmentRecord record = DecodeDepartmentRecord(bytes, state.characters);
        Department& department = image.Departments[counter];
        department.Descr = record.Descr;
        department.Price = record.Price;
        department.VatCode = record.VatCode;
        department.SingleItem = record.SingleItem ? 1 : 0;
        department.EntryLimit = record.EntryLimit;
        // The sales are added, not set, unlike the fields above, which end up holding the last
        // register's values.
        department.SoldAmount += record.SoldAmount;
        department.SoldCount += record.SoldCount;
        if (auto& part = state.reports.parts[block.ecr]; part.gathering)
            part.figures.Departments.push_back({counter, std::string(TrimBlanks(record.Descr)),
                                                record.SoldCount,
                                                static_cast<double>(record.SoldAmount)});
        ++counter;
    }
    ReaderFrame::ShowItem(
        block, state.captions.Caption(CaptionIndex::ReadingDept) + " " + std::to_string(counter),
        counter, expected);
    // A counter still within expected means more department records are to come.
    if (counter <= expected) return;
    // A full read goes on only at the end of the dump.
    if (block.context.transferState == ReaderPhase::Departments || !block.more)
        ReaderFrame::Complete(block);
}
