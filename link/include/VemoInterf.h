/*
 * VemoInterf: the serial link between the station and up to eight cash
 * registers. Channels 1 to 8, one register each. EcrOpen, EcrRead, EcrWrite
 * and EcrClose carry the traffic; EcrQueue tells what became of a message
 * sent and can withdraw its lines that have not gone out. All in-out values
 * are 32-bit integers passed by pointer; every call runs to completion on the
 * caller's thread and the library keeps no pointer to the caller's buffers.
 *
 * Result codes (in *flags of EcrRead, *result of EcrWrite):
 *    0 success / a message was delivered
 *    1 transmit queue overflow (everything queued on the channel dropped)
 *    2 nothing available (EcrRead with ECR_READ_NOWAIT)
 *    4 a line was delivered cut
 *    7 time-out inside a frame
 *    9 one piece of a binary block delivered, more follow
 *   -1 bad or closed channel, or open failure
 */
#pragma once

#include <stdint.h>

#if defined(__GNUC__)
#define VEMO_LINK_API __attribute__((visibility("default")))
#else
#define VEMO_LINK_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Result codes, as listed above. */
#define ECR_RESULT_OK 0         /* a message was delivered, or sent */
#define ECR_RESULT_QUEUE_FULL 1 /* transmit queue overflow */
#define ECR_RESULT_NOTHING 2    /* nothing available */
#define ECR_RESULT_CUT 4        /* a line was delivered cut */
#define ECR_RESULT_TIMEOUT 7    /* time-out inside a frame */
#define ECR_RESULT_MORE 9       /* a piece of a binary block, more follow */
#define ECR_RESULT_FAILED (-1)  /* bad or closed channel, open failure */

/* *result of EcrWrite with length < 0: the channel's mode. */
#define ECR_MODE_LINE 0
#define ECR_MODE_RAW 9

/* Bits of *flags on entry to EcrRead. */
#define ECR_READ_EMPTY_MESSAGE 0x10 /* deliver a register's lone CR as an empty message */
#define ECR_READ_NOWAIT 0x20        /* return 2 when nothing is available */
#define ECR_READ_NO_DIGIT_ACK 0x80  /* deliver all-digit lines like any other line */

/* Opens portName (a device path, or COMn for /dev/ttyS(n-1)) on channel
 * *channel (1..8, or any other value for the lowest free channel).
 * lineConfig: bits 0-15 baud rate, bits 16-23 parity letter, bits 24-27 data
 * bits. Returns non-zero and sets *channel on success; -1 in both on failure. */
VEMO_LINK_API int32_t EcrOpen(const char* portName, int32_t* channel, int32_t lineConfig);

/* Delivers one message (see the result codes above). *channel 0 scans every
 * open channel, 1..8 reads that one. *length: capacity in, bytes out. The
 * return value equals the result left in *flags.
 * Hang-up: once the device of an open channel has hung up (a USB-serial
 * adapter unplugged, the far end of a pseudo-terminal closed) and every
 * message it sent before has been delivered, the next scan (*channel 0)
 * returns -1 with *channel set to that channel, and *length 0. It does so
 * once; the channel then stays silent until it is closed. The caller closes
 * it with EcrClose and may open the port name again to pick the device up
 * when it returns. A read naming the hung-up channel returns 2 with
 * ECR_READ_NOWAIT and -1 without it, since nothing can come.
 * With ECR_READ_NOWAIT the read never waits, not even inside a frame: a
 * frame whose rest has not come yet is kept by the channel and taken up again
 * by a later read, while the other channels are served meanwhile. Its time-out
 * (7) falls 800 ms after its last byte and is delivered by the first read
 * after that. Without the flag the read sleeps until a message comes. */
VEMO_LINK_API int32_t EcrRead(int32_t* flags, int32_t* channel, int32_t* length, char* buffer);

/* Sends length bytes to *channel (0: the channel that delivered the last
 * message). length < 0 sets the channel's mode from *result (9 raw). */
VEMO_LINK_API int32_t EcrWrite(int32_t* result, int32_t* channel, int32_t length, const char* data);

/* Closes channel 1..8, or every channel with 0. */
VEMO_LINK_API int32_t EcrClose(int32_t channel);

/* What became of the last message EcrWrite queued on *channel (1..8; 0: the
 * channel that delivered the last message, and *channel is overwritten with
 * it), counted in its lines of at most 16 bytes:
 *   *waiting  still in the transmit queue;
 *   *sent     written to the port;
 *   *taken    of those, the lines the register has taken: it answered with
 *             its CR (a lone CR, or the CR that ends a text line) after
 *             they went out, as it does to ask for the next line;
 *   *dropped  never to go: dropped with the queue (an overflow, a refusal
 *             'G') or withdrawn.
 * A message has been taken whole when *taken equals its line count and
 * nothing is waiting or dropped. The lines the library sends on its own
 * (acknowledgements) belong to no message; a raw-mode write is no message.
 * withdraw non-zero first takes the message's waiting lines out of the queue
 * (the library's own lines queued among them stay), so that a message the
 * register stopped asking for cannot go out later.
 * Returns the number of lines withdrawn by this call, or -1 for a bad or
 * closed channel (nothing else is set then). The counts start again at
 * every EcrOpen of the channel. */
VEMO_LINK_API int32_t EcrQueue(int32_t* channel, int32_t withdraw, int32_t* waiting, int32_t* sent,
                               int32_t* taken, int32_t* dropped);

#ifdef __cplusplus
}
#endif
