/*
 * Builds discovery answer bodies byte by byte and checks what ParseDiscoveryAnswer stores in a
 * CameraItem from them. FullAnswer lays out the fixed fields, the optional tail and, when the flag
 * byte announces them, a child count and 74-byte child records. The fixture wraps each body in a
 * DatagramContext and CPacket and parses into one item that lives for the whole test, so later
 * answers update the earlier result. The cases cover the stored fields, tails cut short, name
 * decoding, the mode mapping, failures that leave the item unchanged, and a child list that grows
 * and shrinks.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "protocol/DiscoveryAnswer.h"

namespace {

// Writes discovery answer bodies field by field, as the cameras lay them out.
class CAnswerWriter {
 public:
  // Appends one byte; each wider field is built from this.
  CAnswerWriter& U8(uint8_t v) {
    bytes.push_back(v);
    return *this;
  }
  // Fields go out most significant byte first: U16(8080) writes 0x1F and then 0x90, and U32 writes
  // its two halves the same way.
  CAnswerWriter& U16(uint16_t v) { return U8(static_cast<uint8_t>(v >> 8)).U8(static_cast<uint8_t>(v)); }
  CAnswerWriter& U32(uint32_t v) { return U16(static_cast<uint16_t>(v >> 16)).U16(static_cast<uint16_t>(v)); }
  // Writes exactly nWidth bytes, cutting a longer string and padding a shorter one with zeros, so
  // "SN-0001" fills its 20-byte field with 13 zeros.
  CAnswerWriter& Bytes(const std::string& s, size_t nWidth) {
    for (size_t i = 0; i < nWidth; ++i) U8(i < s.size() ? static_cast<uint8_t>(s[i]) : 0);
    return *this;
  }
  std::vector<uint8_t> bytes;
};

// One child record on the wire: 4 id bytes, 32 name bytes, 20 serial bytes, 16 verifier bytes and
// then the two single bytes, 74 bytes in all.
struct ChildSpec {
  std::string id;  // four wire bytes
  std::string name;
  std::string serial;
  std::string verifier;
  uint8_t RecordFlag;
  uint8_t byNASStatus;
};

// A full answer: every field set to a value of its own. The name field is written as given.
std::vector<uint8_t> FullAnswer(const std::vector<ChildSpec>& children, const std::string& name = "Garden",
                                uint32_t dwMode = 0) {
  // The widths give the offsets: name 0-31, serial 32-51, flag byte 52, single bytes 53-59, 32-bit
  // values from 60, verifier at 76, mode at 96, port at 100, sequence bytes 104-111, NAS status at
  // 113 and the value at 114, so a body without children is 118 bytes.
  CAnswerWriter w;
  w.Bytes(name, 32).Bytes("SN-0001", 20);
  w.U8(children.empty() ? 0x37 : 0x3F)
      .U8(0x1A);  // every flag (child list when there are children); UPnP 0xA, bit 4
  w.U8(0x54).U8(1).U8(2).U8(0x57).U8(0x58).U8(1);  // kept, UPnP on, recording, kept, kept, version
  w.U32(0x60606060).Bytes("\x01\x02\x03\x04", 4).U32(0xBEEF1234).U32(0xFFFFFFFF);
  w.Bytes("verifier-16bytes", 16).U32(0x0A0B0C0D).U32(dwMode).U16(8080).U8(0x66).U8(0x67);
  w.Bytes("\x11\x12\x13\x14\x21\x22\x23\x24", 8).U8(0x70).U8(0x09).U32(0x11400000);
  // The count sits at 118 and the first child record at 122, so Children(2) gives a body of 122 +
  // 2 × 74 = 270 bytes.
  if (!children.empty()) {
    w.U32(static_cast<uint32_t>(children.size()));
    for (const ChildSpec& c : children)
      w.Bytes(c.id, 4)
          .Bytes(c.name, 32)
          .Bytes(c.serial, 20)
          .Bytes(c.verifier, 16)
          .U8(c.RecordFlag)
          .U8(c.byNASStatus);
  }
  return w.bytes;
}

// The children differ only by a letter and their index: child 1 gets an id ending in 'B', the name
// "Channel B", RecordFlag 1 and NAS status 0x08 | 1 = 0x09.
std::vector<ChildSpec> Children(size_t n) {
  std::vector<ChildSpec> children;
  for (size_t i = 0; i < n; ++i) {
    const char c = static_cast<char>('A' + i);
    children.push_back({std::string("\x10\x20\x30", 3) + c, std::string("Channel ") + c,
                        std::string("SN-CH-") + c, std::string(16, c), static_cast<uint8_t>(i),
                        static_cast<uint8_t>(0x08 | i)});
  }
  return children;
}

// Reads the first byte as least significant, so "\x01\x02\x03\x04" gives 0x04030201; the raw
// 4-byte fields are expected in this order, unlike the big-endian U32 fields.
uint32_t LittleEndian(const char* p) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(p[i]);
  return v;
}

class DiscoveryAnswerTest : public ::testing::Test {
 protected:
  // Each call makes a new context and packet over the same bytes, but it parses into the same
  // item, so bMulticast and dwTick decide which answer flag and tick the call changes.
  void Parse(const std::vector<uint8_t>& body, bool bMulticast = true, uint32_t dwTick = 5000) {
    // Besides the body, the context carries the source address that becomes dwIP, the multicast
    // flag, and the values the first test finds again as uSocketMessage and bUseEncryptedProtocol.
    DatagramContext ctx{body.data(), body.size(), 0xC0A80132, 8101, bMulticast, 0x44332211, 0x0412, true};
    CPacket packet(body.data(), body.size());
    ParseDiscoveryAnswer(packet, item, ctx, dwTick);
  }
  CameraItem item;
};

TEST_F(DiscoveryAnswerTest, FullAnswerWithChildren) {
  item.dwDVIPID = 0x44332211;
  Parse(FullAnswer(Children(2)));

  EXPECT_EQ(item.szName, u"Garden");
  EXPECT_STREQ(item.szSerial, "SN-0001");
  EXPECT_EQ(item.dwIP, 0xC0A80132u);  // the datagram's source, not the address in the body
  EXPECT_EQ(item.usPort, 8080);
  EXPECT_EQ(item.uSocketMessage, 0x0412u);
  EXPECT_EQ(item.bUseEncryptedProtocol, 1);
  EXPECT_EQ(item.bLastAnswerMulticast, 1u);
  EXPECT_EQ(item.bAnsweredByMulticast, 1u);
  EXPECT_EQ(item.dwLastMulticastTick, 5000u);
  EXPECT_EQ(item.bAnsweredByUnicast, 0u);
  // Every flag is set in this answer, so each of these four is 1 and their sum is 4.
  EXPECT_EQ(item.bHasSD + item.bReachedByUnicast + item.bHasWifi + item.bHas3G, 4u);
  EXPECT_EQ(item.bFrameRangeSupport, 1);
  EXPECT_EQ(item.bUpnpIsSupport, 0x0A);
  EXPECT_EQ(item.bUpnpFlag, 1);
  EXPECT_EQ(item.byAnswer54, 0x54);
  EXPECT_EQ(item.bDVIPUpnpEna, 1);
  EXPECT_EQ(item.RecordFlag, 2);
  EXPECT_EQ(item.byAnswer57, 0x57);
  EXPECT_EQ(item.byAnswer58, 0x58);
  EXPECT_EQ(item.bEncryptVersion, 1);
  EXPECT_EQ(item.dwAnswer60, 0x60606060u);
  EXPECT_EQ(item.dwAnswerRaw64, LittleEndian("\x01\x02\x03\x04"));
  EXPECT_EQ(item.usAnswer68Low, 0x1234);
  EXPECT_EQ(item.usAnswer68High, 0xBEEF);
  EXPECT_EQ(0, std::memcmp(item.pszEncryptedSourceId, "verifier-16bytes", 16));
  // The answer sent mode 0, and the parser stores 0 as 5.
  EXPECT_EQ(item.dwDVIPMode, 5u);
  EXPECT_EQ(item.byAnswer102, 0x66);
  EXPECT_EQ(item.byAnswer103, 0x67);
  EXPECT_EQ(item.ulSequenceId[0], LittleEndian("\x11\x12\x13\x14"));
  EXPECT_EQ(item.ulSequenceId[1], LittleEndian("\x21\x22\x23\x24"));
  EXPECT_EQ(item.byAnswer112, 0x70);
  EXPECT_EQ(item.byNASStatus, 0x09);
  EXPECT_EQ(item.bHasNAS, 1u);
  EXPECT_EQ(item.dwAnswer114, 0x11400000u);
  EXPECT_EQ(CameraKindOf(item), PARENT);

  ASSERT_EQ(item.nChildCount, 2);
  ASSERT_EQ(item.children.size(), 2u);
  const CameraItem& child = item.children[1];
  EXPECT_EQ(child.dwDVIPID, LittleEndian("\x10\x20\x30"
                                         "B"));
  EXPECT_EQ(child.szName, u"Channel B");
  EXPECT_STREQ(child.szSerial, "SN-CH-B");
  EXPECT_EQ(0, std::memcmp(child.pszEncryptedSourceId, std::string(16, 'B').data(), 16));
  EXPECT_EQ(child.RecordFlag, 1);
  EXPECT_EQ(child.byNASStatus, 0x09);
  // A count of -1 marks a child, 0 a single camera and a positive count a parent; CameraKindOf
  // follows it in each case.
  EXPECT_EQ(child.nChildCount, -1);
  EXPECT_EQ(CameraKindOf(child), CHILD);
  EXPECT_TRUE(child.children.empty());
  EXPECT_EQ(child.pParent, &item);
  // Everything else is the parent's.
  EXPECT_EQ(child.dwIP, item.dwIP);
  // A child record holds no port, sequence or mode of its own, so these come from the parent's
  // part of the answer.
  EXPECT_EQ(child.usPort, 8080);
  EXPECT_EQ(child.ulSequenceId[0], item.ulSequenceId[0]);
  EXPECT_EQ(child.bUseEncryptedProtocol, 1);
  EXPECT_EQ(child.dwDVIPMode, 5u);
}

// The cut lengths sit just before and just at the end of each optional field. The sequence needs
// 112 bytes, the NAS byte 114, the 32-bit value 118 and the child count 122. At 121 the flag still
// announces children but the count is missing, and the item is read as a single camera without an
// error.
TEST_F(DiscoveryAnswerTest, ShortAnswersLeaveOptionalFieldsOut) {
  struct Case {
    size_t nLength;
    bool bSequence;
    bool bNAS;
    bool bValue114;
  };
  const Case cases[] = {
      {104, false, false, false}, {111, false, false, false}, {112, true, false, false},
      {114, true, true, false},   {117, true, true, false},   {118, true, true, true},
      {121, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nLength);
    std::vector<uint8_t> body = FullAnswer(Children(2));
    // Cutting also drops the child records, so no case here reaches them.
    body.resize(c.nLength);
    // The reset keeps a field read by an earlier, longer case from passing for one read now.
    item = CameraItem{};
    Parse(body);
    EXPECT_EQ(item.usPort, 8080);
    // Each written value is non-zero, so a zero means the field was not read.
    EXPECT_EQ(item.ulSequenceId[0] != 0, c.bSequence);
    EXPECT_EQ(item.byNASStatus != 0, c.bNAS);
    EXPECT_EQ(item.bHasNAS != 0, c.bNAS);
    EXPECT_EQ(item.dwAnswer114 != 0, c.bValue114);
    EXPECT_EQ(item.nChildCount, 0);
    EXPECT_TRUE(item.children.empty());
    EXPECT_EQ(CameraKindOf(item), SINGLE);
  }
}

// The cases show two encodings: after a leading zero byte the rest is decoded as UTF-8, otherwise
// the bytes are read in the language's code page. Text ends at the next zero byte or after 32
// bytes, so 32 'x' give 32 characters and "\0" plus 31 'y' give 31.
TEST_F(DiscoveryAnswerTest, NameInCodePageOrUtf8) {
  struct Case {
    std::string field;  // the 32-byte name field
    std::u16string expected;
  };
  const Case cases[] = {
      {"Porch", u"Porch"},
      {std::string("\0Porch", 6), u"Porch"},
      {std::string("\0Caf\xC3\xA9 \xE5\x89\x8D", 11), u"Caf\u00E9 \u524D"},
      {"Caf\xE9", u"Caf\u00E9"},  // not UTF-8: the code page of the language (CP1252 for English)
      {std::string(32, 'x'), std::u16string(32, u'x')},
      {std::string(1, '\0') + std::string(31, 'y'), std::u16string(31, u'y')},
      {std::string(32, '\0'), u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    Parse(FullAnswer(Children(1), c.field));
    EXPECT_EQ(item.szName, c.expected);
  }
  // The child names follow the same rule.
  std::vector<ChildSpec> children = Children(1);
  children[0].name = std::string("\0Door", 5);
  Parse(FullAnswer(children));
  EXPECT_EQ(item.children[0].szName, u"Door");
}

// Modes 1 to 3 are stored as 1 and 0 as 5; 4, 5 and an unlisted value such as 0x100 are stored as
// sent.
TEST_F(DiscoveryAnswerTest, ConnectionModeMapping) {
  const std::pair<uint32_t, uint32_t> cases[] = {{0, 5}, {1, 1}, {2, 1},        {3, 1},
                                                 {4, 4}, {5, 5}, {0x100, 0x100}};
  for (const auto& [dwSent, dwStored] : cases) {
    SCOPED_TRACE(dwSent);
    Parse(FullAnswer({}, "Cam", dwSent));
    EXPECT_EQ(item.dwDVIPMode, dwStored);
  }
}

// A failing parse throws CParserException and leaves the item as it was: its name, its unicast
// flag and tick, its child count and even the addresses of its child records.
TEST_F(DiscoveryAnswerTest, TruncatedAnswerThrowsAndChangesNothing) {
  Parse(FullAnswer(Children(2)));
  const CameraItem before = item;
  const CameraItem* pFirstChild = &item.children[0];

  std::vector<uint8_t> huge = FullAnswer({});
  // Bit 0x08 of the flag byte announces a child list and turns 0x37 into 0x3F.
  huge[52] |= 0x08;
  for (uint8_t b : {0xFF, 0xFF, 0xFF, 0xFF}) huge.push_back(b);  // 4294967295 children announced

  // An empty body, one cut inside the serial, one a byte short of the 104-byte fixed part, three
  // children with the last one short, and a count far beyond the bytes that follow.
  std::vector<std::vector<uint8_t>> bodies = {
      {}, FullAnswer({}), FullAnswer({}), FullAnswer(Children(3)), huge};
  bodies[1].resize(50);
  bodies[2].resize(103);
  bodies[3].resize(bodies[3].size() - 1);  // the last child is one byte short
  for (const std::vector<uint8_t>& body : bodies) {
    SCOPED_TRACE(body.size());
    // Each body is parsed as unicast at tick 9999, so a partial write would show in the unicast
    // flag and tick.
    EXPECT_THROW(Parse(body, false, 9999), CParserException);
    EXPECT_EQ(item.szName, before.szName);
    EXPECT_EQ(item.bAnsweredByUnicast, 0u);
    EXPECT_EQ(item.dwLastUnicastTick, 0u);
    EXPECT_EQ(item.nChildCount, 2);
    ASSERT_EQ(item.children.size(), 2u);
    EXPECT_EQ(&item.children[0], pFirstChild);
  }
}

// The child list grows from 4 to 8, keeps 8 and then drops to none, and after each answer the
// children are linked to the item.
TEST_F(DiscoveryAnswerTest, ChildArrayFollowsTheAnnouncedCount) {
  Parse(FullAnswer(Children(4)));
  ASSERT_EQ(item.children.size(), 4u);

  Parse(FullAnswer(Children(8)), false, 7000);
  ASSERT_EQ(item.nChildCount, 8);
  ASSERT_EQ(item.children.size(), 8u);
  for (size_t i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(item.children[i].szName, u"Channel " + std::u16string(1, static_cast<char16_t>(u'A' + i)));
    EXPECT_EQ(item.children[i].pParent, &item);
    EXPECT_EQ(item.children[i].bAnsweredByUnicast, 1u);  // copied from the parent after this answer
  }
  EXPECT_EQ(item.bAnsweredByMulticast, 1u);  // kept from the first answer
  EXPECT_EQ(item.dwLastUnicastTick, 7000u);

  // The same count again: the records stay where they are and take the new values.
  const CameraItem* pFirst = &item.children[0];
  std::vector<ChildSpec> renamed = Children(8);
  renamed[0].name = "Renamed";
  Parse(FullAnswer(renamed));
  EXPECT_EQ(&item.children[0], pFirst);
  EXPECT_EQ(item.children[0].szName, u"Renamed");

  // An answer without the child flag empties the list and sets the count to 0.
  Parse(FullAnswer({}));
  EXPECT_EQ(item.nChildCount, 0);
  EXPECT_TRUE(item.children.empty());
}

}  // namespace
