/* gpiblink: a C interface to up to four GPIB (IEEE 488) controller boards.
 *
 * Every function exists as ieee488_<name>; the 22 most used also as _ieee488_<name> and
 * IEEE488_<NAME>. All names of one function lead to the same code. Bus operations report an
 * OR of the GPIBLINK_* status bits through their status pointer (when it is not null) and
 * return it. Each thread works on the board it selected with boardselect (slot 0 when it never
 * did). See gpiblink/README.md for the configuration file and the back ends. */
#ifndef GPIBLINK_H
#define GPIBLINK_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define GPIBLINK_SYNTAX 1         /* syntax error in a transmit text */
#define GPIBLINK_NOT_ADDRESSED 2  /* the board is not talker (sending) or listener (receiving) */
#define GPIBLINK_WRONG_MODE 4     /* data, a string or END where the transmit mode forbids it */
#define GPIBLINK_TIMEOUT 8        /* time-out, no listener, board lock or port access failed */
#define GPIBLINK_UNKNOWN_WORD 16  /* unknown keyword in a transmit text */
#define GPIBLINK_END 32           /* END (EOI or end-of-string) came with the data */
#define GPIBLINK_NOT_CIC 64       /* the board is not controller in charge */
#define GPIBLINK_BAD_ADDRESS 128  /* a bus address outside 0-30 (primary or secondary): nothing
                                    was sent */

#define GPIBLINK_DEBUG_BLOCK_SIZE 268 /* bytes debugio488 writes */

/* Data exports, indexed by board slot. */
extern uint16_t IEEE488_FLAGS[4];        /* low byte: interrupt status 1 seen, high: status 2 */
extern uint16_t IEEE488_RARRTCSE[4];     /* non-zero: array reads take control at their end */
extern uint16_t IEEE488_RARRHOLDOFF[4];  /* non-zero: FIFO array reads keep the handshake held */

#define GPIBLINK_FUNCTIONS(X) \
  X(int, atn, (int assert_atn, int* status), (assert_atn, status)) \
  X(int, board_present, (void), ()) \
  X(void, boardselect, (int board), (board)) \
  X(int, commands, (const unsigned char* bytes, int count, int* status), (bytes, count, status)) \
  X(int, dma2, (void* buffer, int count, int flags, int* status), (buffer, count, flags, status)) \
  X(void, dmachannel, (int channel), (channel)) \
  X(void, enable_488ex, (int on), (on)) \
  X(void, enable_488sd, (int on, int nanoseconds), (on, nanoseconds)) \
  X(int, enter, (char* buffer, int maxlen, int* length, int address, int* status), \
    (buffer, maxlen, length, address, status)) \
  X(int, feature, (int which), (which)) \
  X(int, initialize, (int own_address, int level), (own_address, level)) \
  X(int, inp, (int reg), (reg)) \
  X(int, listener_present, (int address), (address)) \
  X(void, outp, (int reg, int value), (reg, value)) \
  X(void, ppoll, (char* response), (response)) \
  X(int, rarray, (char* buffer, int count, int* received, int* status), \
    (buffer, count, received, status)) \
  X(int, receive, (char* buffer, int maxlen, int* length, int* status), \
    (buffer, maxlen, length, status)) \
  X(void, ren, (int on), (on)) \
  X(int, send, (int address, const char* text, int length, int* status), \
    (address, text, length, status)) \
  X(void, setatnmode, (int mode), (mode)) \
  X(void, setcrystal, (int board, int mhz), (board, mhz)) \
  X(void, setinputEOS, (int byte), (byte)) \
  X(void, setoutputEOS, (int byte1, int byte2), (byte1, byte2)) \
  X(void, setport, (int board, int port), (board, port)) \
  X(void, setportext, (int board, int step, int port), (board, step, port)) \
  X(void, settimeout, (int milliseconds), (milliseconds)) \
  X(void, setabortcheck, (int (*check)(void* context), void* context), (check, context)) \
  X(int, spoll, (int address, char* poll_byte, int* status), (address, poll_byte, status)) \
  X(int, srq, (void), ()) \
  X(int, srqevent, (void), ()) \
  X(int, tarray, (const char* buffer, int count, int eoi, int* status), \
    (buffer, count, eoi, status)) \
  X(int, transmit, (const char* text, int length, int* status), (text, length, status)) \
  X(int, waitSRQ, (int* status), (status)) \
  X(int, waitSRQDevice, (int address, char* poll_byte, int* status), (address, poll_byte, status))

#define GPIBLINK_DECLARE(ret, name, params, args) ret ieee488_##name params;
GPIBLINK_FUNCTIONS(GPIBLINK_DECLARE)
#undef GPIBLINK_DECLARE

/* The short forms of the most used functions. */
#define GPIBLINK_SHORT_FUNCTIONS(X) \
  X(int, board_present, BOARD_PRESENT, (void)) \
  X(void, boardselect, BOARDSELECT, (int board)) \
  X(void, dmachannel, DMACHANNEL, (int channel)) \
  X(void, enable_488ex, ENABLE_488EX, (int on)) \
  X(void, enable_488sd, ENABLE_488SD, (int on, int nanoseconds)) \
  X(int, enter, ENTER, (char* buffer, int maxlen, int* length, int address, int* status)) \
  X(int, feature, FEATURE, (int which)) \
  X(int, initialize, INITIALIZE, (int own_address, int level)) \
  X(int, listener_present, LISTENER_PRESENT, (int address)) \
  X(void, ppoll, PPOLL, (char* response)) \
  X(int, rarray, RARRAY, (char* buffer, int count, int* received, int* status)) \
  X(int, receive, RECEIVE, (char* buffer, int maxlen, int* length, int* status)) \
  X(int, send, SEND, (int address, const char* text, int length, int* status)) \
  X(void, setinputEOS, SETINPUTEOS, (int byte)) \
  X(void, setoutputEOS, SETOUTPUTEOS, (int byte1, int byte2)) \
  X(void, setport, SETPORT, (int board, int port)) \
  X(void, settimeout, SETTIMEOUT, (int milliseconds)) \
  X(int, spoll, SPOLL, (int address, char* poll_byte, int* status)) \
  X(int, srq, SRQ, (void)) \
  X(int, tarray, TARRAY, (const char* buffer, int count, int eoi, int* status)) \
  X(int, transmit, TRANSMIT, (const char* text, int length, int* status)) \
  X(int, waitSRQDevice, WAITSRQDEVICE, (int address, char* poll_byte, int* status))

#define GPIBLINK_DECLARE_SHORT(ret, name, upper, params) \
  ret _ieee488_##name params; \
  ret IEEE488_##upper params;
GPIBLINK_SHORT_FUNCTIONS(GPIBLINK_DECLARE_SHORT)
#undef GPIBLINK_DECLARE_SHORT

/* setabortcheck(check, context): the calling thread's way to give up a wait. While set (null
 * clears it), every wait of that thread on an own board calls check(context) between its
 * looks; a non-zero answer ends the wait at once as a time-out (status 8). A program that must
 * stop a long transfer from elsewhere (a user's Stop) sets a check that reads its stop flag.
 * NI slots wait inside the NI library and do not ask. */

/* Copies the library's diagnostic block (GPIBLINK_DEBUG_BLOCK_SIZE bytes, all zero). */
void debugio488(void* buffer);

#ifdef __cplusplus
}
#endif

#endif
