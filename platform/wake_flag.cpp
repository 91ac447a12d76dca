#include "platform/wake_flag.h"

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <system_error>
#include <unistd.h>

WakeFlag::WakeFlag() : descriptor_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    if (descriptor_ < 0)
        throw std::system_error(errno, std::generic_category(), "eventfd");
}

WakeFlag::~WakeFlag() {
    ::close(descriptor_);
}

void WakeFlag::Raise() {
    const std::uint64_t one = 1;
    // A counter that cannot take more stays readable, which is all a raise needs.
    [[maybe_unused]] const ssize_t written = ::write(descriptor_, &one, sizeof one);
}

void WakeFlag::Clear() {
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t read = ::read(descriptor_, &count, sizeof count);
}

bool WakeFlag::Raised() const {
    pollfd fd{descriptor_, POLLIN, 0};
    return ::poll(&fd, 1, 0) > 0;
}
