#pragma once
// The record-query packet: a 16-byte header of its own (magic 0xB0) and a body, every field
// big-endian. Request and answer codes, and the envelope codes that carry the packets.
#include <cstddef>
#include <cstdint>

#include "net/Packet.h"

constexpr uint8_t MS_MAGIC = 0xB0;
constexpr size_t MS_HEADER_SIZE = 16;
constexpr size_t MS_PACKET_BUFFER = 1280;  // largest packet or reliable envelope body built here

// Online envelope codes.
constexpr uint8_t MS_ENVELOPE_RELIABLE = 0x59;  // u32 transfer sequence + packet, both directions
constexpr uint8_t MS_ENVELOPE_ACK = 0xD9;       // u32 transfer sequence acknowledged, both directions
constexpr uint8_t MS_ENVELOPE_DATA_ACK = 0x44;  // packet without sequence, to the camera
constexpr uint8_t MS_ENVELOPE_ANSWER = 0xC4;    // packet without sequence, from the camera

enum MSCmdCode : uint8_t {
  MS_GET_REC_TIME = 0x12,
  MS_REC_TIME_ANSWER = 0x13,
  MS_GET_REC_HOUR = 0x14,
  MS_REC_HOUR_ANSWER = 0x15,
  MS_GET_REC_MINUTE = 0x16,
  MS_REC_MINUTE_ANSWER = 0x17,
  MS_GET_REC_DATE = 0x21,
  MS_REC_DATE_ANSWER = 0x22,
  MS_START_RECORD_STREAM = 0x32,
  MS_STOP_RECORD_STREAM = 0x34,
  MS_PLAY_PAUSE = 0x36,
  MS_PLAY_RESUME = 0x38,
  MS_PLAY_AUDIO = 0x3A,
  MS_PLAY_SPEED = 0x3C,
  MS_RECORD_FINISH = 0x40,
  MS_RECORD_DATA_ACK = 0x41,
  MS_NEXT_FRAME = 0x42,
  MS_PLAYBACK_SETUP_A = 0x6A,
  MS_PLAYBACK_SETUP_B = 0x6C,
};

// A request packet under construction: the header is written, the body follows through Body().
class CMSRequestPacket {
 public:
  explicit CMSRequestPacket(uint8_t byCode);
  CMSRequestPacket(const CMSRequestPacket&) = delete;  // the writer points into the buffer
  CMSRequestPacket& operator=(const CMSRequestPacket&) = delete;
  CPacket& Body() { return m_packet; }
  const uint8_t* Data() const { return m_byBuffer; }
  size_t Length() const { return m_packet.Position(); }

 private:
  uint8_t m_byBuffer[MS_PACKET_BUFFER] = {};
  CPacket m_packet;
};

struct MSAnswerHeader {
  uint8_t byMagic = 0;
  uint8_t byCode = 0;
  uint16_t usMsVersion = 0;  // the camera's record-protocol version
};

// Reads the 16 header bytes of an answer; throws CParserException when they are not there.
MSAnswerHeader ReadMSAnswerHeader(CPacket& packet);
