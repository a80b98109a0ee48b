// Every database and backup in the field was made by these exact scripts, and
// the schema check compares the stored CREATE statements with what the
// scripts make, text for text. Changing an applied script in any way
// (re-indenting included) would lock every existing database out, so each
// script's text is pinned here. A schema change is a new script.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "lib/database.h"
#include "net/crypto.h"

namespace quillbee {
namespace {

struct Pin {
  int version;
  const char* name;
  const char* sha256;
};

constexpr Pin kApplied[] = {
    {1, "init", "4a6d2059dd77a7021b280492f4c19ebb65b41f5bdf48ed584ca1ca08654d03ec"},
    {2, "focus", "4515e89f67c91db2851dc632a34f70822e00a009019ed80770af625702fda331"},
    {3, "google", "f622fe86e5513023fa7920f6fa5279d890db763563cac76f431f9a3056dd343b"},
    {4, "fsrs", "057321dd967761c2206fdcb745066bbf7ce5b8e59a74525c7cc66211b5014bfc"},
    {5, "google_calendars", "3a99b3b4bb425ef5078bcb986475d864980d5b97633c0e72d3c7db921c9cd1e4"},
    {6, "foreign_key_indexes", "9365e93f37ec2d8f5a0029bb036b730f901bf96ea4fb0ef82b0ad968306428a1"},
};

std::string hex(const std::string& bytes) {
  std::string out;
  char buf[3];
  for (unsigned char c : bytes) {
    std::snprintf(buf, sizeof buf, "%02x", c);
    out += buf;
  }
  return out;
}

TEST(MigrationPins, AppliedScriptsAreExactlyAsReleased) {
  const auto& table = migrations();
  ASSERT_GE(table.size(), std::size(kApplied));
  for (const Pin& pin : kApplied) {
    const Migration& m = table[static_cast<std::size_t>(pin.version - 1)];
    SCOPED_TRACE(pin.name);
    EXPECT_EQ(m.version, pin.version);
    EXPECT_EQ(std::string(m.name), pin.name);
    EXPECT_EQ(hex(net::sha256(m.sql)), pin.sha256)
        << "migration " << pin.version << " (" << pin.name
        << ") changed after release; write a new script instead";
  }
}

}  // namespace
}  // namespace quillbee
