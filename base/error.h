// error.h - failures as values that carry their text.
//
// An Error is either success (no text) or a failure with a text, which may be
// empty: the text is made where the fault is found and passed up unchanged.
// A failure that callers act on also carries its kind, so that it is told
// apart without reading the text. Result<T> is a value or an Error. Neither
// throws.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace kd::base {

/// The kinds of failure that callers act on; any other failure is Other.
enum class ErrorKind : unsigned char {
  Other,
  DeviceLost,  // the GPU device is gone: new GPU objects are needed
};

class [[nodiscard]] Error {
 public:
  /// Success.
  Error() = default;

  /// A failure with the given text; an empty text is still a failure.
  static Error Fail(std::string text, ErrorKind kind = ErrorKind::Other) {
    return Error(std::move(text), kind);
  }

  /// True for a failure, so that `if (auto err = step()) return err;` reads naturally.
  explicit operator bool() const { return failed_; }
  bool ok() const { return !failed_; }

  /// The failure's text; empty on success.
  const std::string& text() const { return text_; }
  /// The failure's kind; Other on success.
  ErrorKind kind() const { return kind_; }

  friend bool operator==(const Error&, const Error&) = default;

 private:
  Error(std::string text, ErrorKind kind) : failed_(true), kind_(kind), text_(std::move(text)) {}

  bool failed_ = false;
  ErrorKind kind_ = ErrorKind::Other;
  std::string text_;
};

/// A value of type T, or the Error that prevented it.
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}  // NOLINT: implicit by design
  /// `error` must be a failure.
  Result(Error error) : error_(std::move(error)) {}  // NOLINT: implicit by design

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }

  T& value() & { return *value_; }
  const T& value() const& { return *value_; }
  T&& value() && { return std::move(*value_); }
  T& operator*() & { return *value_; }
  const T& operator*() const& { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }

  /// The failure; success when the result holds a value.
  const Error& error() const { return error_; }

 private:
  std::optional<T> value_;
  Error error_;
};

}  // namespace kd::base
