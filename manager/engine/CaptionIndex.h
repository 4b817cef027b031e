/*
 * Names the positions of captions in the caption table. The dispatcher passes one to the caption
 * lookup to get the text of a prompt or message. The numbers are not contiguous, and each must
 * match its entry in that table, since a changed value shows a different caption.
 */
#pragma once

// Entries of the caption table the engine shows.
namespace CaptionIndex {
inline constexpr int DumpBlock = 8;
inline constexpr int DumpSequence = 9;
inline constexpr int DumpCompleted = 10;
inline constexpr int ModifiedNotSaved = 15;
inline constexpr int ConnectionActive = 16;
inline constexpr int AbortTransfer = 17;
inline constexpr int ReadingEcrType = 18;
inline constexpr int ReadingDepartments = 19;
inline constexpr int ReadingDept = 20;
inline constexpr int ReadingPlu = 21;
inline constexpr int VerifyingPlu = 22;
inline constexpr int ReadingCashiers = 23;
inline constexpr int ReadingCas = 24;
inline constexpr int ReadingHeader = 25;
inline constexpr int ReadingHead = 26;
inline constexpr int ReadingMessages = 27;
inline constexpr int ReadingMess = 28;
inline constexpr int ReadingVatOptions = 29;
inline constexpr int ReadingVat = 30;
inline constexpr int ReadingTotals = 31;
inline constexpr int NotConnected = 32;
inline constexpr int Connected = 33;
inline constexpr int FailOn = 34;
inline constexpr int Error = 35;
inline constexpr int PortsTitle = 36;
// 37 is skipped between PortsTitle and SerialPort.
inline constexpr int SerialPort = 38;
inline constexpr int BaudRate = 39;
inline constexpr int EcrList = 156;
inline constexpr int ReallyQuit = 194;
inline constexpr int ReadingCurrencies = 209;
} // namespace CaptionIndex
