// Channel records (save, load, save again byte for byte; refused fields), the texts the
// channels build, and the time-out conversions.

#include "base/Errors.h"
#include "communication/CommunicationFactory.h"
#include "communication/MbxGpib.h"
#include "communication/NatGpib.h"
#include "communication/NiTimeout.h"
#include "communication/Rs232.h"
#include "communication/TcpSocket.h"
#include "communication/UsbTmc.h"
#include "stream/ReadFile.h"
#include "stream/WriteFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace vork {
namespace {

// Writes a record through TWriteFile into a temporary file named by process id, commits it, and
// returns the file's raw bytes after removing it; the inner scope closes the writer before the
// file is read.
std::string Bytes(const std::function<void(TWriteFile&)>& write) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("vork-chan-" + std::to_string(::getpid()) + ".rec");
  {
    TWriteFile file(path.string());
    write(file);
    file.Commit();
  }
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  std::filesystem::remove(path);
  return text.str();
}

// The four bytes of v in host byte order, the form in which these tests build expected records.
std::string I32(std::int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

TEST(ChannelRecordTest, EveryKindReadsBackAndWritesTheSameBytes) {
  TRS232 serial(nullptr, 2);
  serial.RS232Param = {9600, 2, 4, 1, 2};
  serial.ATimeOut = 1500;
  TMBXGPIB mbx(nullptr, 1, 12);
  mbx.AEOI = 0;
  TNATGPIB nat(nullptr, 0, 7);
  TTCPSocket tcp(nullptr, "scope.lab", 5025);
  TUSBTMC tmc(nullptr, 3);
  tmc.ATimeOut = 0;
  // Each kind must survive write, read and write again: the reader has to end exactly at the
  // record's end, and the second bytes must equal the first.
  for (const TCommunication* channel : std::initializer_list<const TCommunication*>{&serial, &mbx, &nat, &tcp, &tmc}) {
    SCOPED_TRACE(channel->GetName());
    const std::string first = Bytes([&](TWriteFile& f) { WriteCommunication(f, *channel); });
    TReadFile reader = TReadFile::FromBytes(first);
    const auto copy = ReadCommunication(reader);
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(copy->Type, channel->Type);
    EXPECT_EQ(copy->Describe(), channel->Describe());
    EXPECT_EQ(Bytes([&](TWriteFile& f) { WriteCommunication(f, *copy); }), first);
  }
  // The original kinds keep their record exactly: kind, then the fields in order.
  EXPECT_EQ(Bytes([&](TWriteFile& f) { WriteCommunication(f, mbx); }),
            I32(1) + I32(1) + I32(12) + I32(10000) + std::string(1, '\0'));
  // Serial holds kind 0, port 2, baud 9600, stop bits 2, parity 4, in and out handshake 1 and 2,
  // then the time-out 1500, just as the MBX record above holds kind 1, board 1, address 12,
  // time-out 10000 and the EOI byte 0.
  EXPECT_EQ(Bytes([&](TWriteFile& f) { WriteCommunication(f, serial); }),
            I32(0) + I32(2) + I32(9600) + I32(2) + I32(4) + I32(1) + I32(2) + I32(1500));
}

TEST(ChannelRecordTest, FieldsOutOfRangeAreTheReadError) {
  // The MBX tail after board and address: the default time-out 10000 and an EOI byte of 1.
  const std::string gpibTail = I32(10000) + std::string(1, '\1');
  const struct {
    const char* Case;
    std::string Record;
  } cases[] = {
      {"unknown kind", I32(5)},
      {"negative kind", I32(-1)},
      {"MBX board 4", I32(1) + I32(4) + I32(5) + gpibTail},
      {"MBX address 31", I32(1) + I32(0) + I32(31) + gpibTail},
      {"MBX negative time-out", I32(1) + I32(0) + I32(5) + I32(-1) + std::string(1, '\1')},
      {"MBX time-out x 1000 overflows", I32(1) + I32(0) + I32(5) + I32(2147484) + std::string(1, '\1')},
      {"NI time-out code 18", I32(2) + I32(0) + I32(5) + I32(18) + std::string(1, '\1')},
      {"NI time-out code -1", I32(2) + I32(0) + I32(5) + I32(-1) + std::string(1, '\1')},
      {"serial parity 5", I32(0) + I32(0) + I32(9600) + I32(1) + I32(5) + I32(0) + I32(0) + I32(100)},
      {"serial in_hand 6", I32(0) + I32(0) + I32(9600) + I32(1) + I32(0) + I32(6) + I32(0) + I32(100)},
      {"serial out_hand -1", I32(0) + I32(0) + I32(9600) + I32(1) + I32(0) + I32(0) + I32(-1) + I32(100)},
      {"serial stop bits 3", I32(0) + I32(0) + I32(9600) + I32(3) + I32(0) + I32(0) + I32(0) + I32(100)},
      {"serial baud 0", I32(0) + I32(0) + I32(0) + I32(1) + I32(0) + I32(0) + I32(0) + I32(100)},
      {"serial port -1", I32(0) + I32(-1) + I32(9600) + I32(1) + I32(0) + I32(0) + I32(0) + I32(100)},
      {"TCP empty host", I32(3) + I32(0) + I32(5025) + I32(100)},
      {"TCP host with a blank", I32(3) + I32(3) + "a b" + I32(5025) + I32(100)},
      {"TCP port 0", I32(3) + I32(1) + "h" + I32(0) + I32(100)},
      {"USB-TMC device 256", I32(4) + I32(256) + I32(100)},
  };
  // Each record breaks one field only, so the EReadError must come from that field; the overflow
  // case uses 2147484 because times 1000 it gives 2147484000, above the 32-bit maximum 2147483647.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    TReadFile reader = TReadFile::FromBytes(c.Record);
    EXPECT_THROW(ReadCommunication(reader), EReadError);
  }
  // A GPIB record only goes into a fresh channel.
  TMBXGPIB placed(nullptr, 0, 5);
  // The bytes are valid MBX fields after the kind, board 0 and address 5 as in the cases above, so
  // the refusal comes from the channel already having its board and address.
  TReadFile reader = TReadFile::FromBytes(I32(0) + I32(5) + gpibTail);
  EXPECT_THROW(placed.Load(reader), EReadError);
}

