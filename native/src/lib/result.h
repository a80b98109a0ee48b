// Errors travel as values: a Result holds either a value or the user-facing
// failure text that the command channel sends back unchanged.
#pragma once
#include <string>
#include <utility>
#include <variant>

namespace quillbee {

// A type of its own rather than a bare string, so that a Result<std::string> can tell failure text
// from a value.
struct Failure {
  std::string text;
};

inline Failure fail(std::string text) { return Failure{std::move(text)}; }

// Both constructors are implicit, so a function returning a Result can return either a plain T or
// fail(...).
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  Result(Failure f) : v_(std::in_place_index<1>, std::move(f)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  // Check ok() first: std::get throws std::bad_variant_access when a failure is held, as error()
  // does when a value is.
  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  // Moves the value out; the Result still reports ok() afterwards.
  T&& value() && { return std::get<0>(std::move(v_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  const std::string& error() const { return std::get<1>(v_).text; }
  // Carries no T, so a caller can return it as a Result of another type, as QB_TRY does.
  Failure failure() const { return std::get<1>(v_); }

 private:
  std::variant<T, Failure> v_;
};

// A variant cannot hold void, so a flag stands in for it; `return {};` means success.
template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Failure f) : failed_(true), text_(std::move(f.text)) {}
  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const std::string& error() const { return text_; }
  Failure failure() const { return Failure{text_}; }

 private:
  // Kept apart from the text, so a failure with empty text still counts as one.
  bool failed_ = false;
  std::string text_;
};

using Status = Result<void>;

}  // namespace quillbee

// Propagates a failure from an expression yielding a Result.
#define QB_TRY(expr)                               \
  do {                                             \
    auto&& qb_try_result_ = (expr);                \
    if (!qb_try_result_.ok()) return qb_try_result_.failure(); \
  } while (0)
