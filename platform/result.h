// What a step above the DOS layer gives back: the value it made, or why it
// could not (by default in words, for the user). The DOS layer itself keeps
// DOS's own way: a result code and the last error.
#pragma once
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace plat {

// The reason a step failed, on its way into a Result.
template <class E>
class Unexpected {
 public:
  explicit Unexpected(E why) : why_(std::move(why)) {}
  E& why() & { return why_; }
  E&& why() && { return std::move(why_); }

 private:
  E why_;
};

template <class E>
Unexpected<std::decay_t<E>> failure(E&& why) {
  return Unexpected<std::decay_t<E>>(std::forward<E>(why));
}
inline Unexpected<std::string> failure(const char* why) { return Unexpected<std::string>(why); }

template <class T, class E = std::string>
class [[nodiscard]] Result {
 public:
  template <class U = T, class = std::enable_if_t<std::is_constructible_v<T, U&&>>>
  Result(U&& value) : v_(std::in_place_index<0>, std::forward<U>(value)) {}
  template <class F, class = std::enable_if_t<std::is_constructible_v<E, F&&>>>
  Result(Unexpected<F> f) : v_(std::in_place_index<1>, std::move(f).why()) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  template <class U>
  T value_or(U&& other) const& {
    return ok() ? value() : static_cast<T>(std::forward<U>(other));
  }

  // Why it failed; only for a result that is not ok().
  const E& why() const { return std::get<1>(v_); }

 private:
  std::variant<T, E> v_;
};

// A step that makes nothing: done, or why not.
template <class E>
class [[nodiscard]] Result<void, E> {
 public:
  Result() = default;
  template <class F, class = std::enable_if_t<std::is_constructible_v<E, F&&>>>
  Result(Unexpected<F> f) : why_(std::move(f).why()), failed_(true) {}

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const E& why() const { return why_; }

 private:
  E why_{};
  bool failed_ = false;
};

using Done = Result<void>;

}  // namespace plat
