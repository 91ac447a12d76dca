#pragma once

// A flag another thread can raise and a poll can wait on: an eventfd, readable while raised.
class WakeFlag {
public:
    // Throws std::system_error when the system gives no descriptor.
    WakeFlag();
    ~WakeFlag();
    WakeFlag(const WakeFlag&) = delete;
    WakeFlag& operator=(const WakeFlag&) = delete;

    // From any thread; stays raised until cleared.
    void Raise();
    void Clear();
    bool Raised() const;
    int Descriptor() const { return descriptor_; }

private:
    int descriptor_;
};
