#pragma once
// "A command, tool or dialog is in progress": a flag only scopes can raise. It stays up
// while any Hold lives, so an early return, an exception or a nested handler can neither
// leave it set nor clear it while an outer command still runs.
#include <utility>

namespace zc {

class BusyFlag {
  public:
    class Hold {
      public:
        Hold() = default;
        explicit Hold(BusyFlag& flag) : flag_(&flag) { ++flag.depth_; }
        Hold(Hold&& other) noexcept : flag_(std::exchange(other.flag_, nullptr)) {}
        Hold& operator=(Hold&& other) noexcept {
            if (this != &other) {
                Release();
                flag_ = std::exchange(other.flag_, nullptr);
            }
            return *this;
        }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        ~Hold() { Release(); }
        void Release() {
            if (flag_)
                --std::exchange(flag_, nullptr)->depth_;
        }

      private:
        BusyFlag* flag_ = nullptr;
    };

    BusyFlag() = default;
    BusyFlag(const BusyFlag&) = delete;
    BusyFlag& operator=(const BusyFlag&) = delete;

    [[nodiscard]] Hold Raise() { return Hold(*this); }
    bool IsSet() const { return depth_ > 0; }

  private:
    int depth_ = 0;
};

} // namespace zc