TEST(MbxTextTest, SendBuffersCloseEveryMessage) {
  const struct {
    const char* Text;
    int Term1, Term2;
    bool Eoi;
    const char* Expected;
  } cases[] = {
      {"abc", '\n', 0, false, "UNT UNL MTA LISTEN 7 DATA 'abc' END"},
      {"abc", '\n', 0, true, "UNT UNL MTA LISTEN 7 DATA 'abc' EOI END"},
      {"abc", 0, 0, false, "UNT UNL MTA LISTEN 7 DATA 'abc'"},
      // EOI alone ends the message: the last byte carries it.
      {"abc", 0, 0, true, "UNT UNL MTA LISTEN 7 DATA 'ab' EOI 99"},
      {"a", 0, 0, true, "UNT UNL MTA LISTEN 7 DATA EOI 97"},
      // A quote can no longer end the string and let the rest run as bus keywords.
      {"X' IFC '", '\n', 0, false, "UNT UNL MTA LISTEN 7 DATA 'X' 39 ' IFC ' 39 END"},
      {"A\tB\x7f", 0, 0, false, "UNT UNL MTA LISTEN 7 DATA 'A' 9 'B' 127"},
      {"\xb5V", 0, 0, false, "UNT UNL MTA LISTEN 7 DATA '\xb5V'"},
      {"", '\r', '\n', false, "UNT UNL MTA LISTEN 7 DATA END"},
  };
  // The address shows as LISTEN 7; any terminator adds END, a requested EOI comes before it, and
  // with neither nothing follows the data.
  TMBXGPIB mbx(nullptr, 0, 7);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Expected);
    EXPECT_EQ(mbx.MakeSendBuffer(c.Text, c.Term1, c.Term2, c.Eoi), c.Expected);
  }
  // Bytes that would break the quoted text, such as the quote, tab, DEL and here the zero byte,
  // become decimal values between quoted runs, while 0xb5 stays inside the quotes.
  EXPECT_EQ(MbxDataTokens(std::string("a\0b", 3)), "'a' 0 'b'");
  // With AEOI 0 the EOI request is ignored: the call that gave 'ab' EOI 99 now quotes all three
  // bytes and adds nothing.
  mbx.AEOI = 0;
  EXPECT_EQ(mbx.MakeSendBuffer("abc", 0, 0, true), "UNT UNL MTA LISTEN 7 DATA 'abc'");
  EXPECT_EQ(mbx.MakeBusCommand(0), "");
  EXPECT_EQ(mbx.MakeBusCommand(bcGTL | bcLLO), "GTL LLO");
  // 31 yields all five keywords in this fixed order, and 0 yields an empty command.
  EXPECT_EQ(mbx.MakeBusCommand(31), "REN GTL DCL IFC LLO");
  EXPECT_EQ(mbx.GetTalkCommand(), "UNT UNL MLA TALK 7");

  TNATGPIB nat(nullptr, 0, 7);
  // The National buffer is the text plus its endings, with no bus keywords.
  EXPECT_EQ(nat.MakeSendBuffer("abc", '\r', '\n', true), "abc\r\n");
  EXPECT_EQ(nat.MakeSendBuffer("abc", 0, '\n', true), "abc"); // a second ending needs a first
}

