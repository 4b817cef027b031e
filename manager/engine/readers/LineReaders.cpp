/*
 * Reads the header and message blocks of a dump into the image's text lines. Each record is
 * decoded to a line of the model's line length. The count of stored records lives in the
 * register's context across blocks. Header records fill the header lines and then a single trailer
 * line, and the header read ends only on a dump's last block. Message records fill ten message
 * slots, and any extra records are dropped.
 */
#include "common/CaptionIndex.h"
#include "engine/ReaderPhase.h"
#include "engine/StationState.h"
#include "engine/readers/ReaderFrame.h"
#include "engine/readers/Readers.h"
#include "image/LineRecord.h"

#include <algorithm>

namespace {
constexpr int32_t MessageRecords = 10;
} // namespace

void ReadHeaderBlock(DumpBlock& block) {
    StationState& state = block.state;
    EcrConfigImage& image = state.image;
    const int lineLen = image.Model.LineLen;
    // The model's header line count is clamped to 0..MaxHeaderLines, so an out-of-range value
    // cannot index past the header array. The progress total adds one for the trailer line.
    const int32_t headerLines =
        std::clamp<int32_t>(image.Model.HeaderLineCount, 0, EcrLimits::MaxHeaderLines);
    if (ReaderFrame::FirstBlock(block)) ReaderFrame::Begin(block, CaptionIndex::ReadingHeader);
    int32_t& counter = block.context.itemCounter;
    const std::size_t size = HeaderRecordSize(lineLen);
    // With a record size of zero, no records are taken from the block.
    if (size > 0)
        for (const std::string& bytes : block.context.carry.TakeRecords(block.data, size)) {
            std::string line = DecodeLineRecord(bytes, lineLen, state.characters);
            // For example, with headerLines 6, counters up to 6 go to HeaderLines. Every later
            // record overwrites TrailerLine, so the last one wins.
            if (counter <= headerLines)
                image.HeaderLines[counter] = std::move(line);
            else
                image.TrailerLine = std::move(line);
            ++counter;
        }
    ReaderFrame::ShowItem(
        block, state.captions.Caption(CaptionIndex::ReadingHead) + " " + std::to_string(counter),
        counter, headerLines + 1);
    // Unlike the other readers, the header read completes on the last block alone, whatever the
    // record count.
    if (block.more) return;
    ReaderFrame::Complete(block);
}

void ReadMessageBlock(DumpBlock& block) {
    StationState& state = block.state;
    EcrConfigImage& image = state.image;
    const int lineLen = image.Model.LineLen;
    if (ReaderFrame::FirstBlock(block)) ReaderFrame::Begin(block, CaptionIndex::ReadingMessages);
    int32_t& counter = block.context.itemCounter;
    for (const std::string& bytes :
         block.context.carry.TakeRecords(block.data, MessageRecordSize(lineLen))) {
        // Records past the tenth are still taken from the block, so they never form part of a
        // later record.
        if (counter > MessageRecords) continue;
        image.Messages[counter] = DecodeLineRecord(bytes, lineLen, state.characters);
        ++counter;
    }
    ReaderFrame::ShowItem(
        block, state.captions.Caption(CaptionIndex::ReadingMess) + " " + std::to_string(counter),
        counter, MessageRecords);
    // Once past ten, a messages-only read completes at once. Within a longer dump, completion
    // waits for the last block.
    if (counter <= MessageRecords) return;
    if (block.context.transferState == ReaderPhase::Messages || !block.more)
        ReaderFrame::Complete(block);
}
