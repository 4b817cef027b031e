/*
 * Test fixture that runs a Link over a MemoryLine holding the registers mem1 to mem8, channel n
 * opened on mem<n>. Its helpers wrap Link's out-pointer calls and return plain values. Arrive
 * queues bytes on a register for the link to read, and Sent takes what the link wrote to it. Read
 * also checks that text results end in a NUL.
 */
#pragma once

#include "Link.h"
#include "MemoryLine.h"
#include "VemoInterf.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace vemo::link::testing {

struct Delivered {
    // -99 is not a value Link is expected to return, so a result that was never filled in stands
    // out.
    int result = -99;
    int channel = 0;
    std::string text;
};

// A link over in-memory registers "mem1".."mem8", channel n on "mem<n>".
class LinkFixture : public ::testing::Test {
  protected:
    LinkFixture() {
        for (int n = 1; n <= kChannelCount; ++n)
            line.Add("mem" + std::to_string(n));
    }

    int32_t OpenChannel(int32_t channel, int32_t lineConfig = 9600) {
        int32_t ch = channel;
        link->Open(("mem" + std::to_string(channel)).c_str(), &ch, lineConfig);
        return ch;
    }

    Delivered Read(int flags, int32_t channel = 0, int32_t capacity = 193) {
        Delivered d;
        // One byte more than the capacity, filled with '~', so a NUL written right after the text
        // can be checked.
        std::string buffer(static_cast<size_t>(capacity) + 1, '\x7E');
        int32_t f = flags;
        int32_t ch = channel;
        int32_t length = capacity;
        link->Read(&f, &ch, &length, buffer.data());
        d.result = f;
        d.channel = ch;
        // Text is kept only for a length of 1 to capacity; other lengths leave it empty.
        if (length > 0 && length <= capacity)
            d.text.assign(buffer.data(), static_cast<size_t>(length));
        // Text messages come NUL-terminated; binary pieces do not.
        if ((f == 0 || f == 4 || f == 7) && length < capacity && d.text.rfind('&', 0) != 0 &&
            link->Channel(ch).mode != kModeRaw) {
            // This is checked only for results 0, 4 and 7, when there is room left, when the text
            // does not start with '&' and when the channel is not in raw mode.
            EXPECT_EQ(buffer[static_cast<size_t>(length)], '\0');
        }
        return d;
    }

    int32_t Write(const std::string& data, int32_t channel = 0) {
        int32_t result = 0;
        int32_t ch = channel;
        // The result out-value is dropped; only Write's return value reaches the test.
        return link->Write(&result, &ch, static_cast<int32_t>(data.size()), data.data());
    }

    void Arrive(int channel, const std::string& bytes) {
        line.At("mem" + std::to_string(channel)).input += bytes;
    }
    std::string Sent(int channel) { return line.TakeWritten("mem" + std::to_string(channel)); }

    MemoryLine line;
    // Declared after line, so line already exists when line.Ops() is taken for the link.
    std::unique_ptr<Link> link = std::make_unique<Link>(line.Ops());
};

} // namespace vemo::link::testing
