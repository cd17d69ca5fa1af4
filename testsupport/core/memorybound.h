#pragma once
// A bound on a process's address space, for tests whose fault is a read that
// never ends (a page naming /dev/zero): unbounded, the fault would take the
// machine's memory before it failed. Never under AddressSanitizer, which
// reserves a vast address space of its own.
#include <sys/resource.h>

namespace testsupport {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitized = true;
#else
inline constexpr bool kAddressSanitized = false;
#endif
#else
inline constexpr bool kAddressSanitized = false;
#endif

// Room for a program with its libraries and threads, far from the machine's memory.
inline constexpr rlim_t kBoundedAddressSpace = rlim_t{6} << 30;

// Lowers the soft limit (only system calls: fit for a child between fork and
// exec). False when it was not lowered; `old` gets the limits before.
inline bool BoundAddressSpace(rlim_t bytes, rlimit* old = nullptr) noexcept {
  rlimit now{};
  if (kAddressSanitized || getrlimit(RLIMIT_AS, &now) != 0) return false;
  if (old) *old = now;
  if (now.rlim_max != RLIM_INFINITY && now.rlim_max < bytes) return false;
  if (now.rlim_cur != RLIM_INFINITY && now.rlim_cur <= bytes) return false;
  rlimit bound = now;
  bound.rlim_cur = bytes;
  return setrlimit(RLIMIT_AS, &bound) == 0;
}

// This process's address space bounded while the scope lasts.
class AddressSpaceBound {
 public:
  explicit AddressSpaceBound(rlim_t bytes = kBoundedAddressSpace) : set_(BoundAddressSpace(bytes, &old_)) {}
  ~AddressSpaceBound() {
    if (set_) setrlimit(RLIMIT_AS, &old_);
  }
  AddressSpaceBound(const AddressSpaceBound&) = delete;
  AddressSpaceBound& operator=(const AddressSpaceBound&) = delete;

 private:
  rlimit old_{};
  bool set_;
};

}  // namespace testsupport
