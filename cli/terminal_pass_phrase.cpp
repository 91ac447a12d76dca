#include "cli/terminal_pass_phrase.h"

#include <cstdio>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The terminal, with echo off until it is closed.
class QuietTerminal {
public:
    QuietTerminal() : fd_(::open("/dev/tty", O_RDWR | O_CLOEXEC)) {
        if (fd_ >= 0 && tcgetattr(fd_, &saved_) == 0) {
            termios quiet = saved_;
            quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            restore_ = tcsetattr(fd_, TCSAFLUSH, &quiet) == 0;
        }
    }
    ~QuietTerminal() {
        if (restore_)
            tcsetattr(fd_, TCSAFLUSH, &saved_);
        if (fd_ >= 0)
            ::close(fd_);
    }
    QuietTerminal(const QuietTerminal&) = delete;
    QuietTerminal& operator=(const QuietTerminal&) = delete;

    bool Usable() const { return restore_; }
    void Say(const std::string& text) const {
        [[maybe_unused]] const ssize_t written = ::write(fd_, text.data(), text.size());
    }
    // One line without its end; nothing at the end of input.
    std::optional<std::string> ReadLine() const {
        std::string line;
        char c = 0;
        while (::read(fd_, &c, 1) == 1) {
            if (c == '\n')
                return line;
            line += c;
        }
        return std::nullopt;
    }

private:
    int fd_;
    termios saved_{};
    bool restore_ = false;
};

} // namespace

std::optional<std::string> AskOnTerminal(const std::string& keyFile) {
    const QuietTerminal terminal;
    if (!terminal.Usable())
        return std::nullopt;
    terminal.Say("Pass phrase for " + keyFile + ": ");
    std::optional<std::string> phrase = terminal.ReadLine();
    terminal.Say("\n");
    return phrase;
}
