// Modbus TCP server against independent clients.
//
// Case groups:
//  1. Areas: the four areas through a libmodbus client, read and written
//     where the area allows it, at the last element and one past it.
//  2. Power register 9,999: every value's commands; the connection stays.
//  3. Settings registers 9,000 and 9,002 end the connection after saving and
//     rebooting; a settings commit is on file before its reply; retentive
//     writes survive a stop; an ordinary register and the command area keep
//     the connection; unserved codes get exception 01.
//  4. Framing: split segments, several frames in one segment, bodies of
//     unknown codes, counts that disagree with the length, bad MBAP headers.
//  5. Several clients: idle or half-sent clients never block another; when
//     every slot is taken the client idle longest makes room; a client idle
//     for the time limit is closed.
//  6. Separate tools: mbpoll reads and writes the image; pymodbus frames and
//     parses the standard and the private codes on its own.
//  7. Life: a taken port is retried with a pause; stop joins the thread.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "runtime/modbus_server.h"
#include "runtime/registers.h"
#include "tests/modbus/modbus_test_util.h"
#include "tests/support/fake_clock.h"
#include "tests/support/run_tool.h"

using namespace modbustest;
using Commands = std::vector<std::string>;

namespace {

struct ClientDeleter {
  void operator()(modbus_t *ctx) const {
    modbus_close(ctx);
    modbus_free(ctx);
  }
};
using Client = std::unique_ptr<modbus_t, ClientDeleter>;

class ModbusServerTest : public ::testing::Test, protected ServerFixtureBase {
 protected:
  void SetUp() override { ASSERT_GT(port(), 0) << "server did not start listening"; }
  Client Connect() { return Client(NewClient()); }
};

// ---- 1. Areas ---------------------------------------------------------------

struct AreaCase {
  const char *name;
  int areaAt;
  bool bits;
  bool writable;
};

const AreaCase kAreas[] = {
    {"coils 0X", kCoilsAt, true, true},
    {"discrete inputs 1X", kInputsAt, true, false},
    {"holding registers 4X", kHoldingAt, false, true},
    {"input registers 3X", kInputRegsAt, false, false},
};

int ReadArea(modbus_t *ctx, const AreaCase &a, int addr, int nb, uint16_t *words, uint8_t *bits) {
  if (a.areaAt == kCoilsAt) return modbus_read_bits(ctx, addr, nb, bits);
  if (a.areaAt == kInputsAt) return modbus_read_input_bits(ctx, addr, nb, bits);
  if (a.areaAt == kHoldingAt) return modbus_read_registers(ctx, addr, nb, words);
  return modbus_read_input_registers(ctx, addr, nb, words);
}

TEST_F(ModbusServerTest, EveryAreaReadsTheImageUpToItsLastElement) {
  Client c = Connect();
  ASSERT_TRUE(c);
  for (const AreaCase &a : kAreas) {
    SCOPED_TRACE(a.name);
    for (int addr : {0, 1234, kAreaElements - 3}) {
      for (int i = 0; i < 3; ++i) {
        if (a.bits) SetImageByte(a.areaAt + addr + i, (addr + i) % 2);
        else SetImageWord(a.areaAt, addr + i, static_cast<uint16_t>(0xA000 + addr + i));
      }
      uint16_t words[3] = {};
      uint8_t bits[3] = {};
      ASSERT_EQ(3, ReadArea(c.get(), a, addr, 3, words, bits)) << modbus_strerror(errno);
      for (int i = 0; i < 3; ++i) {
        if (a.bits) EXPECT_EQ((addr + i) % 2, bits[i]);
        else EXPECT_EQ(0xA000 + addr + i, words[i]);
      }
    }
    uint16_t words[2];
    uint8_t bits[2];
    EXPECT_EQ(-1, ReadArea(c.get(), a, kAreaElements - 1, 2, words, bits));
    EXPECT_EQ(EMBXILADD, errno);
    EXPECT_EQ(-1, ReadArea(c.get(), a, kAreaElements, 1, words, bits));
    EXPECT_EQ(EMBXILADD, errno);
  }
}

TEST_F(ModbusServerTest, WritesLandInTheImageInItsByteOrder) {
  Client c = Connect();
  ASSERT_TRUE(c);
  const uint16_t values[3] = {0x1234, 0xBEEF, 0x0001};
  ASSERT_EQ(3, modbus_write_registers(c.get(), kAreaElements - 3, 3, values));
  EXPECT_EQ(0x34, ImageByte(kHoldingAt + 2 * (kAreaElements - 3)));  // low byte first
  EXPECT_EQ(0x12, ImageByte(kHoldingAt + 2 * (kAreaElements - 3) + 1));
  EXPECT_EQ(0xBEEF, ImageWord(kHoldingAt, kAreaElements - 2));
  EXPECT_EQ(0x0001, ImageWord(kHoldingAt, kAreaElements - 1));
  EXPECT_EQ(-1, modbus_write_registers(c.get(), kAreaElements - 2, 3, values));

  ASSERT_EQ(1, modbus_write_register(c.get(), 100, 0xCAFE));
  EXPECT_EQ(0xCAFE, ImageWord(kHoldingAt, 100));

  const uint8_t coils[4] = {1, 0, 1, 1};
  ASSERT_EQ(4, modbus_write_bits(c.get(), kAreaElements - 4, 4, coils));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(coils[i], ImageByte(kCoilsAt + kAreaElements - 4 + i));
  ASSERT_EQ(1, modbus_write_bit(c.get(), 7, 1));
  EXPECT_EQ(1, ImageByte(kCoilsAt + 7));

  // The read-only areas stay untouched by writes to their neighbours.
  EXPECT_EQ(0, ImageByte(kInputsAt + 7));
  EXPECT_EQ(0, ImageWord(kInputRegsAt, 100));
}

// ---- 2. Power register 9,999 -----------------------------------------------

struct PowerCase {
  uint16_t value;
  Commands commands;
  bool wipes;
};

TEST_F(ModbusServerTest, PowerRegisterRunsItsCommandAndKeepsTheClient) {
  const PowerCase cases[] = {
      {1, {"sync", "reboot"}, false},
      {0, {"sync", "shutdown -h now"}, false},
      {3, {}, false},  // stop the runtime only
      {7, {}, false},  // no such command
      {2, {}, true},   // stop, then wipe project and databases
  };
  Client c = Connect();
  ASSERT_TRUE(c);
  for (const PowerCase &pc : cases) {
    SCOPED_TRACE(pc.value);
    root().WriteFile("/var/setting/hmi/resource.xml", "<r/>");
    root().WriteFile("/var/setting/hmi/pages/p1.xml", "<p/>");
    root().WriteFile("/extp/sqlite_db/opera.db", "db");
    root().WriteFile("/var/setting/system/keep.dat", "keep");
    commands().clear();
    ASSERT_EQ(1, modbus_write_register(c.get(), 9999, pc.value)) << modbus_strerror(errno);
    // The command runs after the reply; the next answer on the same
    // connection comes after it (and shows the connection was kept).
    uint16_t back = 0;
    EXPECT_EQ(1, modbus_read_registers(c.get(), 9999, 1, &back)) << "connection ended";
    EXPECT_EQ(pc.commands, commands().commands());
    EXPECT_EQ(pc.value, ImageWord(kHoldingAt, 9999));
    EXPECT_EQ(!pc.wipes, root().Exists("/var/setting/hmi/resource.xml"));
    EXPECT_EQ(!pc.wipes, root().Exists("/var/setting/hmi/pages"));
    EXPECT_EQ(!pc.wipes, root().Exists("/extp/sqlite_db/opera.db"));
    EXPECT_TRUE(root().Exists("/var/setting/hmi"));  // the folders themselves stay
    EXPECT_TRUE(root().Exists("/extp/sqlite_db"));
    EXPECT_TRUE(root().Exists("/var/setting/system/keep.dat"));
  }
}

// ---- 3. Settings registers, ordinary registers, command area ----------------

TEST_F(ModbusServerTest, SettingsWriteSavesRebootsAndEndsTheConnection) {
  for (uint16_t reg : {9000, 9002}) {
    SCOPED_TRACE(reg);
    commands().clear();
    RawClient raw(port());
    ASSERT_TRUE(raw.connected());
    const Bytes request = Frame({0x06, static_cast<uint8_t>(reg >> 8), static_cast<uint8_t>(reg & 0xFF), 0x00, 0x02});
    ASSERT_TRUE(raw.Send(request));
    EXPECT_EQ(request, raw.ReadFrame());  // the echo comes first
    EXPECT_TRUE(raw.ClosedByServer());
    EXPECT_EQ((Commands{"sync", "reboot"}), commands().commands());
    EXPECT_EQ(2, ImageWord(kHoldingAt, reg));
  }
}

// The acknowledgement of a settings commit means the values are in the
// image file: the file is read as soon as the reply arrives.
TEST_F(ModbusServerTest, SettingsCommitIsOnFileBeforeItsReply) {
  struct Commit {
    const char *name;
    Bytes pdu;
    int reg;
    uint16_t value;
  } commits[] = {
      {"single write 9,000", {0x06, 0x23, 0x28, 0x12, 0x34}, 9000, 0x1234},
      {"multiple write 9,100-9,101", {0x10, 0x23, 0x8C, 0x00, 0x02, 0x04, 0xAB, 0xCD, 0x00, 0x07}, 9101, 0x0007},
  };
  for (const Commit &c : commits) {
    SCOPED_TRACE(c.name);
    RawClient raw(port());
    ASSERT_TRUE(raw.connected());
    ASSERT_TRUE(raw.Send(Frame(c.pdu)));
    ASSERT_FALSE(raw.ReadFrame().empty());
    const std::string saved = root().ReadFile(LOCAL_MODBUS_FILE);
    ASSERT_EQ(static_cast<size_t>(LOCAL_IMAGE_BYTES), saved.size());
    uint16_t w = 0;
    memcpy(&w, saved.data() + kHoldingAt + 2 * c.reg, 2);
    EXPECT_EQ(c.value, w);
  }
}

// Retentive registers written over Modbus reach the file by the clean stop.
TEST_F(ModbusServerTest, RetentiveWritesOverModbusSurviveAStop) {
  Client client = Connect();
  ASSERT_TRUE(client);
  ASSERT_EQ(1, modbus_write_register(client.get(), 8500, 0x4321));
  const uint16_t words[2] = {0x1111, 0x2222};
  ASSERT_EQ(2, modbus_write_registers(client.get(), 8600, 2, words));
  ASSERT_EQ(1, modbus_write_bit(client.get(), 8300, 1));
  client.reset();
  DestoryLocalModbus();
  const std::string saved = root().ReadFile(LOCAL_MODBUS_FILE);
  ASSERT_EQ(static_cast<size_t>(LOCAL_IMAGE_BYTES), saved.size());
  auto word = [&](int reg) {
    uint16_t w;
    memcpy(&w, saved.data() + kHoldingAt + 2 * reg, 2);
    return w;
  };
  EXPECT_EQ(0x4321, word(8500));
  EXPECT_EQ(0x1111, word(8600));
  EXPECT_EQ(0x2222, word(8601));
  EXPECT_EQ(1, saved[kCoilsAt + 8300]);
}

// Every code the server does not serve, from 0x07 to 0xFF, is answered with
// exception 01 and the code's top bit set (0x83 stays 0x83).
TEST_F(ModbusServerTest, EveryUnservedFunctionCodeGetsIllegalFunction) {
  const uint8_t served[] = {0x0F, 0x10, 0x11, 0x16, 0x17, 0x64, 0x66};
  RawClient raw(port());
  ASSERT_TRUE(raw.connected());
  for (int code = 0x07; code <= 0xFF; ++code) {
    if (std::find(std::begin(served), std::end(served), code) != std::end(served)) continue;
    SCOPED_TRACE(code);
    ASSERT_TRUE(raw.Send(Frame({static_cast<uint8_t>(code), 0x00, 0x01, 0x00, 0x01})));
    EXPECT_EQ((Bytes{static_cast<uint8_t>(code | 0x80), 0x01}), PduOf(raw.ReadFrame()));
  }
  ASSERT_TRUE(raw.Send(Frame({0x03, 0x00, 0x01, 0x00, 0x01})));  // still served
  EXPECT_EQ(4u, PduOf(raw.ReadFrame()).size());
}

TEST_F(ModbusServerTest, OrdinaryAndCommandWritesKeepTheConnection) {
  RawClient raw(port());
  ASSERT_TRUE(raw.connected());
  const Bytes single = Frame({0x06, 0x00, 0x64, 0x12, 0x34}, 7);
  ASSERT_TRUE(raw.Send(single));
  EXPECT_EQ(single, raw.ReadFrame());
  EXPECT_EQ(0x1234, ImageWord(kHoldingAt, 100));

  // "sd_test" as registers at 4X 9,800 (high byte first on the wire).
  const Bytes command = Frame({0x10, 0x26, 0x48, 0x00, 0x04, 0x08, 'd', 's', 't', '_', 's', 'e', 0, 't'}, 8);
  ASSERT_TRUE(raw.Send(command));
  EXPECT_EQ((Bytes{0x10, 0x26, 0x48, 0x00, 0x04}), PduOf(raw.ReadFrame()));

  ASSERT_TRUE(raw.Send(Frame({0x03, 0x00, 0x64, 0x00, 0x01}, 9)));
  EXPECT_EQ((Bytes{0x03, 0x02, 0x12, 0x34}), PduOf(raw.ReadFrame()));
  EXPECT_TRUE(commands().commands().empty());
}

// ---- 4. Framing -----------------------------------------------------------------

TEST_F(ModbusServerTest, RequestSplitAcrossSegmentsIsServedWhole) {
  SetImageWord(kHoldingAt, 10, 0x0A0B);
  SetImageWord(kHoldingAt, 11, 0x0C0D);
  const Bytes request = Frame({0x03, 0x00, 0x0A, 0x00, 0x02}, 0x4242);
  for (size_t cut1 : {1u, 3u, 6u, 7u, 9u}) {
    SCOPED_TRACE(cut1);
    RawClient raw(port());
    ASSERT_TRUE(raw.connected());
    ASSERT_TRUE(raw.Send(Bytes(request.begin(), request.begin() + cut1)));
    usleep(20000);  // let the first part arrive on its own
    ASSERT_TRUE(raw.Send(Bytes(request.begin() + cut1, request.end() - 1)));
    usleep(20000);
    ASSERT_TRUE(raw.Send(Bytes(request.end() - 1, request.end())));
    Bytes reply = raw.ReadFrame();
    ASSERT_EQ(13u, reply.size());
    EXPECT_EQ(0x42, reply[0]);
    EXPECT_EQ(0x42, reply[1]);
    EXPECT_EQ((Bytes{0x03, 0x04, 0x0A, 0x0B, 0x0C, 0x0D}), PduOf(reply));
  }
}

TEST_F(ModbusServerTest, SeveralFramesInOneSegmentAreAnsweredInOrder) {
  SetImageWord(kInputRegsAt, 5, 0x5555);
  RawClient raw(port());
  ASSERT_TRUE(raw.connected());
  Bytes burst;
  // An unknown code with a body: only the MBAP length tells where it ends.
  for (const Bytes &f : {Frame({0x41, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 1), Frame({0x04, 0x00, 0x05, 0x00, 0x01}, 2),
                         Frame({0x06, 0x00, 0x06, 0x00, 0x66}, 3)}) {
    burst.insert(burst.end(), f.begin(), f.end());
  }
  ASSERT_TRUE(raw.Send(burst));
  Bytes r1 = raw.ReadFrame(), r2 = raw.ReadFrame(), r3 = raw.ReadFrame();
  EXPECT_EQ((Bytes{0xC1, MODBUS_EXCEPTION_ILLEGAL_FUNCTION}), PduOf(r1));
  EXPECT_EQ((Bytes{0x04, 0x02, 0x55, 0x55}), PduOf(r2));
  EXPECT_EQ((Bytes{0x06, 0x00, 0x06, 0x00, 0x66}), PduOf(r3));
  ASSERT_EQ(7u + 2, r1.size());
  EXPECT_EQ(1, r1[1]);
  EXPECT_EQ(2, r2[1]);
  EXPECT_EQ(3, r3[1]);
}

struct MalformedCase {
  const char *name;
  Bytes pdu;
  Bytes reply;
};

TEST_F(ModbusServerTest, CountsThatDisagreeWithTheLengthAreRefusedUntouched) {
  const MalformedCase cases[] = {
      {"write registers, byte count beyond data", {0x10, 0x00, 0x64, 0x00, 0x0A, 0x14, 1, 2, 3, 4}, {0x90, 0x03}},
      {"write registers, byte count short of data", {0x10, 0x00, 0x64, 0x00, 0x01, 0x01, 1, 2}, {0x90, 0x03}},
      {"write registers, quantity beyond byte count", {0x10, 0x00, 0x64, 0x00, 0x05, 0x02, 1, 2}, {0x90, 0x03}},
      {"write coils, byte count beyond data", {0x0F, 0x00, 0x64, 0x00, 0x10, 0x02, 0xFF}, {0x8F, 0x03}},
      {"read with trailing bytes", {0x03, 0x00, 0x64, 0x00, 0x01, 0x00}, {0x83, 0x03}},
      {"read cut short", {0x03, 0x00, 0x64}, {0x83, 0x03}},
      {"single write cut short", {0x06, 0x00, 0x64, 0x00}, {0x86, 0x03}},
      {"write-and-read, byte count beyond data", {0x17, 0, 0x64, 0, 1, 0, 0x64, 0, 2, 0x04, 1, 2}, {0x97, 0x03}},
      {"read of no registers", {0x03, 0x00, 0x64, 0x00, 0x00}, {0x83, 0x03}},
      {"read of 126 registers", {0x03, 0x00, 0x64, 0x00, 0x7E}, {0x83, 0x03}},
      {"read of 2,001 coils", {0x01, 0x00, 0x64, 0x07, 0xD1}, {0x81, 0x03}},
      {"coil value neither on nor off", {0x05, 0x00, 0x64, 0x12, 0x34}, {0x85, 0x03}},
      {"write coils, byte count short of quantity", {0x0F, 0x00, 0x64, 0x00, 0x10, 0x01, 0xFF}, {0x8F, 0x03}},
      {"write 124 registers", {0x10, 0x00, 0x64, 0x00, 0x7C, 0xF8}, {0x90, 0x03}},
      {"write-and-read of no registers", {0x17, 0, 0x64, 0, 0, 0, 0x64, 0, 1, 0x02, 1, 2}, {0x97, 0x03}},
      {"write-and-read past the area", {0x17, 0, 0x64, 0, 1, 0x28, 0x0F, 0, 2, 0x04, 1, 2, 3, 4}, {0x97, 0x02}},
      {"read exception status", {0x07}, {0x87, 0x01}},
      {"unknown code", {0x2B, 0x0E, 0x01, 0x00}, {0xAB, 0x01}},
      {"file action, length beyond data", {0x64, 0x00, 0x00, 0x20, '/', 'v'}, {0xE4, 0x03}},
      {"file action, no length", {0x64, 0x03}, {0xE4, 0x03}},
      {"file write, count beyond data", {0x66, 0x00, 0, 0, 0, 0, 0x10, 1, 2}, {0xE6, 0x03}},
      {"file write, no count", {0x66, 0x00, 0, 0}, {0xE6, 0x03}},
  };
  RawClient raw(port());
  ASSERT_TRUE(raw.connected());
  for (const MalformedCase &mc : cases) {
    SCOPED_TRACE(mc.name);
    for (int i = 0; i < 16; ++i) SetImageWord(kHoldingAt, 100 + i, 0x7777);
    for (int i = 0; i < 16; ++i) SetImageByte(kCoilsAt + 100 + i, 0);
    ASSERT_TRUE(raw.Send(Frame(mc.pdu)));
    EXPECT_EQ(mc.reply, PduOf(raw.ReadFrame()));
    for (int i = 0; i < 16; ++i) EXPECT_EQ(0x7777, ImageWord(kHoldingAt, 100 + i));
    for (int i = 0; i < 16; ++i) EXPECT_EQ(0, ImageByte(kCoilsAt + 100 + i));
  }
  // Still the same connection, still served.
  ASSERT_TRUE(raw.Send(Frame({0x03, 0x00, 0x64, 0x00, 0x01})));
  EXPECT_EQ((Bytes{0x03, 0x02, 0x77, 0x77}), PduOf(raw.ReadFrame()));
}

TEST_F(ModbusServerTest, RequestsQueuedBehindARefusedOneAreAllAnswered) {
  // More than one frame buffer's worth queued behind each refused request:
  // nothing may be discarded and no reply may be held back.
  SetImageWord(kHoldingAt, 3, 0x0303);
  const Bytes refused[] = {Frame({0x03, 0x00, 0x00, 0x00, 0x00}, 1), Frame({0x42, 0x00}, 1),
                           Frame({0x10, 0x00, 0x00, 0x00, 0x02, 0x02, 1, 2}, 1)};
  for (const Bytes &bad : refused) {
    RawClient raw(port());
    ASSERT_TRUE(raw.connected());
    Bytes burst = bad;
    for (int i = 0; i < 40; ++i) {
      Bytes f = Frame({0x03, 0x00, 0x03, 0x00, 0x01}, static_cast<uint16_t>(100 + i));
      burst.insert(burst.end(), f.begin(), f.end());
    }
    ASSERT_TRUE(raw.Send(burst));
    Bytes first = PduOf(raw.ReadFrame());
    ASSERT_EQ(2u, first.size());
    EXPECT_EQ(0x80, first[0] & 0x80);
    for (int i = 0; i < 40; ++i) {
      Bytes reply = raw.ReadFrame();
      ASSERT_EQ(11u, reply.size()) << "reply " << i << " lost";
      EXPECT_EQ(100 + i, reply[1]);
      EXPECT_EQ((Bytes{0x03, 0x02, 0x03, 0x03}), PduOf(reply));
    }
  }
}

TEST_F(ModbusServerTest, BadMbapHeadersDropOnlyThatConnection) {
  const Bytes headers[] = {
      {0, 1, 0, 0, 0x03, 0xE8, 1, 0x03},  // length 1,000: more than a frame holds
      {0, 1, 0, 0, 0x00, 0xFF, 1, 0x03},  // length 255: one byte too many
      {0, 1, 0, 0, 0xFF, 0xFF, 1, 0x03},
      {0, 1, 0, 0, 0x00, 0x00, 1, 0x03},  // no unit, no code
      {0, 1, 0, 0, 0x00, 0x01, 1, 0x03},  // unit only
      {0, 1, 0, 7, 0x00, 0x06, 1, 0x03, 0, 0, 0, 1},  // not the Modbus protocol
  };
  for (const Bytes &h : headers) {
    RawClient bad(port());
    ASSERT_TRUE(bad.connected());
    ASSERT_TRUE(bad.Send(h));
    EXPECT_TRUE(bad.ClosedByServer());
  }
  // The largest legal frame (MBAP length 254) is still served.
  RawClient good(port());
  ASSERT_TRUE(good.connected());
  ASSERT_TRUE(good.Send(Frame(FileActionPdu(9, std::string(249, 'x')))));
  EXPECT_EQ((Bytes{0x64, 9, 0x5A, 0xFF}), PduOf(good.ReadFrame()));
}

// ---- 5. Several clients ----------------------------------------------------------

TEST_F(ModbusServerTest, IdleAndHalfSentClientsDoNotBlockOthers) {
  RawClient idle(port());
  RawClient halfSent(port());
  ASSERT_TRUE(idle.connected());
  ASSERT_TRUE(halfSent.connected());
  const Bytes request = Frame({0x03, 0x00, 0x01, 0x00, 0x01}, 5);
  ASSERT_TRUE(halfSent.Send(Bytes(request.begin(), request.begin() + 4)));

  SetImageWord(kHoldingAt, 1, 0x0101);
  Client other = Connect();
  ASSERT_TRUE(other);
  uint16_t v = 0;
  ASSERT_EQ(1, modbus_read_registers(other.get(), 1, 1, &v));
  EXPECT_EQ(0x0101, v);

  ASSERT_TRUE(halfSent.Send(Bytes(request.begin() + 4, request.end())));
  EXPECT_EQ((Bytes{0x03, 0x02, 0x01, 0x01}), PduOf(halfSent.ReadFrame()));
  ASSERT_TRUE(idle.Send(request));
  EXPECT_EQ((Bytes{0x03, 0x02, 0x01, 0x01}), PduOf(idle.ReadFrame()));
}

TEST_F(ModbusServerTest, WhenEverySlotIsTakenTheLongestIdleClientMakesRoom) {
  const Bytes request = Frame({0x01, 0x00, 0x00, 0x00, 0x01});
  std::vector<std::unique_ptr<RawClient>> clients;
  for (int i = 0; i < 8; ++i) {
    clients.push_back(std::make_unique<RawClient>(port()));
    ASSERT_TRUE(clients.back()->Send(request));
    ASSERT_FALSE(clients.back()->ReadFrame().empty());
    usleep(3000);  // distinct activity times
  }
  RawClient newcomer(port());
  ASSERT_TRUE(newcomer.connected());
  ASSERT_TRUE(newcomer.Send(request));
  EXPECT_EQ((Bytes{0x01, 0x01, 0x00}), PduOf(newcomer.ReadFrame()));
  EXPECT_TRUE(clients[0]->ClosedByServer());
  for (int i = 1; i < 8; ++i) {
    ASSERT_TRUE(clients[i]->Send(request));
    EXPECT_FALSE(clients[i]->ReadFrame().empty()) << i;
  }
}

// A client silent for the idle limit is closed even with slots free; one
// that spoke since stays.
TEST_F(ModbusServerTest, IdleClientIsEvictedAfterTheTimeLimit) {
  paneltest::FakeClock clock;
  const Bytes request = Frame({0x01, 0x00, 0x00, 0x00, 0x01});
  RawClient idle(port());
  RawClient active(port());
  ASSERT_TRUE(idle.Send(request));
  ASSERT_FALSE(idle.ReadFrame().empty());
  ASSERT_TRUE(active.Send(request));
  ASSERT_FALSE(active.ReadFrame().empty());
  clock.Advance(59000);
  ASSERT_TRUE(active.Send(request));
  ASSERT_FALSE(active.ReadFrame().empty());
  clock.Advance(1000);  // the idle one has been silent for 60 s
  EXPECT_TRUE(idle.ClosedByServer());
  ASSERT_TRUE(active.Send(request));
  EXPECT_FALSE(active.ReadFrame().empty());
}

// ---- 6. mbpoll ----------------------------------------------------------------------

// mbpoll against the server: the common arguments, then the request's.
std::string Mbpoll(int port, std::vector<std::string> request) {
  std::vector<std::string> argv = {"/usr/bin/mbpoll", "-m", "tcp", "-p", std::to_string(port), "-a", "1", "-0", "-1"};
  argv.insert(argv.end(), request.begin(), request.end());
  return paneltest::RunTool(argv);
}

TEST_F(ModbusServerTest, MbpollReadsAndWritesEveryArea) {
  if (access("/usr/bin/mbpoll", X_OK) != 0) GTEST_SKIP() << "mbpoll not installed";
  SetImageWord(kHoldingAt, 300, 11);
  SetImageWord(kHoldingAt, 301, 22);
  SetImageWord(kInputRegsAt, 400, 33);
  SetImageByte(kInputsAt + 500, 1);
  SetImageByte(kCoilsAt + 600, 1);

  std::string out = Mbpoll(port(), {"-t", "4", "-r", "300", "-c", "2", "127.0.0.1"});
  EXPECT_NE(std::string::npos, out.find("[300]: \t11")) << out;
  EXPECT_NE(std::string::npos, out.find("[301]: \t22")) << out;
  out = Mbpoll(port(), {"-t", "3", "-r", "400", "-c", "1", "127.0.0.1"});
  EXPECT_NE(std::string::npos, out.find("[400]: \t33")) << out;
  out = Mbpoll(port(), {"-t", "1", "-r", "500", "-c", "1", "127.0.0.1"});
  EXPECT_NE(std::string::npos, out.find("[500]: \t1")) << out;
  out = Mbpoll(port(), {"-t", "0", "-r", "600", "-c", "1", "127.0.0.1"});
  EXPECT_NE(std::string::npos, out.find("[600]: \t1")) << out;

  out = Mbpoll(port(), {"-t", "4", "-r", "700", "127.0.0.1", "1234", "5678"});
  EXPECT_EQ(1234, ImageWord(kHoldingAt, 700)) << out;
  EXPECT_EQ(5678, ImageWord(kHoldingAt, 701)) << out;
  out = Mbpoll(port(), {"-t", "0", "-r", "800", "127.0.0.1", "1", "0", "1"});
  EXPECT_EQ(1, ImageByte(kCoilsAt + 800)) << out;
  EXPECT_EQ(0, ImageByte(kCoilsAt + 801)) << out;
  EXPECT_EQ(1, ImageByte(kCoilsAt + 802)) << out;
}

TEST_F(ModbusServerTest, PymodbusFramesAndParsesTheStandardAndPrivateCodes) {
  if (access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "python3 not installed";
  if (paneltest::RunTool({"/usr/bin/python3", "-c", "import pymodbus"}).find("Error") != std::string::npos) {
    GTEST_SKIP() << "python3-pymodbus not installed";
  }
  SetImageWord(kInputRegsAt, 2000, 0x2222);
  SetImageByte(kInputsAt + 2100, 1);
  SetImageByte(kInputsAt + 2101, 1);
  const std::string script = std::string(getenv("PANEL_SOURCE_DIR") ? getenv("PANEL_SOURCE_DIR") : ".") +
                             "/tests/modbus/pymodbus_client.py";
  const std::string out = paneltest::RunTool({"/usr/bin/python3", script, std::to_string(port())});
  EXPECT_NE(std::string::npos, out.find("ALL OK")) << out;
  EXPECT_EQ(0x2345, ImageWord(kHoldingAt, 2001));
  EXPECT_EQ(1, ImageByte(kCoilsAt + 2102));
  const std::string bytes = root().ReadFile("/var/setting/hmi/py/data.bin");
  ASSERT_EQ(65536u + 200u, bytes.size());
  EXPECT_EQ(std::string("\0\0\0abc", 6), bytes.substr(0, 6));
  for (int i = 0; i < 200; ++i) EXPECT_EQ(static_cast<char>((i * 3) & 0xFF), bytes[65536 + i]);
}

// ---- 7. Life ------------------------------------------------------------------------

double CpuSeconds() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_utime.tv_sec + ru.ru_stime.tv_sec + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

TEST(ModbusServerLife, TakenPortIsRetriedWithAPauseUntilItFrees) {
  paneltest::TempRoot root;
  int blocker = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(blocker, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(0, bind(blocker, reinterpret_cast<sockaddr *>(&addr), sizeof addr));
  ASSERT_EQ(0, listen(blocker, 1));
  socklen_t len = sizeof addr;
  ASSERT_EQ(0, getsockname(blocker, reinterpret_cast<sockaddr *>(&addr), &len));
  const int takenPort = ntohs(addr.sin_port);
  setenv("PANEL_MODBUS_PORT", std::to_string(takenPort).c_str(), 1);

  ASSERT_EQ(0, InitLocalModbus());
  const double cpuBefore = CpuSeconds();
  usleep(500000);
  EXPECT_EQ(0, modbus_tcp_bound_port());
  EXPECT_EQ(1, __atomic_load_n(&m_tcpthread_status, __ATOMIC_ACQUIRE));
  // A tight retry loop would burn the whole half second.
  EXPECT_LT(CpuSeconds() - cpuBefore, 0.25);

  close(blocker);
  EXPECT_EQ(takenPort, WaitForBoundPort());
  ASSERT_EQ(0, DestoryLocalModbus());
  EXPECT_EQ(0, __atomic_load_n(&m_tcpthread_status, __ATOMIC_ACQUIRE));
  EXPECT_EQ(0, modbus_tcp_bound_port());
  setenv("PANEL_MODBUS_PORT", "0", 1);
}

TEST(ModbusServerLife, StopsAndStartsAgainWithClientsConnected) {
  for (int round = 0; round < 2; ++round) {
    ServerFixtureBase server;
    ASSERT_GT(server.port(), 0);
    RawClient lingering(server.port());
    ASSERT_TRUE(lingering.connected());
  }  // the fixture stops the server with the client still connected
  EXPECT_EQ(0, __atomic_load_n(&m_tcpthread_status, __ATOMIC_ACQUIRE));
}

}  // namespace
