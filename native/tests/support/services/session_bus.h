// A private D-Bus session bus for one test, and a real gnome-keyring Secret
// Service on it, unlocked with a test password. Both are children of the test
// and are stopped when the objects go away. When the programs are missing,
// start() says why and the test skips.
#pragma once
#include <sys/types.h>

#include <memory>
#include <string>

namespace quillbee::testing {

class PrivateBus {
 public:
  static std::unique_ptr<PrivateBus> start(std::string* why_not);
  ~PrivateBus();
  const std::string& address() const { return address_; }
  // Waits until the name has an owner on this bus (at most about 10 s).
  bool wait_for_name(const std::string& name) const;

 private:
  pid_t pid_ = -1;
  std::string address_;
};

class TestKeyringDaemon {
 public:
  static std::unique_ptr<TestKeyringDaemon> start(const PrivateBus& bus, std::string* why_not);
  ~TestKeyringDaemon();

 private:
  pid_t pid_ = -1;
  std::string home_;
};

// The bus and the keyring, with platform::env().keyring pointing at a
// secret-tool keyring on that bus; put back on destruction.
class KeyringFixture {
 public:
  static std::unique_ptr<KeyringFixture> start(std::string* why_not);
  ~KeyringFixture();
  const PrivateBus& bus() const { return *bus_; }

 private:
  std::unique_ptr<PrivateBus> bus_;
  std::unique_ptr<TestKeyringDaemon> keyring_;
};

// Skips the current test with the reason when the fixture cannot start.
#define QB_START_KEYRING_OR_SKIP(var)                                   \
  std::string var##_why;                                                \
  auto var = ::quillbee::testing::KeyringFixture::start(&var##_why);    \
  if (!var) GTEST_SKIP() << var##_why

}  // namespace quillbee::testing