TEST(TimeoutTest, ConversionsBetweenUnits) {
  EXPECT_EQ(MicrosecondsToNiCode(1), 1);
  // Just over 1 s rounds up past code 11, which is exactly 1 s, to code 12, which GetTimeout later
  // reads as 3 s; zero and negative times give code 0.
  EXPECT_EQ(MicrosecondsToNiCode(1000001), 12);
  EXPECT_EQ(MicrosecondsToNiCode(0), 0);
  EXPECT_EQ(MicrosecondsToNiCode(-5), 0);
  EXPECT_EQ(MicrosecondsToNiCode(300000001), 17);
  EXPECT_EQ(NiCodeToMicroseconds(11), 1000000);
  EXPECT_EQ(NiCodeText(5), "1 millisecond");

  TMBXGPIB mbx(nullptr, 0, 5);
  TRS232 serial;
  TNATGPIB nat;
  // One microsecond becomes the smallest nonzero setting in every kind: 1 ms for MBX and serial,
  // code 1 for National.
  mbx.SetTimeout(1);
  serial.SetTimeout(1);
  nat.SetTimeout(1);
  EXPECT_EQ(mbx.ATimeOut, 1);
  EXPECT_EQ(serial.ATimeOut, 1);
  EXPECT_EQ(nat.ATimeOut, 1);
  nat.SetTimeout(1000001);
  EXPECT_EQ(nat.ATimeOut, 12);
  EXPECT_EQ(nat.GetTimeout(), 3000000);

  // Constructors carry the old channel's settings over.
  TRS232 old(nullptr, 0);
  old.RS232Param.baud_rate = 300;
  old.ATimeOut = 2500;
  // The new serial channel takes baud rate and time-out from the old one but its own port, index
  // 4, named COM5.
  const TRS232 moved(&old, 4);
  EXPECT_EQ(moved.RS232Param.baud_rate, 300);
  EXPECT_EQ(moved.ATimeOut, 2500);
  EXPECT_EQ(moved.GetName(), "COM5");
  const TNATGPIB fromSerial(&old, 0, 3);
  EXPECT_EQ(fromSerial.ATimeOut, 12); // 2.5 s rounds up to 3 s
  EXPECT_EQ(TRS232(nullptr, 0).ATimeOut, 1000000);
  // From National code 12 the MBX channel gets 3000, its 3 s in milliseconds.
  EXPECT_EQ(TMBXGPIB(&fromSerial, 0, 4).ATimeOut, 3000);
}

TEST(ChannelTextTest, NamesAndReports) {
  TMBXGPIB mbx(nullptr, 1, 12);
  EXPECT_EQ(mbx.GetName(), "MBX GPIB-Device Address: 12");
  EXPECT_EQ(mbx.Describe(), (std::vector<std::string>{"\t\tType:\tMBX GPIB", "\t\tBoard Address:\t1",
                                                      "\t\tDevice Address:\t12", "\t\tTime Out:\t10 seconds"}));
  mbx.ATimeOut = 250;
  EXPECT_EQ(mbx.Describe().back(), "\t\tTime Out:\t250 milliseconds");
  mbx.ATimeOut = 0;
  EXPECT_EQ(mbx.Describe().back(), "\t\tTime Out:\tNone");
  TNATGPIB nat(nullptr, 0, 3);
  EXPECT_EQ(nat.GetName(), "National GPIB-Device Address: 3");
  // The default National code reads as 1 second.
  EXPECT_EQ(nat.Describe().back(), "\t\tTime Out:\t1 second");
  TRS232 serial(nullptr, 0);
  // Port index 0 is named COM1, and the default serial time-out of 1000000 ms shows as 1000
  // seconds.
  EXPECT_EQ(serial.Describe(),
            (std::vector<std::string>{"\t\tType:\tRS232", "\t\tPort:\tCOM1", "\t\tTimeOut:\t1000 seconds",
                                      "\t\tBaud Rate:\t19200", "\t\tStop Bits:\t1", "\t\tParity:\t0",
                                      "\t\tIn Hand:\t0", "\t\tOut Hand:\t0"}));
  EXPECT_EQ(TTCPSocket(nullptr, "10.0.0.5", 5025).GetName(), "TCP 10.0.0.5:5025");
  EXPECT_EQ(TUSBTMC(nullptr, 0).GetName(), "USBTMC0");
}

} // namespace
} // namespace vork
