// The media player link against the fake player process (its own
// shared-memory key): requests arrive in order with their channel and
// argument, channels stay inside the block, a closed screen sends nothing,
// and a player that does not take a request never makes the caller wait:
// the request waits in the queue and is dropped after one second of the
// fake clock.
#include <gtest/gtest.h>

#include <filesystem>

#include "runtime/platform/seams.h"
#include "runtime/services/screen_rest.h"
#include "tests/interactive/player_support.h"
#include "widgets/interactive/player_link.h"

namespace {

class PlayerLink : public ::testing::Test {
 protected:
  void SetUp() override {
    key_ = playertest::UsePrivateKey();
    log_ = (std::filesystem::temp_directory_path() / ("player_link." + std::to_string(getpid()))).string();
    gScreenRest.screen_on = 1;
    media::TakeDropped();
  }
  void TearDown() override {
    while (media::Attached()) media::Detach();
    PanelClockUseFake(0, 0, 0);
    playertest::RemoveBlock(key_);
    std::remove(log_.c_str());
    gScreenRest.screen_on = 1;
  }
  key_t key_ = 0;
  std::string log_;
};

TEST_F(PlayerLink, WithoutABlockEveryRequestFails) {
  EXPECT_EQ(media::SendRequest(0, media::kPlay, ""), media::kNoBlock);
}

TEST_F(PlayerLink, RequestsReachThePlayerInOrder) {
  ASSERT_EQ(media::Attach(), 0);
  ASSERT_EQ(media::Attach(), 0);  // a second widget: one attachment, counted
  media::Detach();
  ASSERT_TRUE(media::Attached());
  playertest::FakePlayer player(log_);
  const struct {
    int channel, command;
    const char *arg, *seen;
  } requests[] = {
      {2, media::kOpen, "", "2|open"},
      {2, media::kSetDispRect, "10 20 300 200", "2|set disprect:10 20 300 200"},
      {2, media::kSetUrl, "rtsp://cam/1", "2|set url:rtsp://cam/1"},
      {200, media::kPlay, "", "10|play"},  // clamped: its status byte is the block's last channel
      {-3, media::kCapture, "/tmp/x.jpg", "0|capture:/tmp/x.jpg"},
  };
  for (const auto &r : requests) {
    const int rc = media::SendRequest(r.channel, r.command, r.arg);
    EXPECT_TRUE(rc == media::kSent || rc == media::kQueued) << rc;
  }
  const std::vector<std::string> lines = player.WaitFor(5, [] { media::Pump(); });
  ASSERT_EQ(lines.size(), 5u);
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(lines[i], requests[i].seen);
  EXPECT_EQ(media::ChannelStatus(200), 1);
  EXPECT_EQ(media::ChannelStatus(10), 1);
  EXPECT_EQ(media::Queued(), 0);
}

TEST_F(PlayerLink, ClosedScreenSendsNothing) {
  ASSERT_EQ(media::Attach(), 0);
  gScreenRest.screen_on = 0;
  EXPECT_EQ(media::SendRequest(1, media::kPlay, ""), media::kScreenClosed);
  EXPECT_EQ(media::Queued(), 0);
  EXPECT_EQ(media::SendRequest(1, media::kStop, "", true), media::kSent) << "the stop for the dark screen";
}

TEST_F(PlayerLink, BusyPlayerQueuesAndDropsAfterASecond) {
  PanelClockUseFake(1, 5000, 0);
  ASSERT_EQ(media::Attach(), 0);
  volatile unsigned char *block = playertest::PeekBlock(key_);
  ASSERT_NE(block, nullptr);
  block[0] = 'X';  // a request the player never takes
  EXPECT_EQ(media::SendRequest(1, media::kPause, ""), media::kQueued);
  EXPECT_EQ(media::SendRequest(1, media::kPlay, ""), media::kQueued);
  PanelClockAdvanceMs(1000);
  EXPECT_EQ(media::Pump(), 2) << "still within the second";
  PanelClockAdvanceMs(1);
  EXPECT_EQ(media::Pump(), 0);
  EXPECT_EQ(media::TakeDropped(), 2);
  // Once the player frees the block the next request goes straight in.
  block[0] = 0;
  EXPECT_EQ(media::SendRequest(3, media::kStop, ""), media::kSent);
  EXPECT_EQ(block[0], 'X');
  EXPECT_EQ(block[1], 3);
  EXPECT_STREQ(reinterpret_cast<const char *>(const_cast<unsigned char *>(block + 2)), "stop");
  shmdt(const_cast<unsigned char *>(block));
}

}  // namespace
